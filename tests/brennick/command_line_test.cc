#include "brennick/src/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zv::siem::brennick {
namespace {

// A parser over a few of every kind of component, and what a parse left in them.
struct Fixture {
    std::string exe = "unset";
    bool help = false;
    bool a = false;
    bool b = false;
    std::string value = "-";
    std::vector<std::string> calls;  // handler calls in order
    std::string first = "-";
    std::string second = "-";
    Parser parser;

    Fixture() {
        parser.exeName(exe)
            .help(help)
            .flag({"-a", "--all"}, a, "All.")
            .flag({"-b"}, b, "B.")
            .flag(
                {"-t"}, [this](bool flag) { calls.push_back(flag ? "t:true" : "t:false"); }, "T.")
            .option({"-o", "--out"}, "file", value, "Out.")
            .option(
                {"-n"}, "count", [this](const std::string& v) { calls.push_back("n:" + v); }, "N.")
            .argument("first", first, true)
            .argument("second", second, false);
    }

    ParseResult parse(std::vector<std::string> arguments) {
        std::vector<const char*> argv;
        for (const std::string& argument : arguments) argv.push_back(argument.c_str());
        argv.push_back(nullptr);
        return parser.parse(static_cast<int>(arguments.size()), argv.data());
    }

    // The state after a parse on one line, so a failing row shows all of it.
    std::string state() const {
        std::string text = "exe=" + exe + (help ? " help" : "") + (a ? " a" : "") +
                           (b ? " b" : "") + " o=" + value;
        for (const std::string& call : calls) text += " " + call;
        return text + " args=" + first + "," + second;
    }
};

struct ParseCase {
    std::vector<std::string> arguments;
    std::string expectedState;
    std::string expectedError;  // empty for a successful parse
};

TEST(CommandLineTest, ParsesEveryFormAndRefusesWithTheLibraryTexts) {
    const ParseCase cases[] = {
        {{"prog"}, "exe=prog o=- args=-,-", ""},
        {{"/usr/bin/prog", "x"}, "exe=prog o=- args=x,-", ""},
        {{"C:\\tools\\prog.exe", "x", "y"}, "exe=prog.exe o=- args=x,y", ""},
        {{"dir/", "x"}, "exe= o=- args=x,-", ""},
        // Values: next argument, "=", ":", a blank inside one argument; empty values too.
        {{"p", "-o", "f1", "-a"}, "exe=p a o=f1 args=-,-", ""},
        {{"p", "--out=f=2"}, "exe=p o=f=2 args=-,-", ""},
        {{"p", "-o:f:3"}, "exe=p o=f:3 args=-,-", ""},
        {{"p", "--out f4"}, "exe=p o=f4 args=-,-", ""},
        {{"p", "--out="}, "exe=p o= args=-,-", ""},
        {{"p", "-n", "-"}, "", "Expected argument following -n"},
        {{"p", "-n", "", "7"}, "exe=p o=- n:7 args=-,-", ""},
        // Grouped one-letter flags, a value option last in the group.
        {{"p", "-abt"}, "exe=p a b o=- t:true args=-,-", ""},
        {{"p", "-ban", "5", "x"}, "exe=p a b o=- n:5 args=x,-", ""},
        {{"p", "-ab=x"}, "", "Unrecognised token: -ab"},
        // Positional arguments in order, each once.
        {{"p", "x", "-a", "y"}, "exe=p a o=- args=x,y", ""},
        {{"p", "x", "y", "z"}, "", "Unrecognised token: z"},
        // Each option once, whichever of its names is used.
        {{"p", "-a", "--all"}, "", "Unrecognised token: --all"},
        {{"p", "-t", "-t"}, "", "Unrecognised token: -t"},
        {{"p", "-o", "1", "--out", "2"}, "", "Unrecognised token: --out"},
        // Unknown options, with the argument as written.
        {{"p", "--bogus"}, "", "Unrecognised token: --bogus"},
        {{"p", "-"}, "", "Unrecognised token: -"},
        {{"p", "--"}, "", "Unrecognised token: --"},
        {{"p", "-abz"}, "", "Unrecognised token: -z"},
        {{"p", "--All"}, "", "Unrecognised token: --All"},
        // A missing value: at the end, or an option in its place.
        {{"p", "-o"}, "", "Expected argument following -o"},
        {{"p", "--out", "-a"}, "", "Expected argument following --out"},
        {{"p", "-o", "--out=x"}, "", "Expected argument following -o"},
        // Help ends the parse, successfully, whatever follows; what comes before still counts.
        {{"p", "-a", "-h", "--bogus", "-o"}, "exe=p help a o=- args=-,-", ""},
        {{"p", "-?"}, "exe=p help o=- args=-,-", ""},
        {{"p", "--help=x", "y", "z", "w"}, "exe=p help o=- args=-,-", ""},
        {{"p", "--bogus", "-h"}, "", "Unrecognised token: --bogus"},
        // Empty arguments are skipped.
        {{"p", "", "x", ""}, "exe=p o=- args=x,-", ""},
    };
    for (const ParseCase& row : cases) {
        Fixture fixture;
        const ParseResult result = fixture.parse(row.arguments);
        std::string line = row.arguments[0];
        for (size_t i = 1; i < row.arguments.size(); ++i) line += " [" + row.arguments[i] + "]";
        if (row.expectedError.empty()) {
            EXPECT_TRUE(result) << line << ": " << result.errorMessage();
            EXPECT_EQ(fixture.state(), row.expectedState) << line;
        } else {
            EXPECT_FALSE(result) << line;
            EXPECT_EQ(result.errorMessage(), row.expectedError) << line;
        }
    }
}

TEST(CommandLineTest, NoProgramArgumentsGiveAnEmptyExecutableName) {
    Fixture fixture;
    const char* const argv[] = {nullptr};
    EXPECT_TRUE(fixture.parser.parse(0, argv));
    EXPECT_EQ(fixture.state(), "exe= o=- args=-,-");
    // Without a name the usage text has no header.
    std::ostringstream usage;
    fixture.parser.writeUsage(usage);
    EXPECT_EQ(usage.str().rfind("  -?, -h, --help", 0), 0u) << usage.str();
}

TEST(CommandLineTest, HandlerErrorsLeaveTheParseAtOnce) {
    std::string seen;
    bool after = false;
    Parser parser;
    parser
        .option(
            {"-x"}, "x", [](const std::string& v) { throw std::invalid_argument(v); }, "")
        .flag({"-y"}, after, "")
        .option({"-z"}, "z", seen, "");
    const char* const argv[] = {"p", "-z", "1", "-x", "bad", "-y", nullptr};
    try {
        (void)parser.parse(6, argv);
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "bad");
    }
    EXPECT_EQ(seen, "1");
    EXPECT_FALSE(after);
}

