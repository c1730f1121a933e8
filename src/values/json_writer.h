// Writing Dynamic values as JSON: compact to a string, compact to a stream, indented by four
// spaces to a string. Members come in the dictionary's iteration order. NaN and infinities are
// written as null, and a DATETIME without a text form (invalid, or out of the calendar) as "".
#pragma once

#include <ostream>
#include <string>

#include "values/dynamic.h"
#include "values/text_area.h"

namespace zv::siem::utils {

// Appends the compact JSON of the value to out.
void writeCompactJson(const Dynamic& value, std::string& out);
// The same for a bare container, without copying it into a value first.
void writeCompactJson(const Dynamic::Dictionary& dictionary, std::string& out);
void writeCompactJson(const Dynamic::List& list, std::string& out);
// The compact JSON of the dictionary written in place at the area's cursor, which ends up after
// it. An exception of the area's growth passes through, part of the text written.
void writeCompactJson(const Dynamic::Dictionary& dictionary, TextArea& out);
// The compact JSON of the value as a value-system string.
Dynamic::String toCompactJson(const Dynamic& value);
// Writes the dictionary as one compact JSON object and flushes; the caller adds the line end.
// The object is serialized completely before anything reaches the stream.
std::ostream& printJsonObject(std::ostream& out, const Dynamic::Dictionary& dictionary);
// Indented JSON of a DICTIONARY or LIST (4 spaces, ": ", no final line feed); "" otherwise.
std::string toPrettyJson(const Dynamic& value);

}  // namespace zv::siem::utils
