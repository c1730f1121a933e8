// The date-time plugins: "datetime" and "maybe_datetime" over the message's expected layouts, and
// the conversions between DATETIME and Windows ticks, called from formulas.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "normalizer/context/normalization_context.h"
#include "normalizer/logparser/datetime/date_time_tokens.h"
#include "plugin_test_support.h"

namespace zv::siem::normalizer::testing {
namespace {

using utils::Dynamic;

// Checks the date-time plugins through callPlugin, which compiles a one-call formula and runs it
// over a record holding the argument and, optionally, a corrections object. Each case pairs an
// argument with an expected result, compared by sameValue so that DATETIME offsets must match as
// well as instants. The "datetime" tests build corrections with expecting() to narrow the layouts,
// and when a result depends on the clock or on corrections they take the expected value from the
// token itself. The tick tests fix the scale at 10000 ticks per millisecond, with kUnixEpochTicks
// at millisecond 0.
constexpr int64_t kUnixEpochTicks = 116444736000000000;  // 1970-01-01T00:00:00Z
constexpr int64_t kLargestMs = 253433912399000;          // 10000-12-31T20:59:59Z
constexpr int64_t kJan2018 = 1514764800000;              // 2018-01-01T00:00:00Z
constexpr int64_t kMar2019 = 1552385472000;              // 2019-03-12T10:11:12Z

// An empty result ({}) is NIL and stands for a plugin call that yields nil.
struct Case {
    Dynamic argument;
    Dynamic result;
};

// Each case is a separate run with the same corrections, and the failure message shows the
// argument and both values, so one bad case does not hide the others.
void expectCalls(const std::string& name, const std::vector<Case>& cases,
                 const Dynamic& corrections = {}) {
    for (const Case& c : cases) {
        const Dynamic result = callPlugin(name, {c.argument}, corrections);
        EXPECT_TRUE(sameValue(result, c.result)) << name << "(" << show(c.argument) << ") gave "
                                                 << show(result) << ", expected " << show(c.result);
    }
}

// Builds a corrections object whose "expected_datetime_formats" list keeps the layout names in the
// given order, which the tests below rely on.
Dynamic expecting(const std::vector<std::string>& layouts) {
    Dynamic::List names;
    for (const std::string& layout : layouts) names.emplace_back(Dynamic::String(layout));
    return dictionary({{"expected_datetime_formats", Dynamic(std::move(names))}});
}

// Both plugins give the same result for every case here. Only strings in a readable layout and
// DATETIME values yield a value; a number, nil or a list gives nil. In the "+03:00" case, local
// milliseconds are 3 h (10800000 ms) ahead of kJan2018 with offset 10800 s, and the trailing words
// do not stop the read.
const std::vector<Case> kReadableByAnyLayout = {
    {Dynamic("2018-01-01T00:00:00Z"), dateTime(kJan2018, 0)},
    {Dynamic("2018-01-01T03:00:00+03:00 and more"), dateTime(kJan2018 + 10800000, 10800)},
    {Dynamic("2019-03-12 10:11:12"), dateTime(kMar2019, 0)},
    {Dynamic("20190312101112"), dateTime(kMar2019, 0)},
    // A DATETIME passes unchanged, offset and all; no correction is applied to it.
    {dateTime(kJan2018, -3600), dateTime(kJan2018, -3600)},
    {Dynamic("not a date"), {}},
    {Dynamic(""), {}},
    {Dynamic(kJan2018), {}},
    {Dynamic(), {}},
    {list({Dynamic("2018-01-01T00:00:00Z")}), {}},
};

TEST(DateTimePluginTest, ReadsTextsInTheExpectedLayouts) {
    expectCalls("datetime", kReadableByAnyLayout);
    expectCalls("maybe_datetime", kReadableByAnyLayout);
}

TEST(DateTimePluginTest, OnlyTheExpectedLayoutsAreTried) {
    // With only the ISO layout named, texts in other layouts give nil even though other layouts
    // would read them.
    const Dynamic isoOnly = expecting({"DATETIME_ISO8601"});
    expectCalls("datetime",
                {
                    {Dynamic("2018-01-01T00:00:00Z"), dateTime(kJan2018, 0)},
                    {Dynamic("Mar 12 2019 10:11:12"), {}},
                    {Dynamic("12.03.2019 10:11:12"), {}},
                },
                isoOnly);
    // Named alone, this layout reads the text as day, month and year, so "12.03.2019" is 12 March.
    expectCalls("datetime", {{Dynamic("12.03.2019 10:11:12"), dateTime(kMar2019, 0)}},
                expecting({"DATETIME_DDMMYYYY_HHMMSS"}));
    // Without named layouts the syslog text is read by the first layout.
    expectCalls("datetime", {{Dynamic("Mar 12 2019 10:11:12"), dateTime(kMar2019, 0)}});
}

// "Mar 12 10:11:12.123 2019" is read by the Huawei layout with its year and by the syslog layout
// without it (the year then comes from the clock): the layout named first decides.
TEST(DateTimePluginTest, FirstNamedLayoutThatReadsTheTextDecides) {
    const std::string text = "Mar 12 10:11:12.123 2019";
    expectCalls("datetime", {{Dynamic(text), dateTime(kMar2019 + 123, 0)}},
                expecting({"DATETIME_SYSLOG_HUAWEI", "DATETIME_SYSLOG"}));

    // The expected value comes from the syslog token under the same corrections, because its year
    // is taken from the clock and cannot be written as a constant.
    Dynamic::Dictionary record;
    record["corrections"] = expecting({"DATETIME_SYSLOG"});
    utils::BasicNormalizationContext context(record);
    const Dynamic syslog = logparser::core::DateTimeSyslogToken::value(
        text.data(), text.data() + text.size(), context);
    ASSERT_EQ(syslog.kind(), Dynamic::DATETIME);
    // Without this guard, equal results from both layouts would make the ordering check prove
    // nothing.
    ASSERT_FALSE(sameValue(syslog, dateTime(kMar2019 + 123, 0)));
    // With the syslog layout named first, both plugins must give the token's clock-dependent
    // value.
    for (const char* name : {"datetime", "maybe_datetime"}) {
        expectCalls(name, {{Dynamic(text), syslog}},
                    expecting({"DATETIME_SYSLOG", "DATETIME_SYSLOG_HUAWEI"}));
    }
}

TEST(DateTimePluginTest, CorrectionsApplyAsInTheTokens) {
    // The expected value is whatever the token makes of time_delta, so the test does not depend on
    // its unit. The assertion shows the correction really changed the value.
    const Dynamic corrections = dictionary({{"time_delta", Dynamic(60)}});
    const std::string text = "2019-03-12 10:11:12";
    Dynamic::Dictionary record;
    record["corrections"] = corrections;
    utils::BasicNormalizationContext context(record);
    const Dynamic token = logparser::core::DateTimeYyMmDdHhMmSsToken::value(
        text.data(), text.data() + text.size(), context);
    ASSERT_FALSE(sameValue(token, dateTime(kMar2019, 0)));
    expectCalls("datetime", {{Dynamic(text), token}}, corrections);
}

// Ticks are kUnixEpochTicks plus the instant's milliseconds times 10000. The offset is taken out
// first: local kJan2018 + 10800000 ms at offset 10800 s gives the same ticks as kJan2018 at offset
// 0. The constant 11644473600000 is kUnixEpochTicks / 10000.
TEST(WinTicksPluginTest, DateTimeToTicks) {
    expectCalls(
        "datetime_to_win_ticks",
        {
            {dateTime(0, 0), Dynamic(kUnixEpochTicks)},
            {dateTime(kJan2018, 0), Dynamic(kUnixEpochTicks + kJan2018 * 10000)},
            // The same instant written three hours east.
            {dateTime(kJan2018 + 10800000, 10800), Dynamic(kUnixEpochTicks + kJan2018 * 10000)},
            {dateTime(kLargestMs, 0), Dynamic((kLargestMs + 11644473600000) * 10000)},
            {Dynamic("2018-01-01T00:00:00Z"), {}},
            {Dynamic(kJan2018), {}},
            {Dynamic(), {}},
        });
}

// Both fields of the invalid date-time hold INT64_MIN; converting it would overflow.
TEST(WinTicksPluginTest, InvalidDateTimeGivesNil) {
    // An INT64_MAX local time or offset also gives nil rather than a wrapped number.
    expectCalls("datetime_to_win_ticks",
                {
                    {dateTime(utils::DateTime::kInvalid, utils::DateTime::kInvalid), {}},
                    {dateTime(utils::DateTime::kInvalid, 0), {}},
                    {dateTime(INT64_MAX, 0), {}},
                    {dateTime(0, INT64_MAX), {}},
                });
}

TEST(WinTicksPluginTest, TicksToDateTime) {
    // The last tick inside millisecond kLargestMs; one tick more is out of range and gives nil.
    const int64_t largestTicks = (kLargestMs + 11644473600000) * 10000 + 9999;
    // Values below kUnixEpochTicks give nil, and sub-millisecond ticks are cut off: +9999 still
    // maps to millisecond 0. A double or a string holding the same number gives nil.
    expectCalls("win_ticks_to_datetime",
                {
                    {Dynamic(kUnixEpochTicks), dateTime(0, 0)},
                    {Dynamic(kUnixEpochTicks - 1), {}},
                    {Dynamic(kUnixEpochTicks + 9999), dateTime(0, 0)},
                    {Dynamic(kUnixEpochTicks + kJan2018 * 10000 + 5), dateTime(kJan2018, 0)},
                    {Dynamic(largestTicks), dateTime(kLargestMs, 0)},
                    {Dynamic(largestTicks + 1), {}},
                    {Dynamic(INT64_MAX), {}},
                    {Dynamic(INT64_MIN), {}},
                    {Dynamic(-1), {}},
                    {Dynamic(0), {}},
                    {Dynamic(static_cast<double>(kUnixEpochTicks)), {}},
                    {Dynamic(std::to_string(kUnixEpochTicks)), {}},
                    {Dynamic(), {}},
                    {dateTime(0, 0), {}},
                });
}

TEST(WinTicksPluginTest, WholeMillisecondsSurviveTheRoundTrip) {
    // result = datetime_to_win_ticks(win_ticks_to_datetime(ticks)), with ticks read from the
    // record.
    const std::string formula = assignResultJson(callJson(
        "datetime_to_win_ticks", {callJson("win_ticks_to_datetime", {variableJson("ticks")})}));
    // The third value carries 9999 extra ticks, which the round trip drops, so it returns ticks -
    // ticks % 10000.
    for (const int64_t ticks : {kUnixEpochTicks, kUnixEpochTicks + kJan2018 * 10000,
                                kUnixEpochTicks + kJan2018 * 10000 + 9999}) {
        Dynamic::Dictionary record;
        record["ticks"] = Dynamic(ticks);
        const Dynamic::Dictionary after = runFormula(formula, std::move(record));
        EXPECT_EQ(show(utils::lookupValueOr(after.findValue("result"), Dynamic())),
                  "NUMBER:" + std::to_string(ticks - ticks % 10000));
    }
}

}  // namespace
}  // namespace zv::siem::normalizer::testing