struct WrapCase {
    std::string text;
    size_t width;
    std::vector<std::string> lines;
};

TEST(CommandLineTest, WrapsColumnsAtBlanksPunctuationAndBrackets) {
    const WrapCase cases[] = {
        {"", 10, {}},
        {"short", 10, {"short"}},
        {"1234567890", 10, {"1234567890"}},
        {"12345678901", 10, {"123456789-", "01"}},
        {"12345 7890", 10, {"12345 7890"}},
        {"12345 78901", 10, {"12345", "78901"}},
        {"12345 789012", 10, {"12345", "789012"}},
        // A full-width line is kept when a blank follows it.
        {"1234567890 x", 10, {"1234567890", "x"}},
        // After punctuation, before an opening bracket, blanks at a break dropped.
        {"abc-defghijk", 10, {"abc-", "defghijk"}},
        {"ab,cdefghijk", 10, {"ab,", "cdefghijk"}},
        {"abcd(efghijk)", 10, {"abcd", "(efghijk)"}},
        {"abcd   <efghi", 10, {"abcd", "<efghi"}},
        // A word longer than the width is cut and marked.
        {"abcdefghijklmnopqrstuvwxyz", 10, {"abcdefghi-", "jklmnopqr-", "stuvwxyz"}},
        // Line feeds end lines.
        {"ab\ncd", 10, {"ab", "cd"}},
    };
    for (const WrapCase& row : cases) {
        EXPECT_EQ(wrapColumn(row.text, row.width), row.lines) << row.text;
    }
}

TEST(CommandLineTest, UsageLinesUpTwoColumnsWithoutTrailingBlanks) {
    std::string exe;
    std::string value;
    std::string required;
    std::string optional;
    bool flag = false;
    Parser parser;
    parser.exeName(exe)
        .flag({"-f"}, flag, "")
        .option({"-l", "--a-very-long-option-name-indeed"}, "its value", value,
                "The description, long enough to need a second and a third line of the right "
                "column.")
        .argument("in", required, true)
        .argument("out", optional, false);
    const char* const argv[] = {"/bin/tool", nullptr};
    ASSERT_TRUE(parser.parse(1, argv));
    std::ostringstream usage;
    parser.writeUsage(usage);
    // The option column is capped at 40, so the long option text wraps in it too.
    EXPECT_EQ(usage.str(),
              "usage:\n"
              "  tool <in> [<out>] options\n"
              "\n"
              "where options are:\n"
              "  -f\n"
              "  -l, --a-very-long-option-name-indeed      The description, long enough to\n"
              "  <its value>                               need a second and a third line of\n"
              "                                            the right column.\n");
}

}  // namespace
}  // namespace zv::siem::brennick
