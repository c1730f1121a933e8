// Reading JSON text into a Dynamic in one pass. Any error (syntax, a scalar at the top level,
// nesting deeper than kMaxJsonDepth) gives NIL; nothing is thrown for bad text.
// The seed is consumed (left moved-from): a NIL seed gives a new object or array; a DICTIONARY seed
// receives an object's members, or an array under the empty name. A repeated member name keeps its
// first value; a later object or array under it adds its contents to a first value that is a
// container. Contents that cannot go there fail the parse: any value inside a later container whose
// first value is a scalar, and the elements of a later array whose first value is an object.
// Numbers read as their nearest double: integers go through it (those whose double is 2^63 or more
// give INT64_MAX), and a number whose nearest double overflows fails the parse.
// With trim, every string value (never a name) loses " \t\r\n" at both ends.
#pragma once

#include <cstddef>

#include "values/dynamic.h"

namespace zv::siem::utils {

constexpr size_t kMaxJsonDepth = 512;

// The text ends at the length or at the first NUL byte, whichever comes first.
Dynamic parseJson(const char* data, size_t length, Dynamic& seed, bool trim);
Dynamic parseJson(const Dynamic::String& text, Dynamic& seed, bool trim);
// Reads a text that parseJson with a NIL seed reads into a DICTIONARY (an object) into the target,
// which must be empty, reusing the target's memory; false for any other text, the target then
// left empty.
bool parseJsonObject(const char* data, size_t length, Dynamic::Dictionary& target, bool trim);
// Reads the text as parseJson does into a DICTIONARY seed, the target being that seed (an
// object's members, or an array under the empty name), each name of the top level stored as the
// prefix followed by the name. False for a text that parseJson refuses; the target then keeps
// what was read before the fault.
bool parseJsonInto(const char* data, size_t length, Dynamic::Dictionary& target, const char* prefix,
                   bool trim);

}  // namespace zv::siem::utils
