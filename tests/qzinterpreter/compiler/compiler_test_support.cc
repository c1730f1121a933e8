/*
 * Builds and runs formulas for the compiler tests. compileFormula parses the JSON, reads it into
 * an AST with the test registry plus three local plugins, and compiles it for one namespace.
 * compileError and runFormula both build on it. runFormula parses the record, runs the program
 * with that record as namespace 0, and returns the result code together with the record as the run
 * left it.
 */
#include "compiler_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "qzinterpreter/compiler/compile_ast.h"
#include "qzinterpreter/json/json_qz_ast_builder.h"
#include "qzinterpreter/vm/virtual_machine.h"
#include "support/formula_test_support.h"
#include "support/thrown_text.h"
#include "values/json_reader.h"
#include "values/json_writer.h"

namespace zv::siem::qzinterpreter::testing {
namespace {

using utils::Dynamic;

// Locale-dependent results (bool of a text, ICU's default locale) are read under C.UTF-8, set
// before main and so before the first conversion reads the environment.
const bool kLocalePinned = setenv("LC_ALL", "C.UTF-8", 1) == 0;

class PairFunction : public PluginFunction {
  public:
    PairFunction() : PluginFunction("pair", 2) {}
    // Returns stack entries 0 and 1, in that order, as a two-element list.
    Dynamic call(ValueStack& stack, VmState&, AbortTarget*) override {
        return Dynamic(Dynamic::List{stack.valueAt(0), stack.valueAt(1)});
    }
};

class TouchFunction : public PluginFunction {
  public:
    TouchFunction() : PluginFunction("touch", 1) {}
    Dynamic call(ValueStack& stack, VmState& state, AbortTarget*) override {
        // A side effect on namespace 0 that the record shows after a run, besides the returned
        // argument.
        state.namespaceAt(0)["touched"] = stack.valueAt(0);
        return stack.valueAt(0);
    }
};

class StopProcedure : public PluginProcedure {
  public:
    StopProcedure() : PluginProcedure("stop", 1) {}
    void call(ValueStack& stack, VmState&, AbortTarget* abort) override {
        // The argument's number, truncated to int32_t, becomes the run's result code.
        abort->abort(static_cast<int32_t>(stack.valueAt(0).asNumber()));
    }
};

}  // namespace

Program compileFormula(const Json& formula) {
    const Dynamic tree = parseFormula(formula);
    // Each call builds a fresh registry, which buildAst then takes by move.
    PluginRegistry registry = makeTestPluginRegistry();
    registry.addFunction(PairFunction());
    registry.addFunction(TouchFunction());
    registry.addProcedure(StopProcedure());
    const Ast ast = buildAst(tree.asDictionary(), std::move(registry));
    return compileAst(ast, 1);
}

std::string compileError(const Json& formula) {
    return zv::siem::testing::thrownText([&] { compileFormula(formula); }, "");
}

RunResult runFormula(const Json& formula, const std::string& record) {
    const Program program = compileFormula(formula);
    Dynamic seed;
    // The result code starts at 0. A record that is not a JSON object fails the test, and that
    // record is returned without a run.
    RunResult result{0, utils::parseJson(record.data(), record.size(), seed, false)};
    if (result.record.kind() != Dynamic::DICTIONARY) {
        ADD_FAILURE() << "record is not a JSON object: " << record;
        return result;
    }
    // The single namespace is the record itself, so assignments land directly in result.record.
    Dynamic::Dictionary* namespaces[] = {&result.record.asDictionary()};
    result.code = VirtualMachine::run(program, namespaces, namespaces + 1, nullptr);
    return result;
}

std::string toJson(const Dynamic& value) {
    std::string json;
    utils::writeCompactJson(value, json);
    return json;
}

std::string evaluateToJson(const Json& expression, const std::string& record) {
    const RunResult result = runFormula(assign("r", expression), record);
    // Covers a record text that did not parse as an object.
    if (result.record.kind() != Dynamic::DICTIONARY) return "no record";
    const Dynamic* value = result.record.asDictionary().findValue("r");
    // "absent" when the run erased r or never stored it.
    return value == nullptr ? "absent" : toJson(*value);
}

}  // namespace zv::siem::qzinterpreter::testing
