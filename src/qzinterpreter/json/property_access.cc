#include "qzinterpreter/json/property_access.h"

#include <stdexcept>
#include <type_traits>

#include "values/linq_collection.h"
#include "values/value_text.h"

namespace zv::siem::qzinterpreter::details {

using utils::Dynamic;

template <class T>
typename RequiredPropertyResult<T>::type requireProperty(const Dynamic::Dictionary& node,
                                                         const char* key) {
    // The lookup's field error and the cast error are both replaced by one property text, so a
    // missing member and a member of another kind read the same. This is the only place where
    // the reader catches anything.
    try {
        const Dynamic& member =
            utils::LinqCollection<Dynamic::Dictionary>::at(node, key, makeFieldError(node));
        if constexpr (std::is_same_v<T, Dynamic>) {
            return member;
        } else if constexpr (std::is_same_v<T, Dynamic::Dictionary>) {
            return member.asDictionary();
        } else if constexpr (std::is_same_v<T, Dynamic::List>) {
            return member.asList();
        } else if constexpr (std::is_same_v<T, Dynamic::String>) {
            return member.asString();
        } else {
            static_assert(std::is_same_v<T, int64_t>, "no such property kind");
            return member.asNumber();
        }
    } catch (const std::runtime_error&) {
        throw std::runtime_error(makeInstantiationError(Dynamic(node), "the property '", key,
                                                        "' contains unexpected value type."));
    }
}

template const Dynamic& requireProperty<Dynamic>(const Dynamic::Dictionary&, const char*);
template const Dynamic::Dictionary& requireProperty<Dynamic::Dictionary>(const Dynamic::Dictionary&,
                                                                         const char*);
template const Dynamic::List& requireProperty<Dynamic::List>(const Dynamic::Dictionary&,
                                                             const char*);
template const Dynamic::String& requireProperty<Dynamic::String>(const Dynamic::Dictionary&,
                                                                 const char*);
template int64_t requireProperty<int64_t>(const Dynamic::Dictionary&, const char*);

const Dynamic* findProperty(const Dynamic::Dictionary& node, const char* key) {
    return node.findValue(Dynamic::String(key));
}

Dynamic::String optionalString(const Dynamic* member) {
    if (member != nullptr && member->kind() == Dynamic::STRING) return member->asString();
    return Dynamic::String();
}

bool readListIllusion(const Dynamic::Dictionary& node) {
    const Dynamic* member = findProperty(node, "list_illusion");
    if (member == nullptr) return false;
    if (member->kind() == Dynamic::BOOL) return member->asBool();
    throw std::runtime_error(makeInstantiationError(
        Dynamic(node), "'list_illusion' property, if present, must be boolean."));
}

uint64_t readNamespace(const Dynamic::Dictionary& node) {
    // Reading from a copy with the default added would give the same results and texts: when the
    // member is absent the copy's 0 passes, and when it is present the copy equals the node. The
    // node of an assignment holds its whole right-hand side, so the copy is not made.
    if (findProperty(node, "namespace") == nullptr) return 0;
    const int64_t value = requireProperty<int64_t>(node, "namespace");
    if (value < 0) {
        throw std::runtime_error(makeInstantiationError(
            Dynamic(node), "'namespace' property must be a positive integer or zero."));
    }
    return static_cast<uint64_t>(value);
}

const Dynamic::Dictionary& asNodeDictionary(const Dynamic& value) {
    if (value.kind() == Dynamic::DICTIONARY) return value.asDictionary();
    throw std::runtime_error(
        makeInstantiationError(value, "node has inacceptable type: ", utils::valueToString(value),
                               ", expected type is Json Dictionary."));
}

}  // namespace zv::siem::qzinterpreter::details
