/*
 * Scans IPv4 and IPv6 addresses, moving the cursor over the recognized text.
 */
#include "normalizer/logparser/tokens/address_tokens.h"

#include "values/ascii.h"

namespace zv::siem::normalizer::logparser::core {

using utils::isAsciiDigit;
using utils::isAsciiHexDigit;

bool IPv4TokenParser::exec() {
    if (!isAsciiDigit(peek())) return false;
    ++cursor_;
    pushMark();
    // One digit is taken above; at most two more, so 192 fills a group.
    for (int more = 0; more < 2 && isAsciiDigit(peek()); ++more) ++cursor_;
    for (int group = 2; group <= 4; ++group) {
        // A fourth digit lands here too and fails as "not a dot".
        if (peek() != '.') {
            popMark();
            return false;
        }
        ++cursor_;
        if (!isAsciiDigit(peek())) {
            popMark();
            return false;
        }
        ++cursor_;
        for (int more = 0; more < 2 && isAsciiDigit(peek()); ++more) ++cursor_;
    }
    return true;
}

bool IPv6TokenParser::exec() {
    const char first = peek();
    if (!isAsciiHexDigit(first) && first != ':') return false;
    int colons = 0;
    auto group = [this] {
        for (int digits = 0; digits < 4 && isAsciiHexDigit(peek()); ++digits) ++cursor_;
    };
    group();
    pushMark();
    while (colons < 7 && peek() == ':') {
        ++cursor_;
        ++colons;
        group();
    }
    // Groups may be empty, so ::1 counts two colons and is recognized whole; fe80:1 has one colon
    // and fails.
    if (colons >= 2) return true;
    popMark();
    return false;
}

}  // namespace zv::siem::normalizer::logparser::core
