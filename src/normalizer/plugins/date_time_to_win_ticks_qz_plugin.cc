#include "normalizer/plugins/date_time_to_win_ticks_qz_plugin.h"

#include <cstdint>

#include "normalizer/plugins/windows_ticks.h"
#include "qzinterpreter/vm/value_stack.h"

namespace zv::siem::normalizer::details {

using utils::Dynamic;

Dynamic DateTimeToWinTicksQzPlugin::call(qzinterpreter::ValueStack& stack, qzinterpreter::VmState&,
                                         qzinterpreter::AbortTarget*) {
    const Dynamic& argument = stack.topValue();
    if (argument.kind() != Dynamic::DATETIME) return {};
    // The invalid date-time holds INT64_MIN and has no instant; the checked steps also refuse any
    // other instant whose count would not fit.
    const utils::DateTime& dateTime = argument.asDateTime();
    if (!dateTime.isValid()) return {};
    int64_t offsetMs = 0;
    int64_t utcMs = 0;
    int64_t sinceEpochStart = 0;
    int64_t ticks = 0;
    if (__builtin_mul_overflow(dateTime.offsetSeconds, int64_t{1000}, &offsetMs) ||
        __builtin_sub_overflow(dateTime.localMilliseconds, offsetMs, &utcMs) ||
        __builtin_add_overflow(utcMs, kWindowsEpochToUnixMs, &sinceEpochStart) ||
        __builtin_mul_overflow(sinceEpochStart, kTicksPerMs, &ticks)) {
        return {};
    }
    return Dynamic(ticks);
}

}  // namespace zv::siem::normalizer::details
