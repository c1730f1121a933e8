/*
 * Tests of the two normalization contexts. BasicNormalizationContext is built over a record
 * dictionary: it reads the "corrections" object once, taking it out of the record, and from it
 * gets the time delta, time zone, field defaults and expected date-time formats. It also reads the
 * receive year from "recv_time", which it leaves in place, and maps zone abbreviations to offsets.
 * TracingNormalizationContext also writes one token per trace report to a stream, while the basic
 * context ignores those reports.
 */
#include "normalizer/context/normalization_context.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "normalizer/context/tracing_normalization_context.h"
#include "values/json_reader.h"
#include "values/value_text.h"

namespace zv::siem::utils {
namespace {

// Parses the text and moves the dictionary out of the parsed value; every caller passes a JSON
// object.
Dynamic::Dictionary recordFromJson(const std::string& json) {
    Dynamic seed;
    Dynamic value = parseJson(json.data(), json.size(), seed, false);
    return std::move(value.asDictionary());
}

// Joins the format ids with commas, so an empty list gives an empty text.
std::string formats(BasicNormalizationContext& context) {
    std::string out;
    for (const int32_t id : context.expectedDatetimeFormats()) {
        if (!out.empty()) out += ',';
        out += std::to_string(id);
    }
    return out;
}

TEST(BasicNormalizationContext, NoCorrectionsGiveTheDefaults) {
    Dynamic::Dictionary record = recordFromJson(R"({"a":1})");
    BasicNormalizationContext context(record);
    EXPECT_EQ(context.timeDelta(), 0);
    EXPECT_EQ(context.timeZone(), 0);
    EXPECT_EQ(formats(context), "1,2,3,4,5,6,7,8,9,10,11,12");
    // With no list given, the context refers to the shared default list itself rather than a copy
    // of it.
    EXPECT_EQ(&context.expectedDatetimeFormats(), &defaultDatetimeFormats());
    EXPECT_TRUE(context.fieldDefaults().empty());
    EXPECT_EQ(context.receiveYear(), 0);
    EXPECT_EQ(&context.record(), &record);
}

TEST(BasicNormalizationContext, CorrectionsObjectIsMovedOutOfTheRecord) {
    Dynamic::Dictionary record = recordFromJson(
        R"({"a":1,"corrections":{"time_delta":3600,"time_zone":-7200,
            "field_defaults":{"x":"y"}}})");
    BasicNormalizationContext context(record);
    EXPECT_FALSE(record.contains("corrections"));
    EXPECT_EQ(context.timeDelta(), 3600);
    EXPECT_EQ(context.timeZone(), -7200);
    EXPECT_EQ(toStdString(context.fieldDefaults()), R"({"x":"y"})");
    // Read once and kept: a later change of the record does not matter.
    record["corrections"] = Dynamic(recordFromJson(R"({"time_delta":1})"));
    EXPECT_EQ(context.timeDelta(), 3600);
}

TEST(BasicNormalizationContext, CorrectionsOfOtherKindsTakeTheirDefaults) {
    // A "corrections" value that is not an object stays in the record and gives the defaults.
    Dynamic::Dictionary kept = recordFromJson(R"({"corrections":"time_delta=5"})");
    BasicNormalizationContext keptContext(kept);
    EXPECT_TRUE(kept.contains("corrections"));
    EXPECT_EQ(keptContext.timeDelta(), 0);

    // Each member has the wrong kind: 3600.0 is not taken as a whole number, nor is the text
    // "3600"; an array is not taken as field defaults, nor a bare name as a format list.
    Dynamic::Dictionary record = recordFromJson(
        R"({"corrections":{"time_delta":3600.0,"time_zone":"3600","field_defaults":["x"],
            "expected_datetime_formats":"DATETIME_ISO8601"}})");
    BasicNormalizationContext context(record);
    EXPECT_EQ(context.timeDelta(), 0);
    EXPECT_EQ(context.timeZone(), 0);
    EXPECT_TRUE(context.fieldDefaults().empty());
    EXPECT_EQ(formats(context), "1,2,3,4,5,6,7,8,9,10,11,12");
}

