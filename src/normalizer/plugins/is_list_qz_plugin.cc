/*
 * Answers "is_list" with a BOOL from argument 0's kind alone; any kind, NIL included, gets true or
 * false, never NIL.
 */
#include "normalizer/plugins/is_list_qz_plugin.h"

#include "qzinterpreter/vm/value_stack.h"

namespace zv::siem::normalizer::details {

utils::Dynamic IsListQzPlugin::call(qzinterpreter::ValueStack& stack, qzinterpreter::VmState&,
                                    qzinterpreter::AbortTarget*) {
    return utils::Dynamic(stack.topValue().kind() == utils::Dynamic::LIST);
}

}  // namespace zv::siem::normalizer::details
