// The year of a SYSLOG date written without one, over every day of four whole years on both
// sides of each year's end: the token's value against a reference that follows the rule step by
// step with std::chrono. Dates of the receive year without a shift take the short way (built in
// the receive year at once), every other row the general way; corrections that cancel out take
// the general way to the value of the plain row, so both ways meet the same expectation.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "normalizer/context/normalization_context.h"
#include "normalizer/logparser/datetime/date_time_test_support.h"
#include "normalizer/logparser/datetime/date_time_tokens.h"

namespace zv::siem::normalizer::logparser::core {
namespace {

namespace chrono = std::chrono;
using testing::FixedClock;
using testing::recordFromJson;
using testing::valueText;
using utils::BasicNormalizationContext;
using utils::DateTime;
using utils::Dynamic;

constexpr int64_t kDay = 86400;

// Wall-clock seconds since 1970 of a date (month from 1) and a second of its day, when the date
// exists and lies in the years 1970 to 9999.
std::optional<int64_t> wallSeconds(int year, unsigned month, unsigned day, int64_t secondOfDay) {
    const chrono::year_month_day date{chrono::year(year), chrono::month(month), chrono::day(day)};
    if (year < 1970 || year > 9999 || !date.ok()) return std::nullopt;
    return chrono::sys_days(date).time_since_epoch().count() * kDay + secondOfDay;
}

chrono::year_month_day dateOf(int64_t seconds) {
    return chrono::year_month_day(
        chrono::floor<chrono::days>(chrono::sys_seconds(chrono::seconds(seconds))));
}

// The same wall clock (never before 1970 here) in another year; none when that year lacks its day.
std::optional<int64_t> inYear(int64_t wall, int year) {
    const chrono::year_month_day date = dateOf(wall);
    return wallSeconds(year, static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                       wall % kDay);
}

struct Zone {
    const char* suffix;  // appended to the text
    bool own;            // the text has a zone of its own
    int64_t offset;      // its offset in seconds (MSK: the context's 10800)
};

struct Corrections {
    const char* json;
    int64_t timeZone;
    int64_t timeDelta;
};

// The value by the rule: the date is read in the clock's current year (a date that year lacks
// becomes the first of its month, 00:00:00 UTC); its wall clock is shifted back by the time zone
// (only when the text has no zone) and on by the time delta; it takes the receive year, when
// there is one and that year has its day; and when it then lies two days or more ahead of now it
// takes the year before the current one, again only when that year has its day.
DateTime referenceValue(unsigned month, unsigned day, int64_t secondOfDay, const Zone& zone,
                        const Corrections& corrections, int receiveYear, int64_t now) {
    const int current = static_cast<int>(dateOf(now).year());
    int64_t wall;
    int64_t offset = zone.offset;
    if (const auto read = wallSeconds(current, month, day, secondOfDay)) {
        wall = *read;
    } else {
        wall = *wallSeconds(current, month, 1, 0);
        offset = 0;
    }
    if (!zone.own) wall -= corrections.timeZone;
    wall += corrections.timeDelta;
    if (wall < 0 || wall >= *wallSeconds(9999, 12, 31, kDay)) {
        return DateTime(DateTime::kInvalid, DateTime::kInvalid);
    }
    if (receiveYear != 0) wall = inYear(wall, receiveYear).value_or(wall);
    if (wall - offset - now >= 2 * kDay) wall = inYear(wall, current - 1).value_or(wall);
    return DateTime(wall * 1000, offset);
}

bool sameValue(const Dynamic& value, const DateTime& expected) {
    if (value.kind() != Dynamic::DATETIME) return false;
    const DateTime& got = value.asDateTime();
    if (!expected.isValid()) return !got.isValid();
    return got.localMilliseconds == expected.localMilliseconds &&
           got.offsetSeconds == expected.offsetSeconds;
}

// The clock's now, the receive year (0: none) and the record's "recv_time" member (or nothing).
struct Moment {
    int64_t now;
    int receiveYear;
    std::string receiveTimeMember;
};

// The ends of 2019 (before the leap year 2020) to 2022: the last second of the old year and the
// first of the new, as the clock's now and as the receive time (or no receive time), in every
// pairing.
std::vector<Moment> momentsAroundYearEnds() {
    std::vector<Moment> moments;
    for (int newYear = 2020; newYear <= 2023; ++newYear) {
        const int64_t first = *wallSeconds(newYear, 1, 1, 0);
        for (const int64_t now : {first - 1, first}) {
            moments.push_back({now, 0, ""});
            const std::string lastText = std::to_string(newYear - 1) + "-12-31T23:59:59Z";
            const std::string firstText = std::to_string(newYear) + "-01-01T00:00:00Z";
            moments.push_back({now, newYear - 1, R"(,"recv_time":")" + lastText + "\""});
            moments.push_back({now, newYear, R"(,"recv_time":")" + firstText + "\""});
        }
    }
    return moments;
}

