// GlobPattern: the compiled pattern of one replace call. Built once when the formula is compiled:
// the glob is translated into ECMAScript regular-expression text (globToRegexText) and compiled by
// the standard library, so a malformed glob fails the load with the library's own error. Matching
// at run time goes through RE2 over an equivalent pattern, in time linear in the text: the
// standard engine recurses once per character and overflows the stack on long message text.
// A class whose text the standard grammar reads differently from the glob (it holds '[' or an
// unescaped ']') keeps the standard engine, so that results stay exactly those of the regex text.
#pragma once

#include <cstdint>
#include <memory>
#include <regex>
#include <string>

#include "values/dynamic_string.h"

namespace re2 {
class RE2;
}

namespace zv::siem::qzinterpreter {

// The ECMAScript text of a glob: a '*' that is not last becomes ".*?", a last '*' ".+", '?' ".",
// a backslash escapes only * ? \ [ ], regex specials are escaped and a "[...]" with a closing
// bracket is copied as a class ("[!" becomes "[^"). Throws std::runtime_error for a backslash at
// the end or before any other character.
std::string globToRegexText(const char* glob, uint64_t length);

// The standard library's compilation of globToRegexText (ECMAScript, nosubs, optimize); its
// std::regex_error passes unchanged.
std::regex globToRegex(const utils::DynamicString& glob);

class GlobPattern {
  public:
    // The glob's text up to its first NUL byte.
    explicit GlobPattern(const utils::DynamicString& glob);

    const std::string& regexText() const noexcept { return regexText_; }
    // True when matching runs on the linear-time engine.
    bool isLinear() const noexcept { return linear_ != nullptr; }

    // The text with its first `limit` matches (left to right, not overlapping, as the standard
    // regex iterator yields them) replaced by the replacement, inserted verbatim.
    utils::DynamicString replace(const utils::DynamicString& text,
                                 const utils::DynamicString& replacement, uint64_t limit) const;

  private:
    std::string regexText_;
    // Compiled once and only read afterwards, so copies share them.
    std::shared_ptr<const re2::RE2> linear_;
    std::shared_ptr<const std::regex> standard_;  // only when linear_ is null
};

}  // namespace zv::siem::qzinterpreter
