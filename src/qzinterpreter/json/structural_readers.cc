// The readers of the 14 structural node classes that have one: atoms, variables, assignments,
// conditions, lists, key-value objects, switches and indexes.
#include <cassert>
#include <stdexcept>

#include "qzinterpreter/json/node_keywords.h"
#include "qzinterpreter/json/node_readers.h"
#include "qzinterpreter/json/property_access.h"
#include "values/linq_collection.h"

namespace zv::siem::qzinterpreter::details {

using utils::Dynamic;

namespace {

// The "type" an atom needs for the kind of its "value"; null where any "type" will do.
const char* atomTypeFor(Dynamic::Kind kind) {
    // Picks the "type" keyword that an atom's "value" kind requires. For example, a value of 3 is
    // a NUMBER and needs "Number", so {"type":"String","value":3} is refused while
    // {"type":"Bool","value":[1]} passes.
    switch (kind) {
        case Dynamic::BOOL:
            return "Bool";
        case Dynamic::NUMBER:
            return "Number";
        case Dynamic::FLOAT:
            return "Float";
        case Dynamic::STRING:
            return "String";
        case Dynamic::NIL:
            return "Null";
        case Dynamic::DICTIONARY:
        case Dynamic::LIST:
        case Dynamic::SLICE:
        case Dynamic::DATETIME:
            // Containers (and kinds that JSON text never yields) pass under any atom keyword.
            return nullptr;
    }
    // Reached only for a kind outside the nine listed; with assertions off it returns null, so any
    // atom keyword is accepted.
    assert(!"Dynamic of none of the nine kinds");
    return nullptr;
}

// A missing or non-STRING member gives requireProperty's property text; only a present but empty
// string gives emptyReason.
const Dynamic::String& requireName(const Dynamic::Dictionary& node, const char* key,
                                   const char* emptyReason) {
    const Dynamic::String& name = requireProperty<Dynamic::String>(node, key);
    // Stored length, not the text up to a NUL: a name of a lone NUL byte is not empty.
    if (name.length() == 0) {
        throw std::runtime_error(makeInstantiationError(Dynamic(node), emptyReason));
    }
    return name;
}

// The name is checked before the namespace, so a node with both faults reports the name. An absent
// "namespace" yields 0.
VariableRead readVariable(const Dynamic::Dictionary& node) {
    const Dynamic::String& name =
        requireName(node, "name", "'name' property must be non-empty string.");
    return VariableRead{name, readNamespace(node)};
}

// "var" and "cases" are both required before anything is queued. Tasks go in the order selector,
// then each case's condition and body, so two cases give 5 children (1 + 2·2) in that fixed order
// for the maker.
template <class Body>
void readSwitch(const Dynamic::Dictionary& node, ParseQueue& toProcces) {
    const Dynamic& selector = requireProperty<Dynamic>(node, "var");
    const Dynamic::List& cases = requireProperty<Dynamic::List>(node, "cases");
    queueChild<core::Expression>(selector, toProcces);
    for (const Dynamic& oneCase : cases) {
        // Both members are looked up before either is queued; a faulty case shows the switch.
        const Dynamic& body =
            utils::LinqCollection<Dynamic>::at(oneCase, "case_body", makeFieldError(node));
        // "case_body" is looked up before "case_cond", so a case missing both reports "case_body",
        // even though the condition is queued first.
        const Dynamic& condition =
            utils::LinqCollection<Dynamic>::at(oneCase, "case_cond", makeFieldError(node));
        queueSwitchCase<Body>(condition, body, toProcces);
    }
}

// Appends exactly three children in the order predicate, yes, no. If expects Expression for both
// branches and StIf expects StatementList.
template <class Yes, class No>
void readCondition(const Dynamic::Dictionary& node, ParseQueue& toProcces) {
    // All three are required before any is queued.
    const Dynamic& predicate = requireProperty<Dynamic>(node, "predicate");
    // Each branch is required, so a condition without "no" is refused rather than given an empty
    // branch.
    const Dynamic& yes = requireProperty<Dynamic>(node, "yes");
    const Dynamic& no = requireProperty<Dynamic>(node, "no");
    queueChild<core::Expression>(predicate, toProcces);
    queueChild<Yes>(yes, toProcces);
    queueChild<No>(no, toProcces);
}

// Elements are queued in list order; an empty list adds no tasks, so the node gets zero children.
template <class Element>
void readSequence(const Dynamic::Dictionary& node, const char* key, ParseQueue& toProcces) {
    // A non-object element throws from the task constructor, which aborts the whole read.
    for (const Dynamic& element : requireProperty<Dynamic::List>(node, key)) {
        queueChild<Element>(element, toProcces);
    }
}

}  // namespace

// Never throws: a non-dictionary, a missing "type" or a non-STRING "type" all give false. It uses
// the same keyword comparison as the dispatch.
bool isCaseInsensitiveKey(const Dynamic& value) {
    if (value.kind() != Dynamic::DICTIONARY) return false;
    const Dynamic* type = findProperty(value.asDictionary(), "type");
    return type != nullptr && type->kind() == Dynamic::STRING &&
           matchesKeyword<core::CaseInsensitiveString>(type->asString());
}

// "type" is read first and must be a STRING even when the value is a container. When both members
// are missing, the "type" error is the one reported.
const Dynamic& JsonQzAstNodeParser<core::Atom>::parse(const Dynamic::Dictionary& node,
                                                      const PluginRegistry&, ParseQueue&) {
    const Dynamic::String& type = requireProperty<Dynamic::String>(node, "type");
    const Dynamic& value = requireProperty<Dynamic>(node, "value");
    const char* required = atomTypeFor(value.kind());
    if (required != nullptr && !(type == required)) {
        throw std::runtime_error(makeInstantiationError(
            Dynamic(node), "inconsistient content of properties: 'value' and 'type'."));
    }
    // Returns a reference into the formula; the maker keeps it through std::cref, so the formula
    // must outlive the build.
    return value;
}

// Variable, VariableRef and NotEqualsVariableNull share one reader; only the node class built from
// its result differs.
VariableRead JsonQzAstNodeParser<core::Variable>::parse(const Dynamic::Dictionary& node,
                                                        const PluginRegistry&, ParseQueue&) {
    return readVariable(node);
}

VariableRead JsonQzAstNodeParser<core::VariableRef>::parse(const Dynamic::Dictionary& node,
                                                           const PluginRegistry&, ParseQueue&) {
    return readVariable(node);
}

VariableRead JsonQzAstNodeParser<core::NotEqualsVariableNull>::parse(
    const Dynamic::Dictionary& node, const PluginRegistry&, ParseQueue&) {
    return readVariable(node);
}

// The checks run in the order name, namespace, "value". The value must be a STRING, and unlike the
// name it may be empty.
EqualsVariableStringRead JsonQzAstNodeParser<core::EqualsVariableString>::parse(
    const Dynamic::Dictionary& node, const PluginRegistry&, ParseQueue&) {
    const VariableRead variable = readVariable(node);
    const Dynamic::String& value = requireProperty<Dynamic::String>(node, "value");
    return EqualsVariableStringRead{variable.name, variable.namespaceIndex, value};
}

VariableRead JsonQzAstNodeParser<core::StAssign>::parse(const Dynamic::Dictionary& node,
                                                        const PluginRegistry&,
                                                        ParseQueue& toProcces) {
    // The checks run in the order lvalue, rvalue, namespace. The namespace is read after the
    // right-hand side is queued, so a bad namespace still throws, because the reader never removes
    // tasks.
    const Dynamic::String& lvalue =
        requireName(node, "lvalue", "'lvalue' property must be non-empty string.");
    // Read as a required object: a non-object "rvalue" gives the property text.
    const Dynamic::Dictionary& rvalue = requireProperty<Dynamic::Dictionary>(node, "rvalue");
    // The task is built directly from the dictionary because the value is already known to be an
    // object; it is the node's only child.
    toProcces.emplace_back(rvalue, expectedTypeOf<core::Expression>());
    return VariableRead{lvalue, readNamespace(node)};
}

void JsonQzAstNodeParser<core::If>::parse(const Dynamic::Dictionary& node, const PluginRegistry&,
                                          ParseQueue& toProcces) {
    readCondition<core::Expression, core::Expression>(node, toProcces);
}

void JsonQzAstNodeParser<core::StIf>::parse(const Dynamic::Dictionary& node, const PluginRegistry&,
                                            ParseQueue& toProcces) {
    readCondition<core::StatementList, core::StatementList>(node, toProcces);
}

void JsonQzAstNodeParser<core::List>::parse(const Dynamic::Dictionary& node, const PluginRegistry&,
                                            ParseQueue& toProcces) {
    readSequence<core::Expression>(node, "value", toProcces);
}

void JsonQzAstNodeParser<core::StatementList>::parse(const Dynamic::Dictionary& node,
                                                     const PluginRegistry&, ParseQueue& toProcces) {
    readSequence<core::Statement>(node, "substatements", toProcces);
}

void JsonQzAstNodeParser<core::Switch>::parse(const Dynamic::Dictionary& node,
                                              const PluginRegistry&, ParseQueue& toProcces) {
    readSwitch<core::Expression>(node, toProcces);
}

void JsonQzAstNodeParser<core::StSwitch>::parse(const Dynamic::Dictionary& node,
                                                const PluginRegistry&, ParseQueue& toProcces) {
    readSwitch<core::StatementList>(node, toProcces);
}

std::vector<Dynamic::String> JsonQzAstNodeParser<core::KeyValue>::parse(
    const Dynamic::Dictionary& node, const PluginRegistry&, ParseQueue& toProcces) {
    // An empty "value" object gives no children and an empty key list.
    const Dynamic::Dictionary& members = requireProperty<Dynamic::Dictionary>(node, "value");
    // Dictionary iteration order, not text order: key i names child i.
    std::vector<Dynamic::String> keys;
    // The key count equals the child count, so the maker can pair keys[i] with child i.
    keys.reserve(members.size());
    for (const auto& member : members) {
        keys.push_back(member.key);
        queueChild<core::Expression>(member.value, toProcces);
    }
    return keys;
}

NodeMaker JsonQzAstNodeParser<core::Index>::parse(const Dynamic::Dictionary& node,
                                                  const PluginRegistry&, ParseQueue& toProcces) {
    // Both members are required before anything is queued, and "expr" is checked first.
    const Dynamic& container = requireProperty<Dynamic>(node, "expr");
    const Dynamic& key = requireProperty<Dynamic>(node, "idx_expr");
    // A case-insensitive key object becomes part of the node itself, so the node has one child,
    // the container, instead of two.
    if (isCaseInsensitiveKey(key)) {
        // The key object is consumed here and never queued; "list_illusion" is not read.
        queueChild<core::Expression>(container, toProcces);
        // The text is copied into the maker, so it does not refer to the formula. A key object
        // without a STRING "value" throws the property error showing the key object.
        Dynamic::String text = requireProperty<Dynamic::String>(key.asDictionary(), "value");
        return makeNodeMaker<core::IndexCaseInsensitive_>(std::move(text));
    }
    // The children are queued as container then key, the order in which the Index maker receives
    // them.
    queueChild<core::Expression>(container, toProcces);
    queueChild<core::Expression>(key, toProcces);
    // The flag is read after queueing, so a non-BOOL "list_illusion" throws only after both
    // children have been appended.
    const bool listIllusion = readListIllusion(node);
    return makeNodeMaker<core::Index>(listIllusion);
}

}  // namespace zv::siem::qzinterpreter::details
