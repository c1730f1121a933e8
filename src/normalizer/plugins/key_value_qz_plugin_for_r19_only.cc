/*
 * Serves the three-argument "keyvalue" by passing arguments 0 to 2 unchanged to the shared
 * splitter helper. The fixed nearest-separator mode takes the place of a delimiter argument, so no
 * delimiter is ever read from the stack.
 */
#include "normalizer/plugins/key_value_qz_plugin_for_r19_only.h"

#include "normalizer/logparser/split_key_values.h"
#include "normalizer/plugins/key_value_split.h"
#include "qzinterpreter/vm/value_stack.h"

namespace zv::siem::normalizer::details {

utils::Dynamic KeyValueQzPlugin_FOR_R19_ONLY::call(qzinterpreter::ValueStack& stack,
                                                   qzinterpreter::VmState&,
                                                   qzinterpreter::AbortTarget*) {
    return splitKeyValueArguments(stack.valueAt(0), stack.valueAt(1), stack.valueAt(2),
                                  logparser::core::kNearestSeparatorMode);
}

}  // namespace zv::siem::normalizer::details
