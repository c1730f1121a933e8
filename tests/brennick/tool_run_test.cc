// The executable's runs over standard input with the example rules: the events it prints, raw
// wrapping with the not-normalized file and the statistics, lines that are not JSON objects, the
// trace lines and the benchmark lines.
#include "tool_run.h"

#include <gtest/gtest.h>
#include <re2/re2.h>

#include <sstream>
#include <string>
#include <vector>

namespace zv::siem::brennick::testing {
namespace {

const std::string kNotice = "Invalid input message type, check the -r option.\n";
const std::string kZeroUuid = "00000000-0000-0000-0000-000000000000";

std::string rules() { return examplePath("rules.json"); }
std::string messages() { return readFile(examplePath("messages.jsonl")); }

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string statistics(int normalized, int total, const char* normalizedPercent,
                       const char* notNormalizedPercent) {
    return "Normalized:     " + std::to_string(normalized) + " (" + normalizedPercent + "%)\n" +
           "Not normalized: " + std::to_string(total - normalized) + " (" + notNormalizedPercent +
           "%)\n" + "Total:          " + std::to_string(total) + "\n";
}

TEST(ToolRunTest, PrintsTheEventsOfTheExample) {
    // The event of every message that normalizes, members in the dictionary's order; the
    // "pam_unix" line matches no branch of the graph and prints nothing.
    const ToolRun run = runTool({rules()}, messages());
    EXPECT_EQ(run.out, readFile(examplePath("events.jsonl")));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(linesOf(run.out).size(), 6u);
}

TEST(ToolRunTest, WrapsRawLinesAndDumpsTheOnesNotNormalizedWithStatistics) {
    const TempFile dumpTemp("dump.jsonl");
    const std::string& dump = dumpTemp.path();
    const ToolRun run =
        runTool({"-r", "--mime", "text", "--tag", "sshd", "-s", "-u", dump, rules()},
                readFile(examplePath("sshd.log")));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, statistics(6, 7, "85.71", "14.29"));
    const std::vector<std::string> events = linesOf(run.out);
    ASSERT_EQ(events.size(), 6u);
    // No year in a syslog date: the year of the wrapped message's fixed receive time.
    EXPECT_EQ(
        events[5],
        R"({"mime":"text/plain","host":"LabSZ","tag":"sshd","pid":"24680",)"
        R"("taxonomy_version":"1.0","src_port":"49116","generator":"N19.0.1678",)"
        R"("src_ip":"119.137.62.142","action":"login","category":"authentication",)"
        R"("time":"1970-12-10T09:32:20Z","auth_method":"password","protocol":"ssh2",)"
        R"("input_id":")" +
            kZeroUuid +
            R"(","process":"sshd","user":"fztu",)"
            R"("recv_time":"1970-01-01T00:00:00Z","uuid":"00000000-0000-0000-0000-000000000006",)"
            R"("outcome":"success","recv_ipv4":"0.0.0.0","type":"norm","task_id":")" +
            kZeroUuid + R"(","normalized":true})");
    // The seventh line is kept as the wrapped message, with its identifier.
    EXPECT_EQ(
        readFile(dump),
        R"({"mime":"text/plain","tag":"sshd","input_id":")" + kZeroUuid +
            R"(","recv_time":"1970-01-01T00:00:00Z",)"
            R"("uuid":"00000000-0000-0000-0000-000000000007","recv_ipv4":"0.0.0.0",)"
            R"("type":"raw","body":"Dec 10 09:32:20 LabSZ sshd[24680]: pam_unix(sshd:session): )"
            R"x(session opened for user fztu by (uid=0)","task_id":")x" +
            kZeroUuid + R"(","normalized":false})" + "\n");
}

