#include "normalizer/logparser/re2_text.h"

#include <re2/re2.h>

namespace zv::siem::normalizer::logparser::core {

size_t consumedLength(const re2::RE2& pattern, const char* begin, const char* end) {
    re2::StringPiece input(begin, static_cast<size_t>(end - begin));
    if (!re2::RE2::ConsumeN(&input, pattern, nullptr, 0)) return 0;
    return static_cast<size_t>(input.data() - begin);
}

}  // namespace zv::siem::normalizer::logparser::core
