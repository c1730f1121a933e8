// The "submessage" procedure: an inner message normalized with another graph into the same
// record, the outer formula stopped when it is not, arguments of other kinds ignored, and the
// nesting depth capped.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "rules_test_support.h"

namespace zv::siem::normalizer::testing {
namespace {

// Graph "" (JSON) copies "$msg" to "msg", calls submessage("$mime", "$graph", msg), then marks
// that it went on.
const Json kOuter =
    statements({timeFrom("$ts"), assign("msg", var("$msg")),
                statementCall("submessage", {var("$mime"), var("$graph"), var("msg")}),
                assign("after", text("yes"))});

// FORMAT -> WORD "first" -> REST "msg" -> END: the REST token stores under the key that holds
// the body, before the WORD token stores from the same text.
Json innerText() {
    return graph(
        {vertex(1, "BEGIN"), vertex(2, "FORMAT", R"("value":"TEXT")"),
         vertex(3, "WORD", R"("reference":"first")"), vertex(4, "REST", R"("reference":"msg")"),
         vertex(5, "END", R"("formula":)" + assign("inner", text("text")))},
        {{1, {2}}, {2, {3}}, {3, {4}}, {4, {5}}}, 1);
}

// Graph "loop" (JSON) adds one to "n" and calls itself.
const Json kLoop =
    statements({assign("n", call("+", {var("n"), number(1)})),
                statementCall("submessage", {text("JSON"), text("loop"), text("{}")})});

Json rules() {
    return rulesFile(
        {{"", structuredGraph("JSON", kOuter)},
         {"inner_json", structuredGraph("JSON", assign("inner", var("$x")))},
         {"inner_xml", structuredGraph("XML", assign("inner", index(var("$r"), text("!"))))},
         {"inner_text", innerText()},
         {"inner_fail",
          structuredGraph("JSON", statements({assign("inner", text("ran")), unknownStatement()}))},
         {"inner_exit",
          structuredGraph("JSON", statements({assign("inner", text("exit")), exitStatement(),
                                              assign("never", number(1))}))},
         {"loop", structuredGraph("JSON", kLoop)}});
}

// The outer message: its body carries the inner message's mime, graph and body.
std::string outer(const std::string& mime, const std::string& graphName, const Json& inner,
                  const std::string& more = "") {
    const Json body =
        R"({"ts":0,"mime":)" + mime + R"(,"graph":)" + graphName + R"(,"msg":)" + inner + "}";
    return R"({"mime":"JSON","body":)" + quote(body) + (more.empty() ? "" : "," + more) + "}";
}

struct SubmessageCase {
    const char* name;
    std::string message;
    NormalizationStatus status;
    std::string event;
};

// A failing row prints as its name, not as a dump of its bytes.
void PrintTo(const SubmessageCase& c, std::ostream* os) { *os << c.name; }

class SubmessageTest : public ::testing::TestWithParam<SubmessageCase> {};

TEST_P(SubmessageTest, NormalizesIntoTheSameRecord) {
    static const LoadedRules loaded = loadRulesText(rules());
    NormalizerRunner runner = makeBasicRunner(loaded);
    const Outcome outcome = normalizeMessage(runner, GetParam().message);
    EXPECT_EQ(outcome.status, GetParam().status);
    EXPECT_EQ(outcome.event, GetParam().event);
}

const std::string kLongText = "first " + std::string(200, 'r');

const SubmessageCase kCases[] = {
    {"JsonInnerMessage", outer(R"("json")", R"("inner_json")", quote(R"({"x":" inner "})")),
     NormalizationStatus::Normalized,
     R"({"mime":"JSON","taxonomy_version":"7.0","inner":"inner","generator":"N19.0.1678",)"
     R"("after":"yes","time":"1970-01-01T00:00:00Z","msg":"{\"x\":\" inner \"}","type":"norm",)"
     R"("normalized":true})"},
    {"XmlInnerMessage", outer(R"("text/xml")", R"("inner_xml")", quote("<r> v </r>")),
     NormalizationStatus::Normalized,
     R"({"mime":"JSON","taxonomy_version":"7.0","inner":"v","generator":"N19.0.1678",)"
     R"("after":"yes","time":"1970-01-01T00:00:00Z","msg":"<r> v </r>","type":"norm",)"
     R"("normalized":true})"},
    {"TextInnerMessageStoresOverItsOwnBody",
     outer(R"("TEXT")", R"("inner_text")", quote(kLongText)), NormalizationStatus::Normalized,
     R"({"mime":"JSON","taxonomy_version":"7.0","inner":"text","generator":"N19.0.1678",)"
     R"("after":"yes","time":"1970-01-01T00:00:00Z","msg":")" +
         std::string(200, 'r') + " " + kLongText +
         R"(","first":"first","type":"norm","normalized":true})"},
    {"UnknownGraphStopsTheFormula", outer(R"("JSON")", R"("nowhere")", quote("{}")),
     NormalizationStatus::NotNormalized,
     R"({"$graph":"nowhere","mime":"JSON","$msg":"{}","time":"1970-01-01T00:00:00Z",)"
     R"("msg":"{}","$mime":"JSON","$ts":0})"},
    {"UnknownMimeStopsTheFormula", outer(R"("application/pdf")", R"("inner_json")", quote("{}")),
     NormalizationStatus::NotNormalized,
     R"({"$graph":"inner_json","mime":"JSON","$msg":"{}",)"
     R"("time":"1970-01-01T00:00:00Z","msg":"{}","$mime":"application/pdf","$ts":0})"},
    {"InnerFailureStopsTheFormula", outer(R"("JSON")", R"("inner_fail")", quote("{}")),
     NormalizationStatus::NotNormalized,
     R"({"$graph":"inner_fail","mime":"JSON","$msg":"{}","inner":"ran",)"
     R"("time":"1970-01-01T00:00:00Z","msg":"{}","$mime":"JSON","$ts":0})"},
    {"InnerExitCountsAsSuccess", outer(R"("JSON")", R"("inner_exit")", quote("{}")),
     NormalizationStatus::Normalized,
     R"({"mime":"JSON","taxonomy_version":"7.0","inner":"exit","generator":"N19.0.1678",)"
     R"("after":"yes","time":"1970-01-01T00:00:00Z","msg":"{}","type":"norm","normalized":true})"},
    {"ArgumentsOfOtherKindsDoNothing", outer("null", R"("inner_json")", "5"),
     NormalizationStatus::Normalized,
     R"({"mime":"JSON","taxonomy_version":"7.0","generator":"N19.0.1678","after":"yes",)"
     R"("time":"1970-01-01T00:00:00Z","msg":5,"type":"norm","normalized":true})"},
    {"EndlessRecursionStopsAtTheDepthCap",
     outer(R"("JSON")", R"("loop")", quote("{}"), R"("corrections":{"field_defaults":{"n":0}})"),
     NormalizationStatus::NotNormalized,  // Thirty-two nested runs of "loop" each add one; the
                                          // thirty-third call is refused.
     R"({"$graph":"loop","mime":"JSON","$msg":"{}","n":32,"time":"1970-01-01T00:00:00Z",)"
     R"("msg":"{}","$mime":"JSON","$ts":0})"},
};
INSTANTIATE_TEST_SUITE_P(Calls, SubmessageTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SubmessageTraceTest, InnerTextTokensTraceOnTheOuterMessagesLine) {
    const LoadedRules loaded = loadRulesText(rules());
    std::ostringstream trace;
    NormalizerRunner runner = makeTracingRunner(loaded, trace);
    EXPECT_EQ(
        normalizeMessage(runner, outer(R"("TEXT")", R"("inner_text")", quote("first rest"))).status,
        NormalizationStatus::Normalized);
    EXPECT_EQ(trace.str(), "!2:0,3;!3:5,4;!4:4,5;!5;\n");
}

// The last read of a "$" variable in a formula may take the value (the runner drops it
// afterwards), but not in a sub-message's formula: the outer formula still reads the record.
TEST(SubmessageTest, InnerFormulaLeavesTheOuterFieldsItReads) {
    const Json outerFormula =
        statements({timeFrom("$ts"),
                    statementCall("submessage", {text("JSON"), text("inner_copy"), text("{}")}),
                    assign("after", var("$x"))});
    const LoadedRules loaded = loadRulesText(
        rulesFile({{"", structuredGraph("JSON", outerFormula)},
                   {"inner_copy", structuredGraph("JSON", assign("inner", var("$x")))}}));
    NormalizerRunner runner = makeBasicRunner(loaded);
    const Outcome outcome = normalizeMessage(
        runner, R"({"mime":"JSON","body":)" + quote(R"({"ts":0,"x":"the outer value"})") + "}");
    EXPECT_EQ(outcome.status, NormalizationStatus::Normalized);
    EXPECT_NE(outcome.event.find(R"("inner":"the outer value")"), std::string::npos)
        << outcome.event;
    EXPECT_NE(outcome.event.find(R"("after":"the outer value")"), std::string::npos)
        << outcome.event;
}

}  // namespace
}  // namespace zv::siem::normalizer::testing
