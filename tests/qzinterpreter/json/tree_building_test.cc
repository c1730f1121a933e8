// Well-formed formulas and the trees read from them, compared as compact dumps: one line per
// slot with the node's class, its fields and the slots of its children. Slots follow the
// breadth-first order in which the objects leave the reader's queue.
#include <gtest/gtest.h>

#include <string>

#include "qzinterpreter/json/json_qz_ast_builder.h"
#include "support/formula_test_support.h"

namespace zv::siem::qzinterpreter::testing {
namespace {

using utils::Dynamic;

// One table row: name labels a failure, formula is the JSON text handed to readFormula, and dump
// is the exact string readFormula must return. That string has one line per slot, lines are joined
// by newlines, and the last line has no trailing newline.
struct TreeCase {
    // Streamed after EXPECT_EQ, so a mismatch names its row. The loop keeps going, so every
    // failing row in the table is reported in one run.
    const char* name;
    // The rows show that "type" selects the class: aliases such as maybe_float become ToFloat,
    // Builtin or StBuiltin names pick the class, and members that the chosen class does not read,
    // such as "args" on StExit, leave no trace in the dump.
    const char* formula;
    // Each line is the slot, the class, its fields and then its children in brackets. An empty
    // child list prints "[]", while a class without children prints no brackets. KeyValue children
    // print as key:slot, and Switch cases print as condition:body pairs after the selector slot,
    // as in "2 Switch [4 5:6 7:8]".
    const char* dump;
};

// Slots are handed out breadth-first, so a node's children are numbered only after every node
// already queued ahead of them. In the first row, slot 0 queues both assignments as 1 and 2. Slot
// 1 then queues its Plus as 3, and slot 2 queues its Atom as 4. Only after that do the Plus
// arguments get slots 5 and 6, even though they sit deeper in the text before the second
// assignment.
const TreeCase kTreeCases[] = {
    {"ChildrenOfLaterNodesSkipTheTasksQueuedAhead",
     R"json({"type": "StatementList", "substatements": [
         {"type": "StAssign", "lvalue": "a", "rvalue": {"type": "Builtin", "name": "+", "args": [
             {"type": "Number", "value": 1}, {"type": "Number", "value": 2}]}},
         {"type": "StAssign", "lvalue": "b", "rvalue": {"type": "Number", "value": 3}}]})json",
     R"txt(0 StatementList [1 2]
1 StAssign a/0 [3]
2 StAssign b/0 [4]
3 Plus [5 6]
4 Atom 3
5 Atom 1
6 Atom 2)txt"},
    {"UnreadMembersAreIgnored", R"json({"type": "StExit", "args": 5, "name": "x"})json",
     "0 StExit"},
    {"EmptyStatementListHasNoChildren", R"json({"type": "StatementList", "substatements": []})json",
     "0 StatementList []"},
    {"OnlyStBuiltinSelectsTheProcedures",
     R"json({"type": "StatementList", "substatements": [
         {"type": "StBuiltin", "name": "append", "args": [
             {"type": "Variable", "name": "v"}, {"type": "Number", "value": 1}]},
         {"type": "StBuiltin", "name": "remove", "args": [
             {"type": "Variable", "name": "v"}, {"type": "Number", "value": 2}]},
         {"type": "StAssign", "lvalue": "x", "rvalue": {"type": "Builtin", "name": "append", "args": [
             {"type": "remove", "name": "", "args": [
                 {"type": "Variable", "name": "v"}, {"type": "Number", "value": 3}]},
             {"type": "Number", "value": 4}]}}]})json",
     R"txt(0 StatementList [1 2 3]
1 AppendProc [4 5]
2 RemoveProc [6 7]
3 StAssign x/0 [8]
4 Variable v/0
5 Atom 1
6 Variable v/0
7 Atom 2
8 Append [9 10]
9 Remove [11 12]
10 Atom 4
11 Variable v/0
12 Atom 3)txt"},
    {"AliasesSelectTheSameClass",
     R"json({"type": "StCondIf",
         "predicate": {"type": "Builtin", "name": "maybe_float", "args": [{"type": "Variable", "name": "v"}]},
         "yes": {"type": "StatementList", "substatements": []},
         "no": {"type": "StatementList", "substatements": [
             {"type": "StAssign", "lvalue": "n", "rvalue": {"type": "maybe_number", "name": "x", "args": [
                 {"type": "number", "name": "number", "args": [{"type": "Variable", "name": "v"}]}]}}]}})json",
     R"txt(0 StIf [1 2 3]
