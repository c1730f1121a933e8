// Formula programs and the plugin set: what makeFormulaProgram accepts and refuses, the registry
// of plugins in their order, and which plugins a Program keeps.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "normalizer/rules/make_formula_program.h"
#include "normalizer/rules/plugin_set.h"
#include "plugin_test_support.h"
#include "qzinterpreter/vm/virtual_machine.h"
#include "support/thrown_text.h"
#include "values/json_reader.h"

namespace zv::siem::normalizer::testing {
namespace {

using utils::Dynamic;

// Parses JSON text into a Dynamic. An empty seed value is passed along with the flag false.
Dynamic parse(const std::string& json) {
    Dynamic seed;
    return utils::parseJson(json.data(), json.size(), seed, false);
}

// Returns the text of the std::runtime_error that makeFormulaProgram throws. The rows below expect
// "no error" when nothing is thrown.
std::string errorOf(const Dynamic& formula) {
    return zv::siem::testing::thrownText<std::runtime_error>([&] { makeFormulaProgram(formula); });
}

// Every kind that is not a dictionary is refused before compiling, and the message names that
// kind. This includes a list of statements.
TEST(FormulaProgramTest, FormulaThatIsNoDictionaryIsRefusedWithItsKind) {
    struct Case {
        Dynamic formula;
        const char* kind;
    };
    const Case cases[] = {
        {Dynamic(), "NIL"},           {Dynamic(true), "BOOL"},
        {Dynamic(1), "NUMBER"},       {Dynamic(1.5), "FLOAT"},
        {Dynamic("x = 1"), "STRING"}, {parse(R"([{"type": "StExit"}])"), "LIST"},
        {dateTime(0, 0), "DATETIME"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf(c.formula),
                  std::string("makeFormulaAst, formula has inacceptable format: '") + c.kind +
                      "', expected type: 'Dictionary'");
    }
}

// The names are recorded with their argument counts because "keyvalue" is listed twice: the
// four-argument form early and the three-argument form last. There are fifteen functions in all,
// next to one procedure.
TEST(FormulaProgramTest, RegistryHoldsThePluginsInTheirOrder) {
    const qzinterpreter::PluginRegistry registry = makePluginRegistry();
    std::vector<std::string> functions;
    for (const auto& plugin : registry.functions) {
        functions.push_back(plugin->name() + "/" + std::to_string(plugin->argumentCount()));
    }
    EXPECT_EQ(functions,
              (std::vector<std::string>{
                  "csv/3", "datetime/1", "maybe_datetime/1", "datetime_to_win_ticks/1",
                  "flip_endianness16/1", "flip_endianness32/1", "flip_endianness64/1", "is_list/1",
                  "keyvalue/4", "macaddr/1", "maybe_macaddr/1", "parse_imsi/1", "parse_msisdn/1",
                  "win_ticks_to_datetime/1", "keyvalue/3"}));
    ASSERT_EQ(registry.procedures.size(), 1u);
    EXPECT_EQ(registry.procedures[0]->name(), "submessage");
    EXPECT_EQ(registry.procedures[0]->argumentCount(), 3u);
}

// The start of the compile error for a call that no plugin of that name and argument count
// matches.
std::string notFound(const std::string& name, size_t count) {
    return "Can't instantiate AST node. Reason: can't find requested plugin (name: '" + name +
           "', number of params: " + std::to_string(count) + ").";
}

// Lookup is case-sensitive and goes by argument count, so "keyvalue" with two arguments fails. It
// also goes by kind: "submessage" cannot be called as a function, and "csv" cannot be a StBuiltin
// statement. Only the start of each error text is compared.
TEST(FormulaProgramTest, CallsAreFoundByKindNameAndArgumentCount) {
    const std::string s = stringJson("a=1");
    struct Case {
        std::string formula;
        std::string errorStart;  // empty: it compiles
    };
    const Case cases[] = {
        {assignResultJson(callJson("keyvalue", {s, s, s, s})), ""},
        {assignResultJson(callJson("keyvalue", {s, s, s})), ""},
        {assignResultJson(callJson("keyvalue", {s, s})), notFound("keyvalue", 2)},
        {assignResultJson(callJson("CSV", {s, s, s})), notFound("CSV", 3)},
        {assignResultJson(callJson("Csv", {s, s, s})), notFound("Csv", 3)},
        {assignResultJson(callJson("submessage", {s, s, s})), notFound("submessage", 3)},
        {R"({"type": "StBuiltin", "name": "csv", "args": [)" + s + ", " + s + ", " + s + "]}",
         notFound("csv", 3)},
        {R"({"type": "StBuiltin", "name": "submessage", "args": [)" + s + ", " + s + ", " + s +
             "]}",
         ""},
    };
    for (const Case& c : cases) {
        const std::string error = errorOf(parse(c.formula));
        if (c.errorStart.empty()) {
            EXPECT_EQ(error, "no error") << c.formula;
        } else {
            EXPECT_EQ(error.substr(0, c.errorStart.size()), c.errorStart) << error;
        }
    }
}

// The formula may use only namespace 0, the record. A variable in namespace 1 is refused.
TEST(FormulaProgramTest, FormulaIsCompiledForTheRecordAlone) {
    const std::string formula =
        assignResultJson(R"({"type": "Variable", "name": "x", "namespace": 1})");
    EXPECT_EQ(errorOf(parse(formula)),
              "Incompatible AST, number of namespaces using inside AST: 1, exceeds the number of "
              "available namespaces: 1");
}

// Every formula gets its own plugin objects; a Program keeps one entry per plugin it calls and is
// then their only owner, the prototypes, the registry and the tree being gone.
TEST(FormulaProgramTest, ProgramOwnsOneCopyOfEachPluginItCalls) {
    // The same call JSON is used for "a" and "b", so is_list is called twice, and
    // flip_endianness16 once.
    const std::string call = callJson("is_list", {variableJson("x")});
    const Dynamic formula = parse(
        statementsJson({assignJson("a", call), assignJson("b", call),
                        assignJson("c", callJson("flip_endianness16", {variableJson("x")}))}));
    const qzinterpreter::Program first = makeFormulaProgram(formula);
    const qzinterpreter::Program second = makeFormulaProgram(formula);
    // Three calls give two entries: the repeated is_list call shares one plugin object.
    ASSERT_EQ(first.pluginFunctions().size(), 2u);
    ASSERT_EQ(second.pluginFunctions().size(), 2u);
    EXPECT_TRUE(first.pluginProcedures().empty());
    for (size_t i = 0; i < 2; ++i) {
        // Two programs compiled from the same formula hold different plugin objects.
        EXPECT_NE(first.pluginFunctions()[i], second.pluginFunctions()[i]);
        // A use count of 1 means the Program holds the only reference to the plugin object.
        EXPECT_EQ(first.pluginFunctions()[i].use_count(), 1);
    }
    EXPECT_EQ(first.pluginFunctions()[0]->name() + " " + first.pluginFunctions()[1]->name(),
              "flip_endianness16 is_list");  // in the order the compiler meets them, last first
}

// The program does not refer to the formula value: it runs after the value is gone.
TEST(FormulaProgramTest, ProgramOutlivesItsFormulaValue) {
    // The formula is on the heap so that reset() can destroy it before the run.
    auto formula = std::make_unique<Dynamic>(parse(
        assignResultJson(callJson("csv", {stringJson("a,b"), stringJson(","), stringJson("'")}))));
    const qzinterpreter::Program program = makeFormulaProgram(*formula);
    formula.reset();
    Dynamic::Dictionary record;
    qzinterpreter::VmCallContext call{};
    // One namespace, the record, is passed as a range from begin to end. A return value of 0 is
    // what the test takes as a good run.
    Dynamic::Dictionary* namespaces[] = {&record};
    EXPECT_EQ(qzinterpreter::VirtualMachine::run(program, namespaces, namespaces + 1, &call), 0);
    EXPECT_EQ(show(utils::lookupValueOr(record.findValue("result"), Dynamic())),
              R"(LIST:["a","b"])");
}

// Until it gets its body, "submessage" is a procedure that does nothing: the formula goes on.
TEST(FormulaProgramTest, SubmessageIsCallableAsAStatement) {
    const std::string s = stringJson("x");
    // The code starts at -1, so a 1 can only come from the run.
    int32_t code = -1;
    const Dynamic::Dictionary record =
        runFormula(statementsJson({R"({"type": "StBuiltin", "name": "submessage", "args": [)" + s +
                                       ", " + s + ", " + s + "]}",
                                   assignResultJson(stringJson("after"))}),
                   {}, &code);
    // Run without a normalizer set, nothing can normalize the inner message: the formula stops.
    EXPECT_EQ(code, 1);
    // The assignment after submessage never ran, because the run stopped at submessage.
    EXPECT_FALSE(record.contains("result"));
}

}  // namespace
}  // namespace zv::siem::normalizer::testing
