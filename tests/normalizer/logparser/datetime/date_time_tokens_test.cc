#include "normalizer/logparser/datetime/date_time_tokens.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "normalizer/context/normalization_context.h"
#include "normalizer/logparser/datetime/date_time_test_support.h"

namespace zv::siem::normalizer::logparser::core {
namespace {

using testing::FixedClock;
using testing::recordFromJson;
using testing::utcSeconds;
using testing::valueText;
using utils::BasicNormalizationContext;
using utils::Dynamic;

// Mid-June 2020, far from the new year: a syslog date without a year gets 2020.
// Built at first use: the calendar it reads is another file's static object.
const Clock& june2020() {
    static const FixedClock clock(utcSeconds(2020, 6, 15, 12));
    return clock;
}

using ValueFunction =
    std::function<Dynamic(const char*, const char*, AbstractNormalizationContext&)>;

struct Layout {
    const char* name;
    int64_t (*recognize)(const char*, const char*);
    ValueFunction value;
};

template <class Token>
Layout layout(const char* name) {
    return {name, &Token::recognize,
            [](const char* b, const char* e, AbstractNormalizationContext& c) {
                return Token::value(b, e, c);
            }};
}

const Layout kSyslog = {"SYSLOG", &DateTimeSyslogToken::recognize,
                        [](const char* b, const char* e, AbstractNormalizationContext& c) {
                            return syslogDateTimeValue(b, e, c, june2020());
                        }};
const Layout kWindowsCim = layout<DateTimeWindowsCimToken>("WINDOWS_CIM");
const Layout kIso8601 = layout<DateTimeIso8601Token>("ISO8601");
const Layout kMmDd = layout<DateTimeMmDdYyHhMmSsToken>("MMDDYYYY_HHMMSS");
const Layout kYyyyMmDd = layout<DateTimeYyMmDdHhMmSsToken>("YYYYMMDD_HHMMSS");
const Layout kNexus = layout<DateTimeSyslogNexusToken>("SYSLOG_NEXUS");
const Layout kHuawei = layout<DateTimeSyslogHuaweiToken>("SYSLOG_HUAWEI");
const Layout kCheckpoint = layout<DateTimeCheckpointOpsecToken>("CHECKPOINT_OPSEC");
const Layout kSap = layout<DateTimeSapToken>("SAP");
const Layout kSedo = layout<DateTimeSedoToken>("SEDO");
const Layout kDdMm = layout<DateTimeDdMmYyHhMmSsToken>("DDMMYYYY_HHMMSS");
const Layout kSapPo = layout<DateTimeSapPoToken>("SAP_PO");

struct Case {
    const Layout& layout;
    const char* text;
    // The message's "corrections" object.
    const char* corrections;
    // Bytes the recognizer covers; -1 when it does not match.
    int64_t length;
    const char* value;
};

// clang-format off
const std::vector<Case> kCases = {
    {kSyslog, "Mar 12 2019 10:11:12 MSK", "{}", 24, "2019-03-12T10:11:12+03:00"},
    {kSyslog, "Mar 12 2019 10:11:12 EST", "{\"time_zone\":3600}", 24, "2019-03-12T10:11:12Z"},
    {kSyslog, "Mar 12 2019 10:11:12 rest", "{\"time_zone\":10800}", 20, "2019-03-12T07:11:12Z"},
    {kSyslog, "Mar 12 2019 10:11:12", "{\"time_delta\":60}", 20, "2019-03-12T10:12:12Z"},
    {kSyslog, "Mar 12 10:11:12-03:30", "{\"time_zone\":3600}", 21, "2020-03-12T10:11:12-03:30"},
    {kSyslog, "Mar 12 10:11:12", "{}", 15, "2020-03-12T10:11:12Z"},
    {kSyslog, "Mar 99 2019 10:11:12", "{}", 20, "2019-01-01T00:00:00Z"},
    {kSyslog, "Feb 30 10:11:12", "{}", 15, "2020-02-01T00:00:00Z"},
    {kSyslog, "Mar 12 1969 10:11:12", "{}", 20, "1970-01-01T00:00:00Z"},
    {kSyslog, "MAR 12 10:11:12", "{}", -1, "NIL"},

    {kWindowsCim, "20190312101112.123456+180", "{}", 25, "2019-03-12T10:11:12+03:00"},
    {kWindowsCim, "20190312101112.123456-060", "{\"time_zone\":3600,\"time_delta\":60}", 25, "2019-03-12T10:12:12-01:00"},
    {kWindowsCim, "20191312101112.123456+180", "{}", 25, "2019-01-01T00:00:00Z"},
    {kWindowsCim, "20190312101112.12345+180", "{}", -1, "NIL"},

    {kIso8601, "2019-03-12T10:11:12.5+03:00", "{}", 27, "2019-03-12T10:11:12+03:00"},
    {kIso8601, "20190312T101112Z", "{}", 16, "2019-03-12T10:11:12Z"},
    {kIso8601, "2019-03-12T10:11:12Z trailing", "{\"time_zone\":10800}", 20, "2019-03-12T10:11:12Z"},
    {kIso8601, "2019-03-12T10:11:12Z", "{\"time_zone\":10800,\"time_delta\":60}", 20, "2019-03-12T10:12:12Z"},
    {kIso8601, "2019-03-12T10:11:12", "{\"time_zone\":10800}", 19, "2019-03-12T07:11:12Z"},
    {kIso8601, "2019-03-12T10:11:12-0530", "{}", 24, "2019-03-12T10:11:12-05:30"},

    {kMmDd, "03/12/2019 10:11:12.123-05:00", "{}", 29, "2019-03-12T10:11:12-05:00"},
    {kMmDd, "03/12/2019 10:11:12 MSK", "{\"time_zone\":3600}", 23, "2019-03-12T10:11:12+03:00"},
    {kMmDd, "03/12/2019 10:11:12 PM", "{\"time_zone\":3600}", 22, "2019-03-12T10:11:12Z"},
    {kMmDd, "03/12/2019 10:11:12", "{\"time_zone\":3600}", 19, "2019-03-12T09:11:12Z"},
    {kMmDd, "02/30/2019 10:11:12", "{}", 19, "2019-01-01T00:00:00Z"},

    {kYyyyMmDd, "2019-03-12 10:11:12", "{}", 19, "2019-03-12T10:11:12Z"},
    {kYyyyMmDd, "2019-03-12 10:11:12", "{\"time_zone\":10800}", 19, "2019-03-12T07:11:12Z"},
    {kYyyyMmDd, "2019-03-12 10:11:12", "{\"time_zone\":10800,\"time_delta\":60}", 19, "2019-03-12T07:12:12Z"},
    {kYyyyMmDd, "1969-03-12 10:11:12", "{}", 19, "1970-01-01T00:00:00Z"},
    {kYyyyMmDd, "2019-03-12T10:11:12", "{}", -1, "NIL"},

    {kNexus, "2019 Mar 12 10:11:12.123 MSK", "{}", 28, "2019-03-12T10:11:12+03:00"},
    {kNexus, "2019 Mar 12 10:11:12+03:00", "{}", 26, "2019-03-12T10:11:12+03:00"},
    {kNexus, "2019 Mar 12 10:11:12-03:30", "{\"time_zone\":3600}", 26, "2019-03-12T10:11:12-03:30"},
    {kNexus, "2019 Mar 12 10:11:12", "{\"time_zone\":3600}", 20, "2019-03-12T09:11:12Z"},
    {kNexus, "2019 Mar 12 10:11:12 EST", "{\"time_zone\":3600}", 24, "2019-03-12T10:11:12Z"},
    {kNexus, "2019 JAN 12 10:11:12", "{}", 20, "2019-01-01T00:00:00Z"},
    {kNexus, "2019Mar 12 10:11:12", "{}", -1, "NIL"},

    {kHuawei, "Mar 12 10:11:12.123 2019", "{}", 24, "2019-03-12T10:11:12Z"},
    {kHuawei, "Mar 12 10:11:12 2019", "{\"time_zone\":3600,\"time_delta\":60}", 20, "2019-03-12T09:12:12Z"},
    {kHuawei, "Foo 12 10:11:12 2019", "{}", 20, "invalid"},
    {kHuawei, "Mar 12 10:11:12 2019", "{\"time_delta\":1}", 20, "2019-03-12T10:11:13Z"},
    {kHuawei, "Foo 12 10:11:12 2019", "{\"time_delta\":1}", 20, "invalid"},
    {kHuawei, "Ma 12 10:11:12 2019", "{}", 19, "NIL"},

    {kCheckpoint, "12Mar2019 10:11:12", "{}", 18, "2019-03-12T10:11:12Z"},
    {kCheckpoint, "12Mar2019 10:11:12", "{\"time_zone\":3600}", 18, "2019-03-12T09:11:12Z"},
    {kCheckpoint, "1Mar2019 1:2:3", "{}", 14, "2019-03-01T01:02:03Z"},
    {kCheckpoint, "12mar2019 10:11:12", "{}", 18, "2019-01-01T00:00:00Z"},

    {kSap, "20190312101112", "{}", 14, "2019-03-12T10:11:12Z"},
    {kSap, "20190312101112123", "{\"time_zone\":-3600}", 17, "2019-03-12T11:11:12Z"},

    {kSedo, "12/Mar/2019:10:11:12 +0300", "{}", 26, "2019-03-12T10:11:12+03:00"},
    {kSedo, "12/Mar/2019:10:11:12 -0530", "{\"time_zone\":3600}", 26, "2019-03-12T10:11:12-05:30"},
    {kSedo, "12/Mar/2019:10:11:12", "{\"time_zone\":3600}", 20, "2019-03-12T09:11:12Z"},
    {kSedo, "12/Mar/2019:10:11", "{}", -1, "NIL"},

    {kDdMm, "12.03.2019 10:11:12", "{}", 19, "2019-03-12T10:11:12Z"},
    {kDdMm, "12.03.2019 10:11:12", "{\"time_zone\":3600,\"time_delta\":-60}", 19, "2019-03-12T09:10:12Z"},

    {kSapPo, "2019 03 12 10:11:12:123#+0300", "{}", 29, "2019-03-12T10:11:12+03:00"},
    {kSapPo, "2019 03 12 10:11:12:123#-0130", "{\"time_zone\":3600}", 29, "2019-03-12T10:11:12-01:30"},
};
// clang-format on

TEST(DateTimeTokens, EveryLayoutRecognizesAndBuildsItsValue) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.layout.name) + " '" + c.text + "' " + c.corrections);
        Dynamic::Dictionary record =
            recordFromJson(std::string("{\"corrections\":") + c.corrections + "}");
        BasicNormalizationContext context(record);
        const std::string text = c.text;
        const char* begin = text.data();
        const char* end = begin + text.size();
        EXPECT_EQ(c.layout.recognize(begin, end), c.length);
        EXPECT_EQ(valueText(c.layout.value(begin, end, context)), c.value);
    }
}

