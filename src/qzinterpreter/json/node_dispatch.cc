#include "qzinterpreter/json/node_dispatch.h"

#include <array>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "qzinterpreter/json/node_keywords.h"
#include "qzinterpreter/json/prepare_node.h"
#include "qzinterpreter/json/property_access.h"
#include "values/json_writer.h"

namespace zv::siem::qzinterpreter::details {
namespace {

using Dynamic = utils::Dynamic;

[[noreturn]] void throwUnexpectedType(const ParseTask& task) {
    throw std::runtime_error(
        "The actual type of following AST node doesn't satisfy expected type criteria (expected "
        "type is: '" +
        task.expected.name() + "'):\n" + utils::toPrettyJson(Dynamic(*task.node)));
}

// The end of every successful walk: the class must be allowed where the object stands.
template <class X>
PreparedNode checkAndPrepare(const ParseTask& task, const PluginRegistry& registry,
                             ParseQueue& toProcces) {
    if (!task.expected.satisfies<X>()) throwUnexpectedType(task);
    return prepareNode<X>(task, registry, toProcces);
}

struct DispatchSlot {
    bool (*matches)(const Dynamic::String&);
    PreparedNode (*prepare)(const ParseTask&, const PluginRegistry&, ParseQueue&);
    bool isStatement;
};

template <class... Xs>
constexpr std::array<DispatchSlot, sizeof...(Xs)> makeDispatchSlots(TypeList<Xs...>) {
    return {
        {{&matchesKeyword<Xs>, &checkAndPrepare<Xs>, std::is_base_of_v<core::Statement, Xs>}...}};
}

// The dispatch list in its order, generated from the known node types like the keyword table.
constexpr auto kDispatchSlots = makeDispatchSlots(DispatchList{});

enum class Chain { kType, kBuiltin, kStBuiltin };

// The first slot that the chain tests and whose keywords match, or null after the last.
const DispatchSlot* findSlot(Chain chain, const Dynamic::String& word) {
    for (const DispatchSlot& slot : kDispatchSlots) {
        if (chain == Chain::kBuiltin && slot.isStatement) continue;
        if (chain == Chain::kStBuiltin && !slot.isStatement) continue;
        if (slot.matches(word)) return &slot;
    }
    return nullptr;
}

}  // namespace

PreparedNode dispatchNode(const ParseTask& task, const PluginRegistry& registry,
                          ParseQueue& toProcces) {
    // "type" first: a node without a usable "type" fails whatever its "name" holds.
    const Dynamic::String& type = requireProperty<Dynamic::String>(*task.node, "type");
    const Dynamic::String name = optionalString(findProperty(*task.node, "name"));
    // Keywords compare up to the first NUL, but an empty name is one of stored length 0.
    if (type == "Builtin" && name.length() != 0) {
        return dispatchBuiltin(name, task, registry, toProcces);
    }
    if (type == "StBuiltin" && name.length() != 0) {
        return dispatchStBuiltin(name, task, registry, toProcces);
    }
    return dispatchByType(type, task, registry, toProcces);
}

PreparedNode dispatchByType(const Dynamic::String& type, const ParseTask& task,
                            const PluginRegistry& registry, ParseQueue& toProcces) {
    if (const DispatchSlot* slot = findSlot(Chain::kType, type)) {
        return slot->prepare(task, registry, toProcces);
    }
    throwUnknownNodeType(type, task);
}

PreparedNode dispatchBuiltin(const Dynamic::String& name, const ParseTask& task,
                             const PluginRegistry& registry, ParseQueue& toProcces) {
    if (const DispatchSlot* slot = findSlot(Chain::kBuiltin, name)) {
        return slot->prepare(task, registry, toProcces);
    }
    return checkAndPrepare<core::Apply_>(task, registry, toProcces);
}

PreparedNode dispatchStBuiltin(const Dynamic::String& name, const ParseTask& task,
                               const PluginRegistry& registry, ParseQueue& toProcces) {
    if (const DispatchSlot* slot = findSlot(Chain::kStBuiltin, name)) {
        return slot->prepare(task, registry, toProcces);
    }
    return checkAndPrepare<core::ApplyProc_>(task, registry, toProcces);
}

void throwUnknownNodeType(const Dynamic::String& type, const ParseTask& task) {
    throw std::runtime_error(
        makeInstantiationError(Dynamic(*task.node), "unknown AST node type: ", type));
}

}  // namespace zv::siem::qzinterpreter::details
