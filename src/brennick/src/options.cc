/*
 * Builds the command-line parser over a CliOptions record and supplies the option handlers and the
 * help and version texts. The parser is given references to the record's fields and lambdas that
 * capture the record, so parsing writes straight into it. The trace and benchmark handlers check
 * the mode already set, so giving both options throws in either order. The iteration count and
 * MIME value are converted while parsing, and their exceptions pass out of the handlers.
 */
#include "brennick/src/options.h"

#include <stdexcept>

#include "brennick/src/version.h"
#include "normalizer/interfaces/message_type.h"
#include "qzinterpreter/vm/version.h"
#include "values/ascii.h"

namespace zv::siem::brennick {

Parser makeCommandLineParser(CliOptions& options) {
    Parser parser;
    parser.exeName(options.exeName)
        .help(options.help)
        .flag({"-v", "--version"}, options.version, "Show version.")
        .flag({"--verbose-version"}, options.verboseVersion, "Show verbose version.")
        .flag({"-r", "--raw"}, options.raw,
              "Expect raw-messages on input (this option requires specifying --mime).")
        .option(
            {"--mime"}, "MIME type",
            [&options](const std::string& value) { onMimeOption(options, value); },
            "MIME type of raw-message.")
        .option({"--tag"}, "tag", options.tag, "Tag of source of raw message.")
        .flag({"-s", "--stat"}, options.stat,
              "On exist, print to <stderr> the statistics of all processed messages.")
        .flag(
            {"--trace"}, [&options](bool flag) { onTraceOption(options, flag); },
            "Switch the utility to tracing mode (this option can't be used together with -b, "
            "--benchmark).")
        .option(
            {"-b", "--benchmark"}, "number of iterations",
            [&options](const std::string& value) { onBenchmarkOption(options, value); },
            "Switch the utility to benchmark mode (this option can't be used together with "
            "--trace).")
        .option({"-u", "--not-norm"}, "file", options.notNormFile,
                "Store all not unormalized messages to the <file>.")
        .argument("normalization-rules-file", options.rulesFile, true);
    return parser;
}

void onTraceOption(CliOptions& options, bool) {
    // Only a benchmark option seen earlier is refused; a repeated --trace just sets the same mode
    // again.
    if (options.mode == RunMode::Benchmark) {
        throw std::runtime_error("--trace option can't be used together with -b, --benchmark.");
    }
    options.mode = RunMode::Trace;
}

void onBenchmarkOption(CliOptions& options, const std::string& value) {
    if (options.mode == RunMode::Trace) {
        throw std::runtime_error("-b, --benchmark options can't be used together with --trace.");
    }
    // The mode is set before the count is parsed, so a bad count throws with the mode already
    // Benchmark.
    options.mode = RunMode::Benchmark;
    options.iterations = parseIterationCount(value);
}

void onMimeOption(CliOptions& options, const std::string& value) {
    options.mime = canonicalMimeType(value);
}

uint32_t parseIterationCount(const std::string& value) {
    size_t at = 0;
    while (at < value.size() && utils::isAsciiSpace(value[at])) ++at;
    bool negative = false;
    if (at < value.size() && (value[at] == '+' || value[at] == '-')) {
        negative = value[at] == '-';
        ++at;
    }
    const size_t digits = at;
    uint64_t number = 0;
    bool tooLarge = false;
    for (; at < value.size() && utils::isAsciiDigit(value[at]); ++at) {
        // After the cap the number is at most 2^32, so number * 10 + 9 stays far inside 64 bits.
        number = number * 10 + static_cast<uint64_t>(value[at] - '0');
        // Once past 32 bits the number stays too large; keep it from growing further.
        if (number > UINT32_MAX) {
            tooLarge = true;
            number = uint64_t{UINT32_MAX} + 1;
        }
    }
    // digits is where the first digit had to be; an unmoved index, as for "", "-" or "x5", means
    // no digit was read.
    if (at == digits) throw std::invalid_argument("invalid stoul argument");
    if (tooLarge) throw std::out_of_range("stoul argument out of range");
    const auto result = static_cast<uint32_t>(number);
    // Example: "12abc" stops at 'a' and gives 12; "-1" gives 0u - 1 = 4294967295.
    return negative ? static_cast<uint32_t>(0u - result) : result;
}

std::string canonicalMimeType(const std::string& value) {
    const normalizer::MessageTypeRow* row = normalizer::findMessageType(value);
    // The returned text is the row's own MIME type, not the value given, so a name or any letter
    // case maps to one canonical string.
    if (row == nullptr) throw std::runtime_error("Unknown mime type: " + value);
    return std::string(row->mime);
}

std::string mimeValuesHelp() {
    std::string text;
    // Two passes over the same table, names first and MIME types second; the check on text puts a
    // comma before every entry but the very first.
    for (const bool names : {true, false}) {
        for (const normalizer::MessageTypeRow& row : normalizer::kMessageTypes) {
            if (!text.empty()) text += ",\n";
            text += "    ";
            text += names ? row.name : row.mime;
        }
    }
    return text + "\n";
}

void writeHelp(std::ostream& out, const Parser& parser) {
    parser.writeUsage(out);
    out << "\nThe --mime option can take the following values:\n" << mimeValuesHelp() << "\n";
}

void writeVersion(std::ostream& out, const CliOptions& options) {
    out << options.exeName << " version: " << kToolVersion << std::endl;
}

void writeVerboseVersion(std::ostream& out, const CliOptions& options) {
    out << options.exeName << " version: " << kToolVersion << "\n"
        << "qzinterpreter version: " << qzinterpreter::version() << std::endl;
}

}  // namespace zv::siem::brennick
