/*
 * Tests a date-time value that holds wall-clock milliseconds since 1970 and a UTC offset in
 * seconds, checked against a calendar that runs from 1970 to 9999. Values are built from
 * components or from raw fields, then read back through the text form, the six getters in the
 * local or UTC view, the fixed-size text writer, assign and setYear. A value outside the calendar
 * must raise the calendar's runtime_error. The helpers text and fields turn that error into a
 * string, so one case table can expect either a result or an error. The zone parser is checked
 * against an sscanf reference while the numbers fit an int, and against saturated 64-bit limits
 * beyond that.
 */
#include "values/date_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>

#include "support/thrown_text.h"
#include "values/calendar.h"
#include "values/dynamic_string.h"

namespace zv::siem::utils {
namespace {

// The int64 limits serve as extreme offsets and millisecond counts, so the arithmetic is exercised
// at both ends of its range.
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMsPerDay = 86400000;
// 2018-12-07T10:20:30.500 on the wall clock.
constexpr int64_t kDec7 = 17872 * kMsPerDay + 10 * 3600000 + 20 * 60000 + 30 * 1000 + 500;

// The calendar's error for a day count outside it; for example, rangeError("-1") covers every
// millisecond count from -86400000 to -1.
std::string rangeError(const std::string& count) {
    return "provided number of days: (" + count +
           ") can't be represented by the current implementation.";
}

// The text form, or the text of the error it throws.
std::string text(const DateTime& value) {
    // Only runtime_error is caught here; any other exception still escapes and fails the test.
    try {
        return value.toString().toStdString();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
}

// All six getters of one view as "y-m-d h:m:s" (month from 0), or the error text.
std::string fields(const DateTime& value, bool local) {
    // month(local) counts from 0, so December prints as 11, unlike the 1-based text form.
    try {
        return std::to_string(value.year(local)) + "-" + std::to_string(value.month(local)) + "-" +
               std::to_string(value.day(local)) + " " + std::to_string(value.hour(local)) + ":" +
               std::to_string(value.minute(local)) + ":" + std::to_string(value.second(local));
    } catch (const std::runtime_error& e) {
        return e.what();
    }
}

// Each getter on its own must refuse a value outside the calendar, the time getters included.
void expectEveryGetterThrows(const DateTime& value, bool local, const std::string& message) {
    using Getter = int32_t (DateTime::*)(bool) const;
    // Member pointers of one signature let a single loop call each getter on its own, so every
    // getter must throw, not just the first one reached.
    for (Getter g : {&DateTime::year, &DateTime::month, &DateTime::day, &DateTime::hour,
                     &DateTime::minute, &DateTime::second}) {
        // thrownText gives the text of the runtime_error the lambda throws; the void cast drops
        // the returned field.
        EXPECT_EQ(testing::thrownText<std::runtime_error>([&] { (void)(value.*g)(local); }),
                  message)
            << value.localMilliseconds << " " << value.offsetSeconds;
    }
}

TEST(DateTimeTest, FromComponentsChecksEveryFieldAndBuildsTheOffset) {
    struct Case {
        int32_t year, month, day, hour, minute, second, ms, zoneHours, zoneMinutes;
        std::string expected;  // "" for the invalid state
        // The expected offset is zoneHours * 3600 plus the minutes times 60, with the minutes
        // negated when the hour is negative; for example, -3 and 30 give -(10800 + 1800) = -12600.
        int64_t offset;
    };
    // The accepted zones run from -11 to +14 hours with minutes from 0 to 59; the rows with -12,
    // 15, 60 and -1 show the bounds.
    const Case cases[] = {
        {1970, 0, 1, 0, 0, 0, 0, 0, 0, "1970-01-01T00:00:00Z", 0},
        {2016, 1, 29, 0, 0, 0, 0, 0, 0, "2016-02-29T00:00:00Z", 0},
        {2018, 11, 31, 23, 59, 59, 999, 14, 0, "2018-12-31T23:59:59+14:00", 50400},
        {2018, 0, 1, 0, 0, 0, 0, -11, 0, "2018-01-01T00:00:00-11:00", -39600},
        {2018, 11, 7, 10, 20, 30, 500, -3, 30, "2018-12-07T10:20:30-03:30", -12600},
        {2018, 11, 7, 10, 20, 30, 500, 5, 45, "2018-12-07T10:20:30+05:45", 20700},
        // A zero hour keeps the minutes east of UTC.
        {2018, 11, 7, 10, 20, 30, 500, 0, 30, "2018-12-07T10:20:30+00:30", 1800},
        {9999, 11, 31, 23, 59, 59, 999, 0, 0, "9999-12-31T23:59:59Z", 0},
        {2017, 1, 29, 0, 0, 0, 0, 0, 0, "", 0},
        {2100, 1, 29, 0, 0, 0, 0, 0, 0, "", 0},
        {1969, 11, 31, 0, 0, 0, 0, 0, 0, "", 0},
        {10000, 0, 1, 0, 0, 0, 0, 0, 0, "", 0},
        {2018, -1, 1, 0, 0, 0, 0, 0, 0, "", 0},
        {2018, 12, 1, 0, 0, 0, 0, 0, 0, "", 0},
        {2018, 0, 0, 0, 0, 0, 0, 0, 0, "", 0},
        {2018, 0, 32, 0, 0, 0, 0, 0, 0, "", 0},
        {2018, 3, 31, 0, 0, 0, 0, 0, 0, "", 0},
        {2018, 0, 1, 24, 0, 0, 0, 0, 0, "", 0},
        {2018, 0, 1, -1, 0, 0, 0, 0, 0, "", 0},
        {2018, 0, 1, 0, 60, 0, 0, 0, 0, "", 0},
        {2018, 0, 1, 0, -1, 0, 0, 0, 0, "", 0},
        {2018, 0, 1, 0, 0, 60, 0, 0, 0, "", 0},
        {2018, 0, 1, 0, 0, -1, 0, 0, 0, "", 0},
        {2018, 0, 1, 0, 0, 0, 1000, 0, 0, "", 0},
        {2018, 0, 1, 0, 0, 0, -1, 0, 0, "", 0},
        {2018, 0, 1, 0, 0, 0, 0, 15, 0, "", 0},
        {2018, 0, 1, 0, 0, 0, 0, -12, 0, "", 0},
        {2018, 0, 1, 0, 0, 0, 0, 0, 60, "", 0},
        {2018, 0, 1, 0, 0, 0, 0, 0, -1, "", 0},
        // A bad zone is refused even when the date itself is unreadable.
        {std::numeric_limits<int32_t>::min(), 0, 1, 0, 0, 0, 0, 15, 0, "", 0},
    };
    for (const Case& c : cases) {
        const DateTime v = DateTime::fromComponents(c.year, c.month, c.day, c.hour, c.minute,
                                                    c.second, c.ms, c.zoneHours, c.zoneMinutes);
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                     std::to_string(c.day) + " zone " + std::to_string(c.zoneHours) + ":" +
                     std::to_string(c.zoneMinutes));
        // An empty expectation marks a refused row: both fields must hold the kInvalid marker,
        // never a partly built value.
        if (c.expected.empty()) {
            EXPECT_FALSE(v.isValid());
            EXPECT_EQ(v.localMilliseconds, DateTime::kInvalid);
            EXPECT_EQ(v.offsetSeconds, DateTime::kInvalid);
        } else {
            EXPECT_TRUE(v.isValid());
            EXPECT_EQ(text(v), c.expected);
            EXPECT_EQ(v.offsetSeconds, c.offset);
            // Dates from 1970 onward give non-negative counts, so the remainder is exactly the
            // millisecond field, which the text form leaves out.
            EXPECT_EQ(v.localMilliseconds % 1000, c.ms);
        }
    }
}

TEST(DateTimeTest, ToStringWritesTheWallClockAndTheZoneSuffix) {
    struct Case {
        DateTime value;
        std::string expected;
    };
    // For 3661 s the quotients are 1 h and 1 min, and the last second is dropped, giving +01:01.
    // For kMin, 9223372036854775808 / 3600 is 2562047788015215 h with 1808 s left over, which is
    // 30 min plus 8 dropped seconds; kMax leaves 1807 s, again 30 min.
    const Case cases[] = {
        {DateTime(), "1970-01-01T00:00:00Z"},
        {DateTime(kDec7, 10800), "2018-12-07T10:20:30+03:00"},
        {DateTime(kDec7, -19800), "2018-12-07T10:20:30-05:30"},
        {DateTime(kDec7, -1800), "2018-12-07T10:20:30-00:30"},
        {DateTime(kDec7, 0), "2018-12-07T10:20:30Z"},
        // The seconds of an offset are dropped.
        {DateTime(kDec7, 59), "2018-12-07T10:20:30Z"},
        {DateTime(kDec7, -59), "2018-12-07T10:20:30Z"},
        {DateTime(kDec7, 60), "2018-12-07T10:20:30+00:01"},
        {DateTime(kDec7, -60), "2018-12-07T10:20:30-00:01"},
        {DateTime(kDec7, 3661), "2018-12-07T10:20:30+01:01"},
        {DateTime(kDec7, -50400), "2018-12-07T10:20:30-14:00"},
        // Offsets nobody sends still print without overflow.
        {DateTime(kDec7, 360000), "2018-12-07T10:20:30+100:00"},
        {DateTime(kDec7, kMin), "2018-12-07T10:20:30-2562047788015215:30"},
        {DateTime(kDec7, kMax), "2018-12-07T10:20:30+2562047788015215:30"},
        // 12:00:00.999: the milliseconds are cut off, not rounded.
        {DateTime(17872 * kMsPerDay + 12 * 3600000 + 999, 0), "2018-12-07T12:00:00Z"},
        {DateTime(Calendar::kLastDay * kMsPerDay + kMsPerDay - 1, 0), "9999-12-31T23:59:59Z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(c.value), c.expected)
            << c.value.localMilliseconds << " " << c.value.offsetSeconds;
    }
}

TEST(DateTimeTest, ToStringMatchesAFormattedPrintAcrossTheCalendar) {
    // The hand-written text against the printf formats, over every 97th day of the calendar, a
    // time of day that varies with it, and offsets of both signs.
    const int64_t offsets[] = {0, 59, 60, -60, 3600, -19800, 50400, -50400, 359940, -359940};
    // Stepping by 97 from day 0 to kLastDay (2932896) samples the calendar end to end: about
    // 30,000 days, each with ten offsets.
    for (int64_t day = 0; day <= Calendar::kLastDay; day += 97) {
        // day * 7919 % 86400 stays below one day's seconds, and day % 1000 adds milliseconds that
        // the text must drop; day 97 gives 768143 % 86400 = 76943 s (21:22:23) and 97 ms.
        const int64_t ms = day * kMsPerDay + (day * 7919 % 86400) * 1000 + day % 1000;
        for (const int64_t offset : offsets) {
            const DateTime value(ms, offset);
            char expected[64];
            // The reference is built from the local-view getters, with the month shifted back to
            // 1-based.
            int n = std::snprintf(expected, sizeof expected, "%d-%02d-%02dT%02d:%02d:%02d",
                                  value.year(true), value.month(true) + 1, value.day(true),
                                  value.hour(true), value.minute(true), value.second(true));
            // Both divisions truncate toward zero, so h and m carry the offset's sign: -19800
            // gives h = -5 and m = -330 % 60 = -30. Taking their magnitudes then prints -05:30.
            const int64_t h = offset / 3600;
            const int64_t m = offset / 60 % 60;
            // An offset under a minute either way, such as 59 or -59, has zero hours and minutes
            // and so prints Z.
            if (h == 0 && m == 0) {
                expected[n++] = 'Z';
                expected[n] = '\0';
            } else {
                // The sign comes from the offset itself, so -60, with h = 0 and m = -1, still
                // prints -00:01.
                std::snprintf(expected + n, sizeof expected - n, "%c%02lld:%02lld",
                              offset < 0 ? '-' : '+', static_cast<long long>(h < 0 ? -h : h),
                              static_cast<long long>(m < 0 ? -m : m));
            }
            // ASSERT stops at the first mismatch rather than reporting thousands of them.
            ASSERT_EQ(text(value), expected) << ms << " " << offset;
        }
    }
}

TEST(DateTimeTest, ToStringRefusesInvalidAndOutOfCalendarValues) {
    struct Case {
        DateTime value;
        std::string expected;
    };
    // 2932897 is kLastDay + 1, the first day after 9999-12-31.
    const Case cases[] = {
        {DateTime(DateTime::kInvalid, DateTime::kInvalid),
         "DateTime instance is in an invalid state."},
        {DateTime(DateTime::kInvalid, 0), "DateTime instance is in an invalid state."},
        {DateTime(Calendar::kLastDay * kMsPerDay + kMsPerDay, 0), rangeError("2932897")},
        // A negative count splits by floor division: the day before 1970, never "00:00:-1".
        {DateTime(-1, 0), rangeError("-1")},
        {DateTime(-kMsPerDay, 0), rangeError("-1")},
        {DateTime(-kMsPerDay - 1, 0), rangeError("-2")},
        {DateTime(kMin + 1, 0), rangeError("-106751991168")},
        // The day count stays 64-bit: 2^32 + 17872 days must not wrap to 2018-12-07.
        {DateTime((int64_t{1} << 32) * kMsPerDay + 17872 * kMsPerDay, 0), rangeError("4294985168")},
        {DateTime(kMax, 0), rangeError("106751991167")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(c.value), c.expected)
            << c.value.localMilliseconds << " " << c.value.offsetSeconds;
    }
}

TEST(DateTimeTest, CalendarTextIsTheTextOrNothingOutsideTheCalendar) {
    const DateTime values[] = {
        DateTime(),
        DateTime(kDec7, -19800),
        DateTime(kDec7, kMax),
        DateTime(Calendar::kLastDay * kMsPerDay + kMsPerDay - 1, 0),
        DateTime(Calendar::kLastDay * kMsPerDay + kMsPerDay, 0),
        DateTime(-1, 0),
        DateTime(kMin + 1, 0),
        DateTime(kMax, 0),
        DateTime(DateTime::kInvalid, 0),
    };
    for (const DateTime& value : values) {
        char written[DateTime::kTextCapacity];
        // writeCalendarText fills the caller's kTextCapacity buffer and returns the length
        // written; nothing here catches an exception, so outside the calendar it must return 0
        // instead of throwing.
        const size_t length = value.writeCalendarText(written);
        // hasCalendarDay(true) asks whether the local wall clock falls inside the calendar, and
        // that chooses the expected text.
        const std::string expected = value.hasCalendarDay(true) ? text(value) : "";
        EXPECT_EQ(std::string(written, length), expected)
            << value.localMilliseconds << " " << value.offsetSeconds;
    }
}

TEST(DateTimeTest, GettersReadTheWallClockOrTheUtcInstant) {
    // 01:00 at +03:00 is 22:00 UTC on the day before, 31 December 2017.
    const DateTime newYear = DateTime::fromComponents(2018, 0, 1, 1, 0, 0, 0, 3, 0);
    // 23:30:15 at -05:30 is 05:00:15 UTC on 1 January 2019, so the UTC view crosses into a new
    // year.
    const DateTime westEnd = DateTime::fromComponents(2018, 11, 31, 23, 30, 15, 0, -5, 30);
    struct Case {
        DateTime value;
        bool local;
        std::string expected;  // y-m-d h:m:s, month from 0
    };
    // The UTC view is local minus offset. An offset of -86400 - 3600 adds 25 h, turning 10:20:30
    // on the 7th into 11:20:30 on the 8th; +11 h takes 10:20:30 back to 23:20:30 on the 6th.
    const Case cases[] = {
        {newYear, true, "2018-0-1 1:0:0"},
        {newYear, false, "2017-11-31 22:0:0"},
        {westEnd, true, "2018-11-31 23:30:15"},
        {westEnd, false, "2019-0-1 5:0:15"},
        {DateTime(kDec7, 0), false, "2018-11-7 10:20:30"},
        {DateTime(Calendar::kLastDay * kMsPerDay + kMsPerDay - 1, 0), true, "9999-11-31 23:59:59"},
        // Offsets in whole days and beyond, with a remainder that borrows a day.
        {DateTime(kDec7, 86400), false, "2018-11-6 10:20:30"},
        {DateTime(kDec7, -86400 - 3600), false, "2018-11-8 11:20:30"},
        {DateTime(kDec7, 11 * 3600), false, "2018-11-6 23:20:30"},
        // The UTC instant before 1970 lies outside the calendar.
        {DateTime::fromComponents(1970, 0, 1, 1, 0, 0, 0, 3, 0), false, rangeError("-1")},
        // The UTC view past 9999.
        {DateTime(Calendar::kLastDay * kMsPerDay, -86400), false, rangeError("2932897")},
        {DateTime(-1, 0), true, rangeError("-1")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fields(c.value, c.local), c.expected)
            << c.value.localMilliseconds << " " << c.value.offsetSeconds << " local " << c.local;
    }
    // utcOffset reports seconds: +3 h is 10800 and -5:30 is -19800.
    EXPECT_EQ(newYear.utcOffset(), 10800);
    EXPECT_EQ(westEnd.utcOffset(), -19800);
}

// local - offset * 1000 overflows 64 bits for the invalid marker and for huge offsets; the
// getters must reach the calendar's error without undefined behaviour (run under UBSan).
TEST(DateTimeTest, GettersOfInvalidOrHugeValuesThrowTheCalendarError) {
    // Hour 24 is refused, so both fields hold the invalid marker.
    const DateTime invalid = DateTime::fromComponents(2018, 0, 1, 24, 0, 0, 0, 0, 0);
    ASSERT_FALSE(invalid.isValid());
    // The local view of the marker reports the same day count as DateTime(kMin + 1, 0) in the
    // earlier test.
    expectEveryGetterThrows(invalid, true, rangeError("-106751991168"));
    expectEveryGetterThrows(invalid, false, rangeError("106645239176133"));
    // With offset kMax the UTC view subtracts more seconds than milliseconds can hold, yet each
    // getter must still end in the range error.
    expectEveryGetterThrows(DateTime(0, kMax), false, rangeError("-106751991167301"));
    expectEveryGetterThrows(DateTime(kMax, kMin), false, rangeError("106858743158467"));
}

TEST(DateTimeTest, AssignReplacesBothFieldsOnlyForAcceptableComponents) {
    const int64_t offset = -19800;
    DateTime v;
    // These components are exactly those of kDec7, so the local field must equal it and the offset
    // is stored as given.
    v.assign(2018, 11, 7, 10, 20, 30, 500, offset);
    EXPECT_EQ(v.localMilliseconds, kDec7);
    EXPECT_EQ(v.offsetSeconds, offset);

    // 31 April: a valid value and an invalid one both stay as they were.
    v.assign(2018, 3, 31, 0, 0, 0, 0, 0);
    EXPECT_EQ(v.localMilliseconds, kDec7);
    EXPECT_EQ(v.offsetSeconds, offset);
    DateTime invalid(DateTime::kInvalid, DateTime::kInvalid);
    // Refused components leave even the invalid marker in place: a refused assign writes neither
    // field.
    invalid.assign(2018, 3, 31, 0, 0, 0, 0, 0);
    EXPECT_EQ(invalid.localMilliseconds, DateTime::kInvalid);
    EXPECT_EQ(invalid.offsetSeconds, DateTime::kInvalid);

    // Any offset is taken, also one that fromComponents could not express.
    invalid.assign(2018, 11, 7, 10, 20, 30, 500, kMax);
    EXPECT_EQ(invalid.localMilliseconds, kDec7);
    EXPECT_EQ(invalid.offsetSeconds, kMax);
}

TEST(DateTimeTest, SetYearKeepsTheRestOfTheWallClockOrChangesNothing) {
    struct Case {
        DateTime value;
        int32_t year;
        std::string expected;
    };
    // Both values sit at +01:00, so the suffix shows that the offset survives the year change.
    const DateTime leapDay = DateTime::fromComponents(2016, 1, 29, 10, 0, 0, 0, 1, 0);
    const DateTime march = DateTime::fromComponents(2018, 2, 5, 10, 0, 0, 0, 1, 0);
    // Moving the leap day to 2017, or any date to 1969 or 10000, has no date in the calendar, so
    // the text stays as it was.
    const Case cases[] = {
        {march, 2019, "2019-03-05T10:00:00+01:00"},
        {march, 9999, "9999-03-05T10:00:00+01:00"},
        {march, 1970, "1970-03-05T10:00:00+01:00"},
        {leapDay, 2020, "2020-02-29T10:00:00+01:00"},
        {leapDay, 2017, "2016-02-29T10:00:00+01:00"},
        {march, 1969, "2018-03-05T10:00:00+01:00"},
        {march, 10000, "2018-03-05T10:00:00+01:00"},
        {DateTime(kDec7, kMin), 2019, "2019-12-07T10:20:30-2562047788015215:30"},
    };
    for (const Case& c : cases) {
        // Each row works on a copy, so the shared values stay intact for later rows.
        DateTime v = c.value;
        v.setYear(c.year);
        EXPECT_EQ(text(v), c.expected) << "year " << c.year;
    }

    // The milliseconds survive.
    DateTime v(kDec7, 0);
    v.setYear(2019);
    // Compared with a value built from components, which proves the 500 ms are still there.
    EXPECT_EQ(v.localMilliseconds,
              DateTime::fromComponents(2019, 11, 7, 10, 20, 30, 500, 0, 0).localMilliseconds);

    // A wall clock outside the calendar cannot be split: the calendar's error, value unchanged.
    DateTime before(-1, 0);
    EXPECT_EQ(testing::thrownText<std::runtime_error>([&] { before.setYear(2019); }),
              rangeError("-1"));
    // The throw leaves the stored field as it was.
    EXPECT_EQ(before.localMilliseconds, -1);
}

// The documented scanning of zone text, written with sscanf; valid wherever the numbers fit
// an int, and the reference for those rows.
int64_t sscanfReference(const std::string& zone) {
    // Zero-initialised, so a scan that matches only one number leaves m defined.
    int h = 0, m = 0;
    const auto offset = [](int64_t hours, int64_t minutes) {
        // The minutes take the sign of the hours, but a zero hour, even one written -0, leaves
        // them positive, so "-0:30" gives +1800.
        return (hours * 60 + (hours < 0 ? -minutes : minutes)) * 60;
    };
    // Both numbers must follow "GMT". With only one, the second scan runs on the same text and
    // fails at the letters, giving 0.
    if (std::sscanf(zone.c_str(), "GMT%d:%d", &h, &m) == 2) return offset(h, m);
    // %d skips leading white space, so "05: 30" reads two numbers, while "05 :30" stops at the
    // space with one number and gives 300.
    switch (std::sscanf(zone.c_str(), "%d:%d", &h, &m)) {
        case 2:
            return offset(h, m);
        case 1:
            // A lone number is read as hhmm, and truncating division keeps the sign in both parts:
            // -0800 gives -8 h, or -28800, and -0030 gives 0 h and -30 min, or -1800. The int64
            // values keep 21474836 * 3600 from overflowing int.
            return int64_t{h / 100} * 3600 + int64_t{h % 100} * 60;
        default:
            // No number at all, including the EOF that an empty string returns, gives UTC.
            return 0;
    }
}

TEST(DateTimeTest, ParseTimeZoneOffsetFollowsTheTwoScans) {
    struct Case {
        std::string zone;
        int64_t expected;
        bool fitsInt;  // compare with the sscanf reference too
    };
    const Case cases[] = {
        {"GMT+3:00", 10800, true},
        {"GMT-5:30", -19800, true},
        {"GMT+05:45", 20700, true},
        {"GMT-0:30", 1800, true},
        {"GMT +3:00", 10800, true},
        {"05:30", 19800, true},
        {"-05:30", -19800, true},
        {"+0530", 19800, true},
        {"-0800", -28800, true},
        {"0", 0, true},
        {"UTC", 0, true},
        {"", 0, true},
        {"   ", 0, true},
        // One number after "GMT" fails the first scan; the second finds no number.
        {"GMT+3", 0, true},
        {"GMT+3:xx", 0, true},
        {"gmt+3:00", 0, true},
        // A zero hour is read as plain 0, so the minutes stay positive; hhmm keeps the sign.
        {"-00:30", 1800, true},
        {"-0030", -1800, true},
        {" +05:30", 19800, true},
        {"05: 30", 19800, true},
        {"05 :30", 300, true},
        {"05:", 300, true},
        {"+0530 (IST)", 19800, true},
        {"05:-30", 16200, true},
        {"-", 0, true},
        {"+-5", 0, true},
        {"+ 5", 0, true},
        {"2147483647", 21474836 * int64_t{3600} + 47 * 60, true},
        {"-2147483648", -21474836 * int64_t{3600} - 48 * 60, true},
        {"2147483647:59", (2147483647 * int64_t{60} + 59) * 60, true},
        // Past the int range the 64-bit reading holds, saturating at its limits.
        {"2147483648:00", 2147483648 * int64_t{3600}, false},
        {"9223372036854775807", kMax, false},
        {"-9223372036854775808", kMin, false},
        {"92233720368547758", 922337203685477 * int64_t{3600} + 58 * 60, false},
        {"99999999999999999999", kMax, false},
        {"-99999999999999999999", kMin, false},
        {"GMT+99999999999999999999:00", kMax, false},
        {"GMT-99999999999999999999:99999999999999999999", kMin, false},
        {"9223372036854775807:59", kMax, false},
        {"-9223372036854775808:59", kMin, false},
        {"0:-9223372036854775808", kMin, false},
        {"-1:-9223372036854775808", kMax, false},
    };
    // The 64-bit parser is checked on every row; the reference only where %d can represent the
    // numbers.
    for (const Case& c : cases) {
        EXPECT_EQ(parseTimeZoneOffset(c.zone), c.expected) << '"' << c.zone << '"';
        if (c.fitsInt) {
            EXPECT_EQ(sscanfReference(c.zone), c.expected) << "reference " << '"' << c.zone << '"';
        }
    }
}

TEST(DateTimeTest, CurrentYearIsTheUtcYearOfTheClock) {
    namespace chr = std::chrono;
    // Flooring the time point to days before converting gives the calendar date in system_clock's
    // UTC, so this is the UTC year.
    const auto yearNow = [] {
        const chr::year_month_day today{chr::floor<chr::days>(chr::system_clock::now())};
        return static_cast<int32_t>(int{today.year()});
    };
    // Sampling before and after brackets the call, so a year boundary passing between the two
    // samples cannot fail the test.
    const int32_t before = yearNow();
    const int32_t year = currentYear();
    const int32_t after = yearNow();
    EXPECT_TRUE(year == before || year == after) << year;
}

}  // namespace
}  // namespace zv::siem::utils
