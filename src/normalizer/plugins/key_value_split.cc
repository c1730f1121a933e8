/*
 * Checks the arguments that both "keyvalue" plugins share and hands the text to the log-line
 * parser's key-value splitter.
 */
#include "normalizer/plugins/key_value_split.h"

#include <utility>

#include "normalizer/logparser/blank_bytes.h"
#include "normalizer/logparser/split_key_values.h"

namespace zv::siem::normalizer::details {
namespace {

using utils::Dynamic;

bool isFilledString(const Dynamic& value) {
    return value.kind() == Dynamic::STRING && !value.asString().empty();
}

}  // namespace

Dynamic splitKeyValueArguments(const Dynamic& text, const Dynamic& externalSeparator,
                               const Dynamic& internalSeparator, uint8_t valueDelimiter) {
    if (!isFilledString(text) || !isFilledString(externalSeparator) ||
        !isFilledString(internalSeparator)) {
        return {};
    }
    const Dynamic::String& bytes = text.asString();
    // Leading blanks are skipped before splitting, so a text of blanks alone reaches the splitter
    // as an empty range.
    const char* begin = logparser::core::skipBlanks(bytes.data(), bytes.end());
    Dynamic::Dictionary pairs =
        logparser::core::splitKeyValues(begin, bytes.end(), externalSeparator.asString(),
                                        internalSeparator.asString(), valueDelimiter);
    // An empty dictionary becomes NIL, so a formula sees NIL both for bad arguments and for a text
    // without any pair.
    if (pairs.empty()) return {};
    return Dynamic(std::move(pairs));
}

}  // namespace zv::siem::normalizer::details
