// The one adapter between the parser's byte ranges and RE2's string-view type. Patterns are
// compiled with RE2's default options by their owners; matching is anchored at begin and need not
// reach end, with no capture arguments.
#pragma once

#include <cstddef>

namespace re2 {
class RE2;
}

namespace zv::siem::normalizer::logparser::core {

// The number of bytes by which RE2::ConsumeN advances over [begin, end); 0 when it does not match.
size_t consumedLength(const re2::RE2& pattern, const char* begin, const char* end);

}  // namespace zv::siem::normalizer::logparser::core
