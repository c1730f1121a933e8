// FormulaProgram: the compiled formula of an END token as the log-line parser holds it. The parser
// only owns the object and hands it back from the walk; the normalizer, which compiles formulas and
// runs them, derives the concrete class that holds its Program and casts back to it to run it.
// FormulaProgramMaker is that compilation (makeFormulaProgram), injected when a token tree is built
// so that the parser library never links the compiler or the virtual machine.
#pragma once

#include <functional>
#include <memory>

#include "values/dynamic.h"

namespace zv::siem::normalizer {

class FormulaProgram {
  public:
    FormulaProgram(const FormulaProgram&) = delete;
    FormulaProgram& operator=(const FormulaProgram&) = delete;
    virtual ~FormulaProgram() = default;

  protected:
    FormulaProgram() = default;
};

// Compiles one formula value (of any kind; the maker refuses what it cannot compile) into a new
// program. Errors are std::runtime_error with the compiler's texts and pass through unchanged.
using FormulaProgramMaker =
    std::function<std::unique_ptr<FormulaProgram>(const utils::Dynamic& formula)>;

}  // namespace zv::siem::normalizer
