/*
 * Builds an UNTIL token from its vertex properties and matches it by searching for the stop
 * string. store gets the captured text from the matched range alone: it relies on end being
 * match's result position, so the stop string sits at the end of that range.
 */
#include "normalizer/logparser/tokens/until_token.h"

#include <stdexcept>

#include "normalizer/logparser/text_search.h"
#include "values/linq_collection.h"

namespace zv::siem::normalizer::logparser::core {

using utils::Dynamic;

std::string makeLinqQueryError(const std::string& key, const std::string& reason) {
    return "QZ Linq: can't query element: " + key + ", reason: " + reason;
}

namespace {

utils::DictionaryKey strictReference(const Dynamic::Dictionary& properties) {
    const Dynamic* value = properties.findValue(Dynamic::String("reference"));
    return utils::DictionaryKey(value ? value->asString() : Dynamic::String());
}

Dynamic::String stopStringProperty(const Dynamic::Dictionary& properties) {
    const Dynamic& value = utils::LinqCollection<Dynamic::Dictionary>::at(
        properties, "value",
        [](const auto& key, const char* reason) { return makeLinqQueryError(key, reason); });
    Dynamic::String stop = value.asString();
    if (stop.empty()) throw std::runtime_error(kUntilEmptyStopError);
    return stop;
}

}  // namespace

UntilToken::UntilToken(const Dynamic::Dictionary* properties)
    : reference_(strictReference(*properties)), stopString_(stopStringProperty(*properties)) {}

MatchResult UntilToken::match(const char* begin, const char* end,
                              AbstractNormalizationContext&) const {
    const char* stop = findText(begin, end, stopString_);
    // A stop found at end counts as not found, so the match fails and consumes nothing.
    if (stop == end) return {false, begin};
    // Example: stop ";" over "ab;cd" is found at 2, giving position 3, just past the ";".
    return {true, stop + stopString_.length()};
}

void UntilToken::store(const char* begin, const char* end,
                       AbstractNormalizationContext& context) const {
    const char* stop = end - stopString_.length();
    // An empty capture, such as "; rest" matched as the ";" alone, leaves any existing record
    // entry untouched.
    if (stop == begin) return;
    context.record().insertOrAssign(
        reference_, Dynamic(Dynamic::String(begin, static_cast<size_t>(stop - begin))));
}

}  // namespace zv::siem::normalizer::logparser::core
