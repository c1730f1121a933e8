/*
 * Serves "macaddr": a STRING argument is copied, its length picks the notation, and the matching
 * converter from the MAC helpers rewrites the copy into canonical text.
 */
#include "normalizer/plugins/macaddr_qz_plugin.h"

#include <utility>

#include "normalizer/plugins/mac_address.h"
#include "qzinterpreter/vm/value_stack.h"

namespace zv::siem::normalizer::details {

utils::Dynamic MacaddrQzPlugin::call(qzinterpreter::ValueStack& stack, qzinterpreter::VmState&,
                                     qzinterpreter::AbortTarget*) {
    const utils::Dynamic& argument = stack.topValue();
    if (argument.kind() != utils::Dynamic::STRING) return {};
    // The notation is told by the length alone; the argument itself is never changed.
    utils::Dynamic::String text = argument.asString();
    bool fits = false;
    switch (text.size()) {
        case 12:
            fits = normalizeMacPlainHex(text);
            break;
        case 14:
            fits = normalizeMacDotted(text);
            break;
        case 17:
            fits = normalizeMacSeparated(text);
            break;
        default:
            return {};
    }
    // A text of the right length but with a non-hexadecimal digit or a wrong separator gives NIL,
    // and the half-converted copy is dropped.
    if (!fits) return {};
    return utils::Dynamic(std::move(text));
}

}  // namespace zv::siem::normalizer::details
