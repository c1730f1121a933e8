// The four date-time recognizers built on TokenParser. Each only recognizes its layout (the bytes
// it covers come from TokenParser::length after run); the tokens take the fields from patterns.
// Their white space is TAB, LF, FF, CR and SPACE (not VT); letters and digits are ASCII only.
#pragma once

#include "normalizer/logparser/token_parser.h"
#include "values/ascii.h"

namespace zv::siem::normalizer::logparser::core {

// The scanning steps the four recognizers share, over the base's cursor. Each step consumes what
// it recognizes and reports whether it did; on false the cursor may have moved.
class DateTimeScanner : public TokenParser {
  protected:
    static bool isDigit(char c) { return utils::isAsciiDigit(c); }
    static bool isUpper(char c) { return utils::isAsciiUpper(c); }
    static bool isLetter(char c) { return utils::isAsciiLetter(c); }
    // The "\s" of the layouts' patterns: white space without the vertical tab.
    static bool isSpace(char c) { return c != '\v' && utils::isAsciiSpace(c); }

    bool digits(int n);
    bool oneOrTwoDigits();
    bool letters(int n);
    // One or more.
    bool spaces();
    bool byte(char c);
    // "h:m:s" with one or two digits each.
    bool shortTime();
};

// "20190312101112": 14 digits, or 17 when three more follow.
class DateTimeSapTokenParser final : public DateTimeScanner {
  protected:
    bool exec() override;
};

// "2019 Mar 12 10:11:12", then optionally ".123", then optionally " MSK" or "+03:00".
class DateTimeSyslogNexusTokenParser final : public DateTimeScanner {
  protected:
    bool exec() override;
};

// "Mar 12 10:11:12 2019" or "Mar 12 10:11:12,123 2019" (one to three month letters).
class DateTimeSyslogHuaweiTokenParser final : public DateTimeScanner {
  protected:
    bool exec() override;
};

// "12Mar2019 10:11:12"
class DateTimeCheckpointOpsecTokenParser final : public DateTimeScanner {
  protected:
    bool exec() override;
};

}  // namespace zv::siem::normalizer::logparser::core
