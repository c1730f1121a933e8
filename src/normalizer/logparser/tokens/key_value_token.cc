/*
 * Builds KEYVALUE tokens from their properties and picks one of two separator modes by whether
 * value_delimiter is present. Missing or non-string properties become the fixed error texts. match
 * only checks that the internal separator occurs, then consumes the whole rest. store passes both
 * separators and the delimiter byte to splitKeyValues.
 */
#include "normalizer/logparser/tokens/key_value_token.h"

#include <stdexcept>

#include "normalizer/logparser/split_key_values.h"
#include "normalizer/logparser/text_search.h"
#include "normalizer/logparser/token_properties.h"
#include "values/linq_collection.h"

namespace zv::siem::normalizer::logparser::core {

using utils::Dynamic;

std::string makeKeyValuePropertyError(const std::string& key, const std::string&) {
    return "Invalid KEYVALUE token: the property '" + key + "' is not found.";
}

Dynamic::String requiredStringProperty(const Dynamic::Dictionary& properties, const char* name) {
    // For an absent name, at calls the lambda, which forwards the key and reason to
    // makeKeyValuePropertyError.
    const Dynamic& value = utils::LinqCollection<Dynamic::Dictionary>::at(
        properties, name,
        [](const auto& key, const char* reason) { return makeKeyValuePropertyError(key, reason); });
    // A present value of another kind, such as a NUMBER, gets this must-be-string text instead of
    // the not-found one.
    if (value.kind() != Dynamic::STRING)
        throw std::runtime_error(std::string("Invalid KEYVALUE token: the property '") + name +
                                 "' must be string.");
    return value.asString();
}

namespace {

// An optional separator of the nearest-separator form: absent gives the default, any kind but
// STRING throws the cast error.
Dynamic::String separatorOr(const Dynamic::Dictionary& properties, const char* name,
                            const char* fallback) {
    const Dynamic* value = properties.findValue(Dynamic::String(name));
    return value ? value->asString() : Dynamic::String(fallback);
}

}  // namespace

KeyValueToken::KeyValueToken(const Dynamic::Dictionary* properties) {
    // Presence alone decides the mode. A value_delimiter of any kind selects this strict branch,
    // and requiredStringProperty then rejects a non-STRING one.
    if (!properties->contains(Dynamic::String("value_delimiter"))) {
        // The mode is recorded in valueDelimiter_ itself, so the two modes share one field and
        // need no separate flag.
        valueDelimiter_ = kNearestSeparatorMode;
        externalSeparator_ = separatorOr(*properties, "kv_comma", ",");
        internalSeparator_ = separatorOr(*properties, "kv_equals", "=");
    } else {
        // The separators are read first, so when external_separator is missing and the delimiter
        // is also bad, the separator error is the one thrown.
        externalSeparator_ = requiredStringProperty(*properties, "external_separator");
        internalSeparator_ = requiredStringProperty(*properties, "internal_separator");
        const Dynamic::String delimiter = requiredStringProperty(*properties, "value_delimiter");
        // An empty delimiter passes and becomes byte 0; "ab" has length 2 and throws.
        if (delimiter.length() > 1)
            throw std::runtime_error(
                "KEYVALUE token: value_delimiter property must be string containing only one "
                "character.");
        // The unsigned cast keeps high bytes positive, so a delimiter byte 0xFF becomes 255 rather
        // than a negative char value.
        valueDelimiter_ = delimiter.empty() ? 0 : static_cast<uint8_t>(delimiter[0]);
    }
    reference_ = referenceProperty(properties);
}

MatchResult KeyValueToken::match(const char* begin, const char* end,
                                 AbstractNormalizationContext&) const {
    // The external separator and the delimiter play no part in matching; they are used only by
    // store.
    if (findText(begin, end, internalSeparator_) == end) return {false, begin};
    return {true, end};
}

void KeyValueToken::store(const char* begin, const char* end,
                          AbstractNormalizationContext& context) const {
    context.record().insertOrAssign(
        reference_, Dynamic(splitKeyValues(begin, end, externalSeparator_, internalSeparator_,
                                           valueDelimiter_)));
}

}  // namespace zv::siem::normalizer::logparser::core
