// The statistics lines: counts, percentages with two decimals (0 without messages), and the
// stream's own format left as it was; the benchmark's write-outs.
#include "brennick/src/aspects.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "normalizer/normalizer_runner.h"
#include "normalizer/rules/load_rules.h"
#include "support/temp_file.h"
#include "values/json_reader.h"

namespace zv::siem::brennick {
namespace {

using utils::Dynamic;

TEST(AspectsTest, StatisticsLines) {
    struct Case {
        uint64_t normalized;
        uint64_t total;
        const char* expected;
    };
    const Case cases[] = {
        {0, 0, "Normalized:     0 (0.00%)\nNot normalized: 0 (0.00%)\nTotal:          0\n"},
        {2, 3, "Normalized:     2 (66.67%)\nNot normalized: 1 (33.33%)\nTotal:          3\n"},
        {1, 1, "Normalized:     1 (100.00%)\nNot normalized: 0 (0.00%)\nTotal:          1\n"},
        {18446744073709551615u, 18446744073709551615u,
         "Normalized:     18446744073709551615 (100.00%)\nNot normalized: 0 (0.00%)\n"
         "Total:          18446744073709551615\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        out.precision(3);
        out.setf(std::ios_base::scientific, std::ios_base::floatfield);
        printStatistics(c.normalized, c.total, out);
        EXPECT_EQ(out.str(), c.expected);
        out.str("");
        out << 0.5;
        EXPECT_EQ(out.str(), "5.000e-01");
    }
}

TEST(AspectsTest, StatisticsCountTheMessagesThatReachedTheRunner) {
    std::ostringstream out;
    AspectList aspects;
    addAspect(aspects, CollectStatisticsAspect(out));
    const Dynamic::Dictionary message;
    notifyAspectsNormalized(aspects, message, message);
    notifyAspectsNotNormalized(aspects, message);
    notifyAspectsNormalized(aspects, message, message);
    EXPECT_EQ(out.str(), "");
    notifyAspectsFinish(aspects);
    EXPECT_EQ(out.str(),
              "Normalized:     2 (66.67%)\nNot normalized: 1 (33.33%)\nTotal:          3\n");
}

TEST(AspectsTest, BenchmarkLinesOfShortMeasurementsGoOutInBatches) {
    // Two thousand messages measured once each, in far less than a tenth of a second apiece:
    // the lines gather, and the aspect hands them on at its first look and then only once a
    // tenth of a second has passed since its last write-out. Whatever it hands on is whole lines.
    const siem::testing::TempFile rulesTemp("rules.json");
    std::ofstream(rulesTemp.path())
        << R"({"_build_info":{"version":"1.0.0","taxonomy_version":"1.0"},"vertices":[)"
           R"({"id":1,"token":"BEGIN"},{"id":2,"token":"FORMAT","value":"TEXT"},)"
           R"({"id":3,"token":"DATETIME_ISO8601","reference":"time"},)"
           R"({"id":4,"token":"REST","reference":"message"},)"
           R"({"id":5,"token":"END","formula":{"type":"StatementList","substatements":[]}}],)"
           R"("adjacency_list":[{"vertex_id":1,"adjacent_vertices":[2]},)"
           R"({"vertex_id":2,"adjacent_vertices":[3]},{"vertex_id":3,"adjacent_vertices":[4]},)"
           R"({"vertex_id":4,"adjacent_vertices":[5]}],"root_vertex":1})";
    const normalizer::LoadedRules rules = normalizer::loadNormalizationRules(rulesTemp.path());
    normalizer::NormalizerRunner runner = normalizer::makeBasicRunner(rules);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(null, 0);
    OutputBuffer out(null, "standard output", true);
    int writeOuts = 0;
    MeasureEpsAspect aspect(runner, 1, out, [&] {
        ++writeOuts;
        EXPECT_TRUE(out.text().empty() || out.text().back() == '\n');
        out.writeOut();
    });
    const std::string line = R"({"mime":"TEXT","body":"2026-12-15T10:00:00Z short message"})";
    Dynamic::Dictionary message;
    ASSERT_TRUE(utils::parseJsonObject(line.data(), line.size(), message, true));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 2000; ++i) aspect.onNotNormalized(message);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(writeOuts, 1);
    EXPECT_LE(writeOuts, 2 + elapsed / MeasureEpsAspect::kWriteOutSpell);
}

}  // namespace
}  // namespace zv::siem::brennick
