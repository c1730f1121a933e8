#include "qzinterpreter/vm/glob_pattern.h"

#include <re2/re2.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace zv::siem::qzinterpreter {
namespace {

using utils::DynamicString;

constexpr auto kRegexFlags = std::regex::ECMAScript | std::regex::nosubs | std::regex::optimize;

// The standard grammar's '.' in ECMAScript mode: any byte but a line feed or carriage return.
constexpr const char* kAnyByte = "[^\\n\\r]";
// A class that matches no byte (RE2 reads Latin-1, so no character lies above 0xff).
constexpr const char* kNoByte = "[^\\x00-\\xff]";

bool isRegexSpecial(char c) { return c != '\0' && std::strchr("$()+.^{|}", c) != nullptr; }

bool isGlobEscapable(char c) { return c != '\0' && std::strchr("*?\\[]", c) != nullptr; }

void appendByte(std::string& out, char c) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
    out += hex;
}

// The position of the bracket that closes a class opened at `open`: the first ']' from the second
// character after the '[' on that does not directly follow a backslash; npos when there is none.
size_t findClassEnd(const char* glob, size_t length, size_t open) {
    for (size_t i = open + 2; i < length; ++i) {
        if (glob[i] == ']' && glob[i - 1] != '\\') return i;
    }
    return std::string::npos;
}

// Whether the standard grammar reads "[" + body + "]" as one bracket expression that ends at the
// final bracket: a '[' (a nested [:class:]) or an unescaped ']' (an empty class "[]", or "\\]")
// would give it another shape than the glob's.
bool isSelfContainedClass(std::string_view body) {
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '\\') {
            ++i;
        } else if (body[i] == '[' || body[i] == ']') {
            return false;
        }
    }
    return true;
}

// Appends to out the RE2 class of the bytes that the standard engine's class matches, found by
// trying every byte; false when the class cannot be taken apart this way.
bool appendProbedClass(const std::string& classText, std::string& out) {
    std::regex probe;
    try {
        probe.assign(classText, kRegexFlags);
    } catch (const std::regex_error&) {
        return false;
    }
    std::string members;
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        if (std::regex_match(&c, &c + 1, probe)) appendByte(members, c);
    }
    out += members.empty() ? kNoByte : "[" + members + "]";
    return true;
}

struct Translation {
    std::string regexText;
    std::string linearText;  // RE2 syntax, bytes as \xHH
    bool linear = true;
};

// One reading of the glob gives both texts; `withLinear` false skips the RE2 text.
Translation translate(const char* glob, size_t length, bool withLinear) {
    Translation t;
    for (size_t i = 0; i < length; ++i) {
        const char c = glob[i];
        switch (c) {
            case '*':
                if (i + 1 == length) {
                    t.regexText += ".+";
                    t.linearText += std::string(kAnyByte) + "+";
                } else {
                    t.regexText += ".*?";
                    t.linearText += std::string(kAnyByte) + "*?";
                }
                break;
            case '?':
                t.regexText += '.';
                t.linearText += kAnyByte;
                break;
            case '\\':
                if (i + 1 == length) {
                    throw std::runtime_error(
                        "Unexpected end of Glob Expression: unescaped backslash is encountered.");
                }
                if (!isGlobEscapable(glob[i + 1])) {
                    throw std::runtime_error("Only Glob Special Charactiers may be esacped.");
                }
                ++i;
                t.regexText += '\\';
                t.regexText += glob[i];
                appendByte(t.linearText, glob[i]);
                break;
            case '[': {
                const size_t close = findClassEnd(glob, length, i);
                if (close == std::string::npos) {
                    t.regexText += "\\[";
                    appendByte(t.linearText, '[');
                    break;
                }
                std::string_view body(glob + i + 1, close - i - 1);
                std::string classText = "[";
                if (!body.empty() && body.front() == '!') {
                    classText += '^';
                    body.remove_prefix(1);
                }
                classText.append(body);
                classText += ']';
                t.regexText += classText;
                if (withLinear && t.linear) {
                    t.linear =
                        isSelfContainedClass(body) && appendProbedClass(classText, t.linearText);
                }
                i = close;
                break;
            }
            default:
                if (isRegexSpecial(c)) t.regexText += '\\';
                t.regexText += c;
                appendByte(t.linearText, c);
                break;
        }
    }
    return t;
}

}  // namespace

std::string globToRegexText(const char* glob, uint64_t length) {
    return translate(glob, length, false).regexText;
}

std::regex globToRegex(const DynamicString& glob) {
    return std::regex(globToRegexText(glob.data(), std::strlen(glob.data())), kRegexFlags);
}

GlobPattern::GlobPattern(const DynamicString& glob) {
    Translation t = translate(glob.data(), std::strlen(glob.data()), true);
    auto standard = std::make_shared<const std::regex>(t.regexText, kRegexFlags);
    regexText_ = std::move(t.regexText);
    if (t.linear) {
        RE2::Options options;
        options.set_encoding(RE2::Options::EncodingLatin1);
        options.set_never_capture(true);
        options.set_log_errors(false);
        auto linear = std::make_shared<const re2::RE2>(t.linearText, options);
        if (linear->ok()) {
            linear_ = std::move(linear);
            return;
        }
    }
    standard_ = std::move(standard);
}

DynamicString GlobPattern::replace(const DynamicString& text, const DynamicString& replacement,
                                   uint64_t limit) const {
    const char* begin = text.data();
    const uint64_t length = text.length();
    // A standard string grows geometrically; DynamicString grows by the exact size, which would
    // copy the whole result once per match.
    std::string out;
    out.reserve(length);
    uint64_t copied = 0;  // the end of the last replaced match
    if (linear_ != nullptr) {
        const re2::StringPiece whole(begin, length);
        re2::StringPiece match;
        uint64_t from = 0;
        while (limit > 0 && from <= length &&
               linear_->Match(whole, from, length, RE2::UNANCHORED, &match, 1)) {
            const uint64_t start = static_cast<uint64_t>(match.data() - begin);
            const uint64_t end = start + match.size();
            out.append(begin + copied, start - copied);
            out.append(replacement.data(), replacement.length());
            copied = end;
            --limit;
            // Only the empty glob matches the empty text; the standard iterator then moves on by
            // one byte, as here.
            from = end > start ? end : end + 1;
        }
    } else {
        std::cregex_iterator it(begin, begin + length, *standard_);
        for (const std::cregex_iterator last; limit > 0 && it != last; ++it, --limit) {
            const uint64_t start = static_cast<uint64_t>(it->position(0));
            out.append(begin + copied, start - copied);
            out.append(replacement.data(), replacement.length());
            copied = start + static_cast<uint64_t>(it->length(0));
        }
    }
    out.append(begin + copied, length - copied);
    return DynamicString(out.data(), out.size());
}

}  // namespace zv::siem::qzinterpreter
