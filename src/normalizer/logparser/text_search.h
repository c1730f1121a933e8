// Byte-exact searches for a separator or stop text inside [begin, end). An occurrence must lie
// wholly inside the range. An empty needle counts as never occurring: it would match at every
// position and the splitters built on these searches would never advance.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "values/dynamic.h"

namespace zv::siem::normalizer::logparser::core {

// The start of the first occurrence of needle at or after begin, or end.
inline const char* findText(const char* begin, const char* end, std::string_view needle) {
    if (needle.empty()) return end;
    const size_t found = std::string_view(begin, static_cast<size_t>(end - begin)).find(needle);
    return found == std::string_view::npos ? end : begin + found;
}
inline const char* findText(const char* begin, const char* end,
                            const utils::Dynamic::String& needle) {
    return findText(begin, end, needle.view());
}

// The start of the last occurrence of needle inside [begin, end), or end.
inline const char* findLastText(const char* begin, const char* end, std::string_view needle) {
    if (needle.empty()) return end;
    const size_t found = std::string_view(begin, static_cast<size_t>(end - begin)).rfind(needle);
    return found == std::string_view::npos ? end : begin + found;
}

// True when [begin, end) ends with a non-empty needle.
inline bool endsWithText(const char* begin, const char* end, std::string_view needle) {
    return !needle.empty() && static_cast<size_t>(end - begin) >= needle.size() &&
           std::memcmp(end - needle.size(), needle.data(), needle.size()) == 0;
}

}  // namespace zv::siem::normalizer::logparser::core
