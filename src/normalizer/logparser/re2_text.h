// The one adapter between the parser's byte ranges and RE2's string-view type. Patterns are
// compiled with RE2's default options by their owners; matching is anchored at begin and need not
// reach end.
#pragma once

#include <cstddef>
#include <string_view>

namespace re2 {
class RE2;
}

namespace zv::siem::normalizer::logparser::core {

// The number of bytes by which RE2::ConsumeN advances over [begin, end); 0 when it does not match.
size_t consumedLength(const re2::RE2& pattern, const char* begin, const char* end);

// Matches as consumedLength does and hands out the pattern's first count groups (count at most
// kMaxGroups) as views into [begin, end); a group that took no part is empty. False when the
// pattern does not match at begin.
constexpr int kMaxGroups = 10;
bool consumeGroups(const re2::RE2& pattern, const char* begin, const char* end,
                   std::string_view* groups, int count);

}  // namespace zv::siem::normalizer::logparser::core
