// Loading the rules file: the error of each fault, in the order the checks run, and the shape of
// what loads (the graph "" wrapped or kept, the build info text).
#include <gtest/gtest.h>

#include <string>

#include "rules_test_support.h"
#include "support/thrown_text.h"

namespace zv::siem::normalizer::testing {
namespace {

using utils::Dynamic;

// Returns the text that loadRulesText throws for the given file contents.
std::string loadError(const std::string& contents) {
    return zv::siem::testing::thrownText([&] { loadRulesText(contents); }, "");
}

constexpr const char* kNoBuildInfo =
    "loading of normalization rules, '_build_info' entry does not exist";
constexpr const char* kBadBuildInfo =
    "loading of normalization rules, '_build_info' entry has inacceptable format";
constexpr const char* kBadVersion =
    "loading of normalization rules, '_build_info.version' field does not exist or have "
    "inacceptable format/value";
constexpr const char* kBadTaxonomy =
    "loading of normalization rules, '_build_info.taxonomy_version' field does not exist or have "
    "inacceptable format/value";
// This error is expected for every top-level text that is not a JSON object: empty, followed by
// more text, a number, or a string.
constexpr const char* kNilCast = "Can't cast from NIL to DICTIONARY";

struct LoadErrorCase {
    const char* name;
    const char* contents;
    const char* error;
};

// A failing row prints as its name, not as a dump of its bytes.
void PrintTo(const LoadErrorCase& c, std::ostream* os) { *os << c.name; }

class LoadRulesErrorTest : public ::testing::TestWithParam<LoadErrorCase> {};

TEST_P(LoadRulesErrorTest, ReportsTheFirstFault) {
    EXPECT_EQ(loadError(GetParam().contents), GetParam().error);
}

// The rows follow the order of the checks: casting to a dictionary, then whether _build_info
// exists, then its kind, then "version", then "taxonomy_version". An array reaches the existence
// check, not the cast error. When both fields are bad, "version" is reported because it is checked
// first. Empty strings count as bad.
const LoadErrorCase kLoadErrors[] = {
    {"EmptyFile", "", kNilCast},
    {"TextAfterTheObject", R"({"_build_info":{}} x)", kNilCast},
    {"NumberOnly", "42", kNilCast},
    {"StringOnly", R"("rules")", kNilCast},
    {"ArrayIsAnObjectWithoutBuildInfo", "[1,2]", kNoBuildInfo},
    {"EmptyObject", "{}", kNoBuildInfo},
    {"BuildInfoArray", R"({"_build_info":[]})", kBadBuildInfo},
    {"BuildInfoString", R"({"_build_info":"1.0"})", kBadBuildInfo},
    {"VersionMissing", R"({"_build_info":{"taxonomy_version":"7"}})", kBadVersion},
    {"VersionNumber", R"({"_build_info":{"version":1,"taxonomy_version":"7"}})", kBadVersion},
    {"VersionNull", R"({"_build_info":{"version":null,"taxonomy_version":"7"}})", kBadVersion},
    {"VersionEmpty", R"({"_build_info":{"version":"","taxonomy_version":"7"}})", kBadVersion},
    {"BothBadReportsVersion", R"({"_build_info":{"version":"","taxonomy_version":3}})",
     kBadVersion},
    {"TaxonomyMissing", R"({"_build_info":{"version":"1"}})", kBadTaxonomy},
    {"TaxonomyEmpty", R"({"_build_info":{"version":"1","taxonomy_version":""}})", kBadTaxonomy},
};
// The row names become the test names, so a failure is reported by row name.
INSTANTIATE_TEST_SUITE_P(Faults, LoadRulesErrorTest, ::testing::ValuesIn(kLoadErrors),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoadRulesTest, MissingFileNamesThePath) {
    // The file name is one that no test creates, so the load must fail and report the full path.
    const std::string path = ::testing::TempDir() + "brennick_no_such_rules.json";
    try {
        loadNormalizationRules(path);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "file not found: " + path);
    }
}

// When the top-level object holds no named graphs, its members other than _build_info are wrapped
// into a single graph under the key "".
TEST(LoadRulesTest, OneUnnamedGraphBecomesTheGraphEmptyName) {
    const LoadedRules loaded =
        loadRulesText(R"({"_build_info":{"version":"1.2","taxonomy_version":"7.0","date":"x"},)"
                      R"("vertices":[],"adjacency_list":[],"root_vertex":null})");
    ASSERT_EQ(loaded.rules.kind(), Dynamic::DICTIONARY);
    const Dynamic::Dictionary& rules = loaded.rules.asDictionary();
    ASSERT_EQ(rules.size(), 1u);
    const Dynamic* graph = rules.findValue("");
    ASSERT_NE(graph, nullptr);
    const Dynamic::Dictionary& members = graph->asDictionary();
    EXPECT_EQ(members.size(), 3u);
    EXPECT_TRUE(members.contains("vertices"));
    EXPECT_TRUE(members.contains("adjacency_list"));
    EXPECT_TRUE(members.contains("root_vertex"));
    EXPECT_EQ(loaded.version, "1.2");
    EXPECT_EQ(loaded.taxonomyVersion, "7.0");
    // Extra members of the build info survive in its text only.
    const Dynamic info = parseObject(std::string(loaded.buildInfoText.view()));
    EXPECT_EQ(info, parseObject(R"({"version":"1.2","taxonomy_version":"7.0","date":"x"})"));
}

// Members that are already graphs are kept as they are. Their values are not trimmed, so " padded
// " stays as written.
TEST(LoadRulesTest, NamedGraphsStayAsTheyAre) {
    const LoadedRules loaded =
        loadRulesText(R"({"":{"a":" padded "},"other":{"b":2},)"
                      R"("_build_info":{"version":"1","taxonomy_version":"2"}})");
    EXPECT_EQ(loaded.rules, parseObject(R"({"":{"a":" padded "},"other":{"b":2}})"));
}

// A "" member stops the wrapping even when it is not an object, and every other member stays at
// the top level.
TEST(LoadRulesTest, MemberEmptyNameOfAnyKindIsNotWrapped) {
    const LoadedRules loaded =
        loadRulesText(R"({"":5,"x":1,"_build_info":{"version":"1","taxonomy_version":"2"}})");
    EXPECT_EQ(loaded.rules, parseObject(R"({"":5,"x":1})"));
}

// A file holding only _build_info still loads, as a single empty graph under "".
TEST(LoadRulesTest, BuildInfoAloneGivesAnEmptyGraph) {
    const LoadedRules loaded =
        loadRulesText(R"({"_build_info":{"version":"1","taxonomy_version":"2"}})");
    EXPECT_EQ(loaded.rules, parseObject(R"({"":{}})"));
}

}  // namespace
}  // namespace zv::siem::normalizer::testing