// How far the four scanner-based recognizers (and SEDO's pattern) reach; -1: not recognized.
TEST(DateTimeTokens, ScannerRecognizers) {
    struct Row {
        const Layout& layout;
        const char* text;
        int64_t length;
    };
    // clang-format off
    const std::vector<Row> rows = {
        {kSap, "20190312101112", 14},
        {kSap, "20190312101112123", 17},
        {kSap, "201903121011121", 14},
        {kSap, "2019031210111212", 14},
        {kSap, "2019031210111", -1},
        {kSap, "", -1},
        {kNexus, "2019 Mar 12 10:11:12.123 MSK", 28},
        {kNexus, "2019 Mar 12 10:11:12.12 MSK", 20},
        {kNexus, "2019 Mar 12 10:11:12.1234", 24},
        {kNexus, "2019 Mar 12 10:11:12 MSKX", 25},
        {kNexus, "2019 Mar 12 10:11:12 MSKXY", 20},
        {kNexus, "2019 Mar 12 10:11:12 MSK_", 24},
        {kNexus, "2019 Mar 12 10:11:12 MSK-", 20},
        {kNexus, "2019 Mar 12 10:11:12 MSK1", 20},
        {kNexus, "2019 Mar 12 10:11:12 M", 20},
        {kNexus, "2019 Mar 12 10:11:12 +03:00", 20},
        {kNexus, "2019 Mar 12 10:11:12+03:0", 20},
        {kNexus, "2019 mar 12 1:2:3", 17},
        {kNexus, "2019Mar 12 10:11:12", -1},
        {kNexus, "20190 Mar 12 10:11:12", -1},
        {kNexus, "2019 Marc 12 10:11:12", -1},
        {kNexus, "2019 Mar1 12 10:11:12", -1},
        {kNexus, "2019 Mar 123 10:11:12", -1},
        {kNexus, "2019\vMar 12 10:11:12", -1},
        {kHuawei, "Mar 12 10:11:12 2019", 20},
        {kHuawei, "Mar 12 10:11:12,123 2019", 24},
        {kHuawei, "Mar 12 10:11:12:123\t2019x", 24},
        {kHuawei, "Ma 12 10:11:12 2019", 19},
        {kHuawei, "Mar 12 10:11:12.12 2019", -1},
        {kHuawei, "Mar 12 10:11:12.1234 2019", -1},
        {kHuawei, "Marc 12 10:11:12 2019", -1},
        {kHuawei, "Mar1 12 10:11:12 2019", -1},
        {kHuawei, "Mar 123 10:11:12 2019", -1},
        {kHuawei, "Mar 12 10:11:123 2019", -1},
        {kHuawei, "Mar 12 10:11:12 201", -1},
        {kCheckpoint, "12Mar2019 10:11:12", 18},
        {kCheckpoint, "1Mar2019 1:2:3", 14},
        {kCheckpoint, "12Mar2019 10:11:123", 18},
        {kCheckpoint, "123Mar2019 10:11:12", -1},
        {kCheckpoint, "12Mar20190 10:11:12", -1},
        {kCheckpoint, "12Mar2019\v10:11:12", -1},
        {kSedo, "12/Mar/2019:10:11:12  +0300 x", 27},
        {kSedo, "12/Mar/2019:10:11:12 +03", 20},
    };
    // clang-format on
    for (const Row& r : rows) {
        const std::string text = r.text;
        EXPECT_EQ(r.layout.recognize(text.data(), text.data() + text.size()), r.length)
            << r.layout.name << " '" << r.text << "'";
    }
}

