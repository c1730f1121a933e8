// splitCsv: one row of separated values into a LIST of STRING fields, or NIL when no field results
// or a quote is left open. Outside quotes a field loses its leading blanks and keeps its trailing
// ones; inside quotes every byte stays; a field may join plain text with quoted parts (text after
// its last closing quote is dropped); an empty quoted part stands for one quote. There is no
// other escape. An empty comma or quote text never occurs. Shared by the CSV token and the csv
// plugin; never throws but for exhausted memory.
#pragma once

#include "values/dynamic.h"

namespace zv::siem::normalizer::logparser::core {

utils::Dynamic splitCsv(const char* begin, const char* end, const utils::Dynamic::String& comma,
                        const utils::Dynamic::String& quote);

}  // namespace zv::siem::normalizer::logparser::core
