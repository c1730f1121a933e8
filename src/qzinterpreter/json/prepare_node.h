// prepareNode<X>: reads one JSON object as node class X (after the dispatch has accepted X for the
// object's position) and wraps what the reader returned into X's NodeMaker. The child count is
// the number of tasks the reader appended. Makers keep references into the formula, so the
// formula must outlive phase 2.
#pragma once

#include <functional>
#include <stdexcept>
#include <type_traits>

#include "qzinterpreter/json/node_readers.h"
#include "qzinterpreter/json/property_access.h"
#include "values/json_writer.h"

namespace zv::siem::qzinterpreter::details {

// The maker of X for what X's reader returned.
template <class X>
NodeMaker makerFromRead(const utils::Dynamic& value) {
    return makeNodeMaker<X>(std::cref(value));
}
template <class X>
NodeMaker makerFromRead(const VariableRead& read) {
    return makeNodeMaker<X>(std::cref(read.name), read.namespaceIndex);
}
template <class X>
NodeMaker makerFromRead(const EqualsVariableStringRead& read) {
    return makeNodeMaker<X>(std::cref(read.name), read.namespaceIndex, std::cref(read.value));
}
template <class X>
NodeMaker makerFromRead(std::vector<utils::Dynamic::String>&& keys) {
    return makeNodeMaker<X>(std::move(keys));
}
template <class X>
NodeMaker makerFromRead(NodeMaker&& maker) {
    return std::move(maker);
}
template <class X, class Plugin>
NodeMaker makerFromRead(std::shared_ptr<Plugin>&& plugin) {
    return makeNodeMaker<X>(std::move(plugin));
}

template <class X>
PreparedNode prepareNode(const ParseTask& task, const PluginRegistry& registry,
                         ParseQueue& toProcces) {
    const utils::Dynamic::Dictionary& node = *task.node;
    const auto before = toProcces.size();
    NodeMaker maker;
    if constexpr (std::is_same_v<X, core::CaseInsensitiveString>) {
        maker = makeNodeMaker<X>(std::cref(requireProperty<utils::Dynamic::String>(node, "value")));
    } else if constexpr (std::is_same_v<X, core::StExit> || std::is_same_v<X, core::StUnknown>) {
        maker = makeNodeMaker<X>();
    } else if constexpr (std::is_void_v<decltype(JsonQzAstNodeParser<X>::parse(node, registry,
                                                                               toProcces))>) {
        JsonQzAstNodeParser<X>::parse(node, registry, toProcces);
        maker = makeNodeMaker<X>();
    } else {
        maker = makerFromRead<X>(JsonQzAstNodeParser<X>::parse(node, registry, toProcces));
    }
    const auto after = toProcces.size();
    if (after < before) {
        throw std::runtime_error(
            "JsonQzAstNodeParser<...>::parse function possibly reduces the size of toProcces "
            "queue, corresponding AST node:\n" +
            utils::toPrettyJson(utils::Dynamic(node)));
    }
    return PreparedNode{after - before, std::move(maker)};
}

}  // namespace zv::siem::qzinterpreter::details
