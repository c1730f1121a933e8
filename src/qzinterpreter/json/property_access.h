// Member access on the JSON objects of a formula and the reader's error texts. Every reader fault
// goes through makeInstantiationError, which gives the fixed shape "Can't instantiate AST node.
// Reason: <reason> Corresponding AST node:\n<indented JSON>". References returned here point into
// the formula and live as long as it does.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>

#include "values/dynamic.h"
#include "values/json_writer.h"

namespace zv::siem::qzinterpreter::details {

// Concatenates the reason fragments (NUL-terminated texts, Dynamic::Strings up to their first NUL,
// unsigned numbers in decimal) between the fixed head and tail, then the shown value's indented
// JSON (nothing for a value that is neither an object nor a list).
template <class... Fragments>
std::string makeInstantiationError(const utils::Dynamic& shown, const Fragments&... fragments) {
    std::ostringstream out;
    out << "Can't instantiate AST node. Reason: ";
    (out << ... << fragments);
    out << " Corresponding AST node:\n" << utils::toPrettyJson(shown);
    return out.str();
}

// An error builder for LinqCollection lookups in (or below) the node: the text names the key
// and the lookup's reason, and shows the node. The node must outlive the builder.
inline auto makeFieldError(const utils::Dynamic::Dictionary& node) {
    return [&node](const auto& key, const char* reason) {
        return makeInstantiationError(utils::Dynamic(node), "can't process field '", key, "' - ",
                                      reason);
    };
}

// What requireProperty<T> returns: a reference into the node, or the number by value.
template <class T>
struct RequiredPropertyResult {
    using type = const T&;
};
template <>
struct RequiredPropertyResult<int64_t> {
    using type = int64_t;
};

// The member `key` of the node as T: Dynamic (any kind), Dynamic::Dictionary, Dynamic::List,
// Dynamic::String or int64_t (a NUMBER; a FLOAT is refused). A missing member and one of another
// kind both throw "the property '<key>' contains unexpected value type." for the node.
template <class T>
typename RequiredPropertyResult<T>::type requireProperty(const utils::Dynamic::Dictionary& node,
                                                         const char* key);

// The member's value, or null when the node has none.
const utils::Dynamic* findProperty(const utils::Dynamic::Dictionary& node, const char* key);

// A copy of the member's text when it is a STRING; the empty string otherwise (null included).
utils::Dynamic::String optionalString(const utils::Dynamic* member);

// The optional "list_illusion" flag: false when absent, the value of a BOOL, an error otherwise.
bool readListIllusion(const utils::Dynamic::Dictionary& node);

// The optional "namespace": 0 when absent, else a NUMBER that is not negative. Read in place; the
// texts are those of reading it from a copy of the node that has "namespace" 0 added when absent.
uint64_t readNamespace(const utils::Dynamic::Dictionary& node);

// The value's dictionary; any other kind throws the node-type error showing the value itself.
const utils::Dynamic::Dictionary& asNodeDictionary(const utils::Dynamic& value);

}  // namespace zv::siem::qzinterpreter::details
