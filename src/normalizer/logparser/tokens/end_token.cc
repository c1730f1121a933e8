#include "normalizer/logparser/tokens/end_token.h"

#include <stdexcept>

namespace zv::siem::normalizer::logparser::core {

using utils::Dynamic;

namespace {

const Dynamic& formulaProperty(const Dynamic::Dictionary* properties) {
    static const Dynamic kNil;
    const Dynamic* value = properties ? properties->findValue(Dynamic::String("formula")) : nullptr;
    return value ? *value : kNil;
}

}  // namespace

EndToken::EndToken(const Dynamic::Dictionary* properties,
                   const normalizer::FormulaProgramMaker& makeFormulaProgram)
    : program_(makeFormulaProgram(formulaProperty(properties))) {
    // A maker that hands back nothing would make this END token look like a dead end.
    if (!program_) throw std::logic_error("EndToken: the formula maker returned no program");
}

void EndToken::addChild(TextParseTreeNode&) { throw std::runtime_error(kEndTokenChildError); }

}  // namespace zv::siem::normalizer::logparser::core
