// The plugin set of the rule language: the sixteen plugin classes in their fixed registration
// order, and makePluginRegistry, which gives one formula its own copy of each. The order and the
// classes are written once, in PluginPrototypes; everything else follows from it.
#pragma once

#include <concepts>
#include <tuple>
#include <type_traits>

#include "normalizer/plugins/csv_qz_plugin.h"
#include "normalizer/plugins/date_time_qz_plugin.h"
#include "normalizer/plugins/date_time_to_win_ticks_qz_plugin.h"
#include "normalizer/plugins/flip_endianness16_qz_plugin.h"
#include "normalizer/plugins/flip_endianness32_qz_plugin.h"
#include "normalizer/plugins/flip_endianness64_qz_plugin.h"
#include "normalizer/plugins/is_list_qz_plugin.h"
#include "normalizer/plugins/key_value_qz_plugin.h"
#include "normalizer/plugins/key_value_qz_plugin_for_r19_only.h"
#include "normalizer/plugins/macaddr_qz_plugin.h"
#include "normalizer/plugins/maybe_date_time_qz_plugin.h"
#include "normalizer/plugins/maybe_macaddr_qz_plugin.h"
#include "normalizer/plugins/parse_imsi_qz_plugin.h"
#include "normalizer/plugins/parse_msisdn_qz_plugin.h"
#include "normalizer/plugins/submessage_qz_plugin.h"
#include "normalizer/plugins/win_ticks_to_date_time_plugin.h"
#include "qzinterpreter/ast/plugin_registry.h"

namespace zv::siem::normalizer {

// One default-constructed prototype of each plugin class, in registration order. "keyvalue"
// appears twice (4 arguments, then 3 at the end); "submessage" is the one procedure.
// clang-format off
using PluginPrototypes = std::tuple<
    details::CsvQzPlugin,
    details::DateTimeQzPlugin,
    details::MaybeDateTimeQzPlugin,
    details::DateTimeToWinTicksQzPlugin,
    details::FlipEndianness16QzPlugin,
    details::FlipEndianness32QzPlugin,
    details::FlipEndianness64QzPlugin,
    details::IsListQzPlugin,
    details::KeyValueQzPlugin,
    details::MacaddrQzPlugin,
    details::MaybeMacaddrQzPlugin,
    details::ParseImsiQzPlugin,
    details::ParseMsisdnQzPlugin,
    details::SubmessageQzPlugin,
    details::WinTicksToDateTimePlugin,
    details::KeyValueQzPlugin_FOR_R19_ONLY>;
// clang-format on
static_assert(std::tuple_size_v<PluginPrototypes> == 16);

// The sixteen prototypes, each by constant reference, in registration order.
template <class... Prototypes>
concept PluginSetPrototypes = std::same_as<std::tuple<Prototypes...>, PluginPrototypes>;

// A new registry holding a shared copy of each prototype, of the prototype's own class, added in
// the order given: the functions through addFunction, "submessage" through addProcedure. No two
// of the set share name and argument count, so no addition fails.
// clang-format off
template <class... Prototypes>
    requires PluginSetPrototypes<Prototypes...>
qzinterpreter::PluginRegistry makePluginRegistry(const Prototypes&... prototypes) {
    // clang-format on
    qzinterpreter::PluginRegistry registry;
    const auto add = [&registry]<class Plugin>(const Plugin& prototype) {
        if constexpr (std::is_base_of_v<qzinterpreter::PluginProcedure, Plugin>) {
            registry.addProcedure(prototype);
        } else {
            registry.addFunction(prototype);
        }
    };
    (add(prototypes), ...);
    return registry;
}

// makePluginRegistry over a fresh set of prototypes, which are gone when it returns.
qzinterpreter::PluginRegistry makePluginRegistry();

}  // namespace zv::siem::normalizer
