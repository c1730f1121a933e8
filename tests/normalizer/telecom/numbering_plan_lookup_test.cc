#include "normalizer/telecom/numbering_plan_lookup.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace zv::siem::normalizer {
namespace {

using utils::DynamicString;

// What a lookup yields, as the plugins report it; found false when nothing matched.
struct MsisdnResult {
    bool found;
    std::string countryCode, prefix, country, operatorName;
    bool operator==(const MsisdnResult&) const = default;
};

std::ostream& operator<<(std::ostream& out, const MsisdnResult& r) {
    if (!r.found) return out << "(not found)";
    return out << r.countryCode << " | " << r.prefix << " | " << r.country << " | "
               << r.operatorName;
}

MsisdnResult lookUp(std::string_view number,
                    std::span<const MsisdnPrefix> table = kMsisdnPrefixes) {
    const MsisdnLookup lookup(DynamicString(number.data(), number.size()), table);
    if (!lookup.found()) return {false, "", "", "", ""};
    const MsisdnPrefix& row = *lookup.row();
    return {true, std::string(lookup.foundRowKey().view()), std::string(row.prefix.view()),
            row.country, row.operatorName};
}

const MsisdnResult kNotFound{false, "", "", "", ""};

TEST(MsisdnLookupTest, FindsTheLongestCountryCodeThenTheLongestPrefix) {
    const MsisdnResult us{true, "1", "", "US", ""};
    const MsisdnResult vodafone{true, "44", "776", "GB", "United Kingdom (mob) - Vodafone"};
    const struct {
        const char* number;
        MsisdnResult expected;
    } cases[] = {
        {"447761123456", {true, "44", "7761", "GB", "United Kingdom (mob) - O2"}},
        {"44776912345", vodafone},  // 7769 has no row: the shorter 776
        {"4477", {true, "44", "77", "GB", "United Kingdom (mob)"}},
        {"447", kNotFound},  // no prefix 7 and no empty prefix in code 44
        {"12041234567", {true, "1", "204", "CA", "RogersWireless"}},
        {"12121234567", us},  // only the empty prefix of code 1 matches
        {"13051234567", us},
        {"186", us},  // the code 1868 is longer than the number
        {"18682712345", {true, "1868", "27", "TT", "Trinidad and Tobago (mob)"}},
        {"18680000000", kNotFound},  // 1868 chosen, nothing of its run matches, no fallback to 1
        {"1868", kNotFound},         // nothing follows the country code
        {"39319", kNotFound},
        {"393191", {true, "39319", "", "", "Italy (mob) - Premium"}},
        {"393331234567", {true, "39", "33", "IT", "Italy (mob) - TIM"}},
        {"39123", kNotFound},  // code 39 has no empty prefix
        {"77011234567", {true, "7", "701", "KZ", "K'CELL"}},
        {"+447761123456", kNotFound},  // no code begins with a plus sign or a zero
        {"00447761123456", kNotFound},
        {"", kNotFound},
        {"1", kNotFound},
        {"0", kNotFound},
        {"44\xff", kNotFound},
    };
    for (const auto& c : cases) EXPECT_EQ(lookUp(c.number), c.expected) << c.number;
}

// The same answer by the plain reading of the rule: the longest country code of the table that
// begins the number, then the longest prefix of its rows that begins the rest.
class NaiveLookup {
  public:
    NaiveLookup() {
        for (const MsisdnPrefix& row : kMsisdnPrefixes) {
            codes_.insert(std::string(row.countryCode.view()));
            rows_[std::string(row.countryCode.view()) + "|" + std::string(row.prefix.view())] =
                &row;
        }
    }

    MsisdnResult operator()(const std::string& number) const {
        std::string code;
        for (size_t n = 1; n <= number.size(); ++n) {
            if (codes_.contains(number.substr(0, n))) code = number.substr(0, n);
        }
        if (code.empty() || number.size() == code.size()) return kNotFound;
        const std::string rest = number.substr(code.size());
        for (size_t n = rest.size() + 1; n-- > 0;) {
            const auto it = rows_.find(code + "|" + rest.substr(0, n));
            if (it == rows_.end()) continue;
            return {true, code, rest.substr(0, n), it->second->country, it->second->operatorName};
        }
        return kNotFound;
    }

