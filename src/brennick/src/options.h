// The command line of the brennick executable: the CliOptions record that parsing fills, the
// parser built over it, the handlers that check and convert option values while parsing, and the
// accepted MIME values with their help text. The record must outlive the parser made over it.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "brennick/src/command_line.h"

namespace zv::siem::brennick {

enum class RunMode : int32_t {
    Normal = 0,     // events are printed
    Trace = 1,      // trace lines are printed instead of events
    Benchmark = 2,  // benchmark lines are printed instead of events
};

// Filled with its defaults, written only while parsing, read afterwards.
struct CliOptions {
    RunMode mode = RunMode::Normal;
    std::string exeName;
    bool help = false;
    bool version = false;
    bool verboseVersion = false;
    bool raw = false;
    std::string mime;  // one of the five canonical MIME types once set
    std::string tag;
    bool stat = false;
    std::string notNormFile;
    std::string rulesFile;
    uint64_t iterations = 1;
};

Parser makeCommandLineParser(CliOptions& options);

// "--trace": throws std::runtime_error when the benchmark option came first.
void onTraceOption(CliOptions& options, bool flag);
// "-b", "--benchmark": throws std::runtime_error when the trace option came first, and the
// errors of parseIterationCount.
void onBenchmarkOption(CliOptions& options, const std::string& value);
// "--mime": throws the error of canonicalMimeType.
void onMimeOption(CliOptions& options, const std::string& value);

// The iteration count as a 32-bit unsigned long conversion reads it: leading white space
// skipped, an optional sign (a minus negates modulo 2^32), decimal digits up to the first other
// byte, the rest ignored. Throws std::invalid_argument("invalid stoul argument") without a digit
// and std::out_of_range("stoul argument out of range") above 4294967295.
uint32_t parseIterationCount(const std::string& value);

// The MIME type of the message type whose name or MIME type the value is, in any ASCII letter
// case; throws std::runtime_error("Unknown mime type: " + value) when there is none.
std::string canonicalMimeType(const std::string& value);
// The names of the message types, then their MIME types, each on a line of its own after four
// blanks, a comma after all but the last.
std::string mimeValuesHelp();

// The answer to a help request: the usage text, a line feed, "The --mime option can take the
// following values:" on its own line, the MIME values text and a line feed.
void writeHelp(std::ostream& out, const Parser& parser);
// "<exeName> version: <tool version>" and a line end (the stream is flushed).
void writeVersion(std::ostream& out, const CliOptions& options);
// The version line followed by "qzinterpreter version: <interpreter version>" and a line end.
void writeVerboseVersion(std::ostream& out, const CliOptions& options);

}  // namespace zv::siem::brennick
