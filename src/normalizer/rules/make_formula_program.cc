/*
 * Compiles the dictionary form of a formula into a Program, each time with a freshly made set of
 * plugin prototypes. compiledFormulaMaker wraps that compile as a factory that returns
 * CompiledFormula objects.
 */
#include "normalizer/rules/make_formula_program.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>

#include "normalizer/import/normalizers.h"

namespace zv::siem::normalizer {

using utils::Dynamic;

const Dynamic::Dictionary& makeFormulaAst(const Dynamic& formula) {
    // Any kind other than DICTIONARY throws here, and the message names the kind that was found.
    if (formula.kind() != Dynamic::DICTIONARY) {
        throw std::runtime_error(std::string("makeFormulaAst, formula has inacceptable format: '") +
                                 utils::kindName(formula.kind()) +
                                 "', expected type: 'Dictionary'");
    }
    return formula.asDictionary();
}

qzinterpreter::Program makeFormulaProgram(const Dynamic& formula) {
    // Fresh prototypes for every formula, so no plugin object is shared between two programs.
    const PluginPrototypes prototypes;
    const Dynamic::Dictionary& ast = makeFormulaAst(formula);
    // std::apply spreads the prototype tuple into compileFormula's pack, whose constraint requires
    // exactly the types and order of PluginPrototypes.
    return std::apply([&ast](const auto&... each) { return compileFormula(ast, each...); },
                      prototypes);
}

FormulaProgramMaker compiledFormulaMaker() {
    // The lambda captures nothing, and each call compiles the formula it is given anew.
    return [](const Dynamic& formula) -> std::unique_ptr<FormulaProgram> {
        return std::make_unique<CompiledFormula>(makeFormulaProgram(formula));
    };
}

}  // namespace zv::siem::normalizer
