/*
 * Wraps RE2::ConsumeN over a [begin, end) byte range. It yields either the number of bytes
 * consumed or the matched groups as views into the input.
 */
#include "normalizer/logparser/re2_text.h"

#include <re2/re2.h>

namespace zv::siem::normalizer::logparser::core {

size_t consumedLength(const re2::RE2& pattern, const char* begin, const char* end) {
    re2::StringPiece input(begin, static_cast<size_t>(end - begin));
    // On success ConsumeN moves input past the match, so the distance from begin to its new start
    // is the length. A match of zero bytes also returns 0, which cannot be told apart from no
    // match.
    if (!re2::RE2::ConsumeN(&input, pattern, nullptr, 0)) return 0;
    return static_cast<size_t>(input.data() - begin);
}

bool consumeGroups(const re2::RE2& pattern, const char* begin, const char* end,
                   std::string_view* groups, int count) {
    re2::StringPiece pieces[kMaxGroups];
    re2::RE2::Arg args[kMaxGroups];
    const re2::RE2::Arg* argPointers[kMaxGroups] = {};
    for (int i = 0; i < count; ++i) {
        args[i] = &pieces[i];
        argPointers[i] = &args[i];
    }
    re2::StringPiece input(begin, static_cast<size_t>(end - begin));
    if (!re2::RE2::ConsumeN(&input, pattern, argPointers, count)) return false;
    for (int i = 0; i < count; ++i)
        groups[i] = std::string_view(pieces[i].data(), pieces[i].size());
    return true;
}

}  // namespace zv::siem::normalizer::logparser::core
