// The examples and the rules guide, checked against the built executable.
//
// An example is `examples/` itself or one folder below it that holds a `command` file: one line,
// the arguments after `brennick` as a user types them from the repository root, then "<" and the
// input file (paths start with "examples/"; arguments hold no blanks). Its expected results sit
// beside the command: standard output in `events.jsonl` (or `stdout.txt` for output that is not
// events), standard error in `stderr.txt` (none: empty), the exit status in `exit-status` (none:
// 0), and for a `-u FILE` argument the file of that name in the folder; the run writes the -u file
// to a temporary path and compares it. All compare byte for byte. A folder may also hold
// `make-input`: one line, a shell command run from the repository root, whose standard output is
// the example's input file exactly. A folder may hold `fields.jsonl`: what each line of its input
// means, written by hand from the line: one line per input line, in order, either `null` (the line
// gives no event) or an object of members that the line's event must hold with those values, a
// member whose value is null being one the event must not hold.
//
// The guide shows files verbatim: a line that is only "`examples/PATH`:" followed by a fenced
// block shows the whole file (a `command` file is shown with "brennick " in front); a line
// "From `examples/PATH`:" followed by a fenced block shows consecutive whole lines of the file.
// Every example must be shown in the guide by its command. A table that follows a line
// "<!-- rows checked against examples/NAME -->" shows example lines: in each row the code spans of
// the second-to-last cell are texts of the example's input, and those of the last cell are what the
// event of the same line holds, paired in order. A line "Members of `examples/PATH`:" followed by
// a fenced block shows members of the event lines of that file, one a line: a member as the tool
// writes it ("key":value), which a line of the file holds, or `no "key"`, which none holds. Every
// builtin and every plugin is called by some example's rules. Each row of the guide's table of
// formula load errors, and each further error text that a row's cause names, is what the tool
// prints for a formula of that fault (one formula a text, below). Every link of the README and of
// docs/ leads to a heading or to a file or folder that exists.
#include <gtest/gtest.h>
#include <re2/re2.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "normalizer/rules/plugin_set.h"
#include "qzinterpreter/ast/node_list.h"
#include "rules_test_support.h"
#include "tool_run.h"
#include "values/json_reader.h"
#include "values/json_writer.h"

namespace zv::siem::brennick::testing {
namespace {

namespace fs = std::filesystem;

const std::string kSource = BRENNICK_SOURCE_DIR;
const std::string kGuide = "docs/rules.md";

std::string sourcePath(const std::string& relative) { return kSource + "/" + relative; }
bool exists(const std::string& relative) { return fs::exists(sourcePath(relative)); }

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The folder of the examples that show the ways out of the guide's first section.
const std::string kWaysOut = "examples/ways-out";

// The example folders relative to the repository root: "examples", its subfolders with a command
// and those of examples/ways-out, sorted.
std::vector<std::string> exampleFolders() {
    std::vector<std::string> folders;
    if (exists("examples/command")) folders.push_back("examples");
    for (const std::string& parent : {std::string("examples"), kWaysOut}) {
        if (!exists(parent)) continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(sourcePath(parent))) {
            const std::string folder = parent + "/" + entry.path().filename().string();
            if (entry.is_directory() && exists(folder + "/command")) folders.push_back(folder);
        }
    }
    std::sort(folders.begin(), folders.end());
    return folders;
}

struct Command {
    std::vector<std::string> args;
    std::string input;  // relative to the repository root
};

// Splits the one-line command at blanks; the paths under examples/ become absolute.
Command readCommand(const std::string& folder) {
    const std::string text = readFile(sourcePath(folder + "/command"));
    Command command;
    std::istringstream words(text);
    bool redirect = false;
    for (std::string word; words >> word;) {
        if (word == "<") {
            redirect = true;
        } else if (redirect) {
            command.input = word;
        } else {
            command.args.push_back(word.rfind("examples/", 0) == 0 ? sourcePath(word) : word);
        }
    }
    return command;
}

std::string readOr(const std::string& relative, const std::string& fallback) {
    return exists(relative) ? readFile(sourcePath(relative)) : fallback;
}

class ExampleTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ExampleTest, GivesItsExpectedOutputExactly) {
    const std::string folder = GetParam();
    const std::string commandText = readFile(sourcePath(folder + "/command"));
    ASSERT_EQ(linesOf(commandText).size(), 1u) << folder << "/command is not one line";
    Command command = readCommand(folder);
    ASSERT_FALSE(command.input.empty()) << folder << "/command names no input after <";
    ASSERT_TRUE(exists(command.input)) << command.input;

