#include "brennick/src/options.h"

#include <stdexcept>

#include "brennick/src/version.h"
#include "qzinterpreter/vm/version.h"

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
    if (options.mode == RunMode::Benchmark) {
        throw std::runtime_error("--trace option can't be used together with -b, --benchmark.");
    }
    options.mode = RunMode::Trace;
}

void onBenchmarkOption(CliOptions& options, const std::string& value) {
    if (options.mode == RunMode::Trace) {
        throw std::runtime_error("-b, --benchmark options can't be used together with --trace.");
    }
    options.mode = RunMode::Benchmark;
    options.iterations = parseIterationCount(value);
}

void onMimeOption(CliOptions& options, const std::string& value) {
    options.mime = canonicalMimeType(value);
}

uint32_t parseIterationCount(const std::string& value) {
    size_t at = 0;
    // The blanks of the C locale's isspace.
    while (at < value.size() && (value[at] == ' ' || (value[at] >= '\t' && value[at] <= '\r'))) {
        ++at;
    }
    bool negative = false;
    if (at < value.size() && (value[at] == '+' || value[at] == '-')) {
        negative = value[at] == '-';
        ++at;
    }
    const size_t digits = at;
    uint64_t number = 0;
    bool tooLarge = false;
    for (; at < value.size() && value[at] >= '0' && value[at] <= '9'; ++at) {
        number = number * 10 + static_cast<uint64_t>(value[at] - '0');
        // Once past 32 bits the number stays too large; keep it from growing further.
        if (number > UINT32_MAX) {
            tooLarge = true;
            number = uint64_t{UINT32_MAX} + 1;
        }
    }
    if (at == digits) throw std::invalid_argument("invalid stoul argument");
    if (tooLarge) throw std::out_of_range("stoul argument out of range");
    const auto result = static_cast<uint32_t>(number);
    return negative ? static_cast<uint32_t>(0u - result) : result;
}

const MimeAliases& mimeAliases() {
    // clang-format off
    static const MimeAliases aliases = {
        {"TEXT",                      "text/plain"},
        {"JSON",                      "application/json"},
        {"EVENTLOG",                  "application/x-zv-eventlog"},
        {"TABULAR",                   "text/csv"},
        {"XML",                       "text/xml"},
        {"text/plain",                "text/plain"},
        {"application/json",          "application/json"},
        {"application/x-zv-eventlog", "application/x-zv-eventlog"},
        {"text/csv",                  "text/csv"},
        {"text/xml",                  "text/xml"},
    };
    // clang-format on
    return aliases;
}

std::string canonicalMimeType(const std::string& value) {
    const char* begin = value.data();
    const char* end = begin + value.size();
    for (const auto& [name, mime] : mimeAliases()) {
        if (equalsIgnoreCase(begin, end, name.data(), name.data() + name.size())) return mime;
    }
    throw std::runtime_error("Unknown mime type: " + value);
}

bool equalsIgnoreCase(const char* first, const char* firstEnd, const char* second,
                      const char* secondEnd) {
    if (firstEnd - first != secondEnd - second) return false;
    // ASCII capitals only: bytes from 0x80 up are never folded, whatever the locale.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (; first != firstEnd; ++first, ++second) {
        if (lower(*first) != lower(*second)) return false;
    }
    return true;
}

std::string mimeValuesHelp() {
    const MimeAliases& aliases = mimeAliases();
    std::string text;
    for (size_t row = 0; row < aliases.size(); ++row) {
        text += "    " + aliases[row].first;
        if (row + 1 != aliases.size()) text += ",";
        text += "\n";
    }
    return text;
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
