// Test support for the suites of the rule language (formula reader, compiler, virtual machine,
// normalizer): formulas read from JSON text, a registry of sixteen stand-in plugins with the
// normalizer's names and argument counts, and a compact dump of a tree (one line per slot: slot,
// class, fields, child slots). Link brennick_test_support and include
// "support/formula_test_support.h".
#pragma once

#include <string>

#include "qzinterpreter/ast/ast.h"
#include "qzinterpreter/ast/plugin_registry.h"
#include "values/dynamic.h"

namespace zv::siem::qzinterpreter::testing {

// Plugins whose bodies do nothing; only their names and argument counts matter to the reader.
class StubFunction : public PluginFunction {
  public:
    using PluginFunction::PluginFunction;
    utils::Dynamic call(ValueStack&, VmState&, AbortTarget*) override { return {}; }
};

class StubProcedure : public PluginProcedure {
  public:
    using PluginProcedure::PluginProcedure;
    void call(ValueStack&, VmState&, AbortTarget*) override {}
};

// The JSON text read with a NIL seed and no trimming; a text that is not an object fails the test.
utils::Dynamic parseFormula(const std::string& text);

// Functions csv/3, datetime/1, maybe_datetime/1, datetime_to_win_ticks/1,
// flip_endianness16/32/64/1, is_list/1, keyvalue/4, macaddr/1, maybe_macaddr/1, parse_imsi/1,
// parse_msisdn/1, win_ticks_to_datetime/1, keyvalue/3 and the procedure submessage/3, added in
// the normalizer's order. Their bodies do nothing.
PluginRegistry makeTestRegistry();

std::string dumpAst(const Ast& ast);

// The dump of the tree read from the text with makeTestRegistry, or "error: " + the exception's
// text.
std::string readFormula(const std::string& text);

}  // namespace zv::siem::qzinterpreter::testing