TEST(DateTimeTokens, HuaweiKeepsTheMilliseconds) {
    Dynamic::Dictionary record;
    BasicNormalizationContext context(record);
    const std::string text = "Mar 12 10:11:12,123 2019";
    const Dynamic value =
        DateTimeSyslogHuaweiToken::value(text.data(), text.data() + text.size(), context);
    EXPECT_EQ(value.asDateTime().localMilliseconds % 1000, 123);
}

// Message-supplied corrections far beyond the calendar give the invalid date-time, never a wrap.
TEST(DateTimeTokens, CorrectionsOutsideTheCalendarGiveTheInvalidDateTime) {
    struct Row {
        const Layout& layout;
        const char* text;
        const char* corrections;
    };
    // clang-format off
    const std::vector<Row> rows = {
        {kIso8601, "2019-03-12T10:11:12Z", "{\"time_delta\":10000000000000000}"},
        {kIso8601, "2019-03-12T10:11:12Z", "{\"time_delta\":-9223372036854775807}"},
        {kIso8601, "2019-03-12T10:11:12", "{\"time_zone\":-9223372036854775807}"},
        {kYyyyMmDd, "1970-01-01 00:00:00", "{\"time_zone\":3600}"},
        {kYyyyMmDd, "9999-12-31 23:59:59", "{\"time_delta\":1}"},
        {kSyslog, "Mar 12 10:11:12", "{\"time_delta\":10000000000000000}"},
        {kHuawei, "Mar 12 10:11:12 2019", "{\"time_delta\":-10000000000000000}"},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.layout.name) + " " + r.corrections);
        Dynamic::Dictionary record =
            recordFromJson(std::string("{\"corrections\":") + r.corrections + "}");
        BasicNormalizationContext context(record);
        const std::string text = r.text;
        EXPECT_EQ(valueText(r.layout.value(text.data(), text.data() + text.size(), context)),
                  "invalid");
    }
    // The last representable moments stay valid.
    Dynamic::Dictionary record = recordFromJson("{\"corrections\":{\"time_delta\":-1}}");
    BasicNormalizationContext context(record);
    const std::string last = "9999-12-31 23:59:59";
    EXPECT_EQ(valueText(kYyyyMmDd.value(last.data(), last.data() + last.size(), context)),
              "9999-12-31T23:59:58Z");
}

