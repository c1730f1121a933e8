// Plugin calls and the registry: which list a call searches, and who owns the plugins after the
// read.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "normalizer/plugins/csv_qz_plugin.h"
#include "qzinterpreter/ast/nodes.h"
#include "qzinterpreter/json/json_qz_ast_builder.h"
#include "support/formula_test_support.h"

namespace zv::siem::qzinterpreter::testing {
namespace {

using utils::Dynamic;

// Reads a formula text into an AST with the given registry. It returns either the AST's dump or
// "error: " followed by the refusal message, so each test compares a single string.
std::string readWith(const std::string& text, PluginRegistry registry) {
    const Dynamic formula = parseFormula(text);
    try {
        // The registry is moved into the read, so it does not outlive buildAst. The last two tests
        // rely on this for their use counts.
        return dumpAst(buildAst(formula.asDictionary(), std::move(registry)));
    } catch (const std::runtime_error& error) {
        return std::string("error: ") + error.what();
    }
}

// append used where a value is expected: a Builtin node as the right side of an assignment.
constexpr const char* kFunctionAppend =
    R"json({"type": "StAssign", "lvalue": "x", "rvalue": {"type": "Builtin", "name": "append",
        "args": [{"type": "Variable", "name": "v"}, {"type": "Number", "value": 1}]}})json";
// The same append call as a statement, through a StBuiltin node.
constexpr const char* kProcedureAppend =
    R"json({"type": "StBuiltin", "name": "append",
        "args": [{"type": "Variable", "name": "v"}, {"type": "Number", "value": 1}]})json";
constexpr const char* kLength =
    R"json({"type": "StAssign", "lvalue": "x", "rvalue": {"type": "length", "name": "length",
        "args": [{"type": "Variable", "name": "v"}]}})json";

// Expected refusal for the two ambiguous reads. The texts differ only in the node's type, shown
// last as the reader orders the members.
std::string ambiguousAppend(const std::string& type) {
    return "error: Can't instantiate AST node. Reason: Ambiguous function/procedure call: append."
           " Corresponding AST node:\n"
           R"txt({
    "name": "append",
    "args": [
        {
            "name": "v",
            "type": "Variable"
        },
        {
            "value": 1,
            "type": "Number"
        }
    ],
    "type": ")txt" +
           type + "\"\n}";
}

// The registry always holds a procedure named length and a function named append. length as an
// expression still reads as the built-in Length, and append as a statement still reads as
// AppendProc, because neither meets a same-named plugin of its own kind. append as an expression
// clashes with the append function, and adding an append procedure makes the statement clash too.
TEST(PluginCallsTest, AmbiguityIsSearchedOnlyInTheBuiltinsOwnKind) {
    auto makeRegistry = [](bool withAppendProcedure) {
        PluginRegistry registry;
        registry.addProcedure(StubProcedure("length", 1));
        registry.addFunction(StubFunction("append", 2));
        if (withAppendProcedure) registry.addProcedure(StubProcedure("append", 2));
        return registry;
    };
    EXPECT_EQ(readWith(kLength, makeRegistry(false)),
              "0 StAssign x/0 [1]\n1 Length [2]\n2 Variable v/0");
    EXPECT_EQ(readWith(kProcedureAppend, makeRegistry(false)),
              "0 AppendProc [1 2]\n1 Variable v/0\n2 Atom 1");
    EXPECT_EQ(readWith(kFunctionAppend, makeRegistry(false)), ambiguousAppend("Builtin"));
    EXPECT_EQ(readWith(kProcedureAppend, makeRegistry(true)), ambiguousAppend("StBuiltin"));
}

TEST(PluginCallsTest, CallNodeIsTheOnlyOwnerOfItsPluginAfterTheRead) {
    const Dynamic formula = parseFormula(
        R"json({"type": "StAssign", "lvalue": "x", "rvalue": {"type": "Builtin", "name": "csv",
            "args": [{"type": "Number", "value": 1}, {"type": "Number", "value": 2},
                     {"type": "Number", "value": 3}]}})json");
    const Ast ast = buildAst(formula.asDictionary(), makeTestPluginRegistry());
    // The root assignment is ast[0], and the call it assigns is read next into ast[1].
    const auto& call = dynamic_cast<const core::Apply_&>(*ast[1]);
    EXPECT_EQ(call.plugin->nameRef(), "csv");
    EXPECT_EQ(call.plugin->argumentCount(), 3u);
    // The registry and the pending makers are gone: the node holds the last reference.
    EXPECT_EQ(call.plugin.use_count(), 1);
    EXPECT_NE(dynamic_cast<const normalizer::details::CsvQzPlugin*>(call.plugin.get()), nullptr);
}

TEST(PluginCallsTest, FailedReadReleasesTheRegistry) {
    PluginRegistry registry = makeTestPluginRegistry();
    // Two owners at this point: the registry's function list and kept.
    const std::shared_ptr<PluginFunction> kept = registry.functions.front();
    EXPECT_EQ(kept.use_count(), 2);
    EXPECT_EQ(readWith(R"json({"type": "StBuiltin", "name": "csv", "args": []})json",
                       std::move(registry)),
              "error: Can't instantiate AST node. Reason: can't find requested plugin (name: "
              "'csv', number of params: 0). Corresponding AST node:\n{\n    \"name\": \"csv\",\n"
              "    \"args\": [],\n    \"type\": \"StBuiltin\"\n}");
    // Only kept is left, so the registry and everything it held were released although buildAst
    // threw.
    EXPECT_EQ(kept.use_count(), 1);
}

}  // namespace
}  // namespace zv::siem::qzinterpreter::testing
