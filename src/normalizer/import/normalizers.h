// The normalizers of one graph, one per way of reading a body. The structured kinds each own the
// Program of the END vertex below their FORMAT vertex: JsonNormalizer serves JSON and TABULAR,
// EventLogNormalizer EVENTLOG, XmlNormalizer XML. TEXT uses the graph's TextParseTree, whose END
// tokens own their programs as CompiledFormula objects. All are move-only.
#pragma once

#include <memory>
#include <utility>

#include "normalizer/interfaces/formula_program.h"
#include "normalizer/logparser/text_parse_tree.h"
#include "qzinterpreter/vm/program.h"

namespace zv::siem::normalizer {

struct JsonNormalizer {
    qzinterpreter::Program program;
};

struct EventLogNormalizer {
    qzinterpreter::Program program;
};

struct XmlNormalizer {
    qzinterpreter::Program program;
};

using TextNormalizer = logparser::core::TextParseTree;

// The formula of an END token: the parser holds it as a FormulaProgram, the normalizer casts back.
class CompiledFormula final : public FormulaProgram {
  public:
    explicit CompiledFormula(qzinterpreter::Program program) : program(std::move(program)) {}

    qzinterpreter::Program program;
};

}  // namespace zv::siem::normalizer
