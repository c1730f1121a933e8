// The statistics lines: counts, percentages with two decimals (0 without messages), and the
// stream's own format left as it was.
#include "brennick/src/aspects.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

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

}  // namespace
}  // namespace zv::siem::brennick
