// HostnameToken ("HOSTNAME"): the longest host-name prefix at the position, recognized by
// HostnameTokenParser in one forward pass: labels of 1 to 61 ASCII letters, digits, "-" or "_"
// (starting with a letter or digit) joined by single dots, optionally with a trailing dot; when
// there are two or more labels or a trailing dot, the last label starts with a letter. Stores the
// text through storeCapturedText.
#pragma once

#include "normalizer/logparser/token_parser.h"
#include "normalizer/logparser/tokens/recognizer_token.h"

namespace zv::siem::normalizer::logparser::core {

class HostnameTokenParser : public TokenParser {
  protected:
    bool exec() override;
};

class HostnameToken : public RecognizerToken<HostnameTokenParser> {
  public:
    using RecognizerToken::RecognizerToken;
};

}  // namespace zv::siem::normalizer::logparser::core
