/*
 * Serves "parse_msisdn" by looking the argument up in the numbering plan and returning the
 * country, the matched country code and the operator name as a three-item LIST.
 */
#include "normalizer/plugins/parse_msisdn_qz_plugin.h"

#include <utility>

#include "normalizer/telecom/numbering_plan_lookup.h"
#include "qzinterpreter/vm/value_stack.h"

namespace zv::siem::normalizer::details {

using utils::Dynamic;

Dynamic ParseMsisdnQzPlugin::call(qzinterpreter::ValueStack& stack, qzinterpreter::VmState&,
                                  qzinterpreter::AbortTarget*) {
    // All three start as "unknown" and are kept for a non-STRING, a text under three bytes or a
    // number whose code has no row.
    Dynamic::List result(3, Dynamic("unknown"));
    const Dynamic& argument = stack.topValue();
    if (argument.kind() == Dynamic::STRING && argument.asString().size() >= 3) {
        const MsisdnLookup lookup(argument.asString());
        if (lookup.found()) {
            // A found row gives its own texts, empty ones included, never "unknown".
            result[0] = Dynamic(lookup.row()->country);
            result[1] = Dynamic(lookup.foundRowKey());
            result[2] = Dynamic(lookup.row()->operatorName);
        }
    }
    return Dynamic(std::move(result));
}

}  // namespace zv::siem::normalizer::details
