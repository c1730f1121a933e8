// Whole formulas run over a record: assignments, conditions, switches, exits, indexing, logic,
// containers, list statements and plugin calls. Each row gives the record before and after (as
// JSON objects, compared as values, so member order does not matter) and the run's result code.
#include <gtest/gtest.h>

#include <string>

#include "compiler_test_support.h"
#include "values/json_reader.h"

namespace zv::siem::qzinterpreter::testing {
namespace {

using utils::Dynamic;

// One row of the table-driven run: a named formula, the record text it starts from, the record
// text it must leave and the result code the run must return. Rows use aggregate initialisation,
// so a row that gives only four values takes the default code.
struct FormulaCase {
    // Becomes the test's parameter name through the instantiation lambdas and is what PrintTo
    // shows. It must therefore be unique within its array and made only of letters, digits and
    // underscores, as googletest requires of parameter names.
    const char* name;
    // Built with the helpers from compiler_test_support.h and passed to runFormula as it stands.
    Json formula;
    const char* before;
    // Expected record as JSON object text. It is parsed before the comparison, so spacing and
    // member order in it are free. It must be an object, or the test stops at the ASSERT.
    const char* after;
    // Rows that leave this out expect 0. Only the early-ending rows of kControl give another
    // value.
    int32_t code = 0;
};

// A failing row prints as its name, not as a dump of its bytes.
void PrintTo(const FormulaCase& c, std::ostream* os) { *os << c.name; }

// Holds no state: every row reaches the single test body below through GetParam, and each
// INSTANTIATE_TEST_SUITE_P binds one array to it.
class FormulaRunTest : public ::testing::TestWithParam<FormulaCase> {};

TEST_P(FormulaRunTest, ChangesTheRecord) {
    const FormulaCase& c = GetParam();
    // Runs the whole formula over the starting record. The result carries both the record as it
    // stands after the run and the run's code, which the checks below compare separately.
    const RunResult result = runFormula(c.formula, c.before);
    // Passed by reference to parseJson and not read again here.
    Dynamic seed;
    // char_traits length counts up to the terminating NUL, so after must be a NUL-terminated
    // literal.
    const Dynamic expected =
        utils::parseJson(c.after, std::char_traits<char>::length(c.after), seed, false);
    // A row whose after text is not a JSON object stops here with that text in the message,
    // instead of reaching a record comparison that could only mismatch.
    ASSERT_EQ(expected.kind(), Dynamic::DICTIONARY) << c.after;
    // Dynamic equality compares values, so {"a":2,"b":1} matches a record built as b then a. On
    // failure the actual record is printed as JSON.
    EXPECT_EQ(result.record, expected) << toJson(result.record);
    // Checked even when the record matched, so a row that ends early gives both the cut-short
    // record and the code. For example, ExitEndsWithZero keeps only a and expects 0.
    EXPECT_EQ(result.code, c.code);
}

// A shorter name for assign, so each row reads as target first, then value; it adds no behaviour.
Json set(const char* target, const Json& value) { return assign(target, value); }

// These rows separate a nil value from an erased member. Storing null(), or any expression that
// yields nil, removes the target, and so does copying a missing variable. Copying a variable that
// is present with null stores null, so {"y":null} gives {"y":null,"x":null}. The number rows trace
// the conversion: " 42" gives 42 despite the leading blank, -3.9 gives -3, and "-" erases r, which
// was 1 before.
const FormulaCase kAssignments[] = {
    {"CopyKeepsANilSourcePresent", set("x", var("y")), R"({"y":null})", R"({"y":null,"x":null})"},
    {"NilValueErasesTheTarget", set("x", null()), R"({"x":1})", "{}"},
    {"NilExpressionErasesTheTarget", set("x", call("string", {var("y")})), R"({"x":1,"y":null})",
     R"({"y":null})"},
    {"CopyOfMissingSourceErases", set("x", var("y")), R"({"x":1})", "{}"},
    {"SelfCopyKeepsTheValue", set("x", var("x")), R"({"x":[1]})", R"({"x":[1]})"},
    {"StoreOverwrites", set("x", number(2)), R"({"x":"old"})", R"({"x":2})"},
    {"StatementsRunInOrder",
     statements({set("a", number(1)), set("b", var("a")), set("a", number(2))}), "{}",
     R"({"a":2,"b":1})"},
    {"EmptyListDoesNothing", statements({}), R"({"a":1})", R"({"a":1})"},
    // x = number(y) runs as one instruction; it gives what the conversion and the store give.
    {"NumberOfAVariable", set("r", call("number", {var("x")})), R"({"x":" 42"})",
     R"({"x":" 42","r":42})"},
    {"NumberOfAVariableThatIsNoNumberErases", set("r", call("number", {var("x")})),
     R"({"x":"-","r":1})", R"({"x":"-"})"},
    {"NumberOfAMissingVariableErases", set("r", call("number", {var("x")})), R"({"r":1})", "{}"},
    {"NumberOfANilVariableErases", set("r", call("number", {var("x")})), R"({"x":null,"r":1})",
     R"({"x":null})"},
    {"NumberOfAFloatVariable", set("r", call("number", {var("x")})), R"({"x":-3.9})",
     R"({"x":-3.9,"r":-3})"},
    {"NumberOfANumberVariable", set("r", call("number", {var("x")})), R"({"x":7})",
     R"({"x":7,"r":7})"},
    {"NumberOfItself", set("x", call("number", {var("x")})), R"({"x":"12"})", R"({"x":12})"},
};
// The lambda names each test after its row, so a run lists
// Assignments/FormulaRunTest.ChangesTheRecord/NumberOfItself. The prefix keeps rows of different
// arrays apart.
INSTANTIATE_TEST_SUITE_P(Assignments, FormulaRunTest, ::testing::ValuesIn(kAssignments),
                         [](const auto& info) { return std::string(info.param.name); });

const FormulaCase kControl[] = {
    {"IfTrueTakesYes", set("r", conditional(boolean(true), number(1), number(2))), "{}",
     R"({"r":1})"},
    {"IfOnNumberTakesNo", set("r", conditional(number(1), number(1), number(2))), "{}",
     R"({"r":2})"},
    {"StIfOnNilRunsNo",
     statementIf(var("n"), statements({set("r", text("yes"))}), statements({set("r", text("no"))})),
     "{}", R"({"r":"no"})"},
    {"StIfWithEmptyBranches", statementIf(var("a"), statements({}), statements({})),
     R"({"a":true})", R"({"a":true})"},
    {"SwitchFirstEqualCaseWins",
     set("r",
         select(var("c"),
                {{number(1), text("one")}, {number(2), text("two")}, {number(2), text("again")}})),
     R"({"c":2})", R"({"c":2,"r":"two"})"},
    {"SwitchWithoutMatchIsNil", set("r", select(var("c"), {{number(1), text("one")}})),
     R"({"c":3,"r":0})", R"({"c":3})"},
    {"SwitchComparesKinds", set("r", select(var("c"), {{floating("1.0"), text("float")}})),
     R"({"c":1})", R"({"c":1})"},
    {"SwitchInsideAnExpression",
     set("r", call("+", {number(10), select(var("c"), {{text("a"), number(1)}})})), R"({"c":"a"})",
     R"({"c":"a","r":11})"},
    {"StSwitchRunsTheMatchingBody",
     statementSwitch(var("c"), {{text("a"), statements({set("r", number(1))})},
                                {text("b"), statements({set("r", number(2))})}}),
     R"({"c":"b"})", R"({"c":"b","r":2})"},
    {"StSwitchWithoutCases", statements({statementSwitch(var("c"), {}), set("r", number(1))}),
     R"({"c":1})", R"({"c":1,"r":1})"},
    {"ExitEndsWithZero",
     statements({set("a", number(1)),
                 statementIf(boolean(true), statements({exitStatement()}), statements({})),
                 set("b", number(2))}),
     "{}", R"({"a":1})", 0},
    {"UnknownEndsWithOne",
     statements({set("a", number(1)), unknownStatement(), set("b", number(2))}), "{}", R"({"a":1})",
     1},
    {"ProcedureAbortStopsTheFormula",
     statements({set("a", number(1)), statementCall("stop", {number(7)}), set("b", number(2))}),
     "{}", R"({"a":1})", 7},
};
INSTANTIATE_TEST_SUITE_P(Control, FormulaRunTest, ::testing::ValuesIn(kControl),
                         [](const auto& info) { return std::string(info.param.name); });

const FormulaCase kLogic[] = {
    {"AndOfTrueAndNumberIsNil", set("r", call("and", {boolean(true), number(3)})), R"({"r":0})",
     "{}"},
    {"AndOfTrueAndNilIsFalse", set("r", call("and", {boolean(true), null()})), "{}",
     R"({"r":false})"},
    {"AndOfTextSkipsTheSecond", set("r", call("and", {text("x"), call("touch", {number(1)})})),
     "{}", "{}"},
    {"AndOfNilIsFalse", set("r", call("and", {var("n"), call("touch", {number(1)})})), "{}",
     R"({"r":false})"},
    // The final check comes from the Or: the If's yes value passes unchecked.
    {"AndOverIfEndingInOr",
     set("r",
         call("and", {boolean(true), conditional(boolean(true), number(5),
                                                 call("or", {boolean(false), boolean(true)}))})),
     "{}", R"({"r":5})"},
    {"OrOfTrueSkipsTheSecond", set("r", call("or", {boolean(true), call("touch", {number(1)})})),
     "{}", R"({"r":true})"},
    {"OrOfFalseGivesTheSecond", set("r", call("or", {boolean(false), boolean(true)})), "{}",
     R"({"r":true})"},
    {"OrOfFalseAndNumberIsNil", set("r", call("or", {boolean(false), number(2)})), "{}", "{}"},
    {"OrOfNumberIsNil", set("r", call("or", {number(2), boolean(true)})), "{}", "{}"},
    {"EqualsComparesWithAnOr",
     set("r", call("==", {boolean(true), call("or", {boolean(false), boolean(true)})})), "{}",
     R"({"r":true})"},
    {"NotOfNilIsTrue", set("r", call("not", {null()})), "{}", R"({"r":true})"},
    {"NotOfNumberIsNil", set("r", call("not", {number(1)})), R"({"r":1})", "{}"},
    {"NotOfFalse", set("r", call("not", {boolean(false)})), "{}", R"({"r":true})"},
    {"VariableEqualsConstant", set("r", call("==", {var("a"), number(5)})), R"({"a":5})",
     R"({"a":5,"r":true})"},
    {"ConstantEqualsVariable", set("r", call("==", {number(5), var("a")})), R"({"a":5.0})",
     R"({"a":5.0,"r":false})"},
    {"MissingVariableEqualsNil", set("r", call("==", {var("a"), null()})), "{}", R"({"r":true})"},
    {"VariableEqualsFoldedList", set("r", call("==", {var("a"), list({number(1), text("b")})})),
     R"({"a":[1,"b"]})", R"({"a":[1,"b"],"r":true})"},
    {"NotEqualKeepsTheGeneralForm", set("r", call("!=", {var("a"), number(5)})), R"({"a":4})",
     R"({"a":4,"r":true})"},
};
INSTANTIATE_TEST_SUITE_P(Logic, FormulaRunTest, ::testing::ValuesIn(kLogic),
                         [](const auto& info) { return std::string(info.param.name); });

// A number index counts from 0 in a list, so [1,2] at 1 gives 2, and at 2 gives nil, which erases
// r. Indexing a number yields nil without evaluating the key, since no touched member appears.
// With list illusion on, a text key applied to [{"k":1}] finds 1 in the dictionary element, while
// ["k"] gives nil. indexIgnoringCase matches "Host" against HOST. in_subnet with the number 8
// gives nil, and its first argument is not evaluated either.
const FormulaCase kContainers[] = {
    {"IndexDictionary", set("r", index(var("d"), text("k"))), R"({"d":{"k":[1]}})",
     R"({"d":{"k":[1]},"r":[1]})"},
    {"IndexList", set("r", index(var("l"), number(1))), R"({"l":[1,2]})", R"({"l":[1,2],"r":2})"},
    {"IndexListOutOfRange", set("r", index(var("l"), number(2))), R"({"l":[1,2]})",
     R"({"l":[1,2]})"},
    {"IndexNumberSkipsTheKey", set("r", index(number(3), call("touch", {text("k")}))), "{}", "{}"},
    {"IndexDictionaryWithIllusion", set("r", index(var("d"), text("k"), true)), R"({"d":{"k":1}})",
     R"({"d":{"k":1},"r":1})"},
    {"IndexFirstDictionaryOfList", set("r", index(var("l"), text("k"), true)), R"({"l":[{"k":1}]})",
     R"({"l":[{"k":1}],"r":1})"},
    // A constant text key is one lookup: a list has no text positions, other values no members.
    {"TextKeyOfAListIsNil", set("r", index(var("l"), text("k"))), R"({"l":[{"k":1}],"r":0})",
     R"({"l":[{"k":1}]})"},
    {"TextKeyOfANumberIsNil", set("r", index(var("n"), text("k"))), R"({"n":1})", R"({"n":1})"},
    {"TextKeyWithIllusionOfAListOfTextsIsNil", set("r", index(var("l"), text("k"), true)),
     R"({"l":["k"]})", R"({"l":["k"]})"},
    {"TextKeyOfAMissingVariableIsNil", set("r", index(var("d"), text("k"))), R"({"r":1})", "{}"},
    {"NestedIndexes", set("r", index(var("a"), index(var("b"), text("k")))),
     R"({"a":{"x":1},"b":{"k":"x"}})", R"({"a":{"x":1},"b":{"k":"x"},"r":1})"},
    {"IndexOfBuiltDictionary",
     set("r", index(keyValue({{"a", var("x")}, {"b", number(1)}}), text("a"))), R"({"x":7})",
     R"({"x":7,"r":7})"},
    {"IndexIgnoringCase", set("r", indexIgnoringCase(var("d"), "Host")), R"({"d":{"HOST":"h"}})",
     R"({"d":{"HOST":"h"},"r":"h"})"},
    {"FoldedList", set("r", list({number(1), list({text("a"), null()})})), "{}",
     R"({"r":[1,["a",null]]})"},
    {"BuiltListInElementOrder", set("r", list({number(1), var("x"), text("c")})), R"({"x":2})",
     R"({"x":2,"r":[1,2,"c"]})"},
    {"FoldedKeyValue", set("r", keyValue({{"b", list({number(1)})}, {"a", text("x")}})), "{}",
     R"({"r":{"a":"x","b":[1]}})"},
    {"BuiltKeyValue", set("r", keyValue({{"b", var("x")}, {"a", number(1)}})), R"({"x":2})",
     R"({"x":2,"r":{"a":1,"b":2}})"},
    {"InConstantSubnet", set("r", call("in_subnet", {var("ip"), text("10.0.0.0/8")})),
     R"({"ip":"10.1.2.3"})", R"({"ip":"10.1.2.3","r":true})"},
    {"InSubnetOfNumberIsNil", set("r", call("in_subnet", {call("touch", {var("ip")}), number(8)})),
     R"({"ip":"10.1.2.3","r":1})", R"({"ip":"10.1.2.3"})"},
    {"InComputedSubnet", set("r", call("in_subnet", {var("ip"), var("net")})),
     R"({"ip":"10.1.2.3","net":"10.1.0.0/16"})",
     R"({"ip":"10.1.2.3","net":"10.1.0.0/16","r":true})"},
};
INSTANTIATE_TEST_SUITE_P(Containers, FormulaRunTest, ::testing::ValuesIn(kContainers),
                         [](const auto& info) { return std::string(info.param.name); });

// append and remove take the list through varRef and change it in place. append turns a missing or
// nil variable into a one-element list but leaves a text unchanged. remove drops every equal
// element, so [1,2,1] becomes [2]. With the variable itself as value, append adds the value as it
// was before the call, so [1] becomes [1,[1]]. remove finds no element of [1,[1]] equal to the
// whole list and changes nothing.
const FormulaCase kListStatements[] = {
    {"AppendCreatesAMissingList", statementCall("append", {varRef("x"), number(1)}), "{}",
     R"({"x":[1]})"},
    {"AppendToNilVariable", statementCall("append", {varRef("x"), number(1)}), R"({"x":null})",
     R"({"x":[1]})"},
    {"AppendToTextChangesNothing", statementCall("append", {varRef("x"), number(1)}),
     R"({"x":"t"})", R"({"x":"t"})"},
    {"AppendToList", statementCall("append", {varRef("x"), call("string", {number(2)})}),
     R"({"x":[1]})", R"({"x":[1,"2"]})"},
    {"AppendVariableToItself", statementCall("append", {varRef("x"), var("x")}), R"({"x":[1]})",
     R"({"x":[1,[1]]})"},
    {"AppendNilVariableToItself", statementCall("append", {varRef("x"), var("x")}), R"({"x":null})",
     R"({"x":[null]})"},
    {"RemoveEveryEqualElement", statementCall("remove", {varRef("x"), number(1)}),
     R"({"x":[1,2,1]})", R"({"x":[2]})"},
    {"RemoveFromMissingCreatesNothing", statementCall("remove", {varRef("x"), number(1)}), "{}",
     "{}"},
    {"RemoveVariableFromItself", statementCall("remove", {varRef("x"), var("x")}),
     R"({"x":[1,[1]]})", R"({"x":[1,[1]]})"},
    // A constant list is shared by the fields it is stored in; changing one changes no other.
    {"AppendToAStoredConstantList",
     statements({set("a", list({number(1), text("b")})),
                 statementCall("append", {varRef("a"), number(2)}),
                 set("b", list({number(1), text("b")})),
                 statementCall("remove", {varRef("b"), number(1)})}),
     "{}", R"({"a":[1,"b",2],"b":["b"]})"},
    // An element taken out of a list the stack owns, here a copy of a stored constant list, leaves
    // the stored list as it was.
    {"IndexIntoACopyOfAStoredConstantList",
     statements({set("l", list({list({text("x"), text("y")})})),
                 set("a", index(index(call("touch", {var("l")}), number(0)), number(0)))}),
     "{}", R"({"l":[["x","y"]],"a":"x","touched":[["x","y"]]})"},
    {"TextKeyWithIllusionIntoACopyOfAStoredConstantList",
     statements({set("l", list({keyValue({{"k", text("a text longer than fifteen bytes")}})})),
                 set("a", index(call("touch", {var("l")}), text("k"), true))}),
     "{}",
     R"({"l":[{"k":"a text longer than fifteen bytes"}],"a":"a text longer than fifteen bytes",)"
     R"("touched":[{"k":"a text longer than fifteen bytes"}]})"},
    {"PluginArgumentsInOrder", set("r", call("pair", {number(1), text("b")})), "{}",
     R"({"r":[1,"b"]})"},
};
INSTANTIATE_TEST_SUITE_P(ListStatements, FormulaRunTest, ::testing::ValuesIn(kListStatements),
                         [](const auto& info) { return std::string(info.param.name); });

// The last read of a "$" variable takes its value when it is a plain copy: the variable is left
// empty (the runner drops every "$" field afterwards). Any later read, a plugin or list statement
// after it, a branch that may read it later, or a name without "$" keeps it.
const FormulaCase kFinalCopies[] = {
    {"LastCopyOfADollarVariableMovesIt", set("d", var("$e")), R"({"$e":{"x":[1,2]}})",
     R"({"$e":{},"d":{"x":[1,2]}})"},
    {"LastCopyMovesAText", set("d", var("$t")), R"({"$t":"a text longer than fifteen bytes"})",
     R"({"$t":"","d":"a text longer than fifteen bytes"})"},
    {"OnlyTheLastOfTwoCopiesMoves", statements({set("d", var("$e")), set("f", var("$e"))}),
     R"({"$e":[1]})", R"({"$e":[],"d":[1],"f":[1]})"},
    {"AReadAfterwardsKeepsIt",
     statements({set("d", var("$e")), set("f", index(var("$e"), text("x")))}), R"({"$e":{"x":1}})",
     R"({"$e":{"x":1},"d":{"x":1},"f":1})"},
    {"ANameWithoutTheDollarIsCopied", set("d", var("e")), R"({"e":[1]})", R"({"e":[1],"d":[1]})"},
    {"CopyToItselfStays", set("$e", var("$e")), R"({"$e":[1]})", R"({"$e":[1]})"},
    {"ANumberReadAfterwardsKeepsIt",
     statements({set("d", var("$p")), set("r", call("number", {var("$p")}))}),
     R"({"$p":"0000000000000042"})", R"({"$p":"0000000000000042","d":"0000000000000042","r":42})"},
    {"ANumberReadBeforeDoesNotKeepIt",
     statements({set("r", call("number", {var("$p")})), set("d", var("$p"))}),
     R"({"$p":"0000000000000042"})", R"({"$p":"","d":"0000000000000042","r":42})"},
    {"AListStatementAfterwardsKeepsIt",
     statements({set("d", var("$e")), statementCall("append", {varRef("l"), number(1)})}),
     R"({"$e":[1]})", R"({"$e":[1],"d":[1],"l":[1]})"},
    {"APluginAfterwardsKeepsIt",
     statements({set("d", var("$e")), set("r", call("pair", {number(1), text("b")}))}),
     R"({"$e":[1]})", R"({"$e":[1],"d":[1],"r":[1,"b"]})"},
    {"ABranchThatMayReadLaterKeepsIt",
     statementIf(var("c"), statements({set("d", var("$e"))}), statements({set("f", var("$e"))})),
     R"({"c":true,"$e":[1]})", R"({"c":true,"$e":[1],"d":[1]})"},
    {"TheLastBranchMovesIt",
     statementIf(var("c"), statements({set("d", var("$e"))}), statements({set("f", var("$e"))})),
     R"({"c":false,"$e":[1]})", R"({"c":false,"$e":[],"f":[1]})"},
};
// In these after records a moved "$" variable shows as an empty value of its own kind: {} for a
// dictionary, [] for a list and "" for a text. In ANumberReadBeforeDoesNotKeepIt, number reads $p
// first and the later copy is the last read, so $p is left "" while d holds the text and r holds
// 42.
INSTANTIATE_TEST_SUITE_P(FinalCopies, FormulaRunTest, ::testing::ValuesIn(kFinalCopies),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zv::siem::qzinterpreter::testing
