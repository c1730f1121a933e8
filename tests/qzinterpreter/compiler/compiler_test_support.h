// Test support for the compiler: builders of formula JSON (each returns the JSON text of one node
// in the form the rules file holds, so that a table row reads as the formula it stands for), and
// compiling and running such a formula over a record given as JSON.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "qzinterpreter/vm/program.h"
#include "values/dynamic.h"

namespace zv::siem::qzinterpreter::testing {

using Json = std::string;

// A JSON string literal of the bytes (control bytes and bytes from 0x80 up escaped as \u00XX
// only where JSON requires; high bytes pass through).
Json quote(const std::string& text);

Json number(int64_t value);
Json floating(const char* literal);  // the literal as written, e.g. "2.5"
Json text(const std::string& value);
Json boolean(bool value);
Json null();
Json var(const std::string& name, int64_t space = 0);
Json varRef(const std::string& name, int64_t space = 0);
Json list(std::initializer_list<Json> elements);
Json keyValue(std::initializer_list<std::pair<std::string, Json>> entries);

// {"type": "Builtin", "name": name, "args": [...]}: builtins and plugin functions.
Json call(const std::string& name, std::initializer_list<Json> args);
// {"type": "StBuiltin", ...}: the list statements and plugin procedures.
Json statementCall(const std::string& name, std::initializer_list<Json> args);

Json conditional(const Json& predicate, const Json& yes, const Json& no);
Json select(const Json& selector, std::initializer_list<std::pair<Json, Json>> cases);
Json index(const Json& container, const Json& key, bool listIllusion = false);
Json indexIgnoringCase(const Json& container, const std::string& key);

Json assign(const std::string& target, const Json& value, int64_t space = 0);
Json statements(std::initializer_list<Json> list);
Json statementIf(const Json& predicate, const Json& yes, const Json& no);
Json statementSwitch(const Json& selector, std::initializer_list<std::pair<Json, Json>> cases);
Json exitStatement();
Json unknownStatement();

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
