// The conversion, text and list builtins as formulas run them: each row assigns one expression to
// "r" over a record and shows the value left in "r" as compact JSON ("absent" when the result was
// NIL, which erases the target).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "compiler_test_support.h"

namespace zv::siem::qzinterpreter::testing {
namespace {

// One row: a test name, the expression assigned to "r", and the expected compact JSON of "r"
// afterwards, or "absent".
struct BuiltinCase {
    const char* name;
    Json expression;
    const char* expected;
};

// A failing row prints as its name, not as a dump of its bytes.
void PrintTo(const BuiltinCase& c, std::ostream* os) { *os << c.name; }

// Every row runs over this record: s is text, l a two-number list, n null and d a dictionary; a
// name not in it, such as "missing", reads as NIL.
const char* const kRecord = R"({"s":"abc","l":[1,2],"n":null,"d":{"k":1}})";

// Durations add days, hours, minutes and seconds: "1:02:03" is 3600+120+3 = 3723, "2d 01:00:00" is
// 2*86400+3600 = 176400, "0:99:99" is 99*60+99 = 6039, and the largest row is 999*86400 +
// 99999*3600 + 99*60 + 99 = 446316039. Leading blanks are skipped, so these 40000 blanks before
// "0:0:5" still give 5, but any text after the clock makes the result NIL.
const std::string kLongBlanks(40000, ' ');

class BuiltinFormulasTest : public ::testing::TestWithParam<BuiltinCase> {};

TEST_P(BuiltinFormulasTest, LeavesItsResult) {
    const BuiltinCase& c = GetParam();
    // evaluateToJson runs the expression over kRecord and serialises "r", so the rows differ only
    // in their data.
    EXPECT_EQ(evaluateToJson(c.expression, kRecord), c.expected);
}

// Worked values: string() rounds half away from zero, 2.5 to "3" and -2.5 to "-3", and gives NIL
// for lists and dictionaries; number() truncates toward zero, -3.9 to -3, and maps NaN and 1e300
// to the smallest int64; number8 of "17" is 1*8+7 = 15. bool() is false for nil, integer 0, empty
// text, "0" and "false" in any case, and true for 0.0, "false ", "no" and an empty list.
const BuiltinCase kConversions[] = {
    {"StringOfTrue", call("string", {boolean(true)}), R"("true")"},
    {"StringOfNegativeNumber", call("string", {number(-7)}), R"("-7")"},
    {"StringRoundsHalfAwayFromZero", call("string", {floating("2.5")}), R"("3")"},
    {"StringRoundsNegativeHalf", call("string", {floating("-2.5")}), R"("-3")"},
    {"StringKeepsText", call("string", {var("s")}), R"("abc")"},
    {"StringOfNilIsNil", call("string", {null()}), "absent"},
    {"StringOfListIsNil", call("string", {var("l")}), "absent"},
    {"StringOfDictionaryIsNil", call("string", {var("d")}), "absent"},
    {"BoolOfNil", call("bool", {var("n")}), "false"},
    {"BoolOfZero", call("bool", {number(0)}), "false"},
    {"BoolOfMinusOne", call("bool", {number(-1)}), "true"},
    {"BoolOfZeroFloatIsTrue", call("bool", {floating("0.0")}), "true"},
    {"BoolOfEmptyText", call("bool", {text("")}), "false"},
    {"BoolOfDigitZero", call("bool", {text("0")}), "false"},
    {"BoolOfOtherByte", call("bool", {text("x")}), "true"},
    {"BoolOfFalseAnyCase", call("bool", {text("fALsE")}), "false"},
    {"BoolOfFalseWithBlank", call("bool", {text("false ")}), "true"},
    {"BoolOfNo", call("bool", {text("no")}), "true"},
    {"BoolOfEmptyList", call("bool", {list({})}), "true"},
    {"NumberSkipsBlanks", call("number", {text(" 42")}), "42"},
    {"NumberIgnoresTrailingText", call("maybe_number", {text("42abc")}), "42"},
    {"NumberOfWordIsNil", call("number", {text("abc")}), "absent"},
    {"NumberOfEmptyTextIsNil", call("number", {text("")}), "absent"},
    {"NumberOutOfRangeIsNil", call("number", {text("9223372036854775808")}), "absent"},
    {"NumberTruncatesFloat", call("number", {floating("-3.9")}), "-3"},
    {"NumberOfNaNIsSmallest", call("number", {call("float", {text("nan")})}),
     "-9223372036854775808"},
    {"NumberOfHugeFloatIsSmallest", call("number", {floating("1e300")}), "-9223372036854775808"},
    {"NumberOfBoolIsNil", call("number", {boolean(true)}), "absent"},
    {"Number16OfHexText", call("number16", {text("0xff")}), "255"},
    {"Number16OfUpperHex", call("maybe_number16", {text("FF")}), "255"},
    {"Number16OfNegativeHex", call("number16", {text("-0x10")}), "-16"},
    {"Number16OfNonDigitIsNil", call("number16", {text("g")}), "absent"},
    {"Number16OfFloatIsNil", call("number16", {floating("2.5")}), "absent"},
    {"Number16KeepsNumber", call("number16", {number(7)}), "7"},
    {"Number8OfOctalText", call("number8", {text("17")}), "15"},
    {"Number8OfEightIsNil", call("number8", {text("8")}), "absent"},
    {"FloatOfText", call("float", {text("1.5")}), "1.5"},
    {"FloatOfExponent", call("float", {text("1e3")}), "1000.0"},
    {"FloatIgnoresTrailingText", call("maybe_float", {text(" 2.5xyz")}), "2.5"},
    {"FloatOutOfRangeIsNil", call("float", {text("1e999")}), "absent"},
    {"FloatOfWordIsNil", call("float", {text("abc")}), "absent"},
    {"FloatOfNumber", call("float", {number(3)}), "3.0"},
    {"DurationOfClock", call("duration", {text("1:02:03")}), "3723"},
    {"DurationWithUnitLetters", call("duration", {text("01h:02m:03s")}), "3723"},
    {"DurationWithDays", call("maybe_duration", {text("2d 01:00:00")}), "176400"},
    {"DurationAfterBlanks", call("duration", {text("  0:0:5")}), "5"},
    {"DurationBeyondSixty", call("duration", {text("0:99:99")}), "6039"},
    {"DurationWithTrailingBlankIsNil", call("duration", {text("1:02:03 ")}), "absent"},
    {"DurationWithoutDayBlankIsNil", call("duration", {text("2d01:00:00")}), "absent"},
    {"DurationOfTwoFieldsIsNil", call("duration", {text("1:2")}), "absent"},
    {"DurationKeepsNumber", call("duration", {number(3600)}), "3600"},
    {"DurationOfFloatIsNil", call("duration", {floating("1.5")}), "absent"},
    {"DurationLargest", call("duration", {text("999d 99999h:99m:99s")}), "446316039"},
    // Long texts never reach the recursive regex engine.
    {"DurationAfterLongBlanks", call("duration", {text(kLongBlanks + "0:0:5")}), "5"},
    {"DurationOfLongTextIsNil", call("duration", {text(kLongBlanks + "0:0:5x" + kLongBlanks)}),
     "absent"},
};
// Test names come from the row names, so each name must be unique within its table and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Conversions, BuiltinFormulasTest, ::testing::ValuesIn(kConversions),
                         [](const auto& info) { return std::string(info.param.name); });

// replace takes text, replacement, glob and count, where 0 means every match. A star is lazy
// before a literal, so "a*b" in "a1b2b" takes "a1b" and gives "X2b"; a trailing star runs to the
// end of the line, so "a*" in "xa1\nab" replaces "a1" and "ab". An empty glob matches before each
// byte, giving "XaXbXc". Here the lazy "a*b" must cover all 100000 letters, leaving "X-".
const std::string kLongText = std::string(100000, 'a') + "b-";

// Worked values: substr counts a negative start from the end, so -3 in "hello" starts at index 2
// and two bytes give "ll"; a start of -10 or INT64_MIN is clamped to 0, giving "he" or "h". With
// overlapping prefix and suffix, "aba" minus "ab" and "ba" leaves empty text. find_substr returns
// the byte index of the first match, 2 for "c" in "abcabc".
const BuiltinCase kTexts[] = {
    {"StripBrackets", call("strip", {text("[abc]"), text("["), text("]")}), R"("abc")"},
    {"StripNilPrefix", call("strip", {text("abc"), null(), text("c")}), R"("ab")"},
    {"StripAbsentPrefix", call("strip", {text("abc"), text("x"), text("c")}), R"("ab")"},
    {"StripOverlapLeavesEmpty", call("strip", {text("aba"), text("ab"), text("ba")}), R"("")"},
    {"StripPrefixLongerThanText", call("strip", {text("abc"), text("abcd"), null()}), R"("abc")"},
    {"StripNumberPrefixIsNil", call("strip", {text("abc"), number(1), null()}), "absent"},
    {"StripOfNumberIsNil", call("strip", {number(5), null(), null()}), "absent"},
    {"StripOfVariableLeavesIt", call("strip", {var("s"), text("a"), null()}), R"("bc")"},
    {"SubstrMiddle", call("substr", {text("hello"), number(1), number(3)}), R"("ell")"},
    {"SubstrFromEnd", call("substr", {text("hello"), number(-3), number(2)}), R"("ll")"},
    {"SubstrBeforeStart", call("substr", {text("hello"), number(-10), number(2)}), R"("he")"},
    {"SubstrAfterEnd", call("substr", {text("hello"), number(10), number(2)}), R"("")"},
    {"SubstrLongCount", call("substr", {text("hello"), number(2), number(100)}), R"("llo")"},
    {"SubstrNegativeCount", call("substr", {text("hello"), number(0), number(-1)}), R"("")"},
    {"SubstrTextStartIsNil", call("substr", {text("hello"), text("1"), number(2)}), "absent"},
    {"SubstrSmallestStart", call("substr", {text("hello"), number(INT64_MIN), number(1)}),
     R"("h")"},
    {"LengthOfEmptyText", call("length", {text("")}), "0"},
    {"LengthCountsBytes", call("length", {text("h\xc3\xa9llo")}), "6"},
    {"LengthOfList", call("length", {var("l")}), "2"},
    {"LengthOfDictionaryIsNil", call("length", {var("d")}), "absent"},
    {"LengthOfNilIsNil", call("length", {null()}), "absent"},
    {"FindSubstr", call("find_substr", {text("abcabc"), text("c")}), "2"},
    {"FindMissingSubstrIsNil", call("find_substr", {text("abc"), text("x")}), "absent"},
    {"FindEmptyNeedleIsNil", call("find_substr", {text("abc"), text("")}), "absent"},
    {"FindInEmptyTextIsNil", call("find_substr", {text(""), text("a")}), "absent"},
    {"UpperOfSharpS",
     call("upper", {text("stra\xc3\x9f"
                         "e")}),
     R"("STRASSE")"},
    {"LowerOfAccented",
     call("lower", {text("\xc3\x80"
                         "B")}),
     "\"\xc3\xa0"
     "b\""},
    // U+0390 (2 bytes) upper-cases to three code points (6 bytes): ICU is called twice.
    {"UpperGrowingBeyondOneByte", call("upper", {text("\xce\x90")}),
     "\"\xce\x99\xcc\x88\xcc\x81\""},
    {"UpperOfNumberIsNil", call("upper", {number(5)}), "absent"},
    {"UpperOfInvalidUtf8IsNil", call("upper", {text("a\xff")}), "absent"},
    {"LowerOfSurrogateIsNil", call("lower", {text("\xed\xa0\x80")}), "absent"},
    {"LowerOfOverlongIsNil", call("lower", {text("\xc0\xaf")}), "absent"},
    {"ReplaceAll", call("replace", {text("a-b-c"), text("+"), text("-"), number(0)}), R"("a+b+c")"},
    {"ReplaceFirst", call("replace", {text("a-b-c"), text("+"), text("-"), number(1)}),
     R"("a+b-c")"},
    {"ReplaceNegativeCountIsNil",
     call("replace", {text("a-b-c"), text("+"), text("-"), number(-1)}), "absent"},
    {"ReplacementIsVerbatim", call("replace", {text("a-b"), text("$1"), text("-"), number(0)}),
     R"("a$1b")"},
    {"ReplaceWithoutMatch", call("replace", {text("abc"), text("+"), text("x"), number(0)}),
     R"("abc")"},
    {"ReplaceEmptyGlobUpToLength", call("replace", {text("abc"), text("X"), text(""), number(0)}),
     R"("XaXbXc")"},
    {"ReplaceLazyStar", call("replace", {text("a1b2b"), text("X"), text("a*b"), number(0)}),
     R"("X2b")"},
    {"ReplaceGreedyLastStar", call("replace", {text("xa1\nab"), text("X"), text("a*"), number(0)}),
     "\"xX\\nX\""},
    {"ReplaceClass", call("replace", {text("abca"), text("X"), text("[!a]"), number(0)}),
     R"("aXXa")"},
    {"ReplaceInLongText", call("replace", {text(kLongText), text("X"), text("a*b"), number(0)}),
     R"("X-")"},
    {"ReplaceOfNumberIsNil", call("replace", {number(1), text("X"), text("1"), number(0)}),
     "absent"},
    {"ReplaceFloatCountIsNil", call("replace", {text("a"), text("X"), text("a"), floating("1.0")}),
     "absent"},
};
INSTANTIATE_TEST_SUITE_P(Texts, BuiltinFormulasTest, ::testing::ValuesIn(kTexts),
                         [](const auto& info) { return std::string(info.param.name); });

// Worked values: append adds its second argument as one element, so a list appended becomes nested
// ([1,[2]]), and l appended to itself gives [1,2,[1,2]] from l's old contents; NIL becomes a
// one-element list. remove and in_list compare kind as well as value, so float 1.0 never equals
// integer 1. coalesce takes a list and returns its first non-NIL element, keeping false, and an
// unknown variable counts as NIL.
const BuiltinCase kLists[] = {
    {"AppendToList", call("append", {list({number(1)}), number(2)}), "[1,2]"},
    {"AppendToNil", call("append", {null(), number(2)}), "[2]"},
    {"AppendListAsOneElement", call("append", {list({number(1)}), list({number(2)})}), "[1,[2]]"},
    {"AppendToTextIsNil", call("append", {text("a"), number(2)}), "absent"},
    {"AppendToBuiltList", call("append", {list({var("s")}), call("string", {number(3)})}),
     R"(["abc","3"])"},
    {"AppendListToItself", call("append", {var("l"), var("l")}), "[1,2,[1,2]]"},
    {"RemoveEveryEqual",
     call("remove", {list({number(1), number(2), number(1), number(3)}), number(1)}), "[2,3]"},
    {"RemoveComparesKinds", call("remove", {list({number(1)}), floating("1.0")}), "[1]"},
    {"RemoveFromNilIsNil", call("remove", {null(), number(1)}), "absent"},
    {"InListFinds", call("in_list", {list({number(1), text("a")}), text("a")}), "true"},
    {"InListComparesKinds", call("in_list", {list({number(1)}), floating("1.0")}), "false"},
    {"InListOfNilIsFalse", call("in_list", {null(), number(1)}), "false"},
    {"InListOfTextIsNil", call("in_list", {text("abc"), text("a")}), "absent"},
    {"CoalesceSkipsNils", call("coalesce", {list({null(), null(), number(3), number(4)})}), "3"},
    {"CoalesceOfNilsIsNil", call("coalesce", {list({null()})}), "absent"},
    {"CoalesceOfEmptyIsNil", call("coalesce", {list({})}), "absent"},
    {"CoalesceOfNumberIsNil", call("coalesce", {number(5)}), "absent"},
    {"CoalesceKeepsFalse", call("coalesce", {list({boolean(false)})}), "false"},
    {"CoalesceOfBuiltList", call("coalesce", {list({var("n"), var("missing"), var("s")})}),
     R"("abc")"},
};
INSTANTIATE_TEST_SUITE_P(Lists, BuiltinFormulasTest, ::testing::ValuesIn(kLists),
                         [](const auto& info) { return std::string(info.param.name); });

// The functions never change a variable given as their list or text.
TEST(BuiltinFormulasVariablesTest, FunctionsLeaveTheirVariablesAlone) {
    // The four results go to new variables a, b, c and e while l and s are only read; the checks
    // below show that l and s keep their values.
    const RunResult result =
        runFormula(statements({assign("a", call("append", {var("l"), number(3)})),
                               assign("b", call("remove", {var("l"), number(1)})),
                               assign("c", call("strip", {var("s"), text("a"), text("c")})),
                               assign("e", call("coalesce", {var("l")}))}),
                   kRecord);
    EXPECT_EQ(result.code, 0);
    const auto& record = result.record.asDictionary();
    EXPECT_EQ(toJson(*record.findValue("l")), "[1,2]");
    EXPECT_EQ(toJson(*record.findValue("s")), R"("abc")");
    // From l = [1,2]: append gives [1,2,3] and remove of 1 gives [2]; strip of "abc" gives "b",
    // and coalesce gives the first element, 1.
    EXPECT_EQ(toJson(*record.findValue("a")), "[1,2,3]");
    EXPECT_EQ(toJson(*record.findValue("b")), "[2]");
    EXPECT_EQ(toJson(*record.findValue("c")), R"("b")");
    EXPECT_EQ(toJson(*record.findValue("e")), "1");
}

// bool() of a text reads the environment's locale once per process; a locale name that is not
// installed falls back to the classic locale instead of ending the run. The child process of the
// death test starts afresh, so its first conversion reads the changed environment.
TEST(BuiltinFormulasLocaleDeathTest, UnknownLocaleFallsBackToClassic) {
    // The threadsafe style runs the child by re-executing the test binary rather than forking from
    // this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit code 0 only if "FALSE" still converts to false after the fallback; any other result or
    // outcome fails the check.
    EXPECT_EXIT(
        {
            setenv("LC_ALL", "xx_XX.NOT-INSTALLED", 1);
            std::exit(evaluateToJson(call("bool", {text("FALSE")})) == "false" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zv::siem::qzinterpreter::testing
