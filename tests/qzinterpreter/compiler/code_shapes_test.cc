// The code that formulas compile to, as dumps of one instruction a line, and the tables the
// compiler interns into. Rows show the shapes whose layout the machine relies on: operand order,
// folded comparisons, short circuits, switches, indexes, containers and statements.
#include <gtest/gtest.h>

#include <string>

#include "compiler_test_support.h"
#include "qzinterpreter/ast/ast.h"
#include "qzinterpreter/compiler/compile_ast.h"
#include "vm_test_support.h"

namespace zv::siem::qzinterpreter::testing {
namespace {

// One table row: a formula as JSON text and the exact dump expected for it. The two closing
// instructions that end every compiled program are left out, and the test appends them itself.
struct ShapeCase {
    const char* name;
    Json formula;
    const char* code;  // without the closing "Halt 0\nHaltWithResult\n"
};

// A failing row prints as its name, not as a dump of its bytes.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

// Parameterized over kShapes. Each row becomes its own test instance, named after ShapeCase::name
// by the instantiation below.
class CodeShapesTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(CodeShapesTest, CompilesTo) {
    const ShapeCase& c = GetParam();
    // The whole dump is compared as one text, so an extra, missing or reordered instruction
    // anywhere fails the row, not just a wrong operand.
    EXPECT_EQ(dumpCode(compileFormula(c.formula)),
              std::string(c.code) + "Halt 0\nHaltWithResult\n");
}

// Wraps an expression in an assignment to r, so every expression row compiles as a statement
// ending in a store to r.
Json set(const Json& value) { return assign("r", value); }

// Constants 0 to 2 are NIL, true and false; the formula's own constants follow from 3. Nodes are
// compiled from the last to the first, so later arguments take the lower indexes, and the target
// r comes after the value's variables.
const ShapeCase kShapes[] = {
    {"EmptyFormula", statements({}), ""},
    {"NumberOfAVariableIsOneStep", set(call("number", {var("x")})), "StoreNumberOfVar 1\n"},
    {"OperatorPushesLeftFirst", set(call("+", {var("x"), number(1)})),
     "PushVar 0\nPushConst 3\nPlus\nStoreVar 1\n"},
    {"BuiltinPushesLastArgumentFirst", set(call("append", {var("l"), var("v")})),
     "PushVar 0\nPushVar 1\nAppend\nStoreVar 2\n"},
    {"StripPushesThreeArguments", set(call("strip", {var("t"), text("["), text("]")})),
     "PushConst 3\nPushConst 4\nPushVar 0\nStrip\nStoreVar 1\n"},
    {"VariableEqualsConstant", set(call("==", {var("x"), number(5)})),
     "VarEqualsConst 12884901888\nStoreVar 1\n"},
    {"ConstantEqualsVariable", set(call("==", {number(5), var("x")})),
     "VarEqualsConst 12884901888\nStoreVar 1\n"},
    {"VariableEqualsNil", set(call("==", {var("x"), null()})), "VarIsNull 0\nStoreVar 1\n"},
    {"EqualsOfTwoConstants", set(call("==", {number(1), number(2)})),
     "PushConst 4\nPushConst 3\nEquals\nStoreVar 0\n"},
    {"NotEqualKeepsTheGeneralForm", set(call("!=", {var("x"), number(5)})),
     "PushVar 0\nPushConst 3\nNotEqual\nStoreVar 1\n"},
    {"EqualsFoldedList", set(call("==", {var("x"), list({number(1), number(2)})})),
     "VarEqualsConst 21474836480\nStoreVar 1\n"},
    {"EqualsConstantInSubnetIsNullTest",
     set(call("==", {var("x"), call("in_subnet", {var("ip"), number(3)})})),
     "VarIsNull 1\nStoreVar 2\n"},
    {"And", set(call("and", {var("a"), var("b")})),
     "PushVar 1\nCheckBool 5\nJumpIfFalse 4\nPop\nPushVar 0\nCheckBool 1\nStoreVar 2\n"},
    {"AndOverOrHasNoSecondCheck", set(call("and", {var("a"), call("or", {var("b"), var("c")})})),
     "PushVar 2\nCheckBool 9\nJumpIfFalse 8\nPop\n"
     "PushVar 1\nCheckBool 5\nJumpIfTrue 4\nPop\nPushVar 0\nCheckBool 1\nStoreVar 3\n"},
    {"Or", set(call("or", {var("a"), var("b")})),
     "PushVar 1\nCheckBool 5\nJumpIfTrue 4\nPop\nPushVar 0\nCheckBool 1\nStoreVar 2\n"},
    {"Not", set(call("not", {var("a")})), "PushVar 0\nCheckBool 2\nNot\nStoreVar 1\n"},
    {"If", set(conditional(var("c"), number(1), number(2))),
     "PushVar 0\nPopJumpUnlessTrue 3\nPushConst 4\nJump 2\nPushConst 3\nStoreVar 1\n"},
    {"Switch", set(select(var("c"), {{number(1), text("a")}, {number(2), text("b")}})),
     "PushVar 0\n"
     "PushConst 6\nCaseTest\nPop\nJumpUnlessFlag 4\nPop\nPushConst 5\nJump 10\n"
     "PushConst 4\nCaseTest\nPop\nJumpUnlessFlag 4\nPop\nPushConst 3\nJump 3\n"
     "Pop\nPushConst 0\nStoreVar 1\n"},
    {"SwitchWithoutCases", set(select(var("c"), {})), "PushVar 0\nPop\nPushConst 0\nStoreVar 1\n"},
    {"IndexWithAConstantText", set(index(var("d"), text("k"))),
     "PushVar 0\nIndexConstKey 3\nStoreVar 1\n"},
    {"IndexWithAConstantTextAndIllusion", set(index(var("d"), text("k"), true)),
     "PushVar 0\nIndexConstKeyOrFirstDict 3\nStoreVar 1\n"},
    {"Index", set(index(var("d"), number(1))),
     "PushVar 0\nIndexBegin 6\nPushConst 3\nJumpUnlessFlag 3\nIndexDict\nJump 2\nIndexList\n"
     "StoreVar 1\n"},
    {"IndexWithIllusion", set(index(var("d"), number(1), true)),
     "PushVar 0\nIndexBegin 6\nPushConst 3\nJumpUnlessFlag 3\nIndexDict\nJump 2\n"
     "IndexListOrFirstDict\nStoreVar 1\n"},
    {"IndexIgnoringCaseKeepsTheLoweredKey", set(indexIgnoringCase(var("d"), "Host")),
     "PushVar 0\nIndexCaseInsensitive 3\nStoreVar 1\n"},
    {"InConstantSubnet", set(call("in_subnet", {var("ip"), text("10.0.0.0/8")})),
     "PushVar 0\nInConstSubnet 0\nStoreVar 1\n"},
    {"InSubnetOfNumberIsTheNilConstant",
     set(call("in_subnet", {call("touch", {var("ip")}), number(8)})), "PushConst 0\nStoreVar 1\n"},
    {"InComputedSubnet", set(call("in_subnet", {var("ip"), var("net")})),
     "PushVar 0\nPushVar 1\nInSubnet\nStoreVar 2\n"},
    {"ReplaceKeepsThePatternOffTheStack",
     set(call("replace", {var("t"), text("+"), text("-"), number(0)})),
     "PushConst 3\nPushConst 5\nPushVar 0\nReplace 0\nStoreVar 1\n"},
    {"PluginCall", set(call("pair", {var("a"), number(1)})),
     "PushConst 3\nPushVar 0\nCallFunction 0\nStoreVar 1\n"},
    {"FoldedNestedList", set(list({number(1), list({number(2), number(3)})})),
     "PushConst 7\nStoreVar 0\n"},
    {"BuiltList", set(list({number(1), var("x")})),
     "PushVar 0\nPushConst 3\nMakeList 2\nStoreVar 1\n"},
    {"EmptyListAndKeyValueAreConstants", set(list({list({}), keyValue({})})),
     "PushConst 5\nStoreVar 0\n"},
    {"BuiltKeyValueRunsValuesInKeyOrder", set(keyValue({{"b", var("x")}, {"a", number(1)}})),
     "PushConst 3\nPushVar 0\nMakeDict 4\nStoreVar 1\n"},
    {"AssignVariableCopiesSourceHighTargetLow", assign("x", var("y")), "CopyVar 1\n"},
    {"AssignVariableToItself", assign("x", var("x")), "CopyVar 0\n"},
    {"AssignConstantStores", assign("x", number(1)), "PushConst 3\nStoreVar 0\n"},
    {"StIfWithEmptyLists", statementIf(var("c"), statements({}), statements({})),
     "PushVar 0\nPopJumpUnlessTrue 2\nJump 1\n"},
    {"StSwitch", statementSwitch(var("c"), {{number(1), statements({assign("x", number(2))})}}),
     "PushVar 1\nPushConst 4\nCaseTest\nPop\nJumpUnlessFlag 5\nPop\nPushConst 3\nStoreVar 0\n"
     "Jump 2\nPop\n"},
    {"StSwitchWithoutCases", statementSwitch(var("c"), {}), "PushVar 0\nPop\n"},
    {"ExitAndUnknown", statements({exitStatement(), unknownStatement()}), "Halt 0\nHalt 1\n"},
    {"ProcedureCall", statementCall("stop", {number(3)}), "PushConst 3\nCallProcedure 0\n"},
    {"AppendStatement", statementCall("append", {varRef("x"), number(1)}),
     "PushConst 3\nPushConst 4\nPushConst 5\nAppendProc\n"},
};
// gtest builds the instance names from the row names, so each name must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, CodeShapesTest, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

// Six assignments that repeat a regex pattern, a plugin and a subnet. They check that these tables
// are shared while constants are not.
TEST(CompilerTablesTest, InternsEachDistinctPatternPluginAndVariableOnce) {
    // There are ten literals: three per replace call and one per pair and in_subnet call. With the
    // fixed NIL, true and false that gives 3 + 10 = 13 constants.
    const Program program = compileFormula(statements({
        assign("a", call("replace", {var("t"), text("+"), text("-"), number(0)})),
        assign("a", call("replace", {var("t"), text("*"), text("-"), number(1)})),
        assign("b", call("pair", {var("t"), text("x")})),
        assign("b", call("pair", {var("a"), text("x")})),
        assign("c", call("in_subnet", {var("t"), text("10.0.0.0/8")})),
        assign("c", call("in_subnet", {var("a"), text("10.0.0.0/8")})),
    }));
    // The pattern is replace's third argument, "-" in both calls. The calls differ only in their
    // second argument, so one regex serves both.
    EXPECT_EQ(program.regexes().size(), 1u);
    // "pair" is called twice but interned once in the plugin function table.
    EXPECT_EQ(program.pluginFunctions().size(), 1u);
    // Both in_subnet calls use the same text, so the subnet table holds one entry.
    EXPECT_EQ(program.subnets().size(), 1u);
    EXPECT_EQ(program.subnets()[0], (IPv4Subnet{0x0A000000, 0xFF000000}));
    // t, a, b and c are interned once each, even though a, b and c are each assigned twice and a
    // is also read.
    ASSERT_EQ(program.variables().size(), 4u);  // t, a, b, c
    // NIL, true, false, then every literal: equal texts are not merged.
    EXPECT_EQ(program.constants().size(), 3u + 4 + 2 + 2 + 2);
}

// The literals true, false and null reuse the fixed constants rather than adding entries, so the
// table stays at its three fixed entries.
TEST(CompilerTablesTest, BoolAndNilLiteralsUseTheFixedConstants) {
    const Program program =
        compileFormula(set(list({boolean(true), boolean(false), null(), var("x")})));
    // Elements are pushed last to first: x, then null as constant 0, false as 2 and true as 1.
    // MakeList 4 then gathers the four values.
    EXPECT_EQ(dumpCode(program),
              "PushVar 0\nPushConst 0\nPushConst 2\nPushConst 1\nMakeList 4\nStoreVar 1\n"
              "Halt 0\nHaltWithResult\n");
    EXPECT_EQ(program.constants().size(), 3u);
}

// A variable reference adds its constants for each statement, even when the same name and
// namespace repeat.
TEST(CompilerTablesTest, VariableRefAlwaysAddsItsConstants) {
    const Program program = compileFormula(statements({
        statementCall("append", {varRef("x"), number(1)}),
        statementCall("remove", {varRef("x"), number(1)}),
    }));
    // Per statement: the value, the name and the namespace.
    EXPECT_EQ(program.constants().size(), 3u + 3 + 3);
    // Indexes 3 to 5 belong to one statement in the order value, name, namespace. So 4 holds the
    // variable's name and 5 its namespace, 0.
    EXPECT_EQ(describe(program.constantAt(4)), "STRING:x");
    EXPECT_EQ(describe(program.constantAt(5)), "NUMBER:0");
}

// A folded object inserts its keys ascending, a built one descending: keys that share a bucket
// iterate in opposite orders.
TEST(CompilerTablesTest, FoldedAndBuiltObjectsInsertInOppositeOrders) {
    std::string first = "k0";
    std::string second;
    // Tries k1, k2, and so on until a key lands in k0's bucket. The loop ends only when such a key
    // is found.
    for (int i = 1; second.empty(); ++i) {
        std::string candidate = "k";
        candidate += std::to_string(i);
        if (utils::Dynamic::Dictionary::bucketOf(utils::Dynamic::String(candidate)) ==
            utils::Dynamic::Dictionary::bucketOf(utils::Dynamic::String(first))) {
            second = candidate;
        }
    }
    // With only constant values, the whole object is folded into one constant at compile time.
    const RunResult folded =
        runFormula(set(keyValue({{first, number(1)}, {second, number(2)}})), "{}");
    // One variable value forces the object to be built at run time with MakeDict. The record
    // supplies that value, "two".
    const RunResult built =
        runFormula(set(keyValue({{first, number(1)}, {second, var("two")}})), R"({"two":2})");
    const std::string ascending = "{\"" + first + "\":1,\"" + second + "\":2}";
    const std::string descending = "{\"" + second + "\":2,\"" + first + "\":1}";
    // r is read back from the record itself, which the run used as namespace 0.
    const std::string foldedJson = toJson(*folded.record.asDictionary().findValue("r"));
    const std::string builtJson = toJson(*built.record.asDictionary().findValue("r"));
    // The two keys share a bucket, so their text order follows insertion order. The folded result
    // must give the second key first and the built result the first key first.
    EXPECT_EQ(foldedJson, descending);
    EXPECT_EQ(builtJson, ascending);
}

}  // namespace
}  // namespace zv::siem::qzinterpreter::testing
