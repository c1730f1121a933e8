#include "normalizer/logparser/split_csv.h"

#include <string_view>

#include "normalizer/logparser/blank_bytes.h"
#include "normalizer/logparser/text_search.h"

namespace zv::siem::normalizer::logparser::core {

using utils::Dynamic;

namespace {

// The first occurrence of a needle at or after a position that only moves forward. The answer is
// kept while it still lies at or after the position, so a row with many fields and few quotes is
// not searched to its end once per field.
class ForwardSearch {
  public:
    ForwardSearch(const char* end, std::string_view needle) : end_(end), needle_(needle) {}
    const char* from(const char* position) {
        if (!searched_ || found_ < position) {
            found_ = findText(position, end_, needle_);
            searched_ = true;
        }
        return found_;
    }

  private:
    const char* end_;
    std::string_view needle_;
    const char* found_ = nullptr;
    bool searched_ = false;
};

}  // namespace

Dynamic splitCsv(const char* begin, const char* end, const Dynamic::String& comma,
                 const Dynamic::String& quote) {
    if (begin == end) return Dynamic();
    const size_t commaLength = comma.length();
    const size_t quoteLength = quote.length();
    ForwardSearch commas(end, comma.view());
    ForwardSearch quotes(end, quote.view());
    Dynamic::List fields;
    Dynamic::String pieces;  // the field assembled around quoted parts
    bool hasPieces = false;
    auto finishField = [&](const char* from, const char* to) {
        if (hasPieces) {
            fields.emplace_back(std::move(pieces));
            pieces = Dynamic::String();
            hasPieces = false;
        } else {
            fields.emplace_back(Dynamic::String(from, static_cast<size_t>(to - from)));
        }
    };

    const char* pos = begin;
    while (pos != end) {
        pos = skipBlanks(pos, end);
        const char* separator = commas.from(pos);
        const char* opening = quotes.from(pos);
        // The occurrence that ends first wins; the separator on a tie.
        const bool atSeparator = separator != end && (opening == end || separator + commaLength <=
                                                                            opening + quoteLength);
        if (atSeparator) {
            finishField(pos, separator);
            pos = separator + commaLength;
            if (pos == end) fields.emplace_back(Dynamic::String());
            continue;
        }
        if (opening == end) {
            // The bytes after the last closing quote are dropped.
            if (hasPieces || pos != end) finishField(pos, end);
            pos = end;
            break;
        }
        const char* content = opening + quoteLength;
        const char* closing = findText(content, end, quote);
        if (closing == end) return Dynamic();
        if (pos != opening) pieces.append(pos, opening);
        if (closing == content) {
            pieces.append(quote);
        } else {
            pieces.append(content, closing);
        }
        hasPieces = true;
        pos = closing + quoteLength;
    }
    if (hasPieces) finishField(pos, pos);
    if (fields.empty()) return Dynamic();
    return Dynamic(std::move(fields));
}

}  // namespace zv::siem::normalizer::logparser::core
