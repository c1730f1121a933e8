/*
 * Tests the date-time readers by running each on a text with a zeroed DateTimeReaderState and
 * comparing a one-line summary of the state with an expected string. run formats the result code,
 * covered length, calendar fields, offset and zone letters. asInt turns each reader into one
 * common int-returning function type. checkTable feeds rows of text and expected output through
 * run. Separate tests check that a reader stops at the given end pointer and that long fractions
 * of a second are skipped.
 */
#include "normalizer/logparser/datetime/date_time_readers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zv::siem::normalizer::logparser::core {
namespace {

// One reader run as "result length y-m-d h:m:s offset zone", or "no" when not recognized.
using Reader = std::function<int(DateTimeReaderState&, const char*, const char*)>;

std::string run(const Reader& reader, const std::string& text) {
    // Value-initialized, so numeric fields start at zero and zoneBegin at null; a reader that
    // finds no zone leaves it null and nothing is appended.
    DateTimeReaderState s{};
    const int result = reader(s, text.data(), text.data() + text.size());
    // A result of 0 means not recognized, so the rest of the state is not shown.
    if (result == 0) return "no";
    // Fields are printed as the reader stored them: syslog rows show "Mar" as month 2 and year 0
    // when the text has no year, while the numeric layouts give month 3 for March.
    std::string out = std::to_string(result) + " " + std::to_string(s.length) + " " +
                      std::to_string(s.year) + "-" + std::to_string(s.month) + "-" +
                      std::to_string(s.day) + " " + std::to_string(s.hour) + ":" +
                      std::to_string(s.minute) + ":" + std::to_string(s.second) + " " +
                      std::to_string(s.offsetMinutes);
    // The zone is the byte range [zoneBegin, zoneEnd) inside the input text itself.
    if (s.zoneBegin != nullptr) out.append(" ").append(s.zoneBegin, s.zoneEnd);
    return out;
}

// Each reader returns its own result type, such as SyslogReadResult, so it is cast to int to fit
// the shared Reader signature.
template <class F>
Reader asInt(F f) {
    return [f](DateTimeReaderState& s, const char* b, const char* e) {
        return static_cast<int>(f(s, b, e));
    };
}

struct ReaderCase {
    const char* text;
    const char* expected;
};

void checkTable(const Reader& reader, const std::vector<ReaderCase>& cases) {
    // The streamed text names the failing row when a table has many entries.
    for (const ReaderCase& c : cases) EXPECT_EQ(run(reader, c.text), c.expected) << c.text;
}

TEST(DateTimeReaders, Syslog) {
    // Results 1 to 6 tell apart year or no year combined with zone letters, numeric offset or
    // neither. For example, "+03:00" gives result 5 and offset 3*60 = 180. A trailing part that is
    // not accepted, such as "utc", "ABCDE" or "+0300", leaves the date matched at length 15 with
    // no zone.
    checkTable(asInt(parseSyslogDateTime),
               {
                   {"Mar 12 10:11:12", "6 15 0-2-12 10:11:12 0"},
                   {"Mar  5 2019 10:11:12 UTC", "1 24 2019-2-5 10:11:12 0 UTC"},
                   {"Mar 12 2019 10:11:12 MSK rest", "1 24 2019-2-12 10:11:12 0 MSK"},
                   {"Dec 31 2019 23:59:59", "3 20 2019-11-31 23:59:59 0"},
                   {"Mar 12 10:11:12 utc", "6 15 0-2-12 10:11:12 0"},
                   {"Mar 12 10:11:12 UTCX1", "6 15 0-2-12 10:11:12 0"},
                   {"Mar 12 10:11:12 UTC-x", "6 15 0-2-12 10:11:12 0"},
                   {"Mar 12 10:11:12 UTC_", "6 15 0-2-12 10:11:12 0"},
                   {"Mar 12 10:11:12 ABCDE", "6 15 0-2-12 10:11:12 0"},
                   {"Mar 12 10:11:12 A", "6 15 0-2-12 10:11:12 0"},
                   {"Mar 12 10:11:12 EEST:", "4 20 0-2-12 10:11:12 0 EEST"},
                   {"Mar 12 10:11:12+03:00", "5 21 0-2-12 10:11:12 180"},
                   {"Mar 12 2019 10:11:12-03:30", "2 26 2019-2-12 10:11:12 -210"},
                   {"Mar 12 10:11:12+0300", "6 15 0-2-12 10:11:12 0"},
                   {"Mar 12 10:11:12 +03:00", "6 15 0-2-12 10:11:12 0"},
                   {"Mar 12 10:11:12.", "6 15 0-2-12 10:11:12 0"},
                   {"Mar 12 10:11:12.123456", "6 22 0-2-12 10:11:12 0"},
                   {"Mar 12 1:2:3", "6 12 0-2-12 1:2:3 0"},
                   {"Mar\t12\x0b"
                    "10:11:12",
                    "6 15 0-2-12 10:11:12 0"},
                   {"Mar 99 99:99:99", "6 15 0-2-99 99:99:99 0"},
                   {"MAR 12 10:11:12", "no"},
                   {"March 12 10:11:12", "no"},
                   {"Mar 12 12345 10:11:12", "no"},
                   {"Mar 12 2019", "no"},
                   {"Mar 12 2019:11:12", "no"},
                   {"Mar12 10:11:12", "no"},
                   {"Mar 12 10:11", "no"},
                   {"Ma", "no"},
                   {"", "no"},
               });
}

TEST(DateTimeReaders, SyslogNeverReadsPastItsEnd) {
    // The end falls inside a longer text; the bytes after it must not count.
    const std::string text = "Mar 12 10:11:12 MSK";
    DateTimeReaderState s{};
    // An end at 18 cuts "MSK" to "MS", which is still read as zone letters.
    EXPECT_EQ(parseSyslogDateTime(s, text.data(), text.data() + 18),
              SyslogReadResult::NoYearZoneLetters);
    EXPECT_EQ(std::string(s.zoneBegin, s.zoneEnd), "MS");
    DateTimeReaderState t{};
    // An end at 14 cuts the seconds to the single digit "1", which is still accepted.
    EXPECT_EQ(parseSyslogDateTime(t, text.data(), text.data() + 14),
              SyslogReadResult::NoYearNoZone);
    EXPECT_EQ(t.second, 1);
}

TEST(DateTimeReaders, WindowsCim) {
    // Exactly six fraction digits and a signed three-digit minute offset are required. Each
    // accepted text covers 25 bytes, and "+180" becomes 180 minutes.
    checkTable(asInt(parseWindowsCimDateTime),
               {
                   {"20190312101112.123456+180", "1 25 2019-3-12 10:11:12 180"},
                   {"20190312101112.123456-060 x", "1 25 2019-3-12 10:11:12 -60"},
                   {"20190312101112.12345+180", "no"},
                   {"20190312101112.123456+18", "no"},
                   {"20190312101112,123456+180", "no"},
                   {"20190312101112.123456 180", "no"},
                   {"", "no"},
               });
}

TEST(DateTimeReaders, Iso8601) {
    // Result 1 is "Z", 2 is a numeric offset and 3 is none. An incomplete offset such as "+03"
    // falls back to result 3 at length 19, and mixing compact and dashed forms is rejected.
    checkTable(asInt(parseIso8601DateTime),
               {
                   {"2019-03-12T10:11:12", "3 19 2019-3-12 10:11:12 0"},
                   {"2019-03-12T10:11:12Z", "1 20 2019-3-12 10:11:12 0"},
                   {"2019-03-12T10:11:12.5+03:00", "2 27 2019-3-12 10:11:12 180"},
                   {"2019-03-12T10:11:12-0330", "2 24 2019-3-12 10:11:12 -210"},
                   {"20190312T101112Z", "1 16 2019-3-12 10:11:12 0"},
                   {"2019-03-12T10:11:12.+0300", "2 25 2019-3-12 10:11:12 180"},
                   {"2019-03-12T10:11:12.123456789Z", "1 30 2019-3-12 10:11:12 0"},
                   {"2019-03-12T10:11:12+03", "3 19 2019-3-12 10:11:12 0"},
                   {"2019-03-12T10:11:12+03:0", "3 19 2019-3-12 10:11:12 0"},
                   {"2019-0312T101112Z", "no"},
                   {"20190312T10:11:12", "no"},
                   {"2019-03-12t10:11:12", "no"},
                   {"2019-03-12 10:11:12", "no"},
                   {"201", "no"},
               });
}

TEST(DateTimeReaders, FractionDigitsBeyondAnyLimitAreSkipped) {
    // Far more digits than any 32-bit value holds: skipped, never accumulated.
    const std::string text = "2019-03-12T10:11:12." + std::string(100, '9') + "Z";
    // The length is 20 bytes of date and time, plus 100 fraction digits, plus "Z": 121.
    EXPECT_EQ(run(asInt(parseIso8601DateTime), text), "1 121 2019-3-12 10:11:12 0");
    const std::string syslog = "Mar 12 10:11:12." + std::string(100, '9');
    // The length is 15 bytes of date and time, plus the dot, plus 100 digits: 116.
    EXPECT_EQ(run(asInt(parseSyslogDateTime), syslog), "6 116 0-2-12 10:11:12 0");
}

TEST(DateTimeReaders, MmDdYyyy) {
    // A single fraction digit is left unconsumed (length stays 19), while two or more are
    // consumed.
    checkTable(asInt(parseMmDdYyyyDateTime),
               {
                   {"03/12/2019 10:11:12", "1 19 2019-3-12 10:11:12 0"},
                   {"03/12/2019 10:11:12 PM", "2 22 2019-3-12 10:11:12 0 PM"},
                   {"03/12/2019 10:11:12.123-05:00", "3 29 2019-3-12 10:11:12 -300"},
                   {"03-12-2019T10.11.12", "1 19 2019-3-12 10:11:12 0"},
                   {"03/12/2019 10:11:12.1", "1 19 2019-3-12 10:11:12 0"},
                   {"03/12/2019 10:11:12.12", "1 22 2019-3-12 10:11:12 0"},
                   {"03/12/2019 10:11:12.1234567", "1 26 2019-3-12 10:11:12 0"},
                   {"03/12/2019 10:11:12.123 MSK", "2 27 2019-3-12 10:11:12 0 MSK"},
                   {"3/12/2019 10:11:12", "no"},
                   {"03/12/2019 10:11:1", "no"},
               });
}

TEST(DateTimeReaders, YyyyMmDd) {
    // A trailing "Z" is not consumed, so the length stays 19 with offset 0.
    checkTable(asInt(parseYyyyMmDdDateTime),
               {
                   {"2019-03-12 10:11:12", "1 19 2019-3-12 10:11:12 0"},
                   {"2019/03/12_10.11.12.123456789", "1 26 2019-3-12 10:11:12 0"},
                   {"2019-03-12 10:11:12Z", "1 19 2019-3-12 10:11:12 0"},
                   {"2019-03-12T10:11:12", "no"},
                   {"2019-03-12 10:11", "no"},
               });
}

TEST(DateTimeReaders, DdMmYyyy) {
    // A two-digit year is rejected.
    checkTable(asInt(parseDdMmYyyyDateTime),
               {
                   {"12.03.2019 10:11:12", "1 19 2019-3-12 10:11:12 0"},
                   {"12.03.2019T10:11:12.55", "1 22 2019-3-12 10:11:12 0"},
                   {"12.03.19 10:11:12", "no"},
               });
}

TEST(DateTimeReaders, SapPo) {
    // Each separator must be a single space, and the offset must be four digits after '#' with no
    // colon.
    checkTable(asInt(parseSapPoDateTime),
               {
                   {"2019 03 12 10:11:12:123#+0300", "1 29 2019-3-12 10:11:12 180"},
                   {"2019 03 12 10:11:12:123#-0530 x", "1 29 2019-3-12 10:11:12 -330"},
                   {"2019\t03 12 10:11:12:123#+0300", "no"},
                   {"2019 03\t12 10:11:12:123#+0300", "no"},
                   {"2019 03 12\t10:11:12:123#+0300", "no"},
                   {"2019 03 12 10:11:12:123#+03:00", "no"},
                   {"2019 03 12 10:11:12:123+0300", "no"},
               });
}

}  // namespace
}  // namespace zv::siem::normalizer::logparser::core