1 ToFloat [4]
2 StatementList []
3 StatementList [5]
4 Variable v/0
5 StAssign n/0 [6]
6 ToNumber [7]
7 ToNumber [8]
8 Variable v/0)txt"},
    {"BuiltinNamesSelectStructuralClassesToo",
     R"json({"type": "StAssign", "lvalue": "x", "rvalue": {"type": "Builtin", "name": "If",
         "predicate": {"type": "Builtin", "name": "Variable"},
         "yes": {"type": "If\u0000xyz", "predicate": {"type": "Number", "value": 1},
                 "yes": {"type": "Number", "value": 2}, "no": {"type": "Number", "value": 3}},
         "no": {"type": "Builtin", "name": "Bool", "value": [1]}}})json",
     R"txt(0 StAssign x/0 [1]
1 If [2 3 4]
2 Variable Variable/0
3 If [5 6 7]
4 Atom [1]
5 Atom 1
6 Atom 2
7 Atom 3)txt"},
    {"AtomKeepsAValueOfItsOwnKind",
     R"json({"type": "StAssign", "lvalue": "l", "rvalue": {"type": "List", "value": [
         {"type": "Float", "value": 1.0}, {"type": "Bool", "value": false},
         {"type": "Null", "value": null}, {"type": "IPv4", "value": [10, 0, 0, 1]},
         {"type": "DateTime", "value": {}}, {"type": "String", "value": ""}]}})json",
     R"txt(0 StAssign l/0 [1]
1 List [2 3 4 5 6 7]
2 Atom 1.0
3 Atom false
4 Atom null
5 Atom [10,0,0,1]
6 Atom {}
7 Atom "")txt"},
    {"NamespaceDefaultsToZero",
     R"json({"type": "StAssign", "lvalue": "out", "namespace": 1, "rvalue": {"type": "List", "value": [
         {"type": "VariableRef", "name": "r", "namespace": 2},
         {"type": "NotEqualsVariableNull", "name": "n", "namespace": 0},
         {"type": "EqualsVariableString", "name": "e", "value": ""},
         {"type": "List", "value": []}]}})json",
     R"txt(0 StAssign out/1 [1]
1 List [2 3 4 5]
2 VariableRef r/2
3 NotEqualsVariableNull n/0
4 EqualsVariableString e/0 value=
5 List [])txt"},
    {"KeyValueQueuesMembersInIterationOrder",
     R"json({"type": "StAssign", "lvalue": "k", "rvalue": {"type": "List", "value": [
         {"type": "KeyValue", "value": {"b": {"type": "Number", "value": 1},
                                        "x": {"type": "Number", "value": 2}}},
         {"type": "KeyValue", "value": {}}]}})json",
     R"txt(0 StAssign k/0 [1]
1 List [2 3]
2 KeyValue [b:5 x:4]
3 KeyValue []
4 Atom 2
5 Atom 1)txt"},
    {"SwitchQueuesSelectorThenConditionAndBodyOfEachCase",
     R"json({"type": "StAssign", "lvalue": "s", "rvalue": {"type": "List", "value": [
         {"type": "Switch", "var": {"type": "Variable", "name": "v"}, "cases": [
             {"case_cond": {"type": "String", "value": "a"}, "case_body": {"type": "Number", "value": 1},
              "other": 5},
             {"case_body": {"type": "Number", "value": 2}, "case_cond": {"type": "Number", "value": 7}}]},
         {"type": "Switch", "var": {"type": "Variable", "name": "w"}, "cases": []}]}})json",
     R"txt(0 StAssign s/0 [1]
1 List [2 3]
2 Switch [4 5:6 7:8]
3 Switch [9]
4 Variable v/0
5 Atom "a"
6 Atom 1
7 Atom 7
8 Atom 2
9 Variable w/0)txt"},
    {"StatementSwitchTakesStatementListBodies",
     R"json({"type": "StCondSwitch", "var": {"type": "Variable", "name": "v"}, "cases": [
         {"case_cond": {"type": "Bool", "value": true},
          "case_body": {"type": "StatementList", "substatements": [{"type": "StUnknown"}]}}]})json",
     R"txt(0 StSwitch [1 2:3]
1 Variable v/0
2 Atom true
3 StatementList [4]
4 StUnknown)txt"},
    {"CaseInsensitiveKeyIsFoldedIntoTheIndex",
     R"json({"type": "StAssign", "lvalue": "i", "rvalue": {"type": "List", "value": [
         {"type": "Index", "expr": {"type": "Variable", "name": "v"},
          "idx_expr": {"type": "CaseInsensitiveString", "value": "Event_ID", "extra": 1},
          "list_illusion": "ignored"},
         {"type": "Index", "expr": {"type": "Variable", "name": "v"},
          "idx_expr": {"type": "String", "value": "k"}, "list_illusion": true},
         {"type": "Index", "expr": {"type": "Variable", "name": "v"},
          "idx_expr": {"type": "Number", "value": 0}, "list_illusion": false}]}})json",
     R"txt(0 StAssign i/0 [1]
