// The runner end to end: per message type a small rules file and messages with the exact event
// line expected (member order included), the status of each validation failure, the trace lines,
// and untrusted XML bodies.
#include "normalizer/normalizer_runner.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "normalizer/context/normalization_context.h"
#include "rules_test_support.h"
#include "values/json_writer.h"

namespace zv::siem::normalizer::testing {
namespace {

using utils::Dynamic;

// One message run through a runner. The name only labels failures. The status and the event line
// are exact expectations, and the event is compared as text, so the order of its members matters
// as much as its values.
struct EventCase {
    const char* name;
    std::string message;
    NormalizationStatus status;
    std::string event;
};

// Loads the rules once and builds one basic runner, then passes every case through that same
// runner in list order. EXPECT rather than ASSERT is used, so a mismatch reports the case name and
// the remaining cases still run.
void expectEvents(const Json& rules, std::initializer_list<EventCase> cases) {
    const LoadedRules loaded = loadRulesText(rules);
    NormalizerRunner runner = makeBasicRunner(loaded);
    for (const EventCase& c : cases) {
        const Outcome outcome = normalizeMessage(runner, c.message);
        EXPECT_EQ(outcome.status, c.status) << c.name;
        EXPECT_EQ(outcome.event, c.event) << c.name;
    }
}

// The message object with the body given as raw text.
std::string message(const std::string& mime, const std::string& body,
                    const std::string& more = "") {
    // The body is quoted as a JSON string, so it reaches the runner as raw text. The uuid is
    // always "u1". When given, more is pasted in as raw member text after a comma, such as
    // "\"tag\":\"t\"", so it must be well-formed JSON members on its own.
    return R"({"uuid":"u1","mime":)" + quote(mime) + R"(,"body":)" + quote(body) +
           (more.empty() ? "" : "," + more) + "}";
}

// Reads body members through "$" names: the time from $ts, user from $user, the k member of the
// $obj object into nested, and the plain record field site into site_seen. No "$" member shows up
// in a successful event line below, so the formula can write through them without leaving them in
// the output.
const Json kJsonFormula =
    statements({timeFrom("$ts"), assign("user", var("$user")),
                assign("nested", index(var("$obj"), text("k"))), assign("site_seen", var("site"))});

// In the first case the body user "  alice " comes out as "alice", so imported strings are
// trimmed. Repeated names merge objects, and the first scalar stays. An array body yields
// NoTimeField, while a scalar body, a truncated body or a repeated name of another kind yields
// NotNormalized with only mime and uuid left.
TEST(NormalizerRunnerTest, JsonBodies) {
    const Json rules = rulesFile({{"", structuredGraph("JSON", kJsonFormula)}});
    expectEvents(
        rules,
        {{"MembersImportedTrimmedAndDollarFieldsRemoved",
          message("application/json", R"({"ts":1500000000,"user":"  alice ","obj":{"k":"v"}})"),
          NormalizationStatus::Normalized,
          R"({"mime":"application/json","taxonomy_version":"7.0","generator":"N19.0.1678",)"
          R"("time":"2017-07-14T02:40:00Z","user":"alice","uuid":"u1","type":"norm","nested":"v",)"
          R"("normalized":true})"},
         {"MessageFieldsAndDefaultsWinOverNothingButFillGaps",
          message("JSON", R"({"ts":1500000000,"user":"body"})",
                  R"("$user":"message","corrections":{"field_defaults":{"site":"hq","user":"d"}})"),
          NormalizationStatus::Normalized,
          R"({"mime":"JSON","taxonomy_version":"7.0","site_seen":"hq","generator":"N19.0.1678",)"
          R"("time":"2017-07-14T02:40:00Z","user":"message","site":"hq","uuid":"u1","type":"norm",)"
          R"("normalized":true})"},
         // A message that holds "$" fields of its own keeps them against the body's members: an
         // object is not merged with the body's, a scalar does not clash with a body object.
         {"MessageDollarObjectIsNotMergedWithTheBodys",
          message("JSON", R"({"ts":0,"obj":{"k":"body","x":1}})", R"("$obj":{"a":1})"),
          NormalizationStatus::Normalized,
          R"({"mime":"JSON","taxonomy_version":"7.0","generator":"N19.0.1678",)"
          R"("time":"1970-01-01T00:00:00Z","uuid":"u1","type":"norm","normalized":true})"},
         {"MessageDollarScalarStaysAgainstABodyObject",
          message("JSON", R"({"ts":0,"user":{"name":"body"}})", R"("$user":"message")"),
          NormalizationStatus::Normalized,
          R"({"mime":"JSON","taxonomy_version":"7.0","generator":"N19.0.1678",)"
          R"("time":"1970-01-01T00:00:00Z","user":"message","uuid":"u1","type":"norm",)"
          R"("normalized":true})"},
         {"RawLineFlagsAreReplaced",
          message("JSON", R"({"ts":0})", R"("normalized":false,"type":"raw","tag":"t")"),
          NormalizationStatus::Normalized,
          R"({"mime":"JSON","tag":"t","taxonomy_version":"7.0","generator":"N19.0.1678",)"
          R"("time":"1970-01-01T00:00:00Z","uuid":"u1","type":"norm","normalized":true})"},
         {"CorrectionsOfAnotherKindStay", message("JSON", R"({"ts":0})", R"("corrections":"none")"),
          NormalizationStatus::Normalized,
          R"({"mime":"JSON","corrections":"none","taxonomy_version":"7.0",)"
          R"("generator":"N19.0.1678","time":"1970-01-01T00:00:00Z","uuid":"u1","type":"norm",)"
          R"("normalized":true})"},
         {"ArrayBodyIsTheFieldDollar", message("JSON", "[1,2]"), NormalizationStatus::NoTimeField,
          R"({"mime":"JSON","uuid":"u1"})"},
         {"ScalarBodyIsNotNormalized", message("JSON", "5"), NormalizationStatus::NotNormalized,
          R"({"mime":"JSON","uuid":"u1"})"},
         {"BodyFailingHalfwayLeavesTheRecordAsItWas",
          message("JSON", R"({"ts":1,"user":"a","obj":{"k":)"), NormalizationStatus::NotNormalized,
          R"({"mime":"JSON","uuid":"u1"})"},
         {"RepeatedNamesMergeAsInTheBodyAlone",
          message("JSON",
                  R"({"ts":0,"obj":{"k":"v"},"obj":{"k":"w","x":1},"user":"u","user":"v"})"),
          NormalizationStatus::Normalized,
          R"({"mime":"JSON","taxonomy_version":"7.0","generator":"N19.0.1678",)"
          R"("time":"1970-01-01T00:00:00Z","user":"u","uuid":"u1","type":"norm","nested":"v",)"
          R"("normalized":true})"},
         {"RepeatedNameOfAnotherKindFailsTheBody",
          message("JSON", R"({"ts":0,"user":"u","user":{"x":1}})"),
          NormalizationStatus::NotNormalized, R"({"mime":"JSON","uuid":"u1"})"}});
}

// Under the TABULAR graph, a text/csv body is parsed as JSON and the whole value is visible as
// "$", so all comes out as [1,"a"]. The same body under the JSON mime finds no graph in this rules
// file and stays NotNormalized.
TEST(NormalizerRunnerTest, TabularBodiesAreReadAsJson) {
    const Json formula = statements(
        {assign("time", call("epoch_to_datetime", {number(0)})), assign("all", var("$"))});
    expectEvents(rulesFile({{"", structuredGraph("TABULAR", formula)}}),
                 {{"ArrayBody", message("text/csv", R"([1,"a"])"), NormalizationStatus::Normalized,
                   R"({"mime":"text/csv","taxonomy_version":"7.0","generator":"N19.0.1678",)"
                   R"("time":"1970-01-01T00:00:00Z","all":[1,"a"],"uuid":"u1","type":"norm",)"
                   R"("normalized":true})"},
                  {"JsonMimeHasNoNormalizer", message("JSON", "[1]"),
                   NormalizationStatus::NotNormalized, R"({"mime":"JSON","uuid":"u1"})"}});
}

// Reads System members and EventData directly through "$" names. The expectations show that a
// message's own $UserData "old" is replaced by the body's UserData, while a message's own $EventID
// object is kept against the System member of the same name.
TEST(NormalizerRunnerTest, EventLogBodies) {
    const Json formula =
        statements({timeFrom("$Seconds"), assign("event_id", var("$EventID")),
                    assign("data", var("$Data")), assign("user_data", var("$UserData"))});
    // Data holds a named " bob ", an unnamed "y" and a second "User" entry. The expected data is
    // {"User":"bob"}: the first value of a repeated name is kept and trimmed, the unnamed entry is
    // dropped, and the top-level "Other" is not imported.
    const std::string body = R"({"Event":{"System":{"EventID":4624,"Seconds":1500000000},)"
                             R"("EventData":{"Data":[{"Name":"User","text":" bob "},{"text":"y"},)"
                             R"({"Name":"User","text":"second"}]},"UserData":{"x":1}},"Other":2})";
    // When the entries do not all carry names, Data becomes a list of their texts, with null for
    // an entry that has no text. A plain Data member inside System wins over EventData. A body
    // without Event, or an array body, imports nothing.
    expectEvents(
        rulesFile({{"", structuredGraph("EVENTLOG", formula)}}),
        {{"SystemDataAndUserData", message("EVENTLOG", body, R"("$UserData":"old")"),
          NormalizationStatus::Normalized,
          R"({"mime":"EVENTLOG","data":{"User":"bob"},"taxonomy_version":"7.0",)"
          R"("generator":"N19.0.1678","user_data":{"x":1},"time":"2017-07-14T02:40:00Z",)"
          R"("event_id":4624,"uuid":"u1","type":"norm","normalized":true})"},
         {"UnnamedDataAsAList",
          message(
              "application/x-zv-eventlog",
              R"({"Event":{"System":{"Seconds":0},"EventData":{"Data":[{"text":"y"},"z",{"Name":"n"}]}}})"),
          NormalizationStatus::Normalized,
          R"({"mime":"application/x-zv-eventlog","data":["y","z",null],)"
          R"("taxonomy_version":"7.0","generator":"N19.0.1678","time":"1970-01-01T00:00:00Z",)"
          R"("uuid":"u1","type":"norm","normalized":true})"},
         {"SystemMemberNamedDataWins",
          message("EVENTLOG", R"({"Event":{"System":{"Data":"sys","Seconds":0},)"
                              R"("EventData":{"Data":{"Name":"User","text":"x"}}}})"),
          NormalizationStatus::Normalized,
          R"({"mime":"EVENTLOG","data":"sys","taxonomy_version":"7.0","generator":"N19.0.1678",)"
          R"("time":"1970-01-01T00:00:00Z","uuid":"u1","type":"norm","normalized":true})"},
         // The message's own "$" fields keep their values: a System object is not merged in.
         {"MessageDollarObjectIsNotMergedWithASystemMember",
          message("EVENTLOG", R"({"Event":{"System":{"EventID":{"b":2},"Seconds":0}}})",
                  R"("$EventID":{"m":1})"),
          NormalizationStatus::Normalized,
          R"({"mime":"EVENTLOG","taxonomy_version":"7.0","generator":"N19.0.1678",)"
          R"("time":"1970-01-01T00:00:00Z","event_id":{"m":1},"uuid":"u1","type":"norm",)"
          R"("normalized":true})"},
         {"WithoutEventNothingIsImported", message("EVENTLOG", R"({"x":1})"),
          NormalizationStatus::NoTimeField, R"({"mime":"EVENTLOG","uuid":"u1"})"},
         {"ArrayIsNotAnEventLog", message("EVENTLOG", "[]"), NormalizationStatus::NotNormalized,
          R"({"mime":"EVENTLOG","uuid":"u1"})"}});
}

TEST(NormalizerRunnerTest, XmlBodies) {
    // The "!" key holds an element's text. In the expected doc, attributes appear as "@" names,
    // repeated elements become an array, and the text " 1500000000 " is stored trimmed before
    // number() turns it into seconds.
    const Json seconds =
        index(index(index(var("$Event"), text("System")), text("Seconds")), text("!"));
    const Json formula =
        statements({assign("time", call("epoch_to_datetime", {call("number", {seconds})})),
                    assign("doc", var("$Event"))});
    // An empty body or plain text gives NoTimeField rather than NotNormalized, with no time member
    // in the event, so these bodies do not fail the run the way a broken JSON body does.
    expectEvents(
        rulesFile({{"", structuredGraph("XML", formula)}}),
        {{"ElementsAttributesAndText",
          message("text/xml",
                  R"(<Event xmlns="urn:x"><System><Seconds> 1500000000 </Seconds></System>)"
                  R"(<Data Name="a">1</Data><Data Name="b">2</Data></Event>)"),
          NormalizationStatus::Normalized,
          R"({"mime":"text/xml","taxonomy_version":"7.0","generator":"N19.0.1678",)"
          R"("time":"2017-07-14T02:40:00Z","doc":{"Data":[{"@Name":"a","!":"1"},)"
          R"({"@Name":"b","!":"2"}],"@xmlns":"urn:x","System":{"Seconds":{"!":"1500000000"}}},)"
          R"("uuid":"u1","type":"norm","normalized":true})"},
         {"EmptyBodyImportsNothing", message("XML", ""), NormalizationStatus::NoTimeField,
          R"({"mime":"XML","uuid":"u1"})"},
         {"NotXmlImportsNothing", message("XML", "plain text"), NormalizationStatus::NoTimeField,
          R"({"mime":"XML","uuid":"u1"})"}});
}

TEST(NormalizerRunnerTest, UntrustedXmlIsNeitherExpandedNorFetched) {
    // The time is fixed at zero so each case is Normalized whatever the body holds, leaving doc to
    // show only what the XML parser produced for element a.
    const Json formula = statements(
        {assign("time", call("epoch_to_datetime", {number(0)})), assign("doc", var("$a"))});
    // Builds nested entity declarations. l0 is "lol", and each of l1 to l9 holds ten references to
    // the level below. Expanding &l9; would therefore need 10^9 copies of "lol", about 3·10^9
    // bytes.
    std::string laughs = R"(<?xml version="1.0"?><!DOCTYPE a [<!ENTITY l0 "lol">)";
    for (int i = 1; i < 10; ++i) {
        laughs += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j) laughs += "&l" + std::to_string(i - 1) + ";";
        laughs += "\">";
    }
    laughs += "]><a>x&l9;y</a>";
    // The internal entity reference is dropped rather than expanded, giving "xy". The external one
    // yields an empty doc. For the nested declarations no doc member appears at all, so $a is
    // never set.
    expectEvents(
        rulesFile({{"", structuredGraph("XML", formula)}}),
        {{"InternalEntity", message("XML", R"(<!DOCTYPE a [<!ENTITY e "boom">]><a>x&e;y</a>)"),
          NormalizationStatus::Normalized,
          R"({"mime":"XML","taxonomy_version":"7.0","generator":"N19.0.1678",)"
          R"("time":"1970-01-01T00:00:00Z","doc":{"!":"xy"},"uuid":"u1","type":"norm",)"
          R"("normalized":true})"},
         {"ExternalEntity",
          message("XML", R"(<!DOCTYPE a [<!ENTITY e SYSTEM "file:///etc/passwd">]><a>&e;</a>)"),
          NormalizationStatus::Normalized,
          R"({"mime":"XML","taxonomy_version":"7.0","generator":"N19.0.1678",)"
          R"("time":"1970-01-01T00:00:00Z","doc":{},"uuid":"u1","type":"norm","normalized":true})"},
         {"BillionLaughs", message("XML", laughs), NormalizationStatus::Normalized,
          R"({"mime":"XML","taxonomy_version":"7.0","generator":"N19.0.1678",)"
          R"("time":"1970-01-01T00:00:00Z","uuid":"u1","type":"norm","normalized":true})"}});
}

// FORMAT -> DATETIME_ISO8601 "time" -> WORD "login" -> WORD "user" -> REST "rest" -> END.
Json textRules(const Json& formula) {
    // Vertex 1 is the root and every vertex has exactly one child, so the path is a single chain.
    // WORD 4 has a value and no reference, so it must meet the literal "login" and stores nothing,
    // which is why no login member appears in the events.
    return rulesFile(
        {{"", graph({vertex(1, "BEGIN"), vertex(2, "FORMAT", R"("value":"TEXT")"),
                     vertex(3, "DATETIME_ISO8601", R"("reference":"time")"),
                     vertex(4, "WORD", R"("value":"login")"),
                     vertex(5, "WORD", R"("reference":"user")"),
                     vertex(6, "REST", R"("reference":"rest")"),
                     vertex(7, "END", R"("formula":)" + formula)},
                    {{1, {2}}, {2, {3}}, {3, {4}}, {4, {5}}, {5, {6}}, {6, {7}}}, 1)}});
}

TEST(NormalizerRunnerTest, TextBodies) {
    const std::string line = "2017-07-14T02:40:00Z login alice from 10.0.0.1 \t\r\n";
    // The time_delta of 3600 moves 02:40 to 03:40. A huge delta or time zone is clamped to the
    // calendar span, as the next test shows, which pushes the time outside the writable range. It
    // is then written as "" with NoTimeField and without the normalized flags. A body the chain
    // cannot match gets no field_defaults and no extra fields.
    expectEvents(
        textRules(assign("source", text("text"))),
        {{"TokensStoreAndTheFormulaRuns", message("TEXT", line, R"("recv_time":"2018-01-01")"),
          NormalizationStatus::Normalized,
          R"({"mime":"TEXT","source":"text","taxonomy_version":"7.0",)"
          R"("generator":"N19.0.1678","time":"2017-07-14T02:40:00Z","user":"alice",)"
          R"("recv_time":"2018-01-01","uuid":"u1","type":"norm","normalized":true,)"
          R"("rest":"from 10.0.0.1"})"},
         {"TimeDeltaShiftsTheTime",
          message("text/plain", line, R"("corrections":{"time_delta":3600})"),
          NormalizationStatus::Normalized,
          R"({"mime":"text/plain","source":"text","taxonomy_version":"7.0",)"
          R"("generator":"N19.0.1678","time":"2017-07-14T03:40:00Z","user":"alice","uuid":"u1",)"
          R"("type":"norm","normalized":true,"rest":"from 10.0.0.1"})"},
         {"HugeTimeDeltaIsClampedAndLeavesNoWritableTime",
          message("TEXT", line, R"("corrections":{"time_delta":9000000000000000000})"),
          NormalizationStatus::NoTimeField,
          R"({"mime":"TEXT","source":"text","time":"","user":"alice","uuid":"u1",)"
          R"("rest":"from 10.0.0.1"})"},
         {"HugeNegativeTimeZoneToo",
          message("TEXT", "2017-07-14T02:40:00 login alice",
                  R"("corrections":{"time_zone":-9000000000000000000})"),
          NormalizationStatus::NoTimeField,
          R"({"mime":"TEXT","source":"text","time":"","user":"alice","uuid":"u1","rest":""})"},
         {"UnmatchedBodyAddsNoDefaults",
          message("TEXT", "logout bob", R"("corrections":{"field_defaults":{"d":1}})"),
          NormalizationStatus::NotNormalized, R"({"mime":"TEXT","uuid":"u1"})"}});
}

// Both corrections are larger than any span the calendar can hold, so each one is clamped to plus
// or minus the span, keeping its sign.
TEST(NormalizerRunnerTest, CorrectionsAreClampedToTheCalendarSpan) {
    Dynamic record = parseObject(
        R"({"corrections":{"time_delta":9000000000000000000,"time_zone":-9000000000000000000}})");
    utils::BasicNormalizationContext context(record.asDictionary());
    // 1970-01-01 to the end of 9999, in seconds.
    EXPECT_EQ(context.timeDelta(), 253402300800);
    EXPECT_EQ(context.timeZone(), -253402300800);
}

// The formula assigns $time from time, yet no $time appears in any event line, since "$" fields
// are removed. Neither text_time nor an ISO string read through $text sets the time.
TEST(NormalizerRunnerTest, ValidationAndCompletion) {
    const Json formula = statements(
        {timeFrom("$ts"), assign("text_time", var("$text")), assign("$time", var("time"))});
    const Json rules = rulesFile({{"", structuredGraph("JSON", formula)}});
    // A body of exactly kMaxBodyLength bytes is rejected, while one byte fewer passes validation.
    // That shorter body then fails only because "xxx…" is not JSON, giving NotNormalized.
    const std::string longBody(kMaxBodyLength, 'x');
    const std::string longestBody(kMaxBodyLength - 1, 'x');
    // The length check comes before the mime check: LongBodyBeforeMissingMime has no mime and
    // still reports BodyTooLong. Every rejected message keeps its record unchanged, body included,
    // and gets no uuid.
    expectEvents(
        rules,
        {{"NoBody", R"({"mime":"JSON"})", NormalizationStatus::InvalidMessage,
          R"({"mime":"JSON"})"},
         {"NumberBody", R"({"mime":"JSON","body":5})", NormalizationStatus::InvalidMessage,
          R"({"mime":"JSON","body":5})"},
         {"LongBodyBeforeMissingMime", R"({"body":")" + longBody + R"("})",
          NormalizationStatus::BodyTooLong, R"({"body":")" + longBody + R"("})"},
         {"LongestBodyPasses", message("JSON", longestBody), NormalizationStatus::NotNormalized,
          R"({"mime":"JSON","uuid":"u1"})"},
         {"NoMime", R"({"body":"{}"})", NormalizationStatus::InvalidMessage, R"({"body":"{}"})"},
         {"NullMime", R"({"body":"{}","mime":null})", NormalizationStatus::InvalidMessage,
          R"({"mime":null,"body":"{}"})"},
         {"UnknownMime", message("application/pdf", "{}"), NormalizationStatus::NotNormalized,
          R"({"mime":"application/pdf","uuid":"u1"})"},
         {"TimeAsTextIsNoTime", message("JSON", R"({"text":"2020-01-01T00:00:00Z"})"),
          NormalizationStatus::NoTimeField,
          R"({"mime":"JSON","text_time":"2020-01-01T00:00:00Z","uuid":"u1"})"},
         {"TimeOutsideTheCalendarIsNoTime", message("JSON", R"({"ts":253433912399})"),
          NormalizationStatus::NoTimeField, R"({"mime":"JSON","time":"","uuid":"u1"})"},
         {"LastWritableSecond", message("JSON", R"({"ts":253402300799})"),
          NormalizationStatus::Normalized,
          R"({"mime":"JSON","taxonomy_version":"7.0","generator":"N19.0.1678",)"
          R"("time":"9999-12-31T23:59:59Z","uuid":"u1","type":"norm","normalized":true})"}});
}

// A body given apart from the record gives the status and the event of the same body in the
// record, every validation failure included.
TEST(NormalizerRunnerTest, BodyGivenApartActsAsTheBodyInTheRecord) {
    // The same formula is used, but the messages below cover a normal body, an empty object, a
    // truncated body, an overlong body, a missing mime and a mime that is a number.
    const Json formula = statements({timeFrom("$ts"), assign("user", var("$user"))});
    const LoadedRules loaded = loadRulesText(rulesFile({{"", structuredGraph("JSON", formula)}}));
    NormalizerRunner runner = makeBasicRunner(loaded);
    const std::string longBody(kMaxBodyLength, 'x');
    const utils::DictionaryKey bodyKey("body");
    for (const std::string& text :
         {message("JSON", R"({"ts":1500000000,"user":"alice","$x":1})"), message("JSON", "{}"),
          message("JSON", "[1"), message("JSON", longBody), std::string(R"({"body":"{}"})"),
          std::string(R"({"body":"{}","mime":5})")}) {
        // The message is parsed twice. Then the body is taken out of one copy and passed to
        // normalize beside it.
        Dynamic whole = parseObject(text);
        Dynamic apart = parseObject(text);
        Dynamic::String body = apart.asDictionary().findValue(bodyKey)->asString();
        apart.asDictionary().erase(apart.asDictionary().find(bodyKey));
        const NormalizationStatus status = runner.normalize(apart.asDictionary(), body);
        EXPECT_EQ(status, runner.normalize(whole.asDictionary())) << text.substr(0, 80);
        // The whole-record run can leave its body in place, as rejected messages do. It is erased
        // so the two event lines differ only if the runs themselves differ.
        const auto left = whole.asDictionary().find(bodyKey);
        if (left != whole.asDictionary().end()) whole.asDictionary().erase(left);
        std::string expected;
        std::string actual;
        utils::writeCompactJson(whole, expected);
        utils::writeCompactJson(apart, actual);
        EXPECT_EQ(actual, expected) << text.substr(0, 80);
    }
}

TEST(NormalizerRunnerTest, FailedFormulaKeepsWhatItAdded) {
    // The statement after timeFrom fails the formula. The time it already wrote stays, and $ts is
    // still in the event, so "$" fields are not removed on this failure.
    const Json formula = statements({timeFrom("$ts"), unknownStatement()});
    expectEvents(
        rulesFile({{"", structuredGraph("JSON", formula)}}),
        {{"UnknownStatement", message("JSON", R"({"ts":0})"), NormalizationStatus::NotNormalized,
          R"({"mime":"JSON","time":"1970-01-01T00:00:00Z","uuid":"u1","$ts":0})"}});
}

TEST(NormalizerRunnerTest, OnlyTopLevelKeysBeginningWithDollarAreRemoved) {
    // Only keys of the outer record that start with "$" are removed, "$" alone included. "a$", the
    // empty key and the nested "$b" stay.
    Dynamic record = parseObject(R"({"$":1,"$a":2,"a$":3,"":4,"o":{"$b":5}})");
    removeDollarFields(record.asDictionary());
    EXPECT_EQ(record, parseObject(R"({"a$":3,"":4,"o":{"$b":5}})"));
}

TEST(NormalizerRunnerTest, TimeFieldMustBeAWritableDateTime) {
    // Builds a record holding only the given time and returns the status checkTimeField gives it.
    const auto status = [](Dynamic time) {
        Dynamic::Dictionary record;
        record["time"] = std::move(time);
        return checkTimeField(record);
    };
    // Zero passes, while kInvalid and -1 are rejected. 253402300800000 is a thousand times the
    // end-of-9999 second count from the test above, so it is rejected, while one less,
    // 253402300799999, passes with -36000 as its second argument. A text is not a date-time, and a
    // missing time gives NoTimeField.
    EXPECT_EQ(status(Dynamic(utils::DateTime(0, 0))), NormalizationStatus::Normalized);
    EXPECT_EQ(status(Dynamic(utils::DateTime(utils::DateTime::kInvalid, 0))),
              NormalizationStatus::NoTimeField);
    EXPECT_EQ(status(Dynamic(utils::DateTime(-1, 0))), NormalizationStatus::NoTimeField);
    EXPECT_EQ(status(Dynamic(utils::DateTime(253402300800000, 0))),
              NormalizationStatus::NoTimeField);
    EXPECT_EQ(status(Dynamic(utils::DateTime(253402300799999, -36000))),
              NormalizationStatus::Normalized);
    EXPECT_EQ(status(Dynamic("2020-01-01")), NormalizationStatus::NoTimeField);
    EXPECT_EQ(checkTimeField(Dynamic::Dictionary()), NormalizationStatus::NoTimeField);
}

TEST(NormalizerRunnerTest, TracingRunnerWritesOneLinePerMessage) {
    const Json rules = textRules(assign("source", text("text")));
    const LoadedRules loaded = loadRulesText(rules);
    std::ostringstream trace;
    // The runner writes its trace to the given stream, one line for each normalized message.
    NormalizerRunner runner = makeTracingRunner(loaded, trace);
    // The first message matches the whole chain. In the expected trace, 20 is the length of
    // "2017-07-14T02:40:00Z", 5 is the length of "login" and of "alice", and REST takes 0 bytes
    // because nothing follows.
    EXPECT_EQ(normalizeMessage(runner, message("TEXT", "2017-07-14T02:40:00Z login alice")).status,
              NormalizationStatus::Normalized);
    EXPECT_EQ(normalizeMessage(runner, R"({"mime":"TEXT"})").status,
              NormalizationStatus::InvalidMessage);
    // "logout" passes DATETIME but fails WORD "login", so its line stops at "4;", with no "!"
    // mark.
    EXPECT_EQ(normalizeMessage(runner, message("TEXT", "2017-07-14T02:40:00Z logout")).status,
              NormalizationStatus::NotNormalized);
    EXPECT_EQ(normalizeMessage(runner, message("JSON", "{}")).status,
              NormalizationStatus::NotNormalized);
    // Matched: every token with the bytes it took and its children, then "!7;" for END. Rejected
    // and JSON messages give empty lines; the miss of WORD "login" shows as "4;".
    EXPECT_EQ(trace.str(), "!2:0,3;!3:20,4;!4:5,5;!5:5,6;!6:0,7;!7;\n\n!2:0,3;!3:20,4;4;\n\n");
}

TEST(NormalizerRunnerTest, MovedRunnerKeepsItsSet) {
    // A rules file with a JSON graph whose formula only sets the time from $ts, so {"ts":0} is
    // enough to normalize.
    const LoadedRules loaded =
        loadRulesText(rulesFile({{"", structuredGraph("JSON", timeFrom("$ts"))}}));
    NormalizerRunner first = makeBasicRunner(loaded);
    // The move constructor is used, and the moved-to runner must still normalize with the rules
    // that first was built from.
    NormalizerRunner second(std::move(first));
    EXPECT_EQ(normalizeMessage(second, message("JSON", R"({"ts":0})")).status,
              NormalizationStatus::Normalized);
}

}  // namespace
}  // namespace zv::siem::normalizer::testing
