// The address recognizers and their tokens. IPV4: four groups of one to three ASCII digits joined
// by single dots, no value check, the byte after the fourth group not examined. IPV6: the longest
// prefix of optional groups of up to four hex digits joined by at most seven colons, recognized
// when it holds at least two colons ("::" anywhere, any number of times; no dotted tail, no zone).
// Both tokens store the recognized text through storeCapturedText.
#pragma once

#include "normalizer/logparser/token_parser.h"
#include "normalizer/logparser/tokens/recognizer_token.h"

namespace zv::siem::normalizer::logparser::core {

class IPv4TokenParser : public TokenParser {
  protected:
    bool exec() override;
};

class IPv6TokenParser : public TokenParser {
  protected:
    bool exec() override;
};

class IPv4Token : public RecognizerToken<IPv4TokenParser> {
  public:
    using RecognizerToken::RecognizerToken;
};

class IPv6Token : public RecognizerToken<IPv6TokenParser> {
  public:
    using RecognizerToken::RecognizerToken;
};

}  // namespace zv::siem::normalizer::logparser::core