TEST(BasicNormalizationContext, ExpectedFormatsByName) {
    struct Case {
        const char* list;
        const char* ids;
    };
    // Names map to ids, for example ISO8601 to 3, SYSLOG to 1 and SAP_PO to 12. Non-strings and
    // unknown names are skipped and repeats are kept. Names match only exactly, with the same case
    // and no spaces, and a list with no known name gives the defaults.
    const std::vector<Case> cases = {
        {R"(["DATETIME_ISO8601","DATETIME_SYSLOG"])", "3,1"},
        {R"(["DATETIME_ISO8601",5,"DATETIME_FOO","DATETIME_ISO8601"])", "3,3"},
        {R"(["DATETIME_SAP_PO","DATETIME_SAP","DATETIME_DDMMYYYY_HHMMSS"])", "12,9,11"},
        {R"(["datetime_iso8601"])", "1,2,3,4,5,6,7,8,9,10,11,12"},
        {R"(["DATETIME_ISO8601 "])", "1,2,3,4,5,6,7,8,9,10,11,12"},
        {R"([])", "1,2,3,4,5,6,7,8,9,10,11,12"},
    };
    for (const Case& c : cases) {
        Dynamic::Dictionary record = recordFromJson(
            std::string(R"({"corrections":{"expected_datetime_formats":)") + c.list + "}}");
        BasicNormalizationContext context(record);
        EXPECT_EQ(formats(context), c.ids) << c.list;
    }
}

TEST(BasicNormalizationContext, ReceiveYear) {
    struct Case {
        const char* recvTime;
        int32_t year;
    };
    // A text longer than four characters whose first four are digits gives those digits, so
    // "12345" gives 1234. Exactly four characters, non-digits, year 0 or a number give 0.
    const std::vector<Case> cases = {
        {R"("2018-12-07T10:00:00Z")", 2018},
        {R"("12345")", 1234},
        {R"("2018")", 0},
        {R"("18-12-07")", 0},
        {R"("0000-01-01")", 0},
        {R"(2018)", 0},
        {R"("1970-01-01T00:00:00Z")", 1970},
    };
    for (const Case& c : cases) {
        Dynamic::Dictionary record =
            recordFromJson(std::string(R"({"recv_time":)") + c.recvTime + "}");
        BasicNormalizationContext context(record);
        EXPECT_EQ(context.receiveYear(), c.year) << c.recvTime;
        EXPECT_TRUE(record.contains("recv_time"));
    }
}

TEST(BasicNormalizationContext, ZoneOffsets) {
    Dynamic::Dictionary record;
    BasicNormalizationContext context(record);
    // Only an exact uppercase abbreviation is known: MSK gives 10800 seconds, three hours.
    // Lowercase, a trailing space, a short or unknown name and an empty slice all give 0.
    EXPECT_EQ(context.timeZoneOffset(Slice("MSK", 3)), 10800);
    EXPECT_EQ(context.timeZoneOffset(Slice("msk", 3)), 0);
    EXPECT_EQ(context.timeZoneOffset(Slice("MSK ", 4)), 0);
    EXPECT_EQ(context.timeZoneOffset(Slice("MS", 2)), 0);
    EXPECT_EQ(context.timeZoneOffset(Slice("EST", 3)), 0);
    EXPECT_EQ(context.timeZoneOffset(Slice()), 0);
}

TEST(TracingNormalizationContext, WritesOneTokenPerReport) {
    Dynamic::Dictionary record;
    std::ostringstream out;
    TracingNormalizationContext context(record, out);
    const char body[] = "0123456789ab";
    const int64_t children[] = {7, 9};
    // A match writes "!id:length" followed by the children, where length is end minus begin (here
    // 12). A failed match writes "id;" and an end match writes "!id;". An empty span with no
    // children gives "!-9:0;".
    context.traceMatched(5, body, body + 12, children, children + 2);
    context.traceNotMatched(7);
    context.traceMatched(-9, body + 3, body + 3, children, children);
    context.traceEndMatched(1);
    context.traceNotMatched(-5);
    EXPECT_EQ(out.str(), "!5:12,7,9;7;!-9:0;!1;-5;");

    // The basic context writes nothing and fails on nothing.
    BasicNormalizationContext basic(record);
    // The same calls on the basic context must not write or fail, though it shares the record.
    basic.traceMatched(5, body, body + 12, children, children + 2);
    basic.traceEndMatched(1);
    basic.traceNotMatched(7);
}

}  // namespace
}  // namespace zv::siem::utils