struct YearCase {
    int64_t now;
    const char* recvTime;  // null: no "recv_time"
    const char* text;
    const char* value;
    const char* corrections = "{}";
};

TEST(DateTimeTokens, SyslogYearCompletionAroundTheNewYear) {
    const int64_t newYearNoon = utcSeconds(2021, 1, 1, 12);
    const int64_t newYear = utcSeconds(2021, 1, 1);
    // clang-format off
    const std::vector<YearCase> cases = {
        // A year ahead: the year before the current one.
        {newYearNoon, nullptr, "Dec 31 23:00:00", "2020-12-31T23:00:00Z"},
        // Less than two days ahead: the current year.
        {newYearNoon, nullptr, "Jan 2 00:00:00", "2021-01-02T00:00:00Z"},
        // 172,800 seconds ahead is too far; 172,799 is not.
        {newYear, nullptr, "Jan 3 00:00:00", "2020-01-03T00:00:00Z"},
        {newYear, nullptr, "Jan 2 23:59:59", "2021-01-02T23:59:59Z"},
        // The zone counts: 01:00 at +03:00 is 22:00 UTC the day before, only 165,600 s ahead.
        {newYear, nullptr, "Jan 3 01:00:00+03:00", "2021-01-03T01:00:00+03:00"},
        // The receive year applies unless that puts the value too far ahead.
        {newYearNoon, "2015-06-01T00:00:00Z", "Dec 31 23:00:00", "2015-12-31T23:00:00Z"},
        {newYearNoon, "2030-06-01T00:00:00Z", "Mar 12 10:11:12", "2020-03-12T10:11:12Z"},
        {newYearNoon, "1970-01-01T00:00:00Z", "Mar 12 10:11:12", "1970-03-12T10:11:12Z"},
        {newYearNoon, "2018", "Mar 12 10:11:12", "2020-03-12T10:11:12Z"},
        // A sender's clock ahead across the New Year: its January 1 takes the receive year before
        // it, on the day it comes and later.
        {utcSeconds(2023, 12, 30, 23, 0, 1), "2023-12-30T23:00:00Z", "Jan  1 00:00:00",
         "2023-01-01T00:00:00Z"},
        {utcSeconds(2026, 12, 15), "2023-12-30T23:00:00Z", "Jan  1 00:00:00",
         "2023-01-01T00:00:00Z"},
        // February 29: kept in a leap year when the receive year has none; in a common year the
        // builder falls back to February 1, and the receive year then applies to that date.
        {utcSeconds(2020, 6, 1), "2019-01-01", "Feb 29 10:00:00", "2020-02-29T10:00:00Z"},
        {utcSeconds(2021, 6, 1), "2020-01-01", "Feb 29 10:00:00", "2020-02-01T00:00:00Z"},
        {utcSeconds(2020, 6, 1), "2016-01-01", "Feb 29 10:00:00", "2016-02-29T10:00:00Z"},
        {utcSeconds(2021, 6, 1), "2019-01-01", "Feb 29 10:00:00", "2019-02-01T00:00:00Z"},
        {utcSeconds(2026, 12, 15), "2024-06-01T00:00:00Z", "Feb 29 10:00:00",
         "2024-02-01T00:00:00Z"},
        // A shift over the end of February counts the February of the clock's year: a day early
        // in a leap receive year read in a common year; onto February 29 of a leap clock's year,
        // which a common receive year lacks, so the date stays in the clock's year.
        {utcSeconds(2026, 12, 15), "2024-03-01T00:00:05Z", "Mar  1 00:00:00",
         "2024-02-28T21:00:00Z", "{\"time_zone\":10800}"},
        {utcSeconds(2028, 6, 15), "2025-03-01T00:00:05Z", "Mar  1 00:00:00",
         "2028-02-29T21:00:00Z", "{\"time_zone\":10800}"},
        {utcSeconds(2028, 3, 1), "2026-03-01T00:00:05Z", "Mar  1 00:30:00",
         "2028-02-29T23:30:00Z", "{\"time_zone\":3600}"},
        // A time delta over the end of February does the same.
        {utcSeconds(2026, 12, 15), "2024-02-29T12:00:05Z", "Feb 27 12:00:00",
         "2024-03-01T12:00:00Z", "{\"time_delta\":172800}"},
        {utcSeconds(2028, 3, 1), "2026-03-01T12:00:05Z", "Feb 27 12:00:00",
         "2028-02-29T12:00:00Z", "{\"time_delta\":172800}"},
        // A day that no year has: the first of the month in the receive year.
        {newYearNoon, "2015-06-01T00:00:00Z", "Apr 31 10:00:00", "2015-04-01T00:00:00Z"},
        // The text's own zone with the receive year.
        {newYearNoon, "2015-06-01T00:00:00Z", "Mar 12 10:11:12 MSK", "2015-03-12T10:11:12+03:00"},
        {newYearNoon, "2015-06-01T00:00:00Z", "Mar 12 10:11:12-03:30", "2015-03-12T10:11:12-03:30"},
        // The wall clock is shifted in the current year, then the receive year applies: a shift
        // over the new year does not carry into the receive year.
        {newYearNoon, "2015-06-01T00:00:00Z", "Dec 31 23:30:00", "2015-01-01T00:30:00Z",
         "{\"time_zone\":-3600}"},
        {newYearNoon, "2015-06-01T00:00:00Z", "Dec 31 23:59:30", "2015-01-01T00:00:30Z",
         "{\"time_delta\":60}"},
        // A text with a year is never completed.
        {newYearNoon, "2015-06-01T00:00:00Z", "Dec 31 2030 23:00:00", "2030-12-31T23:00:00Z"},
    };
    // clang-format on
    for (const YearCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " now " + std::to_string(c.now));
        Dynamic::Dictionary record =
            recordFromJson(std::string("{\"corrections\":") + c.corrections + "}");
        if (c.recvTime != nullptr) record.insert(Dynamic::String("recv_time"), Dynamic(c.recvTime));
        BasicNormalizationContext context(record);
        const FixedClock clock(c.now);
        const std::string text = c.text;
        EXPECT_EQ(
            valueText(syslogDateTimeValue(text.data(), text.data() + text.size(), context, clock)),
            c.value);
    }
}

