#include "normalizer/import/xml_fields.h"

#include <new>
#include <string_view>
#include <utility>

namespace zv::siem::normalizer {

using utils::ArgRef;
using utils::Dynamic;

namespace {

// The key of an element's text.
const utils::DictionaryKey kTextKey("!");

constexpr size_t kFirstListCapacity = 8;

}  // namespace

Dynamic::Dictionary& addXmlElement(Dynamic::Dictionary& parent, std::string_view key,
                                   Dynamic::Dictionary element) {
    const auto [slot, added] =
        parent.findOrAdd(key.data(), key.size(), Dynamic::Dictionary::hash(key.data(), key.size()));
    if (added) {
        // A new entry holds a NIL, which owns nothing: the element is moved in over it.
        ::new (static_cast<void*>(slot)) Dynamic(std::move(element));
        return slot->asDictionary();
    }
    if (slot->kind() != Dynamic::LIST) {
        // An element that repeats once mostly repeats more: room for a few at once.
        Dynamic::List list;
        list.reserve(kFirstListCapacity);
        list.push_back(std::move(*slot));
        *slot = Dynamic(std::move(list));
    }
    Dynamic::List& list = slot->asList();
    list.push_back(Dynamic(std::move(element)));
    return list.back().asDictionary();
}

namespace {

bool isXmlBlank(char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The bytes without spaces, tabs, carriage returns and line feeds at either end.
std::string_view trimmedXmlBytes(const char* text, size_t length) noexcept {
    const char* first = text;
    const char* last = text + length;
    while (last != first && isXmlBlank(last[-1])) --last;
    while (first != last && isXmlBlank(*first)) ++first;
    return {first, static_cast<size_t>(last - first)};
}

}  // namespace

void addXmlText(Dynamic::Dictionary& element, const char* text, size_t length, bool trim) {
    if (Dynamic* existing = element.findValue(kTextKey)) {
        // Later texts of the level (separated by child elements or comments) go on untrimmed.
        if (existing->kind() == Dynamic::STRING) existing->asString().append(text, length);
        return;
    }
    // The first text is trimmed as bytes, and its string built once.
    const std::string_view stored =
        trim ? trimmedXmlBytes(text, length) : std::string_view(text, length);
    Dynamic value(Dynamic::String(stored.data(), stored.size()));
    element.insertMissing(kTextKey, ArgRef<Dynamic>::move(value));
}

Dynamic::String trimXmlText(Dynamic::String text) {
    const std::string_view trimmed = trimmedXmlBytes(text.data(), text.length());
    return Dynamic::String(trimmed.data(), trimmed.size());
}

}  // namespace zv::siem::normalizer
