// The text of a value, as error messages, the rule language's string conversion and the raw-line
// wrapping use it: NIL "null", BOOL "true"/"false", NUMBER in decimal, FLOAT rounded half away
// from zero without a fraction, STRING unchanged, SLICE "\"<slice>\"", DATETIME its text form
// ("" when invalid), DICTIONARY and LIST as compact JSON. The only failure is a DATETIME outside
// the calendar (built from a raw millisecond count), which throws the calendar's error.
#pragma once

#include <cstdint>
#include <string>

#include "values/dynamic.h"

namespace zv::siem::utils {

Dynamic::String toText(const Dynamic& value);
Dynamic::String valueToString(const Dynamic& value);
// valueToString up to its first NUL.
std::string valueToStdString(const Dynamic& value);

std::string toStdString(int64_t number);
std::string toStdString(const Dynamic::List& list);
std::string toStdString(const Dynamic::Dictionary& dictionary);
std::string toStdString(const Dynamic::String& string);

Dynamic::String toString(int64_t number);
Dynamic::String toString(double number);
Dynamic::String toString(Dynamic::String string);

Dynamic::String numberToString(int64_t number);
Dynamic::String floatToString(double number);

}  // namespace zv::siem::utils
