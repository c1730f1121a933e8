#include "normalizer/logparser/tokens/address_tokens.h"

namespace zv::siem::normalizer::logparser::core {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

}  // namespace

bool IPv4TokenParser::exec() {
    if (!isDigit(peek())) return false;
    ++cursor_;
    pushMark();
    for (int more = 0; more < 2 && isDigit(peek()); ++more) ++cursor_;
    for (int group = 2; group <= 4; ++group) {
        // A fourth digit lands here too and fails as "not a dot".
        if (peek() != '.') {
            popMark();
            return false;
        }
        ++cursor_;
        if (!isDigit(peek())) {
            popMark();
            return false;
        }
        ++cursor_;
        for (int more = 0; more < 2 && isDigit(peek()); ++more) ++cursor_;
    }
    return true;
}

bool IPv6TokenParser::exec() {
    const char first = peek();
    if (!isHexDigit(first) && first != ':') return false;
    int colons = 0;
    auto group = [this] {
        for (int digits = 0; digits < 4 && isHexDigit(peek()); ++digits) ++cursor_;
    };
    group();
    pushMark();
    while (colons < 7 && peek() == ':') {
        ++cursor_;
        ++colons;
        group();
    }
    if (colons >= 2) return true;
    popMark();
    return false;
}

}  // namespace zv::siem::normalizer::logparser::core
