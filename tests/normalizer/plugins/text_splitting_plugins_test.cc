// The text-splitting plugins "csv" and the two "keyvalue" forms, called from formulas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin_test_support.h"

namespace zv::siem::normalizer::testing {
namespace {

using utils::Dynamic;

// One call of a splitting plugin. It holds the whole argument list, so rows can test three or four
// arguments. A default Dynamic as the result means nil is expected.
struct SplitCase {
    std::vector<Dynamic> arguments;
    Dynamic result;
};

// The arguments are shown one after another, separated by spaces, so a failing row names the exact
// call that produced the wrong value.
void expectSplit(const std::string& name, const std::vector<SplitCase>& cases) {
    for (const SplitCase& c : cases) {
        const Dynamic result = callPlugin(name, c.arguments);
        std::string arguments;
        for (const Dynamic& argument : c.arguments) arguments += show(argument) + " ";
        EXPECT_TRUE(sameValue(result, c.result)) << name << "(" << arguments << ") gave "
                                                 << show(result) << ", expected " << show(c.result);
    }
}

// Builds the list of strings that csv returns, so the rows can spell out their fields as plain
// texts.
Dynamic strings(const std::vector<std::string>& texts) {
    Dynamic::List elements;
    for (const std::string& text : texts) elements.emplace_back(Dynamic::String(text));
    return Dynamic(std::move(elements));
}

// The common csv call, with "," as the separator and "'" as the quote.
SplitCase csv(const std::string& text, Dynamic result) {
    return {{Dynamic(text), Dynamic(","), Dynamic("'")}, std::move(result)};
}

// The rows pin these rules. Blanks before a field are dropped but blanks after it are kept ("a, b
// ,c" gives "b "). A trailing comma gives an empty last field, but "a, " gives no second field. A
// quote that is never closed gives nil, and so do empty or blank-only texts. The comma may be
// longer than one byte: "ab" splits "xaab1" into "xa" and "1".
TEST(CsvPluginTest, SplitsStringsWithTheGivenCommaAndQuote) {
    expectSplit("csv", {
                           csv("a,b,c", strings({"a", "b", "c"})),
                           csv("a, b ,c", strings({"a", "b ", "c"})),
                           csv("a,,b", strings({"a", "", "b"})),
                           csv("a,", strings({"a", ""})),
                           csv("a, ", strings({"a"})),
                           csv("'a,b',c", strings({"a,b", "c"})),
                           csv("'a' , b", strings({"a", "b"})),
                           csv("x'a'y,z", strings({"xa", "z"})),
                           csv("'a'b'c',d", strings({"abc", "d"})),
                           csv("''", strings({"'"})),
                           csv("a,'',b", strings({"a", "'", "b"})),
                           csv("'a''b'", strings({"ab"})),
                           csv("'''a'''", strings({"'a'"})),
                           csv("a,'b", {}),
                           csv("a,'", {}),
                           csv("", {}),
                           csv(" \t ", {}),
                           {{Dynamic("xaab1"), Dynamic("ab"), Dynamic("'")}, strings({"xa", "1"})},
                           {{Dynamic("a;b"), Dynamic(";"), Dynamic("\"")}, strings({"a", "b"})},
                       });
}

// A list as the first argument comes back unchanged, whatever the comma and quote are, even a
// number or nil. With a string text, a non-string comma or quote gives nil, as does any first
// argument that is neither a string nor a list.
TEST(CsvPluginTest, ListPassesThroughAndOtherKindsGiveNil) {
    const Dynamic fields = strings({"a", "b"});
    expectSplit("csv", {
                           {{fields, Dynamic(","), Dynamic("'")}, fields},
                           {{fields, Dynamic(1), Dynamic()}, fields},
                           {{list({}), Dynamic(), Dynamic()}, list({})},
                           {{Dynamic(1), Dynamic(","), Dynamic("'")}, {}},
                           {{dictionary({{"a", Dynamic("b")}}), Dynamic(","), Dynamic("'")}, {}},
                           {{Dynamic(), Dynamic(","), Dynamic("'")}, {}},
                           {{Dynamic("a,b"), Dynamic(1), Dynamic("'")}, {}},
                           {{Dynamic("a,b"), Dynamic(","), Dynamic()}, {}},
                       });
}

// The splitter looks for the comma and the quote text and would never move past an empty one.
TEST(CsvPluginTest, EmptyCommaOrQuoteGivesNil) {
    expectSplit("csv", {
                           {{Dynamic("a,b"), Dynamic(""), Dynamic("'")}, {}},
                           {{Dynamic("a,'b'"), Dynamic(","), Dynamic("")}, {}},
                           {{Dynamic(""), Dynamic(""), Dynamic("")}, {}},
                       });
}

// A list that an earlier call made is a temporary of the run and is passed on without a copy;
// the outcome is the same list.
TEST(CsvPluginTest, ResultOfAnEarlierCallPassesThroughASecondCall) {
    // The inner call splits the record variable "text", so its list exists only during the run.
    // The outer call uses ";" and "\"". If it split again, the quoted "b,c" would not survive, so
    // ["a","b,c"] shows the list was passed on as it was.
    const std::string inner =
        callJson("csv", {variableJson("text"), stringJson(","), stringJson("'")});
    const std::string outer = callJson("csv", {inner, stringJson(";"), stringJson("\"")});
    Dynamic::Dictionary record;
    record["text"] = Dynamic("a,'b,c'");
    // runFormula takes the record by move and returns it after the run, with the outer call's
    // value stored under "result".
    const Dynamic::Dictionary after = runFormula(assignResultJson(outer), std::move(record));
    EXPECT_EQ(show(utils::lookupValueOr(after.findValue("result"), Dynamic())),
              R"(LIST:["a","b,c"])");
    // The source variable still holds its string, which shows the inner call read it without
    // consuming it.
    EXPECT_EQ(show(utils::lookupValueOr(after.findValue("text"), Dynamic())),
              R"(STRING:"a,'b,c'")");
}

// Four-argument keyvalue: "," between pairs, "=" between key and value, and the given delimiter as
// the fourth argument.
SplitCase keyValues4(const std::string& text, const std::string& delimiter, Dynamic result) {
    return {{Dynamic(text), Dynamic(","), Dynamic("="), Dynamic(delimiter)}, std::move(result)};
}

SplitCase keyValues3(const std::string& text, Dynamic result) {
    return {{Dynamic(text), Dynamic(","), Dynamic("=")}, std::move(result)};
}

Dynamic pairs(const std::vector<std::pair<std::string, Dynamic>>& entries) {
    return dictionary(entries);
}

// Keys and values are trimmed. A pair with an empty key or an empty value is dropped, and so is a
// piece without "=". For a repeated key the first value stays. In "a=1,2,b=3" the piece "2" has no
// "=", so the next key becomes "2,b". A text with no pair at all gives nil, not an empty
// dictionary.
TEST(KeyValuePluginTest, ThreeArgumentsEndAValueAtTheNextSeparator) {
    expectSplit(
        "keyvalue",
        {
            keyValues3("a=1,b=2", pairs({{"a", Dynamic("1")}, {"b", Dynamic("2")}})),
            keyValues3(" a = 1 , b = 2 ", pairs({{"a", Dynamic("1")}, {"b", Dynamic("2")}})),
            keyValues3("a=1, =2, b=3", pairs({{"a", Dynamic("1")}, {"b", Dynamic("3")}})),
            keyValues3("a=,b=2", pairs({{"b", Dynamic("2")}})),
            keyValues3("a=1,b", pairs({{"a", Dynamic("1")}})),
            keyValues3("a=1,a=2", pairs({{"a", Dynamic("1")}})),
            keyValues3("a=1,2,b=3", pairs({{"a", Dynamic("1")}, {"2,b", Dynamic("3")}})),
            keyValues3("abc", {}),
            keyValues3("", {}),
            keyValues3("  ", {}),
            {{Dynamic("a=1 b=2"), Dynamic(" "), Dynamic("=")},
             pairs({{"a", Dynamic("1")}, {"b", Dynamic("2")}})},
        });
}

// An empty delimiter means no quoting. A value then runs up to the last separator before the next
// key, so "a=1,2,b=3" gives a:"1,2". A trailing separator is dropped. With "'", a quoted value
// keeps its commas and keeps a backslash-escaped quote as written. Text after the closing quote,
// up to the separator, is dropped. An unclosed quote runs to the end of the text.
TEST(KeyValuePluginTest, FourArgumentsRunAValueToTheLastSeparatorBeforeTheNextKey) {
    expectSplit(
        "keyvalue",
        {
            keyValues4("a=1,2,b=3", "", pairs({{"a", Dynamic("1,2")}, {"b", Dynamic("3")}})),
            keyValues4("a=1,b", "", pairs({{"a", Dynamic("1,b")}})),
            keyValues4("a=1,b=2,", "", pairs({{"a", Dynamic("1")}, {"b", Dynamic("2")}})),
            keyValues4("a=,b=2", "", pairs({{"b", Dynamic("2")}})),
            keyValues4("a='x, y', b=2", "'", pairs({{"a", Dynamic("x, y")}, {"b", Dynamic("2")}})),
            keyValues4("a='x\\'y', b=2", "'",
                       pairs({{"a", Dynamic("x\\'y")}, {"b", Dynamic("2")}})),
            keyValues4("a='x' junk, b=2", "'", pairs({{"a", Dynamic("x")}, {"b", Dynamic("2")}})),
            keyValues4("a='x, y", "'", pairs({{"a", Dynamic("x, y")}})),
            // Only the first byte of the delimiter text counts.
            keyValues4("a='x, y', b=2", "'y", pairs({{"a", Dynamic("x, y")}, {"b", Dynamic("2")}})),
            keyValues4("abc", "", {}),
            {{Dynamic("a=1 b=2"), Dynamic(" "), Dynamic("="), Dynamic("")},
             pairs({{"a", Dynamic("1")}, {"b", Dynamic("2")}})},
        });
}

// Byte 255 must be read unsigned: it is the mode of the three-argument form, while a delimiter
// text that merely starts with another high byte quotes with that byte.
TEST(KeyValuePluginTest, DelimiterByte255SelectsTheThreeArgumentMode) {
    // With "\xFF" the row matches the three-argument result (key "2,b"). With "\xFE" the text
    // holds no such byte, so it behaves like the unquoted four-argument form and gives a:"1,2".
    expectSplit(
        "keyvalue",
        {
            keyValues4("a=1,2,b=3", "\xFF", pairs({{"a", Dynamic("1")}, {"2,b", Dynamic("3")}})),
            keyValues4("a=1,2,b=3", "\xFE", pairs({{"a", Dynamic("1,2")}, {"b", Dynamic("3")}})),
        });
}

// Nil comes from: a text that is not a string, a separator or "=" that is not a string or is
// empty, a fourth argument that is not a string (nil, or the number 61), and an empty text in the
// four-argument form.
TEST(KeyValuePluginTest, ArgumentsOfOtherKindsOrEmptyGiveNil) {
    const Dynamic text("a=1");
    expectSplit("keyvalue",
                {
                    {{dictionary({{"a", Dynamic("1")}}), Dynamic(","), Dynamic("=")}, {}},
                    {{Dynamic(), Dynamic(","), Dynamic("=")}, {}},
                    {{text, Dynamic(1), Dynamic("=")}, {}},
                    {{text, Dynamic(","), list({})}, {}},
                    {{text, Dynamic(""), Dynamic("=")}, {}},
                    {{text, Dynamic(","), Dynamic("")}, {}},
                    {{text, Dynamic(","), Dynamic("="), Dynamic()}, {}},
                    {{text, Dynamic(","), Dynamic("="), Dynamic(61)}, {}},
                    {{Dynamic(""), Dynamic(","), Dynamic("="), Dynamic("")}, {}},
                    {{text, Dynamic(""), Dynamic("="), Dynamic("")}, {}},
                    {{text, Dynamic(","), Dynamic(""), Dynamic("")}, {}},
                    {{Dynamic(1), Dynamic(","), Dynamic("="), Dynamic("")}, {}},
                });
}

}  // namespace
}  // namespace zv::siem::normalizer::testing