    // The -u file goes to a temporary path; its expected contents are the folder's file of the
    // same name.
    std::string dumpName;
    std::optional<TempFile> dump;
    for (size_t i = 0; i + 1 < command.args.size(); ++i) {
        if (command.args[i] == "-u" || command.args[i] == "--not-norm") {
            dumpName = fs::path(command.args[i + 1]).filename().string();
            dump.emplace(dumpName);
            command.args[i + 1] = dump->path();
        }
    }

    const bool events = exists(folder + "/events.jsonl");
    ASSERT_NE(events, exists(folder + "/stdout.txt"))
        << folder << " needs exactly one of events.jsonl and stdout.txt";
    const ToolRun run = runTool(command.args, readFile(sourcePath(command.input)));

    EXPECT_EQ(run.out, readFile(sourcePath(folder + (events ? "/events.jsonl" : "/stdout.txt"))));
    EXPECT_EQ(run.err, readOr(folder + "/stderr.txt", ""));
    EXPECT_EQ(std::to_string(run.status) + "\n", readOr(folder + "/exit-status", "0\n"));
    if (dump) {
        ASSERT_TRUE(exists(folder + "/" + dumpName)) << folder << " has no " << dumpName;
        EXPECT_EQ(readFile(dump->path()), readFile(sourcePath(folder + "/" + dumpName)));
    }
}

utils::Dynamic parsedLine(const std::string& line) {
    utils::Dynamic seed;
    return utils::parseJson(line.data(), line.size(), seed, false);
}

std::string compact(const utils::Dynamic& value) {
    std::string text;
    utils::writeCompactJson(value, text);
    return text;
}

// The events are in the order of their lines, so the lines that give one take them in turn.
TEST_P(ExampleTest, EventsHoldWhatTheirLinesMean) {
    const std::string folder = GetParam();
    if (!exists(folder + "/fields.jsonl")) return;
    const std::vector<std::string> meanings =
        linesOf(readFile(sourcePath(folder + "/fields.jsonl")));
    const std::vector<std::string> inputs =
        linesOf(readFile(sourcePath(readCommand(folder).input)));
    const std::vector<std::string> events = linesOf(readFile(sourcePath(folder + "/events.jsonl")));
    ASSERT_EQ(meanings.size(), inputs.size()) << folder << "/fields.jsonl: one line per input line";
    size_t next = 0;
    for (size_t i = 0; i < meanings.size(); ++i) {
        const std::string where = folder + "/fields.jsonl:" + std::to_string(i + 1);
        if (meanings[i] == "null") continue;
        const utils::Dynamic meaning = parsedLine(meanings[i]);
        ASSERT_EQ(meaning.kind(), utils::Dynamic::DICTIONARY) << where << " is no object";
        ASSERT_LT(next, events.size()) << where << ": the line gives no event";
        const utils::Dynamic event = parsedLine(events[next++]);
        ASSERT_EQ(event.kind(), utils::Dynamic::DICTIONARY) << where;
        for (const auto& member : meaning.asDictionary()) {
            const std::string name = member.key.toStdString();
            const utils::Dynamic* got = event.asDictionary().findValue(member.key);
            if (member.value.kind() == utils::Dynamic::NIL) {
                EXPECT_EQ(got, nullptr)
                    << where << ": the event holds \"" << name << "\":" << compact(*got);
            } else if (got == nullptr) {
                ADD_FAILURE() << where << ": the event has no \"" << name << "\"";
            } else {
                EXPECT_TRUE(*got == member.value)
                    << where << ": \"" << name << "\" is " << compact(*got) << ", meant "
                    << compact(member.value);
            }
        }
    }
    EXPECT_EQ(next, events.size()) << folder << ": more events than lines meant to give one";
}

