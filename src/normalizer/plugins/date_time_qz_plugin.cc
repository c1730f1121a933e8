/*
 * Converts the plugin's one argument to a DATETIME. A DATETIME is handed back as is, a STRING is
 * offered to each of the message context's expected layouts in order, and anything else gives NIL.
 */
#include "normalizer/plugins/date_time_qz_plugin.h"

#include <cassert>

#include "normalizer/interfaces/abstract_normalization_context.h"
#include "normalizer/logparser/datetime/date_time_tokens.h"
#include "normalizer/plugins/plugin_arguments.h"
#include "qzinterpreter/vm/value_stack.h"
#include "qzinterpreter/vm/vm_state.h"

namespace zv::siem::normalizer::details {

using utils::Dynamic;
namespace core = logparser::core;

Dynamic DateTimeQzPlugin::call(qzinterpreter::ValueStack& stack, qzinterpreter::VmState& state,
                               qzinterpreter::AbortTarget*) {
    const Dynamic& argument = stack.topValue();
    // Passing through via takeFirstArgument moves the value out of a stack temporary instead of
    // copying it.
    if (argument.kind() == Dynamic::DATETIME) return takeFirstArgument(stack);
    if (argument.kind() != Dynamic::STRING) return {};
    // A formula always runs with its message's context; without one no layout can be read.
    assert(state.context != nullptr && state.context->context != nullptr);
    if (state.context == nullptr || state.context->context == nullptr) return {};
    AbstractNormalizationContext& context = *state.context->context;

    const Dynamic::String& text = argument.asString();
    // Order matters: the first layout whose reader gives a non-NIL value wins, so an earlier
    // layout shadows a later one that would also read the text.
    for (const int32_t format : context.expectedDatetimeFormats()) {
        const core::DateTimeValueFunction read = core::dateTimeValueFunction(format);
        if (read == nullptr) continue;
        Dynamic value = read(text.data(), text.end(), context);
        if (value.kind() != Dynamic::NIL) return value;
    }
    return {};
}

}  // namespace zv::siem::normalizer::details
