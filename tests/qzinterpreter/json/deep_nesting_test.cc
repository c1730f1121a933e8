// The reader works from its queue, not from the call stack: a formula nested far deeper than any
// JSON text could hold is read without exhausting the stack.
#include <gtest/gtest.h>

#include <utility>

#include "qzinterpreter/ast/nodes.h"
#include "qzinterpreter/json/json_qz_ast_builder.h"
#include "support/formula_test_support.h"

namespace zv::siem::qzinterpreter::testing {
namespace {

using utils::Dynamic;

constexpr int kDepth = 100000;

// {"type": "not", "name": "not", "args": [inner]}, taking inner over.
Dynamic wrapInNot(Dynamic inner) {
    Dynamic::List args;
    args.push_back(std::move(inner));
    Dynamic::Dictionary node;
    node.insert(Dynamic::String("type"), Dynamic("not"));
    node.insert(Dynamic::String("name"), Dynamic("not"));
    node.insert(Dynamic::String("args"), Dynamic(std::move(args)));
    return Dynamic(std::move(node));
}

// Takes the nesting apart from the top, one level at a time, so that destroying it does not
// recurse through every level.
void dismantle(Dynamic& value) {
    while (value.kind() == Dynamic::DICTIONARY) {
        Dynamic* args = value.asDictionary().findValue(Dynamic::String("args"));
        if (args == nullptr || args->asList().empty()) break;
        Dynamic inner = std::move(args->asList().front());
        value = std::move(inner);
    }
}

TEST(DeepNestingTest, DeeplyNestedFormulaIsReadWithoutRecursion) {
    Dynamic expression = parseFormula(R"json({"type": "Variable", "name": "v"})json");
    for (int i = 0; i < kDepth; ++i) expression = wrapInNot(std::move(expression));

    Dynamic::Dictionary root;
    root.insert(Dynamic::String("type"), Dynamic("StAssign"));
    root.insert(Dynamic::String("lvalue"), Dynamic("x"));
    Dynamic& rvalue = root[Dynamic::String("rvalue")];
    rvalue = std::move(expression);

    const Ast ast = buildAst(root, makeTestPluginRegistry());
    ASSERT_EQ(ast.size(), static_cast<size_t>(kDepth) + 2);
    const auto& assignment = dynamic_cast<const core::StAssign&>(*ast[0]);
    EXPECT_EQ(assignment.value, ast[1].get());
    for (int i = 1; i <= kDepth; ++i) {
        const auto& node = dynamic_cast<const core::Not&>(*ast[i]);
        ASSERT_EQ(node.args[0], ast[i + 1].get()) << i;
    }
    EXPECT_NE(dynamic_cast<const core::Variable*>(ast.back().get()), nullptr);

    dismantle(rvalue);
}

}  // namespace
}  // namespace zv::siem::qzinterpreter::testing