TEST(ToolRunTest, RawEmptyLineIsAMessageWithAnEmptyBody) {
    const ToolRun run = runTool({"-r", "--mime", "TEXT", "-s", rules()}, "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, statistics(0, 1, "0.00", "100.00"));
    EXPECT_EQ(run.status, 0);
}

TEST(ToolRunTest, LinesThatAreNoJsonObjectGetANoticeAndAreCountedNowhere) {
    const TempFile dumpTemp("dump.jsonl");
    const std::string& dump = dumpTemp.path();
    const std::string valid = linesOf(messages())[0];
    // An array, an empty line, a bare number, bad JSON, then a message without a body (it
    // reaches the runner and is not normalized) and a valid one.
    const ToolRun run = runTool({"-s", "--not-norm", dump, rules()},
                                "[1,2]\n\n42\nnot json\n{\"mime\":\"TEXT\"}\n" + valid + "\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, kNotice + kNotice + kNotice + kNotice + statistics(1, 2, "50.00", "50.00"));
    EXPECT_EQ(run.out, linesOf(readFile(examplePath("events.jsonl")))[0] + "\n");
    EXPECT_EQ(readFile(dump), "{\"mime\":\"TEXT\"}\n");
}

TEST(ToolRunTest, EveryLineGivesWhatItGivesAlone) {
    // The line loop fills one input record and one event line after line: nothing a line leaves
    // in them (extra members, corrections, "$" fields, a half-read text) reaches the next line,
    // also after messages so large that the tool gives back the memory they took once an
    // ordinary one follows.
    const std::vector<std::string> lines = linesOf(messages());
    const std::string extras = R"({"extra":"x","$kept":"y","corrections":{"time_delta":7200,)"
                               R"("field_defaults":{"site":"hq","user":"nobody"}},)";
    std::string members = "{";
    for (int i = 0; i < 30000; ++i) members += "\"k" + std::to_string(i) + "\":\"v\",";
    const std::vector<std::string> input = {extras + lines[0].substr(1),
                                            "not json",
                                            R"({"a":[1,{"b":)",
                                            "[1,2]",
                                            lines[1],
                                            R"({"mime":"TEXT","uuid":"no body"})",
                                            lines[6],
                                            extras + lines[2].substr(1),
                                            members + lines[4].substr(1),
                                            members + extras.substr(1) + lines[2].substr(1),
                                            lines[3],
                                            members + lines[6].substr(1),
                                            lines[5]};
    for (const bool dumped : {false, true}) {
        SCOPED_TRACE(dumped ? "with the not-normalized file" : "events only");
        const TempFile dumpTemp("dump.jsonl");
        const std::string& dump = dumpTemp.path();
        const std::vector<std::string> args = rulesArgs(rules(), dumped ? dump : "");
        ToolRun alone;
        std::string aloneDump;
        std::string together;
        for (const std::string& line : input) {
            const ToolRun run = runTool(args, line + "\n");
            alone.out += run.out;
            alone.err += run.err;
            if (dumped) aloneDump += readFile(dump);
            together += line + "\n";
        }
        const ToolRun run = runTool(args, together);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, alone.out);
        EXPECT_EQ(run.err, alone.err);
        if (dumped) {
            EXPECT_EQ(readFile(dump), aloneDump);
        }
        EXPECT_EQ(linesOf(run.out).size(), 7u);
    }
}

TEST(ToolRunTest, CarriageReturnAfterTheObjectAndAFinalLineWithoutFeed) {
    const std::vector<std::string> lines = linesOf(messages());
    const ToolRun run = runTool({rules()}, lines[0] + "\r\n" + lines[1]);
    const std::vector<std::string> events = linesOf(readFile(examplePath("events.jsonl")));
    EXPECT_EQ(run.out, events[0] + "\n" + events[1] + "\n");
    EXPECT_EQ(run.status, 0);
}

TEST(ToolRunTest, NotNormalizedFileIsEmptiedAtStartUp) {
    const TempFile dumpTemp("dump.jsonl");
    const std::string& dump = dumpTemp.path();
    writeFile(dump, "left from an earlier run\n");
    const ToolRun run = runTool({"-u", dump, rules()}, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readFile(dump), "");
}

TEST(ToolRunTest, TraceModeWritesOneLinePerMessageAndNoEvents) {
    const std::vector<std::string> lines = linesOf(messages());
    // A message that fails validation yields an empty trace line.
    const ToolRun run =
        runTool({"--trace", "-s", rules()}, "{\"mime\":\"TEXT\"}\n" + lines[0] + "\n" + lines[6]);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, statistics(1, 3, "33.33", "66.67"));
    EXPECT_EQ(run.out,
              "\n"
              "!2:0,3;!3:15,4;!4:5,5;!5:5,6;!6:5,7;!7:2,10,20,40,50,60;10;20;!40:7,41;!41:4,42;"
              "!42:9,43;!43:4,44;!44:14,45;!45;\n"
              "!2:0,3;!3:15,4;!4:5,5;!5:5,6;!6:5,7;!7:2,10,20,40,50,60;10;20;40;50;60;\n");
}

