// The plugin set of the rule language: the plugins of the list, with the normalizer's own
// "submessage" procedure in its place, and makePluginRegistry, which gives one formula its own
// copy of each.
#pragma once

#include <concepts>
#include <tuple>

#include "normalizer/plugins/plugin_list.h"
#include "normalizer/rules/submessage_qz_plugin.h"
#include "qzinterpreter/ast/plugin_registry.h"

namespace zv::siem::normalizer {

using PluginPrototypes = PluginList<details::SubmessageQzPlugin>;

// The prototypes, each by constant reference, in registration order.
template <class... Prototypes>
concept PluginSetPrototypes = std::same_as<std::tuple<Prototypes...>, PluginPrototypes>;

// A new registry holding a shared copy of each prototype (makeRegistryOf).
// clang-format off
template <class... Prototypes>
    requires PluginSetPrototypes<Prototypes...>
qzinterpreter::PluginRegistry makePluginRegistry(const Prototypes&... prototypes) {
    // clang-format on
    return makeRegistryOf(prototypes...);
}

// makePluginRegistry over a fresh set of prototypes, which are gone when it returns.
qzinterpreter::PluginRegistry makePluginRegistry();

}  // namespace zv::siem::normalizer
