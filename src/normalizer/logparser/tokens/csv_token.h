// CsvToken ("CSV"): the whole rest of the body as one row of separated values. It matches when the
// quote text occurs an even number of times in the rest (non-overlapping, left to right; zero
// included), so a row with an unbalanced quote lets the walk try the siblings. On the successful
// path it assigns splitCsv's result (a LIST, or NIL) under "reference", overwriting.
#pragma once

#include "normalizer/logparser/text_parse_tree_node.h"
#include "values/dictionary_key.h"

namespace zv::siem::normalizer::logparser::core {

class CsvToken : public TextParseTreeNode {
  public:
    // Reads "csv_comma" (default ","), "csv_quote" (default "\"") and "reference" leniently; a
    // present empty STRING gives an empty text. Never fails.
    explicit CsvToken(const utils::Dynamic::Dictionary* properties);

    MatchResult match(const char* begin, const char* end,
                      AbstractNormalizationContext& context) const override;
    void store(const char* begin, const char* end,
               AbstractNormalizationContext& context) const override;
    bool hasReference() const override { return !reference_.text().empty(); }

  private:
    utils::Dynamic::String comma_;
    utils::Dynamic::String quote_;
    utils::DictionaryKey reference_;
};

}  // namespace zv::siem::normalizer::logparser::core
