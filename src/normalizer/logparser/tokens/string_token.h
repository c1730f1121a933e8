// StringToken ("STRING"): one or more bytes up to the next terminator (NUL, TAB, LF, FF, CR or
// SPACE; unlike the blank bytes, FF ends a string and VT does not), recognized by
// StringTokenParser. Stores the text through storeCapturedText.
#pragma once

#include "normalizer/logparser/token_parser.h"
#include "normalizer/logparser/tokens/recognizer_token.h"

namespace zv::siem::normalizer::logparser::core {

class StringTokenParser : public TokenParser {
  protected:
    bool exec() override;
};

class StringToken : public RecognizerToken<StringTokenParser> {
  public:
    using RecognizerToken::RecognizerToken;
};

}  // namespace zv::siem::normalizer::logparser::core
