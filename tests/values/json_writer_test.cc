/*
 * Checks the JSON writer's output against literal texts: the compact form of every kind, the
 * four-space indented form, a stream printer that flushes once per object, the empty text for
 * dates that have no text form, and bare dictionaries and lists written as values. Most rows go
 * through two helpers: entries builds a dictionary from name and value pairs, and compactText
 * collects what writeCompactJson appends. The expected texts show that members come out in the
 * dictionary's own order, not the order of insertion: inserting "b" then "a" gives "a" first.
 */
#include "values/json_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zv::siem::utils {
namespace {

using namespace std::string_literals;

// Takes the pairs by value so that names and values can be moved into the dictionary.
Dynamic::Dictionary entries(std::vector<std::pair<Dynamic::String, Dynamic>> members) {
    Dynamic::Dictionary dictionary;
    for (auto& [name, value] : members) dictionary.insert(std::move(name), std::move(value));
    return dictionary;
}

std::string compactText(const Dynamic& value) {
    std::string out;
    writeCompactJson(value, out);
    return out;
}

struct WriteCase {
    Dynamic value;
    std::string expected;
};

TEST(JsonWriterTest, WritesEveryKindCompactly) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    // The Slice rows show that a slice has no JSON form and is written as null, on its own or
    // inside a list.
    const WriteCase cases[] = {
        {Dynamic(), "null"},
        {Dynamic(true), "true"},
        {Dynamic(false), "false"},
        {Dynamic(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
        {Dynamic(std::numeric_limits<int64_t>::max()), "9223372036854775807"},
        {Dynamic(Slice("abc", 3)), "null"},
        {Dynamic(DateTime()), R"("1970-01-01T00:00:00Z")"},
        {Dynamic(Dynamic::Dictionary()), "{}"},
        {Dynamic(Dynamic::List()), "[]"},
        {Dynamic(Dynamic::List{Dynamic(), Dynamic(Slice("x", 1)), Dynamic(true)}),
         "[null,null,true]"},
        {Dynamic(entries({{"a", Dynamic(int64_t{1})}})), R"({"a":1})"},
        {Dynamic(
             entries({{"b", Dynamic(int64_t{1})}, {"a", Dynamic(Dynamic::List{Dynamic("x")})}})),
         R"({"a":["x"],"b":1})"},
        // Floats: Grisu2 digits, fixed from 1e-6 up to 1e21, exponent form outside.
        {Dynamic(0.0), "0.0"},
        {Dynamic(-0.0), "-0.0"},
        {Dynamic(1.0), "1.0"},
        {Dynamic(0.5), "0.5"},
        {Dynamic(-2.5), "-2.5"},
        {Dynamic(123.456), "123.456"},
        {Dynamic(1e20), "100000000000000000000.0"},
        {Dynamic(1e21), "1e21"},
        {Dynamic(1.5e21), "1.5e21"},
        {Dynamic(1e-6), "0.000001"},
        {Dynamic(1.5e-6), "0.0000015"},
        {Dynamic(1e-7), "1e-7"},
        {Dynamic(-1.5e-7), "-1.5e-7"},
        {Dynamic(5e-324), "5e-324"},
        {Dynamic(1.7976931348623157e308), "1.7976931348623157e308"},
        // No JSON form: null in place of the number, so the text stays valid.
        {Dynamic(std::numeric_limits<double>::quiet_NaN()), "null"},
        {Dynamic(Dynamic::List{Dynamic(kInfinity), Dynamic(-kInfinity), Dynamic(int64_t{1})}),
         "[null,null,1]"},
        {Dynamic(entries({{"a", Dynamic(std::numeric_limits<double>::quiet_NaN())}})),
         R"({"a":null})"},
        // Escapes: only the quote, the backslash and bytes below 0x20.
        {Dynamic("\"\\\n\t\b\f\r\x01\x1F/\x7F\xC3\xA9"), R"("\"\\\n\t\b\f\r\u0001\u001F/)"
                                                         "\x7F\xC3\xA9\""},
        {Dynamic(Dynamic::String("a\0b", 3)), R"("a\u0000b")"},
        {Dynamic(entries({{Dynamic::String("k\0x", 3), Dynamic(int64_t{1})}})),
         R"({"k\u0000x":1})"},
    };
    // EXPECT rather than ASSERT, so every wrong row is reported, not just the first.
    for (const WriteCase& row : cases) EXPECT_EQ(compactText(row.value), row.expected);
}

TEST(JsonWriterTest, IndentsByFourSpaces) {
    const WriteCase cases[] = {
        {Dynamic(entries({{"a", Dynamic(int64_t{1})}, {"b", Dynamic(Dynamic::List())}})),
         "{\n    \"a\": 1,\n    \"b\": []\n}"},
        {Dynamic(entries(
             {{"a", Dynamic(Dynamic::List{Dynamic(int64_t{1}), Dynamic(Dynamic::Dictionary())})},
              {"b", Dynamic(entries({{"c", Dynamic(true)}}))}})),
         "{\n"
         "    \"a\": [\n"
         "        1,\n"
         "        {}\n"
         "    ],\n"
         "    \"b\": {\n"
         "        \"c\": true\n"
         "    }\n"
         "}"},
        {Dynamic(Dynamic::Dictionary()), "{}"},
        {Dynamic(Dynamic::List()), "[]"},
        {Dynamic(Dynamic::List{Dynamic(std::numeric_limits<double>::infinity())}),
         "[\n    null\n]"},
        // Only containers have an indented form.
        {Dynamic(int64_t{1}), ""},
        {Dynamic("x"), ""},
        {Dynamic(), ""},
    };
    // Scalars and null give the empty string from toPrettyJson, as the last three rows show.
    for (const WriteCase& row : cases) EXPECT_EQ(toPrettyJson(row.value), row.expected);
}

// Counts the flushes that reach it.
class CountingBuffer : public std::stringbuf {
  public:
    // How many times the stream asked this buffer to flush.
    int syncs = 0;

  protected:
    // std::ostream::flush reaches the buffer through sync, so each call here is one flush.
    int sync() override {
        ++syncs;
        return std::stringbuf::sync();
    }
};

TEST(JsonWriterTest, PrintsOneObjectAndFlushesOnce) {
    CountingBuffer buffer;
    std::ostream out(&buffer);
    printJsonObject(out, entries({{"a", Dynamic(int64_t{1})}, {"b", Dynamic("x")}}));
    printJsonObject(out, Dynamic::Dictionary());
    EXPECT_EQ(buffer.str(), R"({"a":1,"b":"x"}{})");
    // Two objects printed, two flushes: one per call to printJsonObject, including the empty
    // dictionary.
    EXPECT_EQ(buffer.syncs, 2);
}

TEST(JsonWriterTest, DateTimeWithoutTextFormIsWrittenAsEmptyText) {
    // The invalid state, a wall-clock day before 1970 and one past 9999: one message's values must
    // not make the event unwritable, so every writer gives them the empty text, as toText does.
    for (const DateTime& time :
         {DateTime(DateTime::kInvalid, 0), DateTime(-1, 0), DateTime(int64_t{1} << 50, 0)}) {
        const Dynamic::Dictionary record =
            entries({{"a", Dynamic(int64_t{1})}, {"t", Dynamic(time)}});
        std::ostringstream stream;
        printJsonObject(stream, record);
        // "t" comes before "a" although "a" was inserted first, again the dictionary's own member
        // order.
        EXPECT_EQ(stream.str(), R"({"t":"","a":1})");
        std::string out;
        writeCompactJson(Dynamic::List{Dynamic(int64_t{1}), Dynamic(time)}, out);
        EXPECT_EQ(out, R"([1,""])");
        EXPECT_EQ(toPrettyJson(Dynamic(Dynamic::List{Dynamic(time)})), "[\n    \"\"\n]");
    }
}

TEST(JsonWriterTest, BareContainersWriteAsTheirValues) {
    const Dynamic::Dictionary dictionary =
        entries({{"b", Dynamic(int64_t{1})}, {"a", Dynamic(true)}});
    const Dynamic::List list{Dynamic(int64_t{1}), Dynamic("x")};
    std::string out;
    // Both calls append to the same string, so the second text follows the first with nothing
    // between them.
    writeCompactJson(dictionary, out);
    writeCompactJson(list, out);
    EXPECT_EQ(out, R"({"a":true,"b":1}[1,"x"])");
    EXPECT_EQ(toCompactJson(Dynamic(list)).view(), R"([1,"x"])");
}

}  // namespace
}  // namespace zv::siem::utils