TEST(ToolRunTest, BenchmarkLinesCarryTheRateTheMessageAndTheEvent) {
    const std::vector<std::string> events = linesOf(readFile(examplePath("events.jsonl")));
    const TempFile dumpTemp("dump.jsonl");
    const std::string& dump = dumpTemp.path();
    const ToolRun run = runTool({"-b", "2", "-u", dump, rules()}, messages());
    EXPECT_EQ(run.status, 0);
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), 7u);
    const RE2 shape(R"re(\{"eps":(?:0|[1-9][0-9]*),"raw":(\{.*\})\})re");
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string rest;
        ASSERT_TRUE(RE2::FullMatch(lines[i], shape, &rest)) << lines[i];
        if (i < 6) {
            // "raw" is the message as parsed, "normalized" the event that printing shows.
            const std::string tail = ",\"normalized\":" + events[i];
            ASSERT_GT(rest.size(), tail.size());
            EXPECT_EQ(rest.substr(rest.size() - tail.size()), tail);
            EXPECT_EQ(rest.find("\"body\":"), rest.find("\"body\":\"Dec 10"));
        } else {
            // The message that is not normalized has no "normalized" member.
            EXPECT_EQ(rest + "\n", readFile(dump));
        }
    }
}

TEST(ToolRunTest, BenchmarkWithoutIterationsWritesARateOfZero) {
    const ToolRun run = runTool({"-b", "0", rules()}, messages());
    EXPECT_EQ(run.status, 0);
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), 7u);
    for (const std::string& line : lines) EXPECT_EQ(line.rfind("{\"eps\":0,\"raw\":{", 0), 0u);
}

TEST(ToolRunTest, DateTimeOutsideTheCalendarIsWrittenEmptyAndTheRunGoesOn) {
    // The branch "late" stores a date-time in the year 10000, which has no text form: the event
    // shows it as empty text, and the messages after it are still normalized.
    const TempFile badRulesTemp("rules.json");
    const std::string& badRules = badRulesTemp.path();
    writeFile(badRules, R"({"_build_info":{"version":"1","taxonomy_version":"1"},
        "vertices":[{"id":1,"token":"BEGIN"},{"id":2,"token":"FORMAT","value":"TEXT"},
          {"id":3,"token":"DATETIME_ISO8601","reference":"time"},
          {"id":4,"token":"WORD","value":"ok"},
          {"id":5,"token":"END","formula":{"type":"StatementList","substatements":[]}},
          {"id":6,"token":"WORD","value":"late"},
          {"id":7,"token":"END","formula":{"type":"StAssign","lvalue":"late","namespace":0,
            "rvalue":{"type":"Builtin","name":"win_ticks_to_datetime",
                      "args":[{"type":"Number","value":2650467744000000000}]}}}],
        "adjacency_list":[{"vertex_id":1,"adjacent_vertices":[2]},
          {"vertex_id":2,"adjacent_vertices":[3]},{"vertex_id":3,"adjacent_vertices":[4,6]},
          {"vertex_id":4,"adjacent_vertices":[5]},{"vertex_id":6,"adjacent_vertices":[7]}],
        "root_vertex":1})");
    const ToolRun run = runTool({"-r", "--mime", "TEXT", "-s", badRules},
                                "2020-01-01T00:00:00Z ok\n2020-01-01T00:00:01Z ok\n"
                                "2020-01-01T00:00:02Z late\n2020-01-01T00:00:03Z ok\n");
    const std::vector<std::string> events = linesOf(run.out);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_NE(events[2].find(R"("late":"")"), std::string::npos) << events[2];
    EXPECT_NE(events[3].find(R"("time":"2020-01-01T00:00:03Z")"), std::string::npos);
    EXPECT_EQ(run.err,
              "Normalized:     4 (100.00%)\nNot normalized: 0 (0.00%)\nTotal:          4\n");
    EXPECT_EQ(run.status, 0);
}

TEST(ToolRunTest, VersionLineNamesTheBareFileNameWhateverThePath) {
    const ToolRun run = runTool({"--version"});
    EXPECT_EQ(toolPath().front(), '/');
    EXPECT_EQ(run.out, "brennick version: 19.0.1678\n");
}

}  // namespace
}  // namespace zv::siem::brennick::testing