// The store of a SYSLOG date-time takes what the match before it read, kept in the context, when
// it is given the same bytes; any other text is read afresh. Each text is matched in a buffer that
// then takes the next text of the table, which differs from it in one byte (at every position,
// in turn to a digit, a letter, a blank and a sign), and the stores that follow read the buffer
// as far as either text's match reached and to its end; a text is also stored from a copy after
// the matched buffer took the next text. Every value must be the one a context that matched
// nothing gives.
TEST(DateTimeTokens, SyslogStoreAfterMatchGivesTheFreshValue) {
    const FixedClock clock(utcSeconds(2021, 1, 1, 12));
    const char* const corrections = R"({"corrections":{"time_zone":7200},"recv_time":"2015"})";
    const auto fresh = [&](const std::string& buffer, int64_t length) {
        Dynamic::Dictionary record = recordFromJson(corrections);
        BasicNormalizationContext context(record);
        return valueText(
            syslogDateTimeValue(buffer.data(), buffer.data() + length, context, clock));
    };
    // The bytes of a text that a match covers; -1 when it is not recognized.
    const auto covered = [](const std::string& text) {
        return DateTimeSyslogToken::recognize(text.data(), text.data() + text.size());
    };
    // Texts of every kind the reader tells apart: with and without a year, zone letters, a
    // numeric offset, none; fractions of a second; and each with text after it.
    const std::string bases[] = {
        "Mar 12 10:11:12 host",        "Dec 31 2019 23:59:59.123 MSK x", "Jan  2 00:00:00+03:00 x",
        "Feb 28 2020 10:11:12-0330 y", "Apr  1 01:02:03 MSK rest",       "Jul  4 2021 04:05:06 z",
    };
    std::vector<std::string> table;
    for (const std::string& base : bases) {
        for (size_t position = 0; position < base.size(); ++position) {
            for (const char byte : {'7', 'M', ' ', '+'}) {
                if (base[position] == byte) continue;
                table.push_back(base);
                table.push_back(base);
                table.back()[position] = byte;
            }
        }
    }
    const DateTimeSyslogToken token(nullptr);
    int checked = 0;
    for (size_t i = 0; i + 1 < table.size(); ++i) {
        const std::string& first = table[i];
        const std::string& next = table[i + 1];
        SCOPED_TRACE("'" + first + "' then '" + next + "'");
        Dynamic::Dictionary record = recordFromJson(corrections);
        BasicNormalizationContext context(record);
        const auto store = [&](const std::string& buffer, int64_t length) {
            return valueText(
                syslogDateTimeValue(buffer.data(), buffer.data() + length, context, clock));
        };

        std::string buffer = first;
        token.match(buffer.data(), buffer.data() + buffer.size(), context);
        buffer = next;  // the same address: the buffer's capacity holds either text
        for (const int64_t length :
             {covered(first), covered(next), static_cast<int64_t>(next.size())}) {
            if (length <= 0) continue;
            EXPECT_EQ(store(buffer, length), fresh(buffer, length)) << "length " << length;
            ++checked;
        }

        // The zone letters come from the text being stored, not from the matched buffer.
        const int64_t length = covered(first);
        if (length <= 0) continue;
        buffer = first;
        token.match(buffer.data(), buffer.data() + buffer.size(), context);
        const std::string copy = first;
        buffer = next;
        EXPECT_EQ(store(copy, length), fresh(copy, length));
        ++checked;
    }
    EXPECT_GT(checked, 1000);
}