std::string testName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param == "examples" ? "top" : info.param.substr(9);
    std::replace_if(
        name.begin(), name.end(),
        [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleTest, ::testing::ValuesIn(exampleFolders()), testName);

// The standard output and exit status of a shell command run from the repository root.
std::pair<std::string, int> runShell(const std::string& command) {
    FILE* pipe = popen(("cd '" + kSource + "' && " + command).c_str(), "r");
    if (pipe == nullptr) return {"", -1};
    std::string out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int status = pclose(pipe);
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// The guide shows how such an input is made from a file the user has; the command must still
// make it byte for byte.
TEST(ExampleInputTest, MakeInputCommandGivesTheInputFile) {
    int commands = 0;
    for (const std::string& folder : exampleFolders()) {
        if (!exists(folder + "/make-input")) continue;
        ++commands;
        const std::string text = readFile(sourcePath(folder + "/make-input"));
        ASSERT_EQ(linesOf(text).size(), 1u) << folder << "/make-input is not one line";
        const auto [out, status] = runShell(linesOf(text)[0]);
        EXPECT_EQ(status, 0) << folder << "/make-input";
        EXPECT_EQ(out, readFile(sourcePath(readCommand(folder).input))) << folder << "/make-input";
    }
    EXPECT_GT(commands, 0) << "no example has a make-input";
}

// One file shown in the guide: the line of its marker, the path and the block's lines.
struct Shown {
    size_t line;
    bool excerpt;
    std::string path;
    std::vector<std::string> block;
};

std::vector<Shown> shownFiles(const std::vector<std::string>& guide) {
    static const RE2 marker(R"((From )?`(examples/[^`]*[^`/])`:)");
    std::vector<Shown> shown;
    for (size_t i = 0; i < guide.size(); ++i) {
        std::string from;
        std::string path;
        if (!RE2::FullMatch(guide[i], marker, &from, &path)) continue;
        Shown file{i + 1, !from.empty(), path, {}};
        size_t j = i + 1;
        while (j < guide.size() && guide[j].empty()) ++j;
        if (j < guide.size() && guide[j].rfind("```", 0) == 0) {
            for (++j; j < guide.size() && guide[j] != "```"; ++j) file.block.push_back(guide[j]);
        } else {
            ADD_FAILURE() << kGuide << ":" << file.line << ": no code block after " << file.path;
        }
        shown.push_back(file);
    }
    return shown;
}

bool containsRun(const std::vector<std::string>& lines, const std::vector<std::string>& run) {
    if (run.empty()) return false;
    return std::search(lines.begin(), lines.end(), run.begin(), run.end()) != lines.end();
}

TEST(GuideTest, ShowsEveryExampleFileAsItIs) {
    const std::vector<std::string> guide = linesOf(readFile(sourcePath(kGuide)));
    ASSERT_FALSE(guide.empty()) << kGuide;
    const std::vector<Shown> shown = shownFiles(guide);
    for (const Shown& file : shown) {
        const std::string where = kGuide + ":" + std::to_string(file.line) + ": " + file.path;
        if (!fs::is_regular_file(sourcePath(file.path))) {
            ADD_FAILURE() << where << " is not a file";
            continue;
        }
        std::string text = readFile(sourcePath(file.path));
        if (fs::path(file.path).filename() == "command") text = "brennick " + text;
        if (file.excerpt) {
            EXPECT_TRUE(containsRun(linesOf(text), file.block)) << where << " has no such lines";
        } else {
            std::string block;
            for (const std::string& line : file.block) block += line + "\n";
            EXPECT_EQ(block, text) << where << " differs from the file";
        }
    }
    for (const std::string& folder : exampleFolders()) {
        const bool named = std::any_of(shown.begin(), shown.end(), [&](const Shown& file) {
            return !file.excerpt && file.path == folder + "/command";
        });
        EXPECT_TRUE(named) << kGuide << " does not show " << folder << "/command";
    }
}

// Top-level members of one compact JSON line, as the tool writes them: "key":value.
bool holdsMember(const std::string& line, const std::string& member) {
    for (const char* before : {"{", ","}) {
        for (const char* after : {",", "}"}) {
            if (line.find(before + member + after) != std::string::npos) return true;
        }
    }
    return false;
}

bool holdsKey(const std::string& line, const std::string& key) {
    return line.find("{" + key + ":") != std::string::npos ||
           line.find("," + key + ":") != std::string::npos;
}

// Members shown from an event file: a line "Members of `examples/PATH`:" and a fenced block whose
// lines are each a top-level member as the tool writes it ("key":value), which a line of the file
// holds, or `no "key"`, a member that no line of the file holds.
TEST(GuideTest, ShowsEventMembersAsTheToolWritesThem) {
    static const RE2 marker(R"(Members of `(examples/[^`]+)`:)");
    static const RE2 absent(R"(no ("[^"]+"))");
    const std::vector<std::string> guide = linesOf(readFile(sourcePath(kGuide)));
    for (size_t i = 0; i < guide.size(); ++i) {
        std::string path;
        if (!RE2::FullMatch(guide[i], marker, &path)) continue;
        const std::string where = kGuide + ":" + std::to_string(i + 1) + ": " + path;
        ASSERT_TRUE(exists(path)) << where << " does not exist";
        const std::vector<std::string> file = linesOf(readFile(sourcePath(path)));
        size_t j = i + 1;
        while (j < guide.size() && guide[j].empty()) ++j;
        ASSERT_TRUE(j < guide.size() && guide[j].rfind("```", 0) == 0) << where << ": no block";
        for (++j; j < guide.size() && guide[j] != "```"; ++j) {
            const std::string& shown = guide[j];
            std::string key;
            if (RE2::FullMatch(shown, absent, &key)) {
                EXPECT_TRUE(
                    std::none_of(file.begin(), file.end(),
                                 [&](const std::string& line) { return holdsKey(line, key); }))
                    << where << " has " << key;
            } else {
                EXPECT_TRUE(
                    std::any_of(file.begin(), file.end(),
                                [&](const std::string& line) { return holdsMember(line, shown); }))
                    << where << " has no member " << shown;
            }
        }
    }
}

// The calls of builtins and plugins in a formula: "Builtin" or "StBuiltin", name, argument count.
using Call = std::tuple<std::string, std::string, size_t>;

void collectCalls(const utils::Dynamic& value, std::set<Call>& calls) {
    if (value.kind() == utils::Dynamic::LIST) {
        for (const utils::Dynamic& element : value.asList()) collectCalls(element, calls);
        return;
    }
    if (value.kind() != utils::Dynamic::DICTIONARY) return;
    const utils::Dynamic::Dictionary& node = value.asDictionary();
    const utils::Dynamic* type = node.findValue(utils::Dynamic::String("type"));
    const utils::Dynamic* name = node.findValue(utils::Dynamic::String("name"));
    const utils::Dynamic* args = node.findValue(utils::Dynamic::String("args"));
    if (type != nullptr && name != nullptr && args != nullptr &&
        type->kind() == utils::Dynamic::STRING && name->kind() == utils::Dynamic::STRING &&
        args->kind() == utils::Dynamic::LIST) {
        calls.emplace(type->asString().toStdString(), name->asString().toStdString(),
                      args->asList().size());
    }
    for (const auto& member : node) collectCalls(member.value, calls);
}

struct BuiltinRow {
    const char* call;  // "Builtin" for a function, "StBuiltin" for a procedure
    size_t arity;
    std::vector<std::string> keywords;
};

// clang-format off
#define QZ_GUIDE_FUNCTION(X, Name, N, ...) BuiltinRow{"Builtin", N, {__VA_ARGS__}},
#define QZ_GUIDE_PROCEDURE(X, Name, N, ...) BuiltinRow{"StBuiltin", N, {__VA_ARGS__}},
#define QZ_GUIDE_SKIP(X, ...)
const BuiltinRow kBuiltinRows[] = {
    QZ_DISPATCH_TABLE(QZ_GUIDE_FUNCTION, QZ_GUIDE_PROCEDURE, QZ_GUIDE_SKIP, unused)};
#undef QZ_GUIDE_FUNCTION
#undef QZ_GUIDE_PROCEDURE
#undef QZ_GUIDE_SKIP
// clang-format on

// Every builtin and every plugin is called by an example formula, so the guide shows each at work.
TEST(GuideTest, ExamplesCallEveryBuiltinAndEveryPlugin) {
    std::set<Call> calls;
    for (const std::string& folder : exampleFolders()) {
        for (const fs::directory_entry& entry : fs::directory_iterator(sourcePath(folder))) {
            if (entry.path().extension() != ".json") continue;
            utils::Dynamic seed;
            collectCalls(utils::parseJson(utils::Dynamic::String(readFile(entry.path().string())),
                                          seed, false),
                         calls);
        }
    }
    for (const BuiltinRow& row : kBuiltinRows) {
        EXPECT_TRUE(std::any_of(row.keywords.begin(), row.keywords.end(),
                                [&](const std::string& keyword) {
                                    return calls.count({row.call, keyword, row.arity}) != 0;
                                }))
            << "no example calls the builtin " << row.keywords[0];
    }
    const qzinterpreter::PluginRegistry plugins = normalizer::makePluginRegistry();
    for (const auto& plugin : plugins.functions) {
        EXPECT_EQ(calls.count({"Builtin", plugin->name(), plugin->argumentCount()}), 1u)
            << "no example calls the plugin " << plugin->name() << " with "
            << plugin->argumentCount();
    }
    for (const auto& plugin : plugins.procedures) {
        EXPECT_EQ(calls.count({"StBuiltin", plugin->name(), plugin->argumentCount()}), 1u)
            << "no example calls the plugin " << plugin->name();
    }
}

// The code spans of a markdown table cell, in order.
std::vector<std::string> codeSpans(const std::string& cell) {
    std::vector<std::string> spans;
    for (size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open)) {
        const size_t close = cell.find('`', open + 1);
        if (close == std::string::npos) break;
        spans.push_back(cell.substr(open + 1, close - open - 1));
        open = close + 1;
    }
    return spans;
}

std::vector<std::string> tableCells(const std::string& row) {
    std::vector<std::string> cells;
    std::istringstream in(row.substr(1));
    for (std::string cell; std::getline(in, cell, '|');) cells.push_back(cell);
    return cells;
}

// A text as it stands inside a JSON string of a JSON-messages input.
std::string jsonEscaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

TEST(GuideTest, TableRowsShowLinesOfTheirExample) {
    static const RE2 marker(R"(<!-- rows checked against (examples/[^ ]+) -->)");
    const std::vector<std::string> guide = linesOf(readFile(sourcePath(kGuide)));
    int tables = 0;
    for (size_t i = 0; i < guide.size(); ++i) {
        std::string folder;
        if (!RE2::FullMatch(guide[i], marker, &folder)) continue;
        ++tables;
        ASSERT_TRUE(exists(folder + "/command")) << kGuide << ":" << i + 1 << ": " << folder;
        const std::string input = readCommand(folder).input;
        const bool jsonInput = fs::path(input).extension() == ".jsonl";
        const std::vector<std::string> inputs = linesOf(readFile(sourcePath(input)));
        const std::vector<std::string> events =
            linesOf(readFile(sourcePath(folder + "/events.jsonl")));
        // The header and the delimiter row come first.
        for (size_t row = i + 3; row < guide.size() && guide[row].rfind("|", 0) == 0; ++row) {
            const std::string where = kGuide + ":" + std::to_string(row + 1);
            const std::vector<std::string> cells = tableCells(guide[row]);
            ASSERT_GE(cells.size(), 2u) << where;
            const std::vector<std::string> texts = codeSpans(cells[cells.size() - 2]);
            const std::vector<std::string> stored = codeSpans(cells[cells.size() - 1]);
            EXPECT_FALSE(texts.empty()) << where << " shows no example";
            ASSERT_EQ(texts.size(), stored.size()) << where;
            for (size_t k = 0; k < texts.size(); ++k) {
                bool found = false;
                for (size_t line = 0; line < inputs.size() && line < events.size(); ++line) {
                    const std::string text = jsonInput ? jsonEscaped(texts[k]) : texts[k];
                    found = found || (inputs[line].find(text) != std::string::npos &&
                                      events[line].find(stored[k]) != std::string::npos);
                }
                EXPECT_TRUE(found) << where << ": no line of " << folder << " reads " << texts[k]
                                   << " into " << stored[k];
            }
        }
    }
    EXPECT_GT(tables, 0) << kGuide << " has no checked table";
}

// A formula that fails to load: the row of the guide's table of load errors that explains it (the
// text its first cell quotes), the END vertex's "formula" as JSON ("" for none), and the start of
// what the tool prints after "what(): " for it: the row's own text, or a text its cause names.
struct LoadError {
    std::string row;
    std::string formula;
    std::string printed;
};

namespace formula = siem::testing::formula;

// The formula {x = rvalue}.
std::string assigning(const std::string& rvalue) {
    return formula::statements({formula::assign("x", rvalue)});
}
// A "replace" whose pattern is the String literal of that text.
std::string replacing(const std::string& pattern) {
    return assigning(formula::call("replace", {formula::text("a"), formula::text("b"),
                                               formula::text(pattern), formula::number(0)}));
}
// A switch over 1 with one case given as JSON, well-formed or not.
std::string switching(const std::string& oneCase) {
    return formula::statements(
        {R"({"type": "StSwitch", "var": {"type": "Number", "value": 1}, "cases": [)" + oneCase +
         "]}"});
}
// An index with that JSON as its "list_illusion".
std::string indexing(const std::string& listIllusion) {
    return assigning(R"({"type": "Index", "expr": {"type": "Variable", "name": "v"}, )"
                     R"("idx_expr": {"type": "Number", "value": 0}, "list_illusion": )" +
                     listIllusion + "}");
}

const std::string kReason = "Can't instantiate AST node. Reason: ";
const std::string kCriteria =
    "The actual type of following AST node doesn't satisfy expected type criteria (expected type "
    "is: ";
const std::string kNameless = kReason + "the property 'name' contains unexpected value type.";
const std::string kUnknownType = kReason + "unknown AST node type: ";
const std::string kArgumentCount =
    kReason + "Incorrect builting/function call: number of arguments doesn't match";
const std::string kNoPlugin = kReason + "can't find requested plugin (name: ";
const std::string kInconsistent =
    kReason + "inconsistient content of properties: 'value' and 'type'.";
const std::string kNonEmpty = kReason + "'name' property must be non-empty string.";
const std::string kCaseBody = kReason + "can't process field 'case_body' - ";
const std::string kReplace = "QZ builtin 'replace': third arguement type must be string literal.";
const std::string kNamespaces = "Incompatible AST, number of namespaces using inside AST: ";
const std::string kNegative = kReason + "'namespace' property must be a positive integer or zero.";
const std::string kDeprecated =
    "The AST node EqualsVariableString is deprecated and isn't supported anymore.";
const std::string kCaseInsensitive =
    "Unexpected request for instantiation of CaseInsensitiveString has encountered.";
const std::string kListIllusion =
    kReason + "'list_illusion' property, if present, must be boolean.";
const std::string kAppend = "QZ builtin 'append': first argument must be a variable reference.";
const std::string kEscape = "Only Glob Special Charactiers may be esacped.";
const std::string kBackslash =
    "Unexpected end of Glob Expression: unescaped backslash is encountered.";
const std::string kRange = "Invalid range in bracket expression.";

const std::string kEmpty = formula::statements({});

const LoadError kLoadErrors[] = {
    {"makeFormulaAst, formula has inacceptable format: 'NIL'", "",
     "makeFormulaAst, formula has inacceptable format: 'NIL'"},
    {"makeFormulaAst, formula has inacceptable format: 'NIL'", formula::quote("x"),
     "makeFormulaAst, formula has inacceptable format: 'STRING'"},
    {kNameless, assigning(R"({"type": "Variable"})"), kNameless},
    {kUnknownType, assigning(R"({"type": "if"})"), kUnknownType + "if"},
    {kCriteria + "'Statement')", formula::statements({formula::number(1)}),
     kCriteria + "'Statement')"},
    {kCriteria + "'Statement')", assigning(formula::exitStatement()), kCriteria + "'Expression')"},
    {kCriteria + "'Statement')",
     formula::statements(
         {formula::statementIf(formula::boolean(true), formula::exitStatement(), kEmpty)}),
     kCriteria + "'StatementList')"},
    {kCriteria + "'Statement')",
     switching(R"({"case_cond": {"type": "Variable", "name": "v"}, "case_body": )" + kEmpty + "}"),
     kCriteria + "'Atom')"},
    {kArgumentCount, assigning(formula::call("upper", {})), kArgumentCount},
    {kNoPlugin, assigning(formula::call("csv", {formula::text("a"), formula::text(",")})),
     kNoPlugin + "'csv', number of params: 2)."},
    {kInconsistent, assigning(R"({"type": "Float", "value": 2})"), kInconsistent},
    {kNonEmpty, assigning(formula::var("")), kNonEmpty},
    {kNonEmpty, formula::statements({formula::assign("", formula::null())}),
     kReason + "'lvalue' property must be non-empty string."},
    {kReason + "node has inacceptable type: ", assigning(R"({"type": "List", "value": [5]})"),
     kReason + "node has inacceptable type: 5"},
    // A scalar in place of a node is named, and no node follows: the text ends with an empty line.
    {kReason + "node has inacceptable type: ",
     switching(R"({"case_cond": {"type": "Number", "value": 1}, "case_body": 0})"),
     kReason + "node has inacceptable type: 0, expected type is Json Dictionary. Corresponding AST "
               "node:\n\n"},
    {kReason + "node has inacceptable type: ",
     assigning(formula::call("upper", {formula::quote("a")})),
     kReason + "node has inacceptable type: a, expected type is Json Dictionary. Corresponding AST "
               "node:\n\n"},
    {kCaseBody, switching(R"({"case_cond": {"type": "Number", "value": 1}})"), kCaseBody},
    {kCaseBody, switching("5"), kCaseBody},
    {kCaseBody, switching(R"({"case_body": )" + kEmpty + "}"),
     kReason + "can't process field 'case_cond' - "},
    {kReplace,
     assigning(formula::call("replace", {formula::text("a"), formula::text("b"), formula::var("p"),
                                         formula::number(0)})),
     kReplace},
    {kNamespaces, assigning(formula::var("v", 1)), kNamespaces + "1"},
    {kNegative, assigning(formula::var("v", -1)), kNegative},
    {kNegative, assigning(R"({"type": "Variable", "name": "v", "namespace": "0"})"),
     kReason + "the property 'namespace' contains unexpected value type."},
    {kDeprecated, assigning(R"({"type": "EqualsVariableString", "name": "v", "value": "a"})"),
     kDeprecated},
    {kDeprecated, assigning(R"({"type": "NotEqualsVariableNull", "name": "v"})"),
     "The AST node NotEqualsVariableNull is deprecated and isn't supported anymore."},
    {kCaseInsensitive, assigning(R"({"type": "CaseInsensitiveString", "value": "a"})"),
     kCaseInsensitive},
    {kListIllusion, indexing("1"), kListIllusion},
    {kListIllusion, indexing("null"), kListIllusion},
    {kAppend,
     formula::statements(
         {formula::statementCall("append", {formula::var("v"), formula::number(1)})}),
     kAppend},
    {kAppend,
     formula::statements(
         {formula::statementCall("remove", {formula::text("v"), formula::number(1)})}),
     "QZ builtin 'remove': first argument must be a variable reference."},
    {kEscape, replacing(R"(\a)"), kEscape},
    {kBackslash, replacing(R"(a\)"), kBackslash},
    {kRange, replacing("[z-a]"), kRange},
    {kRange, replacing("[[:foo:]]"), "Invalid character class."},
};

// The texts that the first cells quote in the table after "The other errors of a formula:".
std::vector<std::string> loadErrorRows(const std::vector<std::string>& guide) {
    std::vector<std::string> rows;
    auto line = std::find(guide.begin(), guide.end(), "The other errors of a formula:");
    if (line == guide.end()) return rows;
    ++line;
    while (line != guide.end() && line->empty()) ++line;
    // The header and the delimiter row come first.
    for (line += 2; line < guide.end() && line->rfind("|", 0) == 0; ++line) {
        const std::string cell = tableCells(*line).at(0);
        const size_t open = cell.find('"');
        const size_t close = cell.rfind('"');
        rows.push_back(open < close ? cell.substr(open + 1, close - open - 1) : cell);
    }
    return rows;
}

// A rules file of one JSON graph whose END vertex holds the formula, or no "formula" for "".
std::string rulesWithFormula(const std::string& formula) {
    namespace rules = normalizer::testing;
    if (!formula.empty()) return rules::rulesFile({{"", rules::structuredGraph("JSON", formula)}});
    return rules::rulesFile({{"", rules::graph({rules::vertex(1, "BEGIN"),
                                                rules::vertex(2, "FORMAT", R"("value":"JSON")"),
                                                rules::vertex(3, "END")},
                                               {{1, {2}}, {2, {3}}}, 1)}});
}

// Every row of the guide's table of formula load errors, and every further text that a row's cause
// names, is what the tool prints for a formula of that fault.
TEST(GuideTest, LoadErrorTableGivesWhatTheToolPrints) {
    const std::vector<std::string> rows = loadErrorRows(linesOf(readFile(sourcePath(kGuide))));
    ASSERT_FALSE(rows.empty()) << kGuide << " has no table of formula load errors";
    for (const std::string& row : rows) {
        EXPECT_TRUE(std::any_of(std::begin(kLoadErrors), std::end(kLoadErrors),
                                [&](const LoadError& error) { return error.row == row; }))
            << "no formula here fails with the guide's row " << row;
    }
    for (const LoadError& error : kLoadErrors) {
        EXPECT_NE(std::find(rows.begin(), rows.end(), error.row), rows.end())
            << kGuide << " has no row " << error.row;
        const TempFile rules("load_error_rules.json");
        writeFile(rules.path(), rulesWithFormula(error.formula));
        const ToolRun run = runTool({rules.path()});
        const std::string expected = "Terminated due to exception, what(): " + error.printed;
        EXPECT_EQ(run.err.substr(0, expected.size()), expected) << error.formula;
        EXPECT_EQ(run.status, 1) << error.formula;
    }
}

// The points of the guide's first section: each line that begins "- " with the lines that
// continue it, and the guide line it begins on.
std::vector<std::pair<size_t, std::string>> trapPoints(const std::vector<std::string>& guide) {
    std::vector<std::pair<size_t, std::string>> points;
    auto line =
        std::find(guide.begin(), guide.end(), "## Where a wrong event comes without notice");
    if (line == guide.end()) return points;
    for (++line; line != guide.end() && line->rfind("## ", 0) != 0; ++line) {
        if (line->rfind("- ", 0) == 0) {
            points.emplace_back(line - guide.begin() + 1, *line);
        } else if (!points.empty() && line->rfind("  ", 0) == 0) {
            points.back().second += " " + *line;
        }
    }
    return points;
}

// Every point of the first section names the examples under examples/ways-out that show its way
// out working on the lines it is meant for, each with the meaning of its lines, or says it has
// "No way out"; and every such example is named by a point.
TEST(GuideTest, EveryWayOutOfTheFirstSectionIsAnExampleWithItsLinesMeaning) {
    static const RE2 named(R"(`(examples/ways-out/[a-z0-9-]+)/?`)");
    const std::vector<std::pair<size_t, std::string>> points =
        trapPoints(linesOf(readFile(sourcePath(kGuide))));
    ASSERT_FALSE(points.empty()) << kGuide << " has no points in its first section";
    std::set<std::string> shown;
    for (const auto& [line, point] : points) {
        const std::string where = kGuide + ":" + std::to_string(line);
        re2::StringPiece rest(point);
        std::string folder;
        int examples = 0;
        while (RE2::FindAndConsume(&rest, named, &folder)) {
            ++examples;
            shown.insert(folder);
            EXPECT_TRUE(exists(folder + "/command")) << where << ": " << folder << " is no example";
            EXPECT_TRUE(exists(folder + "/fields.jsonl"))
                << where << ": " << folder << " has no fields.jsonl";
        }
        EXPECT_TRUE(examples > 0 || point.find("No way out") != std::string::npos)
            << where << " names no example of its way out";
    }
    for (const std::string& folder : exampleFolders()) {
        if (folder.rfind(kWaysOut + "/", 0) == 0) {
            EXPECT_TRUE(shown.count(folder)) << "no point of the first section names " << folder;
        }
    }
}

// The anchor a markdown renderer gives a heading: lower case, punctuation but "-" and "_" dropped,
// blanks turned into "-".
std::string headingAnchor(const std::string& heading) {
    std::string anchor;
    for (const char c : heading) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '_' || byte >= 0x80) {
            anchor += static_cast<char>(std::tolower(byte));
        } else if (c == ' ') {
            anchor += '-';
        }
    }
    return anchor;
}

