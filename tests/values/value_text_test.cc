/*
 * Checks the plain text of values: toText and valueToString must agree on every kind, with floats
 * rounded half away from zero and printed without a fraction, strings as their raw bytes NUL
 * included, containers as compact JSON, a slice as a fixed placeholder and an invalid date as the
 * empty text. The standard-string forms cut a string at its first NUL, but not inside JSON, where
 * the NUL is an escape.
 */
#include "values/value_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace zv::siem::utils {
namespace {

using namespace std::string_view_literals;

struct TextCase {
    Dynamic value;
    std::string_view expected;
};

TEST(ValueTextTest, GivesTheTextOfEveryKind) {
    Dynamic::Dictionary dictionary;
    // "b" (bucket 46) then "a" (bucket 34): the text lists "a" first.
    dictionary.insert(Dynamic::String("b"), Dynamic(int64_t{1}));
    dictionary.insert(Dynamic::String("a"), Dynamic(true));
    // The length 5 keeps the NUL and the two bytes after it in the string.
    const Dynamic::String withNul("ab\0cd", 5);
    const TextCase cases[] = {
        {Dynamic(), "null"},
        {Dynamic(true), "true"},
        {Dynamic(false), "false"},
        {Dynamic(int64_t{-7}), "-7"},
        {Dynamic(int64_t{0}), "0"},
        {Dynamic(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
        // Floats round half away from zero and print without a fraction.
        {Dynamic(2.5), "3"},
        {Dynamic(-2.5), "-3"},
        {Dynamic(0.5), "1"},
        {Dynamic(2.4), "2"},
        {Dynamic(3.49), "3"},
        {Dynamic(-0.4), "-0"},
        {Dynamic(1e20), "100000000000000000000"},
        // The exact digits of the double nearest 1e23.
        {Dynamic(1e23), "99999999999999991611392"},
        {Dynamic(withNul), "ab\0cd"sv},
        {Dynamic(Slice("anything", 8)), "\"<slice>\""},
        {Dynamic(DateTime()), "1970-01-01T00:00:00Z"},
        {Dynamic(DateTime(DateTime::kInvalid, 0)), ""},
        {Dynamic(dictionary), R"({"a":true,"b":1})"},
        {Dynamic(Dynamic::List{Dynamic(int64_t{1}), Dynamic(2.5), Dynamic(withNul)}),
         R"([1,2.5,"ab\u0000cd"])"},
    };
    // Both functions run on every row and must give the same text.
    for (const TextCase& row : cases) {
        EXPECT_EQ(toText(row.value).view(), row.expected);
        EXPECT_EQ(valueToString(row.value).view(), row.expected);
    }
}

TEST(ValueTextTest, StandardStringsStopAtTheFirstNul) {
    const Dynamic::String withNul("ab\0cd", 5);
    // Cut at the NUL: only "ab" of the five bytes remains.
    EXPECT_EQ(valueToStdString(Dynamic(withNul)), "ab");
    EXPECT_EQ(toStdString(withNul), "ab");
    EXPECT_EQ(valueToStdString(Dynamic(int64_t{42})), "42");
    // In JSON the NUL is an escape, so nothing is cut.
    EXPECT_EQ(valueToStdString(Dynamic(Dynamic::List{Dynamic(withNul)})), R"(["ab\u0000cd"])");
}

TEST(ValueTextTest, PlainDataHasTheTextOfItsKind) {
    Dynamic::Dictionary dictionary;
    dictionary.insert(Dynamic::String("k"), Dynamic(Dynamic::List()));
    const Dynamic::List list{Dynamic(), Dynamic("x")};
    EXPECT_EQ(toStdString(int64_t{-12}), "-12");
    EXPECT_EQ(toStdString(list), R"([null,"x"])");
    EXPECT_EQ(toStdString(dictionary), R"({"k":[]})");
    EXPECT_EQ(toString(int64_t{12}).view(), "12");
    // The same rounding as a float held in a Dynamic: -2.5 goes away from zero to -3.
    EXPECT_EQ(toString(-2.5).view(), "-3");
    EXPECT_EQ(toString(Dynamic::String("ab\0c", 4)).view(), "ab\0c"sv);
    EXPECT_EQ(numberToString(std::numeric_limits<int64_t>::max()).view(), "9223372036854775807");
    // -0.5 also rounds away from zero, to -1 rather than -0.
    EXPECT_EQ(floatToString(-0.5).view(), "-1");
}

}  // namespace
}  // namespace zv::siem::utils
