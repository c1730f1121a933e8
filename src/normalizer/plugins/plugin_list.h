// The plugins of the rule language in their fixed registration order, written once, and
// makeRegistryOf, which gives one formula its own copy of each. The one procedure, "submessage",
// re-enters the normalizer and so lives above this library: the list takes its class as a
// parameter (the normalizer's own procedure, or a stand-in where only names and argument counts
// matter).
#pragma once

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
#include "normalizer/plugins/win_ticks_to_date_time_plugin.h"
#include "qzinterpreter/ast/plugin_registry.h"

namespace zv::siem::normalizer {

// One default-constructed prototype of each plugin class, in registration order. "keyvalue"
// appears twice (4 arguments, then 3 at the end); Submessage is the one procedure.
// clang-format off
template <class Submessage>
using PluginList = std::tuple<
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
    Submessage,
    details::WinTicksToDateTimePlugin,
    details::KeyValueQzPlugin_FOR_R19_ONLY>;
// clang-format on
static_assert(std::tuple_size_v<PluginList<qzinterpreter::PluginProcedure>> == 16);

// A new registry holding a shared copy of each prototype, of the prototype's own class, added in
// the order given: procedures through addProcedure, functions through addFunction. No two of the
// list share kind, name and argument count, so no addition fails.
template <class... Prototypes>
qzinterpreter::PluginRegistry makeRegistryOf(const Prototypes&... prototypes) {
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

}  // namespace zv::siem::normalizer
