// The executable's answers and refusals: help and version output, every command-line error with
// its exact text on standard error, and the exit status of each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_help.h"
#include "tool_run.h"

namespace zv::siem::brennick::testing {
namespace {

// The prefix of a refusal raised while the command line is checked; checks made after the parse
// add ": " after it.
const std::string kCommandLine = "Error in command line: ";
// The prefix of an error that escaped as an exception and ended the run.
const std::string kTerminated = "Terminated due to exception, what(): ";

// One run: its arguments after the program name, the exact standard output and standard error, and
// the exit status.
struct AnswerCase {
    const char* name;
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
};

// A failing row prints as its name, not as a dump of its bytes.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class ToolAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(ToolAnswerTest, WritesExactlyThisAndExits) {
    const AnswerCase& c = GetParam();
    // Every row gets the same one-line input, whose "TEXT" MIME name differs in case from the
    // names the parser stores.
    const ToolRun run = runTool(c.args, "{\"mime\":\"TEXT\",\"body\":\"x\"}\n");
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, c.status);
}

// The directory is not expected to exist, so the not-normalized file cannot be opened for writing.
const std::string kNoSuchDir = "/nonexistent-brennick-dir/dump.jsonl";

// clang-format off
const AnswerCase kAnswers[] = {
    {"Help", {"-h"}, kHelp, "", 0},
    {"HelpWithOtherOptionsAndNoRules", {"-s", "--mime", "json", "-?"}, kHelp, "", 0},
    {"HelpStopsBeforeAnUnknownOption", {"--help", "--bogus"}, kHelp, "", 0},
    {"UnknownOptionBeforeHelp", {"--bogus", "-h"}, "",
     kCommandLine + "Unrecognised token: --bogus\n", 1},
    {"Version", {"-v"}, "brennick version: 19.0.1678\n", "", 0},
    {"VerboseVersion", {"--verbose-version"},
     "brennick version: 19.0.1678\nqzinterpreter version: 8.0.504\n", "", 0},
    {"VersionWinsOverVerboseVersion", {"--verbose-version", "--version"},
     "brennick version: 19.0.1678\n", "", 0},
    {"FlagGivenTwice", {"-s", "-s", "rules.json"}, "", kCommandLine + "Unrecognised token: -s\n",
     1},
    {"SecondRulesFile", {"a.json", "b.json"}, "", kCommandLine + "Unrecognised token: b.json\n",
     1},
    {"ValueOptionLast", {"rules.json", "-b"}, "",
     kCommandLine + "Expected argument following -b\n", 1},
    {"ValueOptionFollowedByAnOption", {"--tag", "-s", "rules.json"}, "",
     kCommandLine + "Expected argument following --tag\n", 1},
    {"RawWithoutMime", {"-r", "rules.json"}, "",
     kCommandLine + ": -r (--raw) option requires specifying --mime option\n", 1},
    {"RawWithoutMimeOrRules", {"-r"}, "",
     kCommandLine + ": -r (--raw) option requires specifying --mime option\n", 1},
    {"NoRulesFile", {"-s"}, kUsage + "\n",
     kCommandLine + ": Please specify <normalization-rules-file>\n\n", 1},
    {"TraceAfterBenchmark", {"-b", "3", "--trace", "rules.json"}, "",
     kTerminated + "--trace option can't be used together with -b, --benchmark.\n", 1},
    {"BenchmarkAfterTrace", {"--trace", "--benchmark", "3", "rules.json"}, "",
     kTerminated + "-b, --benchmark options can't be used together with --trace.\n", 1},
    {"IterationCountWithoutDigits", {"-b", "many", "rules.json"}, "",
     kTerminated + "invalid stoul argument\n", 1},
    {"IterationCountAbove32Bits", {"-b", "4294967296", "rules.json"}, "",
     kTerminated + "stoul argument out of range\n", 1},
    {"UnknownMime", {"--mime", "plain", "rules.json"}, "", kTerminated + "Unknown mime type: plain\n",
     1},
    {"UnknownMimeWinsOverAMissingRulesFile", {"--mime="}, "", kTerminated + "Unknown mime type: \n",
     1},
    {"MissingRulesFile", {"/nonexistent-brennick-rules.json"}, "",
     kTerminated + "file not found: /nonexistent-brennick-rules.json\n", 1},
    {"UnwritableNotNormalizedFileEndsTheRunWithoutStatistics",
     {"-s", "-u", kNoSuchDir, BRENNICK_EXAMPLES "/rules.json"}, "",
     kTerminated + "brennick: can't open file for write access: " + kNoSuchDir + "\n", 1},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(CommandLines, ToolAnswerTest, ::testing::ValuesIn(kAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

// runTool's final argument asks for a start with no arguments at all, not even the program name.
TEST(ToolCommandLineTest, WithoutProgramArgumentsTheUsageHasNoHeader) {
    // No program name at all: the executable's name is empty, and the usage leaves out the
    // header that would name it.
    const ToolRun run = runTool({}, "", true);
    // The usage rows start at the help option's line; what comes before it in kUsage is the header
    // that names the executable.
    const std::string rows = kUsage.substr(kUsage.find("  -?, -h"));
    EXPECT_EQ(run.out, rows + "\n");
    // The error ends in a blank line, just as in the NoRulesFile row.
    EXPECT_EQ(run.err, kCommandLine + ": Please specify <normalization-rules-file>\n\n");
    EXPECT_EQ(run.status, 1);
}

}  // namespace
}  // namespace zv::siem::brennick::testing
