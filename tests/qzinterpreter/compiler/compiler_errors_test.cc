// The load-time errors of the compiler, with their exact texts, and the IrCache's own errors.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "compiler_test_support.h"
#include "qzinterpreter/ast/nodes.h"
#include "qzinterpreter/compiler/compile_ast.h"
#include "qzinterpreter/compiler/ir_cache.h"
#include "qzinterpreter/vm/glob_pattern.h"
#include "support/thrown_text.h"

namespace zv::siem::qzinterpreter::testing {
namespace {

// One table row: a formula and the exact text compileError must return for it.
struct ErrorCase {
    const char* name;
    Json formula;
    std::string error;
};

// A failing row prints as its name, not as a dump of its bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

// Prefix shared by the namespace rows. Each row appends the namespace it used and the count of
// available namespaces, which is 1 because compileFormula compiles for one namespace.
const std::string kNamespaceError = "Incompatible AST, number of namespaces using inside AST: ";
const std::string kReplaceError =
    "QZ builtin 'replace': third arguement type must be string literal.";

// Places the pattern in replace's third position, the one the compiler requires to be a text
// literal, between constant text arguments.
std::string replaceWith(const Json& pattern) {
    return assign("r", call("replace", {text("a"), text("b"), pattern, number(0)}));
}

// The standard library's error for a glob, as GlobPattern passes it on (its own test holds it to
// the library's text).
std::string libraryError(const char* glob) {
    // The expected text comes from std::regex at run time. The row therefore matches whatever
    // message the standard library gives for a backward range.
    return zv::siem::testing::thrownText<std::regex_error>(
        [&] { GlobPattern{utils::DynamicString(glob)}; });
}

// The glob rows fail on the pattern's content. The next three fail on its kind: a variable, a
// number, or any expression, even one that yields text.
const ErrorCase kErrors[] = {
    {"GlobEndingInBackslash", replaceWith(text("ab\\")),
     "Unexpected end of Glob Expression: unescaped backslash is encountered."},
    {"GlobEscapingAPlainCharacter", replaceWith(text("\\a")),
     "Only Glob Special Charactiers may be esacped."},
    {"GlobWithBackwardRange", replaceWith(text("[z-a]")), libraryError("[z-a]")},
    {"PatternFromAVariable", replaceWith(var("p")), kReplaceError},
    {"PatternOfANumber", replaceWith(number(1)), kReplaceError},
    {"PatternFromAnExpression", replaceWith(call("string", {text("a")})), kReplaceError},
    {"VariableBeyondTheNamespaces", assign("r", var("x", 1)),
     kNamespaceError + "1, exceeds the number of available namespaces: 1"},
    {"AssignmentBeyondTheNamespaces", assign("r", number(1), 1),
     kNamespaceError + "1, exceeds the number of available namespaces: 1"},
    {"VariableRefBeyondTheNamespaces", statementCall("append", {varRef("x", 2), number(1)}),
     kNamespaceError + "2, exceeds the number of available namespaces: 1"},
    {"EqualsVariableString",
     assign("r", R"({"type":"EqualsVariableString","name":"a","value":"b"})"),
     "The AST node EqualsVariableString is deprecated and isn't supported anymore."},
    {"NotEqualsVariableNull", assign("r", R"({"type":"NotEqualsVariableNull","name":"a"})"),
     "The AST node NotEqualsVariableNull is deprecated and isn't supported anymore."},
    // The opcode takes the variable's name and namespace from the stack, which only a
    // VariableRef pushes; anything else would read below the statement's own entries.
    {"AppendStatementOnAVariable", statementCall("append", {var("x"), number(1)}),
     "QZ builtin 'append': first argument must be a variable reference."},
    {"RemoveStatementOnAnExpression", statementCall("remove", {number(0), text("v")}),
     "QZ builtin 'remove': first argument must be a variable reference."},
};

class CompilerErrorsTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(CompilerErrorsTest, FailsTheLoad) {
    // compileError returns "" when the formula compiles, so a row that unexpectedly compiles fails
    // with an empty actual text.
    EXPECT_EQ(compileError(GetParam().formula), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(Errors, CompilerErrorsTest, ::testing::ValuesIn(kErrors),
                         [](const auto& info) { return std::string(info.param.name); });

// With one namespace, namespace 0 is accepted for a read, an assignment and a variable reference
// alike.
TEST(CompilerErrorsTest, NamespaceZeroPasses) {
    EXPECT_EQ(compileError(statements({assign("r", var("x", 0), 0),
                                       statementCall("append", {varRef("x", 0), number(1)})})),
              "");
}

TEST(CompilerErrorsTest, EmptyTreeIsRefused) {
    // Calls compileAst directly on a default Ast, bypassing the JSON reader, to reach its own
    // empty-tree check.
    EXPECT_EQ(zv::siem::testing::thrownText<std::runtime_error>([] { compileAst(Ast(), 1); }),
              "Can't compile an empty AST.");
}

TEST(IrCacheTest, RecordsAndErrors) {
    using details::IrCache;
    // Three distinct nodes with identical content. The cache is handed their addresses, so each is
    // looked up on its own.
    const core::StExit a, b, c;
    IrCache cache;
    // store records IR without an id, storeConstant adds a constant id and storeVariable a
    // variable id. A lookup of the other kind, or of a node stored with store, gives nullptr.
    cache.store(&a, {});
    cache.storeConstant(&b, {}, 7);
    cache.storeVariable(&c, {}, 9);
    EXPECT_EQ(cache.constantId(&a), nullptr);
    EXPECT_EQ(cache.variableId(&a), nullptr);
    ASSERT_NE(cache.constantId(&b), nullptr);
    EXPECT_EQ(*cache.constantId(&b), 7u);
    EXPECT_EQ(cache.variableId(&b), nullptr);
    EXPECT_EQ(*cache.variableId(&c), 9u);
    EXPECT_EQ(cache.constantId(&c), nullptr);

    const auto errorOf = [](auto&& action) {
        // Nothing thrown yields "", which fails each comparison below against the expected
        // message.
        return zv::siem::testing::thrownText<std::runtime_error>(action, "");
    };
    // A node can hold one IR at a time, so a second store of a cached node throws.
    EXPECT_EQ(errorOf([&] { cache.store(&a, {}); }),
              "Can't store requested IR to the cache: another IR for the same AST node is "
              "already cached.");
    // extract removes the node. A second extract then throws, and so does a lookup, unlike the
    // nullptr that a cached node without an id gives.
    cache.extract(&b);
    EXPECT_EQ(errorOf([&] { cache.extract(&b); }),
              "Can't extract IR from the cache: requested AST node isn't cached.");
    EXPECT_EQ(errorOf([&] { cache.constantId(&b); }),
              "The IR for requested AST node isn't cached.");
    // A node stored again after extraction starts without a record.
    cache.store(&b, {});
    // The record kind does not survive extraction, so b now answers nullptr instead of 7.
    EXPECT_EQ(cache.constantId(&b), nullptr);
}

}  // namespace
}  // namespace zv::siem::qzinterpreter::testing
