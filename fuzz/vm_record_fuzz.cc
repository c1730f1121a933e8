// The virtual machine over arbitrary records: the input is a formula (JSON, as a rules file holds
// one), a NUL byte, and a record (a JSON object, read as an input line is: strings trimmed). A
// formula that compiles runs over the record through a basic normalization context, with the
// normalizer set of the per-line target's rules behind "submessage"; the record, without its "$"
// fields, must then write as an event would. Exceptions of the run escape: the tool would end on
// them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "fuzz_check.h"
#include "normalizer/context/normalization_context.h"
#include "normalizer/import/field_import.h"
#include "normalizer/normalizer_runner.h"
#include "normalizer/rules/load_rules.h"
#include "normalizer/rules/make_formula_program.h"
#include "normalizer/rules/normalizer_set.h"
#include "values/json_reader.h"
#include "values/json_writer.h"

using zv::siem::utils::Dynamic;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static zv::siem::normalizer::NormalizerSet normalizers(
        zv::siem::normalizer::loadNormalizationRules(BRENNICK_FUZZ_LINE_RULES).rules, 0);

    const auto [formulaText, recordText] =
        zv::siem::fuzz::splitAtNul(zv::siem::fuzz::bytesOf(data, size));
    Dynamic formulaSeed;
    const Dynamic formula =
        zv::siem::utils::parseJson(formulaText.data(), formulaText.size(), formulaSeed, false);
    if (formula.kind() != Dynamic::DICTIONARY) return 0;
    std::optional<zv::siem::qzinterpreter::Program> program;
    try {
        program.emplace(zv::siem::normalizer::makeFormulaProgram(formula));
    } catch (const std::runtime_error&) {
        return 0;
    }

    Dynamic recordSeed;
    Dynamic recordValue =
        zv::siem::utils::parseJson(recordText.data(), recordText.size(), recordSeed, true);
    Dynamic::Dictionary record;
    if (recordValue.kind() == Dynamic::DICTIONARY) record = std::move(recordValue.asDictionary());
    zv::siem::utils::BasicNormalizationContext context(record);
    zv::siem::normalizer::runProgram(*program, context, normalizers);
    // As the runner completes an event: without the "$" fields, which are never written.
    zv::siem::normalizer::removeDollarFields(record);
    std::string written;
    zv::siem::utils::writeCompactJson(record, written);
    return 0;
}
