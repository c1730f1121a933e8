// RecognizerToken<Parser>: the shared body of the tokens whose text a hand-written TokenParser
// recognizes (STRING, IPV4, IPV6, HOSTNAME). match runs a fresh parser at the position; store
// stores the matched range under "reference" through storeCapturedText without running a parser
// again (no recognizer looks past its text, so a second run over the range yields the range).
#pragma once

#include "normalizer/logparser/text_parse_tree_node.h"
#include "normalizer/logparser/token_properties.h"

namespace zv::siem::normalizer::logparser::core {

template <class Parser>
class RecognizerToken : public TextParseTreeNode {
  public:
    // Reads "reference" leniently; a null pointer reads as no properties. Never fails.
    explicit RecognizerToken(const utils::Dynamic::Dictionary* properties)
        : reference_(referenceProperty(properties)) {}

    MatchResult match(const char* begin, const char* end,
                      AbstractNormalizationContext&) const override {
        Parser parser;
        if (!parser.run(begin, end)) return {false, begin};
        return {true, begin + parser.length()};
    }
    void store(const char* begin, const char* end,
               AbstractNormalizationContext& context) const override {
        storeCapturedText(context, reference_, begin, end);
    }
    bool hasReference() const override { return !reference_.text().empty(); }

  private:
    utils::DictionaryKey reference_;
};

}  // namespace zv::siem::normalizer::logparser::core
