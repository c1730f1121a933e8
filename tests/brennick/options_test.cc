/*
 * Checks the command-line parser that makeCommandLineParser builds over a CliOptions record. Each
 * table row goes through run, which turns the outcome into one string: the record's dump on
 * success, the parser's own error text, or the text of an exception a handler threw through the
 * parse. The rows cover the accepted option forms: short and long names, values attached with "="
 * or ":", bundled short flags, and a trailing value. They also cover the refusals. Further tests
 * try parseIterationCount on its own and the help and version writers, each run after a parse has
 * filled the record.
 */
#include "brennick/src/options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "expected_help.h"

namespace zv::siem::brennick {
namespace {

// The record on one line, so that a failing row shows every field.
std::string dump(const CliOptions& o) {
    // The mode is printed as its integer value, and each flag appears only when set. A record with
    // no options set therefore dumps exactly as kDefaults, with the program name already cut to
    // its last path part, as the "/opt/x/bin/brennick" row shows.
    std::ostringstream text;
    text << "mode=" << static_cast<int>(o.mode) << " exe=" << o.exeName << (o.help ? " help" : "")
         << (o.version ? " version" : "") << (o.verboseVersion ? " verbose" : "")
         << (o.raw ? " raw" : "") << " mime=" << o.mime << " tag=" << o.tag
         << (o.stat ? " stat" : "") << " notnorm=" << o.notNormFile << " rules=" << o.rulesFile
         << " n=" << o.iterations;
    return text.str();
}

// What parsing the arguments ends with: the record's dump, "error: " and the command-line error
// text, or "throws <kind>: " and the text of an error raised by a handler.
std::string run(const std::vector<std::string>& arguments) {
    // The pointers refer to the strings in arguments, so that vector must outlive the parse. The
    // closing nullptr follows main's argv convention, and argc counts only the real entries.
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    CliOptions options;
    const Parser parser = makeCommandLineParser(options);
    try {
        // A command-line error comes back as a false result. An error raised inside an option's
        // handler leaves parse as an exception instead, and is caught below by its kind. Any other
        // exception type escapes and fails the test.
        const ParseResult result = parser.parse(static_cast<int>(arguments.size()), argv.data());
        if (!result) return "error: " + result.errorMessage();
    } catch (const std::invalid_argument& error) {
        return std::string("throws invalid_argument: ") + error.what();
    } catch (const std::out_of_range& error) {
        return std::string("throws out_of_range: ") + error.what();
    } catch (const std::runtime_error& error) {
        return std::string("throws runtime_error: ") + error.what();
    }
    // Reached only when the parse succeeded, so the dump shows what the handlers stored.
    return dump(options);
}

// A parse of the program name alone: mode 0, every text empty, and one iteration.
constexpr char kDefaults[] = "mode=0 exe=brennick mime= tag= notnorm= rules= n=1";

struct RunCase {
    std::vector<std::string> arguments;
    std::string expected;
};

// In "-rs -b:12", r and s are flags and b takes the value after ":", giving mode 2 and n=12. In
// "-srb 7", b closes the bundle, so it takes the next argument. The "=" form keeps everything
// after the first "=", so "--tag=a=b" gives the tag "a=b". MIME names are matched without regard
// to case and stored as full types.
TEST(OptionsTest, FillsTheRecordFromEveryOptionForm) {
    const RunCase cases[] = {
        {{"brennick"}, kDefaults},
        {{"/opt/x/bin/brennick", "r.json"},
         "mode=0 exe=brennick mime= tag= notnorm= rules=r.json n=1"},
        {{"brennick", "-r", "--mime", "JSON", "--tag", " My Tag ", "-s", "-u", "nn.txt", "r"},
         "mode=0 exe=brennick raw mime=application/json tag= My Tag  stat notnorm=nn.txt rules=r "
         "n=1"},
        {{"brennick", "--raw", "--mime=text/PLAIN", "--tag=a=b", "--stat", "--not-norm:f", "r"},
         "mode=0 exe=brennick raw mime=text/plain tag=a=b stat notnorm=f rules=r n=1"},
        {{"brennick", "-rs", "-b:12", "r"},
         "mode=2 exe=brennick raw mime= tag= stat notnorm= rules=r n=12"},
        {{"brennick", "-srb", "7", "r"},
         "mode=2 exe=brennick raw mime= tag= stat notnorm= rules=r n=7"},
        {{"brennick", "--trace", "-v", "--verbose-version"},
         "mode=1 exe=brennick version verbose mime= tag= notnorm= rules= n=1"},
        {{"brennick", "--benchmark", "0"}, "mode=2 exe=brennick mime= tag= notnorm= rules= n=0"},
        // The MIME option checks its value even without the raw option.
        {{"brennick", "--mime", "Text"},
         "mode=0 exe=brennick mime=text/plain tag= notnorm= rules= n=1"},
        {{"brennick", "--mime", "eventLOG"},
         "mode=0 exe=brennick mime=application/x-zv-eventlog tag= notnorm= rules= n=1"},
        {{"brennick", "--mime", "tabular"},
         "mode=0 exe=brennick mime=text/csv tag= notnorm= rules= n=1"},
        {{"brennick", "--mime", "XML"},
         "mode=0 exe=brennick mime=text/xml tag= notnorm= rules= n=1"},
        {{"brennick", "--mime", "Application/X-ZV-EventLog"},
         "mode=0 exe=brennick mime=application/x-zv-eventlog tag= notnorm= rules= n=1"},
        // Help stops the parse: nothing after it is examined.
        {{"brennick", "-s", "-h", "--bogus", "-b"},
         "mode=0 exe=brennick help mime= tag= stat notnorm= rules= n=1"},
        {{"brennick", "--help", "--trace"},
         "mode=0 exe=brennick help mime= tag= notnorm= rules= n=1"},
        {{"brennick", "-?"}, "mode=0 exe=brennick help mime= tag= notnorm= rules= n=1"},
    };
    // Streaming the expected text names the failing row in the report.
    for (const RunCase& row : cases) EXPECT_EQ(run(row.arguments), row.expected) << row.expected;
}

// A flag given twice and a second file name are both "Unrecognised token". A value that starts
// with "-" is not taken as an option's value, so "-b -5" reports a missing argument. The
// trace/benchmark conflict is worded from the side of whichever option came second.
TEST(OptionsTest, RefusesWithTheExactTexts) {
    const RunCase cases[] = {
        // Reported by the parser, as command-line errors.
        {{"brennick", "-s", "-s"}, "error: Unrecognised token: -s"},
        {{"brennick", "-s", "--stat"}, "error: Unrecognised token: --stat"},
        {{"brennick", "--bogus", "-h"}, "error: Unrecognised token: --bogus"},
        {{"brennick", "a.json", "b.json"}, "error: Unrecognised token: b.json"},
        {{"brennick", "-x"}, "error: Unrecognised token: -x"},
        {{"brennick", "--trace", "--trace"}, "error: Unrecognised token: --trace"},
        {{"brennick", "-b"}, "error: Expected argument following -b"},
        {{"brennick", "--not-norm", "-s"}, "error: Expected argument following --not-norm"},
        {{"brennick", "--mime"}, "error: Expected argument following --mime"},
        {{"brennick", "-b", "-5"}, "error: Expected argument following -b"},
        // Raised by the handlers, passing through the parse.
        {{"brennick", "--trace", "-b", "3"},
         "throws runtime_error: -b, --benchmark options can't be used together with --trace."},
        {{"brennick", "-b", "3", "--trace"},
         "throws runtime_error: --trace option can't be used together with -b, --benchmark."},
        {{"brennick", "-b", "many"}, "throws invalid_argument: invalid stoul argument"},
        {{"brennick", "-b", "4294967296"}, "throws out_of_range: stoul argument out of range"},
        {{"brennick", "--mime", "txt"}, "throws runtime_error: Unknown mime type: txt"},
        {{"brennick", "--mime", "csv"}, "throws runtime_error: Unknown mime type: csv"},
        {{"brennick", "--mime", "plain"}, "throws runtime_error: Unknown mime type: plain"},
        {{"brennick", "--mime", " JSON"}, "throws runtime_error: Unknown mime type:  JSON"},
        {{"brennick", "--mime="}, "throws runtime_error: Unknown mime type: "},
        // The first error ends the parse.
        {{"brennick", "--mime", "bad", "-s", "-s"}, "throws runtime_error: Unknown mime type: bad"},
        {{"brennick", "-s", "-s", "--mime", "bad"}, "error: Unrecognised token: -s"},
    };
    // Same check as above; the first error met ends the parse, as the last two rows show.
    for (const RunCase& row : cases) EXPECT_EQ(run(row.arguments), row.expected) << row.expected;
}

// With argc 0 there is no program name, so exeName stays empty while the parse still succeeds.
TEST(OptionsTest, NoProgramArgumentsLeaveTheDefaults) {
    CliOptions options;
    const Parser parser = makeCommandLineParser(options);
    const char* const argv[] = {nullptr};
    EXPECT_TRUE(parser.parse(0, argv));
    EXPECT_EQ(dump(options), "mode=0 exe= mime= tag= notnorm= rules= n=1");
}

struct CountCase {
    std::string text;
    std::string expected;  // the number, or the error text
};

// The table shows how counts are read. Leading C-locale whitespace and one sign are skipped, and
// digits are read up to the first non-digit, so "12abc" gives 12, "0x10" gives 0 and "1e3" gives
// 1. A minus sign negates modulo 2^32, so "-1" gives 4294967295 and "-4294967295" gives 1.
// Anything outside 32 bits is out of range.
TEST(OptionsTest, ReadsIterationCountsAsA32BitUnsignedLong) {
    const CountCase cases[] = {
        {"0", "0"},
        {"1", "1"},
        {"12abc", "12"},
        {"4294967295", "4294967295"},
        {"0004294967295", "4294967295"},
        {" \t\n\v\f\r42", "42"},
        {"+42", "42"},
        {"-1", "4294967295"},
        {"-4294967295", "1"},
        {"-0", "0"},
        {"0x10", "0"},
        {"1e3", "1"},
        {"99999999999999999999999999", "stoul argument out of range"},
        {"4294967296", "stoul argument out of range"},
        {"-4294967296", "stoul argument out of range"},
        {"", "invalid stoul argument"},
        {"abc", "invalid stoul argument"},
        {"+", "invalid stoul argument"},
        {"- 1", "invalid stoul argument"},
        {"+-1", "invalid stoul argument"},
        {"\xA0"
         "1",
         "invalid stoul argument"},
    };
    for (const CountCase& row : cases) {
        std::string result;
        try {
            // Both error kinds are turned into their what() text, so a single column holds either
            // a number or an error.
            result = std::to_string(parseIterationCount(row.text));
        } catch (const std::invalid_argument& error) {
            result = error.what();
        } catch (const std::out_of_range& error) {
            result = error.what();
        }
        // The brackets make leading whitespace and odd bytes visible in the failure report.
        EXPECT_EQ(result, row.expected) << "[" << row.text << "]";
    }
}

// The parse must run first so that options.help is set and the parser holds its options. The text
// writeHelp produces is then compared whole with kHelp.
TEST(OptionsTest, WritesHelpByteForByte) {
    CliOptions options;
    const Parser parser = makeCommandLineParser(options);
    const char* const argv[] = {"../build/release/src/brennick/brennick", "-h", nullptr};
    ASSERT_TRUE(parser.parse(2, argv));
    ASSERT_TRUE(options.help);
    std::ostringstream help;
    writeHelp(help, parser);
    EXPECT_EQ(help.str(), zv::siem::brennick::testing::kHelp);
}

// writeVersion and writeVerboseVersion use the exeName that the parse cut down from
// "/usr/local/bin/brennick". The verbose form adds a second line.
TEST(OptionsTest, WritesVersionLinesWithTheBareExecutableName) {
    CliOptions options;
    const Parser parser = makeCommandLineParser(options);
    const char* const argv[] = {"/usr/local/bin/brennick", "-v", nullptr};
    ASSERT_TRUE(parser.parse(2, argv));
    std::ostringstream version;
    writeVersion(version, options);
    EXPECT_EQ(version.str(), "brennick version: 19.0.1678\n");
    std::ostringstream verbose;
    writeVerboseVersion(verbose, options);
    EXPECT_EQ(verbose.str(), "brennick version: 19.0.1678\nqzinterpreter version: 8.0.504\n");
}

}  // namespace
}  // namespace zv::siem::brennick