TEST(DateTimeTokens, MatchOnlyWhenTheFormatIsExpected) {
    Dynamic::Dictionary record =
        recordFromJson(R"({"corrections":{"expected_datetime_formats":["DATETIME_ISO8601"]}})");
    BasicNormalizationContext context(record);
    const DateTimeSyslogToken syslog(nullptr);
    const DateTimeIso8601Token iso(nullptr);
    const std::string text = "Mar 12 10:11:12";
    EXPECT_FALSE(syslog.match(text.data(), text.data() + text.size(), context).matched);
    const std::string isoText = "2019-03-12T10:11:12Z x";
    const MatchResult r = iso.match(isoText.data(), isoText.data() + isoText.size(), context);
    EXPECT_TRUE(r.matched);
    EXPECT_EQ(r.position - isoText.data(), 20);
}

TEST(DateTimeTokens, StoreOverwritesTheReferenceEntry) {
    Dynamic::Dictionary properties = recordFromJson(R"({"reference":"t","id":3})");
    Dynamic::Dictionary record = recordFromJson(R"({"t":"old text","u":5})");
    BasicNormalizationContext context(record);
    const DateTimeSapToken sap(&properties);
    EXPECT_TRUE(sap.hasReference());
    const std::string text = "20190312101112";
    sap.store(text.data(), text.data() + text.size(), context);
    EXPECT_EQ(valueText(record["t"]), "2019-03-12T10:11:12Z");

    // A value of NIL overwrites too.
    const DateTimeSyslogHuaweiToken huawei(&properties);
    const std::string shortMonth = "Ma 12 10:11:12 2019";
    huawei.store(shortMonth.data(), shortMonth.data() + shortMonth.size(), context);
    EXPECT_EQ(record["t"].kind(), Dynamic::NIL);

    Dynamic::Dictionary numberReference = recordFromJson(R"({"reference":5})");
    EXPECT_FALSE(DateTimeSapToken(&numberReference).hasReference());
    EXPECT_FALSE(DateTimeSapToken(nullptr).hasReference());
}

TEST(DateTimeTokens, ValueFunctionsByFormatId) {
    EXPECT_EQ(dateTimeValueFunction(0), nullptr);
    EXPECT_EQ(dateTimeValueFunction(13), nullptr);
    Dynamic::Dictionary record;
    BasicNormalizationContext context(record);
    const std::string text = "12/Mar/2019:10:11:12 +0300";
    EXPECT_EQ(
        valueText(dateTimeValueFunction(SEDO)(text.data(), text.data() + text.size(), context)),
        "2019-03-12T10:11:12+03:00");
    EXPECT_EQ(
        valueText(dateTimeValueFunction(ISO8601)(text.data(), text.data() + text.size(), context)),
        "NIL");
}

}  // namespace
}  // namespace zv::siem::normalizer::logparser::core
