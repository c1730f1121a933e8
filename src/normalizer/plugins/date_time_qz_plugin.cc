#include "normalizer/plugins/date_time_qz_plugin.h"

#include <array>
#include <cassert>

#include "normalizer/interfaces/abstract_normalization_context.h"
#include "normalizer/logparser/datetime/date_time_tokens.h"
#include "normalizer/plugins/plugin_arguments.h"
#include "qzinterpreter/vm/value_stack.h"
#include "qzinterpreter/vm/vm_state.h"

namespace zv::siem::normalizer::details {
namespace {

using utils::Dynamic;
namespace core = logparser::core;

using ValueFunction = Dynamic (*)(const char* begin, const char* end,
                                  AbstractNormalizationContext& context);

// clang-format off
// The value function of layout id i at index i - 1, in the order of the layout ids.
constexpr std::array<ValueFunction, core::kDatetimeFormatCount> kValueFunctions = {
    static_cast<ValueFunction>(&core::DateTimeSyslogToken::value),
    &core::DateTimeWindowsCimToken::value,
    &core::DateTimeIso8601Token::value,
    &core::DateTimeMmDdYyHhMmSsToken::value,
    &core::DateTimeYyMmDdHhMmSsToken::value,
    &core::DateTimeSyslogNexusToken::value,
    &core::DateTimeSyslogHuaweiToken::value,
    &core::DateTimeCheckpointOpsecToken::value,
    &core::DateTimeSapToken::value,
    &core::DateTimeSedoToken::value,
    &core::DateTimeDdMmYyHhMmSsToken::value,
    &core::DateTimeSapPoToken::value,
};
// clang-format on
static_assert(core::DateTimeSapPoToken::kFormat == core::kDatetimeFormatCount);

}  // namespace

Dynamic DateTimeQzPlugin::call(qzinterpreter::ValueStack& stack, qzinterpreter::VmState& state,
                               qzinterpreter::AbortTarget*) {
    const Dynamic& argument = stack.topValue();
    if (argument.kind() == Dynamic::DATETIME) return takeFirstArgument(stack);
    if (argument.kind() != Dynamic::STRING) return {};
    // A formula always runs with its message's context; without one no layout can be read.
    assert(state.context != nullptr && state.context->context != nullptr);
    if (state.context == nullptr || state.context->context == nullptr) return {};
    AbstractNormalizationContext& context = *state.context->context;

    const Dynamic::String& text = argument.asString();
    for (const int32_t format : context.expectedDatetimeFormats()) {
        if (format < 1 || format > core::kDatetimeFormatCount) continue;
        Dynamic value = kValueFunctions[format - 1](text.data(), text.end(), context);
        if (value.kind() != Dynamic::NIL) return value;
    }
    return {};
}

}  // namespace zv::siem::normalizer::details