1 List [2 3 4]
2 IndexCaseInsensitive_ event_id [5]
3 Index list_illusion [6 7]
4 Index [8 9]
5 Variable v/0
6 Variable v/0
7 Atom "k"
8 Variable v/0
9 Atom 0)txt"},
    {"ArgumentsKeepTheirOrder",
     R"json({"type": "StAssign", "lvalue": "r", "rvalue": {"type": "replace", "name": "replace", "args": [
         {"type": "+", "name": "", "args": [{"type": "Number", "value": 1}, {"type": "Number", "value": 2}]},
         {"type": "Number", "value": 3}, {"type": "Number", "value": 4}, {"type": "Number", "value": 5}]}})json",
     R"txt(0 StAssign r/0 [1]
1 Replace [2 3 4 5]
2 Plus [6 7]
3 Atom 3
4 Atom 4
5 Atom 5
6 Atom 1
7 Atom 2)txt"},
    {"PluginCallsAreFoundByNameAndCount",
     R"json({"type": "StatementList", "substatements": [
         {"type": "StBuiltin", "name": "submessage", "args": [
             {"type": "Number", "value": 1}, {"type": "Number", "value": 2}, {"type": "Number", "value": 3}]},
         {"type": "StAssign", "lvalue": "c", "rvalue": {"type": "List", "value": [
             {"type": "Builtin", "name": "keyvalue", "args": [
                 {"type": "Number", "value": 4}, {"type": "Number", "value": 5}, {"type": "Number", "value": 6}]},
             {"type": "Builtin", "name": "keyvalue", "args": [
                 {"type": "Number", "value": 7}, {"type": "Number", "value": 8}, {"type": "Number", "value": 9},
                 {"type": "Number", "value": 10}]},
             {"type": "Builtin", "name": "maybe_macaddr", "args": [{"type": "Number", "value": 11}]}]}}]})json",
     R"txt(0 StatementList [1 2]
1 ApplyProc_ submessage/3 [3 4 5]
2 StAssign c/0 [6]
3 Atom 1
4 Atom 2
5 Atom 3
6 List [7 8 9]
7 Apply_ keyvalue/3 [10 11 12]
8 Apply_ keyvalue/4 [13 14 15 16]
9 Apply_ maybe_macaddr/1 [17]
10 Atom 4
11 Atom 5
12 Atom 6
13 Atom 7
14 Atom 8
15 Atom 9
16 Atom 10
17 Atom 11)txt"},
};

// A single test runs the whole table. Adding a case means adding a row with a unique name; no new
// TEST is needed.
TEST(TreeBuildingTest, FormulaBecomesItsTree) {
    for (const TreeCase& row : kTreeCases) {
        // The comparison is of whole strings, so any change to spacing, field order or slot
        // numbering in the dump format changes every expected dump in the table.
        EXPECT_EQ(readFormula(row.formula), row.dump) << row.name;
    }
}

// Nodes keep their own copies: the tree outlives the formula it was read from.
TEST(TreeBuildingTest, TreeOutlivesItsFormula) {
    // The formula is held through a unique_ptr so it can be destroyed at a chosen point, after the
    // tree is built and before the tree is dumped.
    auto formula = std::make_unique<Dynamic>(parseFormula(
        R"json({"type": "StAssign", "lvalue": "a_rather_long_variable_name", "rvalue": {
            "type": "EqualsVariableString", "name": "another_long_variable_name",
            "value": "a value long enough for the heap"}})json"));
    // The builder sees only the dictionary view of the formula and the registry used by tests.
    // Plugin calls such as submessage and keyvalue resolve against that registry by name and
    // argument count.
    Ast ast = buildAst(formula->asDictionary(), makeTestPluginRegistry());
    // After reset the Dynamic is gone, so from here on the Ast is the only holder of both variable
    // names and the string value. The dump below matches only if the nodes kept their own copies.
    formula.reset();
    // The expected output uses the same dump format as the table, with its two lines joined by a
    // single newline. The StAssign holds slot 1 as its only child.
    EXPECT_EQ(dumpAst(ast),
              "0 StAssign a_rather_long_variable_name/0 [1]\n"
              "1 EqualsVariableString another_long_variable_name/0 value=a value long enough for "
              "the heap");
}

}  // namespace
}  // namespace zv::siem::qzinterpreter::testing