  private:
    std::set<std::string> codes_;
    std::map<std::string, const MsisdnPrefix*> rows_;
};

TEST(MsisdnLookupTest, AgreesWithThePlainRuleOnNumbersAroundEveryRow) {
    // Every row's key followed by more digits, and the key cut short by one digit: numbers that
    // land on a row, beside it, on its shorter neighbours and across run boundaries. (Each lookup
    // makes its runs in a pass over the whole table, so the numbers are kept few.)
    std::vector<std::string> numbers;
    char digit = '0';
    for (const MsisdnPrefix& row : kMsisdnPrefixes) {
        const std::string key =
            std::string(row.countryCode.view()) + std::string(row.prefix.view());
        digit = digit == '9' ? '0' : static_cast<char>(digit + 1);
        numbers.push_back(key + digit + "1234");
        numbers.push_back(key.substr(0, key.size() - 1));
        if (row.prefix.empty()) numbers.push_back(key);
    }
    const NaiveLookup naiveLookUp;
    size_t found = 0;
    for (const std::string& number : numbers) {
        const MsisdnResult expected = naiveLookUp(number);
        found += expected.found;
        ASSERT_EQ(lookUp(number), expected) << number;
    }
    EXPECT_GT(found, numbers.size() / 2);  // the comparison is not only about misses
}

// A small table: a code that begins another, a chain of prefixes and empty prefixes.
const MsisdnPrefix kSmallTable[] = {
    {"1", "", "US", "any"},          {"1", "5", "CA", "five"},
    {"1", "55", "CA", "fifty-five"}, {"1", "5555", "CA", "four fives"},
    {"12", "3", "XA", "twelve"},     {"3", "", "XB", "three"},
    {"4", "1", "XC", "first"},       {"4", "2", "XC", "second"},
};

TEST(MsisdnLookupTest, SmallTableShowsLongestPrefixChoice) {
    const struct {
        const char* number;
        MsisdnResult expected;
    } cases[] = {
        {"19", {true, "1", "", "US", "any"}},
        {"15", {true, "1", "5", "CA", "five"}},
        {"1559", {true, "1", "55", "CA", "fifty-five"}},
        {"1555", {true, "1", "55", "CA", "fifty-five"}},  // 555 is no row: the longest is 55
        {"155551", {true, "1", "5555", "CA", "four fives"}},
        {"123", {true, "12", "3", "XA", "twelve"}},
        {"124", kNotFound},  // code 12 is chosen and has no row for 4
        {"12", kNotFound},   // code 12 is chosen and nothing follows it
        {"30", {true, "3", "", "XB", "three"}},
        {"3", kNotFound},
        {"41", {true, "4", "1", "XC", "first"}},
        {"42", {true, "4", "2", "XC", "second"}},
        {"5", kNotFound},
    };
    for (const auto& c : cases) EXPECT_EQ(lookUp(c.number, kSmallTable), c.expected) << c.number;
}

TEST(MsisdnLookupTest, NarrowingKeepsTheEntriesThatAgreeInOneMoreByte) {
    // Prefixes "", 5, 55, 5555 of code 1: position 0 and byte 5 keep 5, 55 and 5555; position 1
    // and byte 5 then keep 55 and 5555; byte 4 keeps nothing, where the lower bound still falls.
    const MsisdnPrefix* first = kSmallTable;
    const MsisdnPrefix* last = kSmallTable + 4;
    auto [low, high] = equalRangeByPrefixChar(first, last, '5', 0);
    EXPECT_EQ(low, first + 1);
    EXPECT_EQ(high, last);
    std::tie(low, high) = equalRangeByPrefixChar(low, high, '5', 1);
    EXPECT_EQ(low, first + 2);
    EXPECT_EQ(high, last);
    std::tie(low, high) = equalRangeByPrefixChar(first + 2, last, '4', 2);
    EXPECT_EQ(low, high);
    EXPECT_EQ(lowerBoundByPrefixChar(first, last, '6', 0), last);
    EXPECT_EQ(upperBoundByPrefixChar(first, last, '0', 0), first + 1);

    EXPECT_EQ(findLongestPrefix(utils::Slice("555", 3), first, last), first + 2);
    EXPECT_EQ(findLongestPrefix(utils::Slice("", 0), first, last), last);
    EXPECT_EQ(findLongestPrefix(utils::Slice("9", 1), first, last), first);
    EXPECT_EQ(findLongestPrefix(utils::Slice("9", 1), first + 1, last), last);
}

TEST(MccLookupTest, FindsTheCountryOfTheFirstThreeDigits) {
    const struct {
        const char* imsi;
        const char* mcc;  // null: not found
        const char* country;
    } cases[] = {
        {"250011234567890", "250", "RU"},
        {"310150123456789", "310", "US"},
        {"316999", "316", "US"},
        {"2021", "202", "GR"},  // only the first three bytes count
        {"202", "202", "GR"},
        {"748", "748", "UY"},
        {"302720123456789", "302", "CA"},
        {"999001234567890", nullptr, nullptr},
        {"201", nullptr, nullptr},
        {"749", nullptr, nullptr},
        {"309", nullptr, nullptr},
        {"317", nullptr, nullptr},
        {"405", nullptr, nullptr},
        {"25", nullptr, nullptr},  // shorter than a code
        {"", nullptr, nullptr},
        {"\xff\xff\xff", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const MccLookup lookup{DynamicString(c.imsi)};
        ASSERT_EQ(lookup.found(), c.mcc != nullptr) << c.imsi;
        if (c.mcc == nullptr) {
            EXPECT_EQ(lookup.row(), kMccCountries + kMccCountryCount) << c.imsi;
            continue;
        }
        EXPECT_EQ(lookup.foundRowKey(), c.mcc) << c.imsi;
        EXPECT_STREQ(lookup.row()->country, c.country) << c.imsi;
    }
}

TEST(MccLookupTest, EveryRowOfASmallTableIsFoundAndNothingBetween) {
    const MccCountry table[] = {{"100", "XA"}, {"105", "XB"}, {"200", "XC"}};
    for (const MccCountry& row : table) {
        const MccLookup lookup(DynamicString(std::string(row.mcc.view()) + "99"), table);
        ASSERT_TRUE(lookup.found());
        EXPECT_EQ(lookup.row(), &row);
    }
    for (const char* imsi : {"099", "101", "199", "201", "10"}) {
        EXPECT_FALSE(MccLookup(DynamicString(imsi), table).found()) << imsi;
    }
}

}  // namespace
}  // namespace zv::siem::normalizer
