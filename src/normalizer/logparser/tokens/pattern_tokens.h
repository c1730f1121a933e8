// The pattern tokens: each matches one fixed RE2 pattern anchored at the current position
// and, on the successful path, stores the matched text unchanged under its "reference" through
// storeCapturedText. Each class compiles its pattern lazily and once per process, shared by every
// token of the class; store keeps the range that match consumed.
#pragma once

#include <string_view>

#include "normalizer/logparser/text_parse_tree_node.h"
#include "values/dictionary_key.h"

namespace zv::siem::normalizer::logparser::core {

// clang-format off
struct DateMMDDYYYYPattern { static constexpr const char* kText = R"(\d{2}/\d{2}/\d{4})"; };
struct DurationPattern     { static constexpr const char* kText = R"((?:\d{1,3}d )?\d{1,5}h?:\d{1,2}m?:\d{1,2}s?)"; };
struct LiteralPattern      { static constexpr const char* kText = R"(.)"; };
struct MacAddrPattern      { static constexpr const char* kText = R"((?:(?:(?:[A-Fa-f0-9]{4}\.){2}[A-Fa-f0-9]{4})|(?:(?:[A-Fa-f0-9]{2}-){5}[A-Fa-f0-9]{2})|(?:(?:[A-Fa-f0-9]{2}:){5}[A-Fa-f0-9]{2})))"; };
struct NtUserPattern       { static constexpr const char* kText = R"(\w[\w-]+(?:\\{1,2}\w[\w-]*|@(?:[\w-]+\.)*[\w-]+)?)"; };
struct TimeHHMMSSPattern   { static constexpr const char* kText = R"(\d{2}:\d{2}:\d{2})"; };
struct WordDashPattern     { static constexpr const char* kText = R"([\pL\pN_-]+)"; };
static_assert(std::string_view(DateMMDDYYYYPattern::kText).size() == 17);
static_assert(std::string_view(DurationPattern::kText).size() == 43);
static_assert(std::string_view(LiteralPattern::kText).size() == 1);
static_assert(std::string_view(MacAddrPattern::kText).size() == 127);
static_assert(std::string_view(NtUserPattern::kText).size() == 49);
static_assert(std::string_view(TimeHHMMSSPattern::kText).size() == 17);
static_assert(std::string_view(WordDashPattern::kText).size() == 11);
// clang-format on

// The shared body of the pattern classes above; instantiated in pattern_tokens.cc only.
template <class Pattern>
class PatternToken : public TextParseTreeNode {
  public:
    // Reads "reference" leniently; a null pointer reads as no properties. Never fails.
    explicit PatternToken(const utils::Dynamic::Dictionary* properties);

    MatchResult match(const char* begin, const char* end,
                      AbstractNormalizationContext& context) const override;
    void store(const char* begin, const char* end,
               AbstractNormalizationContext& context) const override;
    bool hasReference() const override { return !reference_.text().empty(); }

  private:
    utils::DictionaryKey reference_;
};

extern template class PatternToken<DateMMDDYYYYPattern>;
extern template class PatternToken<DurationPattern>;
extern template class PatternToken<LiteralPattern>;
extern template class PatternToken<MacAddrPattern>;
extern template class PatternToken<NtUserPattern>;
extern template class PatternToken<TimeHHMMSSPattern>;
extern template class PatternToken<WordDashPattern>;

// "DATE_MMDDYYYY": two digits, "/", two digits, "/", four digits; no range check.
class DateMMDDYYYYToken : public PatternToken<DateMMDDYYYYPattern> {
  public:
    using PatternToken::PatternToken;
};
// "DURATION": an optional "<1-3 digits>d " day part, then h?:m?:s? groups of digits.
class DurationToken : public PatternToken<DurationPattern> {
  public:
    using PatternToken::PatternToken;
};
// "LITERAL": any one character but a line feed (a whole UTF-8 sequence).
class LiteralToken : public PatternToken<LiteralPattern> {
  public:
    using PatternToken::PatternToken;
};
// "MACADDR": xxxx.xxxx.xxxx, xx-xx-xx-xx-xx-xx or xx:xx:xx:xx:xx:xx in hex of either case.
class MacAddrToken : public PatternToken<MacAddrPattern> {
  public:
    using PatternToken::PatternToken;
};
// "NTUSER": a name of two or more word characters or "-", optionally followed by one or two
// backslashes and a second name, or by "@" and dotted labels.
class NtUserToken : public PatternToken<NtUserPattern> {
  public:
    using PatternToken::PatternToken;
};
// "TIME_HHMMSS": two digits, ":", two digits, ":", two digits; no range check.
class TimeHHMMSSToken : public PatternToken<TimeHHMMSSPattern> {
  public:
    using PatternToken::PatternToken;
};
// "WORDDASH": one or more letters or numbers of any script, "_" or "-".
class WordDashToken : public PatternToken<WordDashPattern> {
  public:
    using PatternToken::PatternToken;
};

}  // namespace zv::siem::normalizer::logparser::core