std::set<std::string> headingAnchors(const std::vector<std::string>& lines) {
    static const RE2 heading(R"(#+ (.*))");
    std::set<std::string> anchors;
    bool fenced = false;
    for (const std::string& line : lines) {
        if (line.rfind("```", 0) == 0) fenced = !fenced;
        std::string text;
        if (!fenced && RE2::FullMatch(line, heading, &text)) anchors.insert(headingAnchor(text));
    }
    return anchors;
}

// The documents whose links are checked: the README and the markdown files of docs/.
std::vector<std::string> markdownDocuments() {
    std::vector<std::string> documents;
    for (const fs::directory_entry& entry : fs::directory_iterator(sourcePath("docs"))) {
        if (entry.path().extension() == ".md") {
            documents.push_back("docs/" + entry.path().filename().string());
        }
    }
    std::sort(documents.begin(), documents.end());
    documents.insert(documents.begin(), "README.md");
    return documents;
}

// Every link of the README and of docs/ leads somewhere: a link to a heading, of its own document
// or of another, to a heading there; a relative link to a file or folder, to one in the
// repository. Links with a scheme (https:, mailto:) are not followed.
TEST(GuideTest, EveryLinkLeadsToAHeadingOrAFile) {
    static const RE2 link(R"(\]\(([^)#]*)(?:#([^)]*))?\))");
    static const RE2 scheme(R"([a-z]+:.*)");
    const std::vector<std::string> documents = markdownDocuments();
    ASSERT_TRUE(std::count(documents.begin(), documents.end(), kGuide)) << kGuide;
    std::map<std::string, std::set<std::string>> anchors;  // of each linked document
    const auto headingsOf = [&](const std::string& document) -> const std::set<std::string>& {
        if (!anchors.count(document)) {
            anchors[document] = headingAnchors(linesOf(readFile(sourcePath(document))));
        }
        return anchors[document];
    };
    ASSERT_TRUE(headingsOf(kGuide).count("where-a-wrong-event-comes-without-notice"));
    for (const std::string& document : documents) {
        const std::string text = readFile(sourcePath(document));
        re2::StringPiece rest(text);
        std::string target;
        std::string anchor;
        while (RE2::FindAndConsume(&rest, link, &target, &anchor)) {
            if (RE2::FullMatch(target, scheme)) continue;
            const std::string where =
                document + " links to " + target + (anchor.empty() ? "" : "#" + anchor);
            const std::string file =
                target.empty()
                    ? document
                    : (fs::path(document).parent_path() / target).lexically_normal().string();
            if (file.rfind("..", 0) == 0 || !exists(file)) {
                ADD_FAILURE() << where << ", which is no file or folder of the repository";
            } else if (!anchor.empty()) {
                EXPECT_TRUE(fs::path(file).extension() == ".md" && headingsOf(file).count(anchor))
                    << where << ", which no heading gives";
            }
        }
    }
}

}  // namespace
}  // namespace zv::siem::brennick::testing
