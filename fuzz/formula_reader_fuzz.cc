// The formula reader over arbitrary JSON: the text is read as a rules file holds a formula, the
// syntax tree built with the full plugin registry and, when the reader accepts it, compiled.
// Refusals are the runtime errors with fixed texts; anything else escapes and is a finding.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "fuzz_check.h"
#include "normalizer/rules/make_formula_program.h"
#include "normalizer/rules/plugin_set.h"
#include "qzinterpreter/compiler/compile_ast.h"
#include "qzinterpreter/json/json_qz_ast_builder.h"
#include "values/json_reader.h"

using zv::siem::utils::Dynamic;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(zv::siem::fuzz::bytesOf(data, size));
    Dynamic seed;
    const Dynamic formula = zv::siem::utils::parseJson(text.data(), text.size(), seed, false);
    if (formula.kind() != Dynamic::DICTIONARY) return 0;
    try {
        const zv::siem::qzinterpreter::Ast ast = zv::siem::qzinterpreter::buildAst(
            formula.asDictionary(), zv::siem::normalizer::makePluginRegistry());
        zv::siem::qzinterpreter::compileAst(ast, zv::siem::normalizer::kFormulaNamespaceCount);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
