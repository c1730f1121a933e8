// Test support for the suites of the rule language (formula reader, compiler, virtual machine,
// normalizer): formulas read from JSON text, the plugin registry every formula gets (with a
// stand-in for the normalizer's "submessage" procedure, so these suites do not link the
// normalizer), stand-in plugins for registries of a test's own, and a compact dump of a tree (one
// line per slot: slot, class, fields, child slots). Link brennick_test_support and include
// "support/formula_test_support.h".
#pragma once

#include <string>

#include "qzinterpreter/ast/ast.h"
#include "qzinterpreter/ast/plugin_registry.h"
#include "values/dynamic.h"

namespace zv::siem::qzinterpreter::testing {

// Plugins whose bodies do nothing, for registries that a test builds itself; only their names and
// argument counts matter to the reader.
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

// The registry of the plugin list, "submessage" a procedure that does nothing.
PluginRegistry makeTestPluginRegistry();

// The JSON text read with a NIL seed and no trimming; a text that is not an object fails the test.
utils::Dynamic parseFormula(const std::string& text);

std::string dumpAst(const Ast& ast);

// The dump of the tree read from the text with the test plugin registry, or "error: " + the
// exception's text.
std::string readFormula(const std::string& text);

}  // namespace zv::siem::qzinterpreter::testing
