// Upper- and lower-casing of UTF-8 text through one ICU case map, opened for ICU's default locale
// at the first conversion of the process and closed when the process exits.
#pragma once

#include <cstdint>

#include "values/dynamic.h"

struct UCaseMap;

namespace zv::siem::qzinterpreter {

// Opens a new case map; throws std::runtime_error "Failed to create icu::UCaseMap." when ICU
// gives none.
UCaseMap* createCaseMap();
// The process's case map; when creating it throws, none is kept and the next call tries again.
UCaseMap* caseMap();

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values above
// U+10FFFF). ICU passes ill-formed input through without an error, so callers check first.
bool isValidUtf8(const char* data, uint64_t length) noexcept;

// The converted text as a new STRING, or NIL for text that is not valid UTF-8 or that ICU fails
// on (the text is given as a STRING value).
utils::Dynamic toUpperUtf8(const utils::Dynamic::String& text);
utils::Dynamic toLowerUtf8(const utils::Dynamic::String& text);

}  // namespace zv::siem::qzinterpreter
