// Test support for the compiler: builders of formula JSON (each returns the JSON text of one node
// in the form the rules file holds, so that a table row reads as the formula it stands for), and
// compiling and running such a formula over a record given as JSON.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "qzinterpreter/vm/program.h"
#include "support/formula_json.h"
#include "values/dynamic.h"

namespace zv::siem::qzinterpreter::testing {

// The builders of formula JSON (quote, text, var, call, assign, ...) come from the shared test
// support.
using namespace zv::siem::testing::formula;

// The formula read with the test registry plus three plugins of this support: the function
// "pair"/2 gives the LIST [argument 0, argument 1]; the function "touch"/1 writes its argument
// under "touched" in namespace 0 and gives it back; the procedure "stop"/1 aborts the run with
// its NUMBER argument as result code. Compiled for one namespace.
Program compileFormula(const Json& formula);
// The text of the error that reading or compiling the formula throws; "" when it compiles.
std::string compileError(const Json& formula);

struct RunResult {
    int32_t code;
    utils::Dynamic record;
};
// Compiles the formula and runs it over the record (JSON text of an object).
RunResult runFormula(const Json& formula, const std::string& record);
// The value that the expression leaves in "r" when assigned over the record, written as compact
// JSON ("absent" when the assignment erased it).
std::string evaluateToJson(const Json& expression, const std::string& record = "{}");
std::string toJson(const utils::Dynamic& value);

}  // namespace zv::siem::qzinterpreter::testing
