// Formula programs: the formula of an END vertex (the JSON form of its syntax tree) compiled once,
// while the rules are loaded, into a self-contained Program for one namespace, the message
// record. Every formula gets its own copies of the plugins; the Program keeps those it
// calls and nothing of the formula value, the tree or the registry. Every fault is a
// std::runtime_error (the reader's and the compiler's texts pass through unchanged).
#pragma once

#include <utility>

#include "normalizer/interfaces/formula_program.h"
#include "normalizer/rules/plugin_set.h"
#include "qzinterpreter/compiler/compile_ast.h"
#include "qzinterpreter/json/json_qz_ast_builder.h"
#include "qzinterpreter/vm/program.h"
#include "values/dynamic.h"

namespace zv::siem::normalizer {

// The number of variable namespaces a formula is compiled for: the record alone.
inline constexpr uint64_t kFormulaNamespaceCount = 1;

// The Program of a formula value; NIL stands for a vertex without "formula".
qzinterpreter::Program makeFormulaProgram(const utils::Dynamic& formula);

// makeFormulaProgram wrapped for the token build, its programs held as CompiledFormula; its
// errors pass through.
FormulaProgramMaker compiledFormulaMaker();

// The formula's dictionary, read in place. Throws "makeFormulaAst, formula has inacceptable
// format: '<kind>', expected type: 'Dictionary'" for any other kind.
const utils::Dynamic::Dictionary& makeFormulaAst(const utils::Dynamic& formula);

// Reads the tree with a registry of the prototypes' copies and compiles it; the registry and the
// tree are gone when it returns.
// clang-format off
template <class... Prototypes>
    requires PluginSetPrototypes<Prototypes...>
qzinterpreter::Program compileFormula(const utils::Dynamic::Dictionary& formula,
                                      const Prototypes&... prototypes) {
    // clang-format on
    const qzinterpreter::Ast ast =
        qzinterpreter::buildAst(formula, makePluginRegistry(prototypes...));
    return qzinterpreter::compileAst(ast, kFormulaNamespaceCount);
}

}  // namespace zv::siem::normalizer
