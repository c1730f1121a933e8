/*
 * Tests the date-time opcodes by running tiny programs on the test machine: each case pushes one
 * argument, applies one opcode and compares what is left on top with sameValue. The epoch
 * conversions turn a count into a date-time, give NIL for a value of another kind, or stop the run
 * with result 1 before the probe is reached when the count is out of range. The field opcodes read
 * the UTC view of a date-time, and give NIL for other kinds and for days outside the calendar.
 * Each case builds its own program, so no state passes between cases.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "value_makers.h"
#include "vm_test_support.h"

namespace zv::siem::qzinterpreter {
namespace {

using namespace testing;
using utils::Dynamic;

// Builds the program "push argument, apply op" and evaluates it; callers read its result code, its
// probed flag and its top entry.
Evaluation unary(Opcode op, const Dynamic& argument) {
    ProgramBuilder builder;
    builder.push(argument).op(op);
    return evaluate(builder);
}

TEST(EpochConversions, AcceptCountsUpToTheLimitAndStopTheRunBeyondIt) {
    struct Case {
        Opcode op;
        Dynamic count;
        Dynamic expected;  // NIL with stops: the run ends with 1 before the probe
        // When stops is set, the run must end with result 1 and never reach the probe, so expected
        // is not compared.
        bool stops;
    };
    // The largest accepted count is 253433912399000 ms. The same instant in seconds, 253433912399,
    // is accepted because times 1000 it lands exactly on that limit. One more millisecond stops
    // the run, and so does one more second, 253433912400000 ms. Wrong kinds give NIL and the run
    // goes on.
    const Case cases[] = {
        {Opcode::EpochToDateTime, N(0), Dt(0, 0), false},
        {Opcode::EpochToDateTime, N(1577836800), At(2020, 1, 1, 0, 0, 0), false},
        {Opcode::EpochMsToDateTime, N(1577836800123), Dt(1577836800123, 0), false},
        {Opcode::EpochMsToDateTime, N(253433912399000), Dt(253433912399000, 0), false},
        {Opcode::EpochToDateTime, N(253433912399), Dt(253433912399000, 0), false},
        {Opcode::EpochMsToDateTime, N(253433912399001), Nil(), true},
        {Opcode::EpochToDateTime, N(253433912400), Nil(), true},
        {Opcode::EpochToDateTime, N(-1), Nil(), true},
        {Opcode::EpochMsToDateTime, N(-1), Nil(), true},
        {Opcode::EpochMsToDateTime, N(kMin), Nil(), true},
        // The product wraps: kMin * 1000 is 0 in 64 bits, a valid count.
        {Opcode::EpochToDateTime, N(kMin), Dt(0, 0), false},
        {Opcode::EpochToDateTime, N(kMax), Nil(), true},
        {Opcode::EpochToDateTime, S("0"), Nil(), false},
        {Opcode::EpochMsToDateTime, F(0.0), Nil(), false},
        {Opcode::EpochMsToDateTime, Nil(), Nil(), false},
    };
    for (const Case& c : cases) {
        const Evaluation result = unary(c.op, c.count);
        SCOPED_TRACE(std::string(opcodeName(c.op)) + " " + describe(c.count));
        // The run result is 1 for a stop and 0 otherwise.
        EXPECT_EQ(result.result, c.stops ? 1 : 0);
        EXPECT_EQ(result.probed, !c.stops);
        if (!c.stops) {
            // Only a run that went on leaves a value worth checking.
            EXPECT_TRUE(sameValue(result.top(), c.expected)) << describe(result.top());
        }
    }
}

TEST(EpochConversions, StopSkipsTheRestOfTheFormula) {
    ProgramBuilder builder;
    // The variable id becomes the StoreVar operand.
    const auto out = static_cast<int64_t>(builder.variable("out"));
    builder.push(N(-5)).op(Opcode::EpochToDateTime).op(Opcode::StoreVar, out);
    builder.push(S("after")).op(Opcode::StoreVar, out);
    Dynamic::Dictionary record;
    // The conversion of -5 stops the run before the first StoreVar, so neither store happens and
    // "out" never reaches the record.
    EXPECT_EQ(runOn(builder.build(), record), 1);
    EXPECT_FALSE(record.contains("out"));
}

TEST(DateTimeFields, ReadTheUtcViewWhateverTheZone) {
    // 2020-01-01T01:00:00.999+02:00 is 2019-12-31T23:00:00.999Z.
    const Dynamic value = Dt(At(2020, 1, 1, 1, 0, 0, 2).asDateTime().localMilliseconds + 999, 7200);
    struct Case {
        Opcode op;
        Dynamic expected;
    };
    // Dt takes local milliseconds and an offset in seconds, and the instant is local minus offset
    // times 1000. The seconds epoch drops the 999 ms: 1577833200999 ms gives 1577833200.
    const Case cases[] = {
        {Opcode::Year, N(2019)},
        {Opcode::Month, N(12)},
        {Opcode::Day, N(31)},
        {Opcode::Hour, N(23)},
        {Opcode::Minute, N(0)},
        {Opcode::Second, N(0)},
        {Opcode::TimeZone, N(7200)},
        {Opcode::DateTimeToEpoch, N(1577833200)},
        {Opcode::DateTimeToEpochMs, N(1577833200999)},
    };
    for (const Case& c : cases) {
        const Evaluation result = unary(c.op, value);
        EXPECT_TRUE(sameValue(result.top(), c.expected))
            << opcodeName(c.op) << " gave " << describe(result.top());
        // Every opcode here gives NIL for a text or a number, even one that reads like a date or
        // an epoch.
        EXPECT_EQ(unary(c.op, S("2020-01-01")).top().kind(), Dynamic::NIL) << opcodeName(c.op);
        EXPECT_EQ(unary(c.op, N(0)).top().kind(), Dynamic::NIL) << opcodeName(c.op);
    }
}

TEST(DateTimeFields, ZonesAndEpochsOfOtherValues) {
    struct Case {
        Opcode op;
        Dynamic value, expected;
    };
    // Local 02:00 at +2 hours is 00:00Z, which is 1577836800. An offset of -5:30 is -(18000 +
    // 1800) = -19800 seconds. For Dt(kMax, -kMax), -kMax times 1000 wraps to 1000, so the instant
    // is kMax - 1000.
    const Case cases[] = {
        {Opcode::DateTimeToEpoch, At(2020, 1, 1, 2, 0, 0, 2), N(1577836800)},
        {Opcode::DateTimeToEpochMs, At(2020, 1, 1, 2, 0, 0, 2), N(1577836800000)},
        {Opcode::TimeZone, At(2020, 1, 1, 2, 0, 0, -5, 30), N(-19800)},
        {Opcode::TimeZone, At(2020, 1, 1, 2, 0, 0), N(0)},
        {Opcode::Month, At(2020, 1, 1, 0, 0, 0), N(1)},
        // The invalid date-time has no instant or offset; a valid one far outside the calendar
        // converts without overflow, its fields wrapping in 64 bits.
        {Opcode::DateTimeToEpochMs, Dt(kMin, kMin), Nil()},
        {Opcode::DateTimeToEpoch, Dt(kMin, kMin), Nil()},
        {Opcode::TimeZone, Dt(kMin, kMin), Nil()},
        {Opcode::DateTimeToEpochMs, Dt(kMax, -kMax), N(kMax - 1000)},
    };
    for (const Case& c : cases) {
        const Evaluation result = unary(c.op, c.value);
        EXPECT_TRUE(sameValue(result.top(), c.expected))
            << opcodeName(c.op) << " " << describe(c.value) << " gave " << describe(result.top());
    }
}

TEST(DateTimeFields, DayOutsideTheCalendarGivesNilAndEmptyText) {
    // epoch_ms_to_datetime accepts counts up to 10000-12-31, and date-time arithmetic reaches
    // before 1970: such a value has no calendar fields and no text form, and the run goes on.
    const Dynamic late = Dt(253433912399000, 0);
    // One second before the epoch, at offset zero.
    const Dynamic early = Dt(-1000, 0);
    // 1970-01-01T00:30:00+01:00: its UTC view falls on 1969-12-31.
    const Dynamic earlyInUtc = Dt(1800000, 3600);
    for (const Dynamic& value : {late, early, earlyInUtc}) {
        for (const Opcode op : {Opcode::Year, Opcode::Month, Opcode::Day, Opcode::Hour,
                                Opcode::Minute, Opcode::Second}) {
            EXPECT_TRUE(sameValue(unary(op, value).top(), Nil())) << opcodeName(op);
        }
    }
    EXPECT_TRUE(sameValue(unary(Opcode::ToString, late).top(), S("")));
    EXPECT_TRUE(sameValue(unary(Opcode::ToString, early).top(), S("")));
    // The text form is written from local fields: earlyInUtc's local day is 1970-01-01, so it
    // still prints even though its UTC fields are NIL.
    EXPECT_TRUE(
        sameValue(unary(Opcode::ToString, earlyInUtc).top(), S("1970-01-01T00:30:00+01:00")));
}

}  // namespace
}  // namespace zv::siem::qzinterpreter
