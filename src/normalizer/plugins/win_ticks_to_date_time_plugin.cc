#include "normalizer/plugins/win_ticks_to_date_time_plugin.h"

#include <cstdint>

#include "normalizer/plugins/windows_ticks.h"
#include "qzinterpreter/vm/value_stack.h"

namespace zv::siem::normalizer::details {

using utils::Dynamic;

Dynamic WinTicksToDateTimePlugin::call(qzinterpreter::ValueStack& stack, qzinterpreter::VmState&,
                                       qzinterpreter::AbortTarget*) {
    const Dynamic& argument = stack.topValue();
    if (argument.kind() != Dynamic::NUMBER) return {};
    // Truncated toward zero; the quotient is small enough that the subtraction cannot overflow.
    const int64_t ms = argument.asNumber() / kTicksPerMs - kWindowsEpochToUnixMs;
    // Compared unsigned, so every count before 1970 falls out too.
    if (static_cast<uint64_t>(ms) > static_cast<uint64_t>(kLargestTicksDateTimeMs)) return {};
    const utils::DateTime dateTime(ms, 0);
    if (!dateTime.isValid()) return {};
    return Dynamic(dateTime);
}

}  // namespace zv::siem::normalizer::details