struct SyslogText {
    std::string text;
    unsigned month;
    unsigned day;
    int64_t secondOfDay;
    const Zone* zone;
};

// Days 1 to 31 of every month (the days a year lacks too), at the first second of the day, at
// 12:34:56 and at its last second, without a zone, with a numeric offset and with zone letters.
std::vector<SyslogText> textsOfEveryDay() {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const Zone kZones[] = {{"", false, 0}, {"-03:30", true, -12600}, {" MSK", true, 10800}};
    std::vector<SyslogText> texts;
    for (unsigned month = 1; month <= 12; ++month) {
        for (unsigned day = 1; day <= 31; ++day) {
            for (const int64_t second : {int64_t{0}, int64_t{45296}, kDay - 1}) {
                for (const Zone& zone : kZones) {
                    char text[32];
                    std::snprintf(text, sizeof text, "%s %2u %02d:%02d:%02d%s", kMonths[month - 1],
                                  day, static_cast<int>(second / 3600),
                                  static_cast<int>(second / 60 % 60), static_cast<int>(second % 60),
                                  zone.suffix);
                    texts.push_back({text, month, day, second, &zone});
                }
            }
        }
    }
    return texts;
}

TEST(SyslogYear, EveryDayOfFourYearsAroundEachYearsEndGivesTheValueOfTheRule) {
    // A zone shift over midnight, a delta over it, and a pair that cancels out.
    // clang-format off
    const Corrections corrections[] = {
        {"{}", 0, 0},
        {R"({"time_zone":3600})", 3600, 0},
        {R"({"time_delta":60})", 0, 60},
        {R"({"time_zone":-3600,"time_delta":-3600})", -3600, -3600},
    };
    // clang-format on
    const std::vector<SyslogText> texts = textsOfEveryDay();
    int64_t rows = 0;
    int64_t faults = 0;
    for (const Moment& moment : momentsAroundYearEnds()) {
        const FixedClock clock(moment.now);
        for (const Corrections& correction : corrections) {
            Dynamic::Dictionary record =
                recordFromJson(std::string(R"({"corrections":)") + correction.json +
                               moment.receiveTimeMember + "}");
            BasicNormalizationContext context(record);
            ASSERT_EQ(context.receiveYear(), moment.receiveYear);
            for (const SyslogText& t : texts) {
                const Dynamic value = syslogDateTimeValue(
                    t.text.data(), t.text.data() + t.text.size(), context, clock);
                const DateTime expected =
                    referenceValue(t.month, t.day, t.secondOfDay, *t.zone, correction,
                                   moment.receiveYear, moment.now);
                ++rows;
                if (sameValue(value, expected) || ++faults > 10) continue;
                ADD_FAILURE() << "'" << t.text << "' " << correction.json << " receive year "
                              << moment.receiveYear << " now " << moment.now << ": "
                              << valueText(value) << ", expected " << valueText(Dynamic(expected));
            }
        }
    }
    EXPECT_EQ(faults, 0) << "of " << rows << " rows";
}

}  // namespace
}  // namespace zv::siem::normalizer::logparser::core
