// Building the normalizer set: which graphs give which types a normalizer, the builders' error
// texts and their priority, and what normalize answers for each type and name.
#include "normalizer/rules/normalizer_set.h"

#include <gtest/gtest.h>

#include <string>

#include "normalizer/context/normalization_context.h"
#include "rules_test_support.h"

namespace zv::siem::normalizer::testing {
namespace {

using utils::Dynamic;

// A formula that sets "a" to 1. It is a dictionary, so the formula builder accepts it, and every
// END vertex here that should build carries it.
const Json kSetA = assign("a", number(1));

// BEGIN 1 lists the FORMAT vertices 10, 20, ... of the given types, each with its own END.
Json multiFormatGraph(std::initializer_list<const char*> types) {
    // Ids step by ten, so each FORMAT id and its END id + 1 never collide. For {"JSON", "TEXT"}
    // this gives FORMAT 10 with END 11, FORMAT 20 with END 21, and the root's children "10,20".
    Json vertices = vertex(1, "BEGIN");
    Json children;
    Json adjacency;
    int64_t id = 10;
    for (const char* type : types) {
        vertices += "," + vertex(id, "FORMAT", R"("value":)" + quote(type)) + "," +
                    vertex(id + 1, "END", R"("formula":)" + kSetA);
        // A comma goes only between ids, never before the first one.
        children += (children.empty() ? "" : ",") + std::to_string(id);
        // Each entry starts with a comma because the return writes the root's entry ahead of
        // these.
        adjacency += R"(,{"vertex_id":)" + std::to_string(id) + R"(,"adjacent_vertices":[)" +
                     std::to_string(id + 1) + "]}";
        id += 10;
    }
    // The root's adjacency entry comes first and the per-FORMAT entries follow it, so the root
    // lists every FORMAT vertex in the order given, duplicates included.
    return R"({"vertices":[)" + vertices + R"(],"adjacency_list":[{"vertex_id":1,)" +
           R"("adjacent_vertices":[)" + children + "]}" + adjacency + R"(],"root_vertex":1})";
}

// Which of the five types the set normalizes a trivial body of with graph name.
std::string servedTypes(NormalizerSet& set, const std::string& name = "") {
    // The rows pair each type with a small body that the expectations below treat as normalizable.
    // No expected string contains UNKNOWN or NINE, so these two rows assert that neither type is
    // ever served.
    const std::pair<MessageType, const char*> bodies[] = {{MessageType::Text, ""},
                                                          {MessageType::Json, "{}"},
                                                          {MessageType::Xml, "<a/>"},
                                                          {MessageType::EventLog, "{}"},
                                                          {MessageType::Tabular, "{}"},
                                                          {MessageType::Unknown, "{}"},
                                                          {static_cast<MessageType>(9), "{}"}};
    // Matched to the rows of bodies by index i, so the two arrays must keep the same order and
    // length.
    const char* names[] = {"TEXT", "JSON", "XML", "EVENTLOG", "TABULAR", "UNKNOWN", "NINE"};
    std::string served;
    int i = 0;
    for (const auto& [type, body] : bodies) {
        Dynamic::Dictionary record;
        // Each type gets a fresh record and context, so what one normalization writes cannot
        // affect the next.
        utils::BasicNormalizationContext context(record);
        // A type counts as served only when normalize reports true for this graph name and type.
        if (set.normalize(body, type, context, Dynamic::String(name.c_str()))) {
            // A space goes only between names, giving e.g. "JSON XML".
            served += served.empty() ? "" : " ";
            served += names[i];
        }
        ++i;
    }
    return served;
}

std::string servedTypes(const Json& rules, const std::string& name = "") {
    const LoadedRules loaded = loadRulesText(rules);
    // Trace level 0. The trace-level test below shows that level 2 is refused once a TEXT graph is
    // built.
    NormalizerSet set(loaded.rules, 0);
    return servedTypes(set, name);
}

// A TEXT FORMAT vertex lists END directly: it matches the empty body.
Json textGraph() {
    return graph({vertex(1, "BEGIN"), vertex(2, "FORMAT", R"("value":"TEXT")"),
                  vertex(3, "END", R"("formula":)" + kSetA)},
                 {{1, {2}}, {2, {3}}}, 1);
}

TEST(NormalizerSetTest, EachFormatVertexServesItsOwnType) {
    EXPECT_EQ(servedTypes(rulesFile({{"", structuredGraph("JSON", kSetA)}})), "JSON");
    EXPECT_EQ(servedTypes(rulesFile({{"", structuredGraph("TABULAR", kSetA)}})), "TABULAR");
    EXPECT_EQ(servedTypes(rulesFile({{"", structuredGraph("EVENTLOG", kSetA)}})), "EVENTLOG");
    EXPECT_EQ(servedTypes(rulesFile({{"", structuredGraph("XML", kSetA)}})), "XML");
    EXPECT_EQ(servedTypes(rulesFile({{"", textGraph()}})), "TEXT");
    // The result follows the order of the bodies table, not the order of the FORMAT vertices in
    // the graph.
    EXPECT_EQ(servedTypes(rulesFile(
                  {{"", multiFormatGraph({"JSON", "TEXT", "XML", "EVENTLOG", "TABULAR"})}})),
              "TEXT JSON XML EVENTLOG TABULAR");
}

TEST(NormalizerSetTest, GraphsWithoutAUsableFormatVertexServeNothing) {
    // Letter case of the type, a doubled type, the same FORMAT vertex listed twice.
    EXPECT_EQ(servedTypes(rulesFile({{"", structuredGraph("json", kSetA)}})), "");
    // A type listed twice serves neither copy, while the other type in the same graph is still
    // served.
    EXPECT_EQ(servedTypes(rulesFile({{"", multiFormatGraph({"XML", "JSON", "XML"})}})), "JSON");
    // The root lists FORMAT 2 twice, and the graph then serves nothing at all.
    EXPECT_EQ(servedTypes(rulesFile(
                  {{"", graph({vertex(1, "BEGIN"), vertex(2, "FORMAT", R"("value":"JSON")"),
                               vertex(3, "END", R"("formula":)" + kSetA)},
                              {{1, {2, 2}}, {2, {3}}}, 1)}})),
              "");
    // A root that is not BEGIN, or has no children.
    EXPECT_EQ(servedTypes(rulesFile(
                  {{"", graph({vertex(1, "begin"), vertex(2, "FORMAT", R"("value":"JSON")"),
                               vertex(3, "END", R"("formula":)" + kSetA)},
                              {{1, {2}}, {2, {3}}}, 1)}})),
              "");
    // A BEGIN with no adjacency entries loads without error and serves nothing.
    EXPECT_EQ(servedTypes(rulesFile({{"", graph({vertex(1, "BEGIN")}, {}, 1)}})), "");
}

TEST(NormalizerSetTest, MisspeltRootOrFormatTokensLoadAndServeNothing) {
    // The root and its FORMAT children are found by their exact "token": any other spelling, or
    // none, is no load error, and the graph serves no type (spelt right it serves TEXT, above).
    const Json value = R"("value":"TEXT")";
    const Json end = vertex(3, "END", R"("formula":)" + kSetA);
    // Each pair is a misspelt, miscased or missing root token, or the same faults on the FORMAT
    // token.
    const std::pair<Json, Json> rootAndFormat[] = {
        {vertex(1, "begin"), vertex(2, "FORMAT", value)},
        {R"({"id":1})", vertex(2, "FORMAT", value)},
        {vertex(1, "BEGIN"), vertex(2, "format", value)},
        {vertex(1, "BEGIN"), vertex(2, "Format", value)},
        {vertex(1, "BEGIN"), vertex(2, "FORMATT", value)},
        {vertex(1, "BEGIN"), R"({"id":2,"value":"TEXT"})"},
    };
    for (const auto& [root, format] : rootAndFormat) {
        // The graph shape is fixed, so only the tokens differ between rows. The streamed pair
        // names the row on a failure.
        EXPECT_EQ(
            servedTypes(rulesFile({{"", graph({root, format, end}, {{1, {2}}, {2, {3}}}, 1)}})), "")
            << root << " " << format;
    }
}

TEST(NormalizerSetTest, OtherVerticesBelowTheFormatVertexAreIgnored) {
    // A WORD vertex placed beside END under the FORMAT vertex does not stop END from being found.
    const Json rules =
        rulesFile({{"", graph({vertex(1, "BEGIN"), vertex(2, "FORMAT", R"("value":"EVENTLOG")"),
                               vertex(3, "WORD"), vertex(4, "END", R"("formula":)" + kSetA)},
                              {{1, {2}}, {2, {3, 4}}}, 1)}});
    EXPECT_EQ(servedTypes(rules), "EVENTLOG");
}

TEST(NormalizerSetTest, GraphsAreFoundByName) {
    const Json rules =
        rulesFile({{"", structuredGraph("JSON", kSetA)}, {"inner", structuredGraph("XML", kSetA)}});
    EXPECT_EQ(servedTypes(rules, "inner"), "XML");
    // An unknown name finds no graph and does not fall back to the graph of the empty name.
    EXPECT_EQ(servedTypes(rules, "missing"), "");
    // Without a graph of the empty name, a message without a name finds none.
    Dynamic onlyNamed = loadRulesText(rules).rules;
    // erase returning true shows that the loaded rules held an entry under the empty name.
    ASSERT_TRUE(onlyNamed.asDictionary().erase(Dynamic::String("")));
    NormalizerSet set(onlyNamed, 0);
    EXPECT_EQ(servedTypes(set, ""), "");
    EXPECT_EQ(servedTypes(set, "inner"), "XML");
}

TEST(NormalizerSetTest, NamesEqualUpToTheirFirstNulShareOneEntry) {
    const LoadedRules loaded =
        loadRulesText(rulesFile({{"", structuredGraph("JSON", kSetA)},
                                 {std::string("\0x", 2), structuredGraph("XML", kSetA)}}));
    NormalizerSet set(loaded.rules, 0);
    // Both graphs land in one entry under "", each adding its own type, so that entry serves JSON
    // and XML.
    EXPECT_EQ(servedTypes(set, ""), "JSON XML");
}

TEST(NormalizerSetTest, MovedFromSetServesNothing) {
    const LoadedRules loaded = loadRulesText(rulesFile({{"", structuredGraph("JSON", kSetA)}}));
    NormalizerSet set(loaded.rules, 0);
    NormalizerSet moved(std::move(set));
    // The moved-from set is used on purpose: every normalize call on it reports false.
    EXPECT_EQ(servedTypes(set), "");
    EXPECT_EQ(servedTypes(moved), "JSON");
}

// The text thrown when no child of a FORMAT vertex carries the END token. kTwoEnds is the text for
// more than one.
const std::string kNotFoundEnd =
    "parse-graph node was not found, search criteria:\nkey: token, value:END";
const std::string kTwoEnds = "more than one node satisfy search criteria:\nkey: token, value:END";

// One row per fault: the name used for the test name, the rules text, and the exact message that
// building a runner throws.
struct BuildErrorCase {
    const char* name;
    Json rules;
    std::string error;
};

// A failing row prints as its name, not as a dump of its bytes.
void PrintTo(const BuildErrorCase& c, std::ostream* os) { *os << c.name; }

class NormalizerBuildErrorTest : public ::testing::TestWithParam<BuildErrorCase> {};

TEST_P(NormalizerBuildErrorTest, FailsWithItsText) {
    // runnerError gives "" when nothing is thrown, so a graph that builds fails against any
    // non-empty expected text.
    EXPECT_EQ(runnerError(GetParam().rules), GetParam().error);
}

// In JsonFaultBeforeXmlFault, the XML FORMAT lists END 4 twice and the JSON FORMAT has no
// children. The reported text is the JSON one, not kTwoEnds. FormatWithoutChildren shows that a
// FORMAT vertex missing from the adjacency list is reported as a missing END.
const BuildErrorCase kBuildErrors[] = {
    {"EmptyGraphHasNoRoot", rulesFile({{"", R"({"vertices":[],"adjacency_list":[]})"}}),
     "invalid map<K, T> key"},
    {"BuildInfoOnlyGivesAGraphWithoutVertices", rulesFile({}),
     "parse-graph, 'vertices' property is not specified:\n{}"},
    {"FormatWithoutEnd",
     rulesFile({{"", graph({vertex(1, "BEGIN"), vertex(2, "FORMAT", R"("value":"JSON")"),
                            vertex(3, "WORD")},
                           {{1, {2}}, {2, {3}}}, 1)}}),
     kNotFoundEnd},
    {"FormatWithoutChildren",
     rulesFile({{"", graph({vertex(1, "BEGIN"), vertex(2, "FORMAT", R"("value":"JSON")")},
                           {{1, {2}}}, 1)}}),
     kNotFoundEnd},
    {"FormatWithTwoEnds",
     rulesFile({{"", graph({vertex(1, "BEGIN"), vertex(2, "FORMAT", R"("value":"TABULAR")"),
                            vertex(3, "END", R"("formula":)" + kSetA),
                            vertex(4, "END", R"("formula":)" + kSetA)},
                           {{1, {2}}, {2, {3, 4}}}, 1)}}),
     kTwoEnds},
    {"EndWithoutFormula",
     rulesFile({{"", graph({vertex(1, "BEGIN"), vertex(2, "FORMAT", R"("value":"XML")"),
                            vertex(3, "END")},
                           {{1, {2}}, {2, {3}}}, 1)}}),
     "makeFormulaAst, formula has inacceptable format: 'NIL', expected type: 'Dictionary'"},
    {"FormulaAsText", rulesFile({{"", structuredGraph("EVENTLOG", quote("a = 1"))}}),
     "makeFormulaAst, formula has inacceptable format: 'STRING', expected type: 'Dictionary'"},
    {"TextFormatWithoutChildren",
     rulesFile({{"", graph({vertex(1, "BEGIN"), vertex(2, "FORMAT", R"("value":"TEXT")")},
                           {{1, {2}}}, 1)}}),
     "parse-graph node, token 'FORMAT' does not have any child"},
    {"TextTokenUnknown",
     rulesFile({{"", graph({vertex(1, "BEGIN"), vertex(2, "FORMAT", R"("value":"TEXT")"),
                            vertex(3, "NOPE")},
                           {{1, {2}}, {2, {3}}}, 1)}}),
     R"(parse-graph, unknown token: {"token":"NOPE","id":3})"},
    {"JsonFaultBeforeXmlFault",
     rulesFile({{"", graph({vertex(1, "BEGIN"), vertex(2, "FORMAT", R"("value":"XML")"),
                            vertex(3, "FORMAT", R"("value":"JSON")"), vertex(4, "END")},
                           {{1, {2, 3}}, {2, {4, 4}}, {3, {}}}, 1)}}),
     kNotFoundEnd},
    {"GraphLoadingErrorsPassThrough", rulesFile({{"", "[]"}}),
     "incorrect graph format, parse-graph should be a Dictionary"},
};
// Each instance is named after its row's name field.
INSTANTIATE_TEST_SUITE_P(Faults, NormalizerBuildErrorTest, ::testing::ValuesIn(kBuildErrors),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NormalizerBuildErrorTest, RulesThatAreNoDictionaryAreRefused) {
    try {
        // Rules that are a number rather than a dictionary are refused by the constructor itself.
        NormalizerSet set(Dynamic(int64_t{5}), 0);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "provided graph have inacceptable format");
    }
}

TEST(NormalizerBuildErrorTest, UnsupportedTraceLevelFailsOnlyForText) {
    const LoadedRules json = loadRulesText(rulesFile({{"", structuredGraph("JSON", kSetA)}}));
    // The temporary set is built and destroyed inside the check. Only the build is being tested.
    EXPECT_NO_THROW(NormalizerSet(json.rules, 2));
    const LoadedRules text = loadRulesText(rulesFile({{"", textGraph()}}));
    try {
        NormalizerSet set(text.rules, 2);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Unsupported TraceLevel has been encountered.");
    }
}

TEST(NormalizerBuildErrorTest, FaultyGraphMetFirstInIterationOrderReports) {
    // The "" graph is valid. "a" fails on a text formula and "b" fails on a non-dictionary graph,
    // so the error depends on which of the two the build meets first.
    const LoadedRules loaded = loadRulesText(rulesFile({{"", structuredGraph("JSON", kSetA)},
                                                        {"a", structuredGraph("JSON", quote("x"))},
                                                        {"b", "[]"}}));
    std::string first;
    // Finds which faulty name comes first in the dictionary's own iteration order rather than
    // assuming one.
    for (const auto& entry : loaded.rules.asDictionary()) {
        if (entry.key == "a" || entry.key == "b") {
            first = entry.key.view();
            break;
        }
    }
    // If neither name is found, expected stays "" and the comparison fails.
    const std::string expected =
        first == "a" ? "makeFormulaAst, formula has inacceptable format: 'STRING', expected type: "
                       "'Dictionary'"
        : first == "b" ? "incorrect graph format, parse-graph should be a Dictionary"
                       : "";
    try {
        NormalizerSet set(loaded.rules, 0);
        FAIL() << "no error";
    } catch (const std::exception& error) {
        EXPECT_EQ(error.what(), expected);
    }
}

}  // namespace
}  // namespace zv::siem::normalizer::testing
