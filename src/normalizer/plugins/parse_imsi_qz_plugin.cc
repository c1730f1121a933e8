/*
 * Serves "parse_imsi" by looking the argument up in the mobile country code table and returning
 * the country and the code as a two-item LIST.
 */
#include "normalizer/plugins/parse_imsi_qz_plugin.h"

#include <utility>

#include "normalizer/telecom/numbering_plan_lookup.h"
#include "qzinterpreter/vm/value_stack.h"

namespace zv::siem::normalizer::details {

using utils::Dynamic;

Dynamic ParseImsiQzPlugin::call(qzinterpreter::ValueStack& stack, qzinterpreter::VmState&,
                                qzinterpreter::AbortTarget*) {
    // Both items start as "unknown" and stay so for a non-STRING, a text under three bytes or a
    // code with no row.
    Dynamic::List result(2, Dynamic("unknown"));
    const Dynamic& argument = stack.topValue();
    if (argument.kind() == Dynamic::STRING && argument.asString().size() >= 3) {
        const MccLookup lookup(argument.asString());
        if (lookup.found()) {
            result[0] = Dynamic(lookup.row()->country);
            result[1] = Dynamic(lookup.foundRowKey());
        }
    }
    return Dynamic(std::move(result));
}

}  // namespace zv::siem::normalizer::details
