/*
 * Binds "flip_endianness64" to the shared 64-bit reversal of argument 0, the top of the value
 * stack; the machine state and abort target go unused.
 */
#include "normalizer/plugins/flip_endianness64_qz_plugin.h"

#include "normalizer/plugins/flip_endianness.h"
#include "qzinterpreter/vm/value_stack.h"

namespace zv::siem::normalizer::details {

utils::Dynamic FlipEndianness64QzPlugin::call(qzinterpreter::ValueStack& stack,
                                              qzinterpreter::VmState&,
                                              qzinterpreter::AbortTarget*) {
    return flipEndianness64(stack.topValue());
}

}  // namespace zv::siem::normalizer::details
