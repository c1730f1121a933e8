// FakeFormula: a FormulaProgram that keeps its formula value, so a test can tell which END token
// the walk reached. fakeFormulaMaker refuses a formula that is not a dictionary with the
// normalizer's own text, as the real compiler does.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "normalizer/interfaces/formula_program.h"

namespace zv::siem::normalizer::testing {

class FakeFormula : public FormulaProgram {
  public:
    explicit FakeFormula(utils::Dynamic value) : value(std::move(value)) {}
    utils::Dynamic value;
};

inline FormulaProgramMaker fakeFormulaMaker() {
    return [](const utils::Dynamic& formula) -> std::unique_ptr<FormulaProgram> {
        if (formula.kind() != utils::Dynamic::DICTIONARY)
            throw std::runtime_error(
                std::string("makeFormulaAst, formula has inacceptable format: '") +
                utils::kindName(formula.kind()) + "', expected type: 'Dictionary'");
        return std::make_unique<FakeFormula>(formula);
    };
}

}  // namespace zv::siem::normalizer::testing
