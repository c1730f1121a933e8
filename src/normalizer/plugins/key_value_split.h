// What the two "keyvalue" plugins share: the checks of their text and separators and the call of
// the log-line parser's key-value splitter in the mode that the delimiter byte selects.
#pragma once

#include <cstdint>

#include "values/dynamic.h"

namespace zv::siem::normalizer::details {

// NIL unless the three are STRINGs of at least one byte; otherwise the DICTIONARY that the
// splitter makes of the text after its leading blanks, or NIL when it holds no entry.
utils::Dynamic splitKeyValueArguments(const utils::Dynamic& text,
                                      const utils::Dynamic& externalSeparator,
                                      const utils::Dynamic& internalSeparator,
                                      uint8_t valueDelimiter);

}  // namespace zv::siem::normalizer::details
