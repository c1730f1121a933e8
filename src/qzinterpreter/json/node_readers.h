// The readers of the formula's JSON objects, one JsonQzAstNodeParser<X>::parse per node class
// that has one. A reader checks the object's members in a fixed order (which decides the error a
// faulty object reports), appends the object's children to toProcces with the expected type of
// their position, and returns what the node's maker needs. Returned references point into the
// formula. Readers never remove tasks.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "qzinterpreter/ast/nodes.h"
#include "qzinterpreter/ast/plugin_registry.h"
#include "qzinterpreter/json/parse_task.h"

namespace zv::siem::qzinterpreter::details {

// Appends a task for the child value expecting class T; a value that is not a JSON object is
// refused with the node-type error before anything is appended.
template <class T>
void queueChild(const utils::Dynamic& value, ParseQueue& toProcces) {
    toProcces.emplace_back(value, expectedTypeOf<T>());
}

// Queues one case of a switch: the condition expecting an Atom, then the body expecting Body
// (Expression for Switch, StatementList for StSwitch).
template <class Body>
void queueSwitchCase(const utils::Dynamic& condition, const utils::Dynamic& body,
                     ParseQueue& toProcces) {
    queueChild<core::Atom>(condition, toProcces);
    queueChild<Body>(body, toProcces);
}

// A maker that builds X from the captured values and the run of its children.
template <class X, class... Captured>
NodeMaker makeNodeMaker(Captured... captured) {
    return [... captured = std::move(captured)](AstIterator first,
                                                AstIterator last) -> std::unique_ptr<AstNode> {
        return createNode<X>(captured..., first, last);
    };
}

// True for a DICTIONARY whose "type" is a STRING holding the keyword of CaseInsensitiveString.
bool isCaseInsensitiveKey(const utils::Dynamic& value);

// What the readers of variables and assignments hand to the maker.
struct VariableRead {
    const utils::Dynamic::String& name;
    uint64_t namespaceIndex;
};
struct EqualsVariableStringRead {
    const utils::Dynamic::String& name;
    uint64_t namespaceIndex;
    const utils::Dynamic::String& value;
};

template <class X>
struct JsonQzAstNodeParser;

#define QZ_DECLARE_READER(Class, Result)                                            \
    template <>                                                                     \
    struct JsonQzAstNodeParser<core::Class> {                                       \
        static Result parse(const utils::Dynamic::Dictionary& node,                 \
                            const PluginRegistry& registry, ParseQueue& toProcces); \
    };
QZ_DECLARE_READER(Atom, const utils::Dynamic&)
QZ_DECLARE_READER(Variable, VariableRead)
QZ_DECLARE_READER(VariableRef, VariableRead)
QZ_DECLARE_READER(NotEqualsVariableNull, VariableRead)
QZ_DECLARE_READER(EqualsVariableString, EqualsVariableStringRead)
QZ_DECLARE_READER(StAssign, VariableRead)
QZ_DECLARE_READER(If, void)
QZ_DECLARE_READER(StIf, void)
QZ_DECLARE_READER(List, void)
QZ_DECLARE_READER(StatementList, void)
QZ_DECLARE_READER(Switch, void)
QZ_DECLARE_READER(StSwitch, void)
QZ_DECLARE_READER(KeyValue, std::vector<utils::Dynamic::String>)
QZ_DECLARE_READER(Index, NodeMaker)
QZ_DECLARE_READER(Apply_, std::shared_ptr<PluginFunction>)
QZ_DECLARE_READER(ApplyProc_, std::shared_ptr<PluginProcedure>)
#undef QZ_DECLARE_READER

// The reader shared by the builtin classes: "args" of exactly `arity` elements, then "name",
// refused when a plugin of the builtin's own kind has that name and arity; queues the arguments.
void readBuiltinCall(const utils::Dynamic::Dictionary& node, const PluginRegistry& registry,
                     ParseQueue& toProcces, uint64_t arity, bool isProcedure);

template <class X>
requires std::is_base_of_v<core::Builtin<X::kArity>, X>
struct JsonQzAstNodeParser<X> {
    static void parse(const utils::Dynamic::Dictionary& node, const PluginRegistry& registry,
                      ParseQueue& toProcces) {
        readBuiltinCall(node, registry, toProcces, X::kArity,
                        std::is_base_of_v<core::Statement, X>);
    }
};

}  // namespace zv::siem::qzinterpreter::details
