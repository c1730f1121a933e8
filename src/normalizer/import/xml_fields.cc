#include "normalizer/import/xml_fields.h"

#include <utility>

namespace zv::siem::normalizer {

using utils::ArgRef;
using utils::Dynamic;

namespace {

// The key of an element's text.
const utils::DictionaryKey kTextKey("!");

}  // namespace

Dynamic::Dictionary& addXmlElement(Dynamic::Dictionary& parent, Dynamic::String key,
                                   Dynamic::Dictionary element) {
    Dynamic* existing = parent.findValue(key);
    if (existing == nullptr) {
        Dynamic value(std::move(element));
        return parent.insert(ArgRef<Dynamic::String>::move(key), ArgRef<Dynamic>::move(value))
            .first->value.asDictionary();
    }
    if (existing->kind() != Dynamic::LIST) {
        Dynamic::List list;
        list.push_back(std::move(*existing));
        *existing = Dynamic(std::move(list));
    }
    Dynamic::List& list = existing->asList();
    list.push_back(Dynamic(std::move(element)));
    return list.back().asDictionary();
}

void addXmlText(Dynamic::Dictionary& element, const char* text, size_t length, bool trim) {
    if (Dynamic* existing = element.findValue(kTextKey)) {
        // Later texts of the level (separated by child elements or comments) go on untrimmed.
        if (existing->kind() == Dynamic::STRING) existing->asString().append(text, length);
        return;
    }
    Dynamic::String first(text, length);
    Dynamic stored(trim ? trimXmlText(std::move(first)) : std::move(first));
    element.insert(kTextKey, ArgRef<Dynamic>::move(stored));
}

Dynamic::String trimXmlText(Dynamic::String text) {
    constexpr const char* kBlanks = " \t\r\n";
    if (text.empty()) return text;
    const uint64_t last = text.findLastNotOf(kBlanks);
    if (last == Dynamic::String::npos) return Dynamic::String();
    text.erase(last + 1);
    text.erase(0, text.findFirstNotOf(kBlanks));
    return text;
}

}  // namespace zv::siem::normalizer
