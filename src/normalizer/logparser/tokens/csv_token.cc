/*
 * Implements the CSV token. match counts the quote text over the rest of the body and consumes all
 * of it, and store splits that same range with the configured comma and quote.
 */
#include "normalizer/logparser/tokens/csv_token.h"

#include "normalizer/logparser/split_csv.h"
#include "normalizer/logparser/text_search.h"
#include "normalizer/logparser/token_properties.h"

namespace zv::siem::normalizer::logparser::core {

CsvToken::CsvToken(const utils::Dynamic::Dictionary* properties)
    : comma_(stringProperty(properties, "csv_comma", ",")),
      quote_(stringProperty(properties, "csv_quote", "\"")),
      reference_(referenceProperty(properties)) {}

MatchResult CsvToken::match(const char* begin, const char* end,
                            AbstractNormalizationContext&) const {
    // An empty quote never occurs (findText), so it counts zero times.
    bool even = true;
    // The search resumes one quote length past each hit, so hits never overlap. With quote "aa",
    // the text "aaa" counts one hit, which is odd, so the row fails.
    for (const char* p = findText(begin, end, quote_); p != end;
         p = findText(p + quote_.length(), end, quote_))
        even = !even;
    return {even, end};
}

void CsvToken::store(const char* begin, const char* end,
                     AbstractNormalizationContext& context) const {
    context.record().insertOrAssign(reference_, splitCsv(begin, end, comma_, quote_));
}

}  // namespace zv::siem::normalizer::logparser::core
