// Date-time builtins: epoch seconds and milliseconds to and from DATETIME, the calendar fields of
// the UTC view and the UTC offset. Any argument of another kind gives NIL, and so does the invalid
// date-time, and a date-time whose UTC day lies outside the calendar for the calendar fields.
#include <cstdint>

#include "qzinterpreter/vm/virtual_machine.h"

namespace zv::siem::qzinterpreter {

using utils::DateTime;
using utils::Dynamic;

namespace {

// The largest millisecond count accepted, 10000-12-31T20:59:59Z.
constexpr uint64_t kEpochLimitMs = 253433912399000u;

void replaceWithNil(VmState& state) noexcept {
    state.stack.replaceTopWithReference(&state.program->nilConstant());
}

// A count within the limit (negative ones are not, read as unsigned) becomes a UTC date-time;
// any other stops the formula as an abort does, with result code 1.
void epochMsToDateTime(VmState& state, uint64_t count) {
    if (count <= kEpochLimitMs) {
        state.stack.replaceTopWithValue(Dynamic(DateTime(static_cast<int64_t>(count), 0)));
        return;
    }
    state.resultCode = 1;
    state.ip = state.abortAt + 1;
}

// The date-time of s0, or null after writing NIL when s0 is something else.
const DateTime* dateTimeOrNil(VmState& state) noexcept {
    const Dynamic& top = state.stack.topValue();
    if (top.kind() == Dynamic::DATETIME) return &top.asDateTime();
    replaceWithNil(state);
    return nullptr;
}

constexpr bool kNeedsDay = true;

// A number computed from a date-time. The invalid date-time (what a failed read or a correction
// out of range leaves) has no instant, offset or fields, and a field of the UTC view's day and
// time (needsDay) has no answer where that day lies outside the calendar, which date-time
// arithmetic or a message's values can produce: both give NIL.
template <class Field>
void calendarField(VmState& state, bool needsDay, Field field) {
    if (const DateTime* value = dateTimeOrNil(state)) {
        if (needsDay ? !value->hasCalendarDay(false) : !value->isValid()) {
            return replaceWithNil(state);
        }
        const int64_t result = field(*value);
        state.stack.replaceTopWithValue(Dynamic(result));
    }
}

}  // namespace

void VirtualMachine::execEpochToDateTime(const Instruction&, VmState& state) {
    const Dynamic& top = state.stack.topValue();
    if (top.kind() != Dynamic::NUMBER) return replaceWithNil(state);
    // The product wraps; a wrapped count is as out of range as any other.
    epochMsToDateTime(state, static_cast<uint64_t>(top.asNumber()) * 1000u);
}

void VirtualMachine::execEpochMsToDateTime(const Instruction&, VmState& state) {
    const Dynamic& top = state.stack.topValue();
    if (top.kind() != Dynamic::NUMBER) return replaceWithNil(state);
    epochMsToDateTime(state, static_cast<uint64_t>(top.asNumber()));
}

// Both conversions wrap in unsigned arithmetic for fields far outside the calendar rather than
// overflow.
void VirtualMachine::execDateTimeToEpoch(const Instruction&, VmState& state) {
    calendarField(state, !kNeedsDay, [](const DateTime& value) {
        return static_cast<int64_t>(static_cast<uint64_t>(value.localMilliseconds / 1000) -
                                    static_cast<uint64_t>(value.offsetSeconds));
    });
}

void VirtualMachine::execDateTimeToEpochMs(const Instruction&, VmState& state) {
    calendarField(state, !kNeedsDay, [](const DateTime& value) {
        return static_cast<int64_t>(static_cast<uint64_t>(value.localMilliseconds) -
                                    static_cast<uint64_t>(value.offsetSeconds) * 1000u);
    });
}

void VirtualMachine::execYear(const Instruction&, VmState& state) {
    calendarField(state, kNeedsDay, [](const DateTime& value) { return value.year(false); });
}

void VirtualMachine::execMonth(const Instruction&, VmState& state) {
    calendarField(state, kNeedsDay, [](const DateTime& value) { return value.month(false) + 1; });
}

void VirtualMachine::execDay(const Instruction&, VmState& state) {
    calendarField(state, kNeedsDay, [](const DateTime& value) { return value.day(false); });
}

void VirtualMachine::execHour(const Instruction&, VmState& state) {
    calendarField(state, kNeedsDay, [](const DateTime& value) { return value.hour(false); });
}

void VirtualMachine::execMinute(const Instruction&, VmState& state) {
    calendarField(state, kNeedsDay, [](const DateTime& value) { return value.minute(false); });
}

void VirtualMachine::execSecond(const Instruction&, VmState& state) {
    calendarField(state, kNeedsDay, [](const DateTime& value) { return value.second(false); });
}

void VirtualMachine::execTimeZone(const Instruction&, VmState& state) {
    calendarField(state, !kNeedsDay, [](const DateTime& value) { return value.utcOffset(); });
}

}  // namespace zv::siem::qzinterpreter
