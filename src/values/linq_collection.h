// LinqCollection: strict lookup of a member name in a dictionary, or in a Dynamic holding one.
// On failure the caller's error builder turns (name, fixed reason) into the text of the
// std::runtime_error thrown. The returned reference lives as long as the entry.
#pragma once

#include <stdexcept>
#include <string>

#include "values/dynamic.h"

namespace zv::siem::utils {

// Fixed reasons handed to the builder as its second argument; whatever the builder returns from
// (name, reason) becomes the text of the std::runtime_error thrown.
inline constexpr const char* kLinqMissingElement =
    "LinqCollection<Dynamic::Dictionary>: the element doesn't exist.";
inline constexpr const char* kLinqNotSubscriptable =
    "LinqCollection<Dynamic>: subtype can't be subscripted.";
inline constexpr const char* kLinqListKey =
    "LinqCollection<Dynamic::List>: provided key type isn't supported.";

// Only the three specializations below are defined, so a lookup in any other container type fails
// to compile.
template <class Container>
struct LinqCollection;

template <>
struct LinqCollection<Dynamic::Dictionary> {
    template <class Builder>
    static Dynamic& at(Dynamic::Dictionary& dictionary, const Dynamic::String& name,
                       Builder&& builder) {
        // findValue gives null for an absent name; otherwise the reference points at the stored
        // value, so a write through this non-const overload changes the dictionary itself.
        if (Dynamic* value = dictionary.findValue(name)) return *value;
        throw std::runtime_error(builder(name, kLinqMissingElement));
    }
    template <class Builder>
    static const Dynamic& at(const Dynamic::Dictionary& dictionary, const Dynamic::String& name,
                             Builder&& builder) {
        if (const Dynamic* value = dictionary.findValue(name)) return *value;
        throw std::runtime_error(builder(name, kLinqMissingElement));
    }
    template <class Builder>
    static Dynamic& at(Dynamic::Dictionary& dictionary, const char* name, Builder&& builder) {
        // The name is copied into a Dynamic::String for each lookup, while the builder gets the
        // raw pointer just as the caller passed it.
        if (Dynamic* value = dictionary.findValue(Dynamic::String(name))) return *value;
        throw std::runtime_error(builder(name, kLinqMissingElement));
    }
    template <class Builder>
    static const Dynamic& at(const Dynamic::Dictionary& dictionary, const char* name,
                             Builder&& builder) {
        if (const Dynamic* value = dictionary.findValue(Dynamic::String(name))) return *value;
        throw std::runtime_error(builder(name, kLinqMissingElement));
    }
};

template <>
struct LinqCollection<Dynamic::List> {
    // A name cannot select a list element: always throws.
    template <class Name, class Builder>
    [[noreturn]] static Dynamic& at(const Dynamic::List&, const Name& name, Builder&& builder) {
        // The name may be of any type and only reaches the builder; the list's contents are never
        // looked at, so an empty list fails the same way.
        throw std::runtime_error(builder(name, kLinqListKey));
    }
};

template <>
struct LinqCollection<Dynamic> {
    template <class Builder>
    static Dynamic& at(Dynamic& value, const char* name, Builder&& builder) {
        // Dispatch on the held kind: a dictionary is searched, a list throws with the list-key
        // reason, and every other kind throws the not-subscriptable reason.
        if (value.kind() == Dynamic::DICTIONARY)
            return LinqCollection<Dynamic::Dictionary>::at(value.asDictionary(), name, builder);
        if (value.kind() == Dynamic::LIST)
            return LinqCollection<Dynamic::List>::at(value.asList(), name, builder);
        throw std::runtime_error(builder(name, kLinqNotSubscriptable));
    }
    template <class Builder>
    static const Dynamic& at(const Dynamic& value, const char* name, Builder&& builder) {
        // The same dispatch for a const value; the list branch's Dynamic& converts to the const
        // reference returned.
        if (value.kind() == Dynamic::DICTIONARY)
            return LinqCollection<Dynamic::Dictionary>::at(value.asDictionary(), name, builder);
        if (value.kind() == Dynamic::LIST)
            return LinqCollection<Dynamic::List>::at(value.asList(), name, builder);
        throw std::runtime_error(builder(name, kLinqNotSubscriptable));
    }
};

}  // namespace zv::siem::utils
