/*
 * Pins the MSISDN prefix table. It reads kRuns into (country code, row count) pairs and compares
 * them with the runs found by walking the table. It checks each row's field forms and strict
 * (code, prefix) order, and fixed rows and empty fields by 1-based position. It also checks which
 * prefixes exist or must be absent, so that fixed numbers find the rows they do.
 */
#include "normalizer/telecom/msisdn_prefixes.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace zv::siem::normalizer {
namespace {

// Every country code with its number of rows, in table order.
constexpr const char* kRuns =
    "1 66, 1868 15, 1876 71, 20 10, 212 2, 213 15, 216 14, 218 6, 220 2, 221 4, 223 15, 224 11, "
    "225 25, 226 2, 228 26, 229 5, 231 5, 232 2, 233 9, 234 18, 237 8, 241 6, 243 8, 244 1, "
    "250 3, 251 1, 254 1, 255 3, 256 15, 258 1, 261 1, 262 3, 263 5, 264 3, 265 1, 266 4, 267 1, "
    "27 22, 297 12, 298 30, 30 7, 31 49, 32 39, 33 223, 34 160, 350 5, 351 7, 352 19, 353 2, "
    "354 5, 355 4, 356 2, 357 4, 358 26, 359 5, 36 4, 370 165, 371 282, 372 180, 373 3, 374 3, "
    "375 8, 376 4, 377 4, 378 1, 380 12, 381 9, 382 6, 385 7, 386 19, 387 1, 389 1, 39 13, "
    "39319 1, 40 18, 41 77, 420 39, 421 22, 423 12, 43 19, 44 497, 45 209, 46 282, 47 335, "
    "48 293, 49 26, 501 1, 502 54, 503 2, 504 7, 505 21, 506 6, 507 6, 509 21, 51 1, 52 1, 54 1, "
    "55 350, 56 2, 57 1, 58 2, 590 1, 591 2, 593 6, 594 1, 595 1, 596 1, 598 1, 599 25, 60 1, "
    "61 8, 62 1, 63 24, 64 1, 65 2, 66 2070, 673 6, 7 418, 81 4, 82 4, 84 22, 852 6, 855 24, "
    "856 1, 86 17, 880 3, 882 1, 886 3, 90 19, 91 1719, 92 3, 93 7, 94 1, 960 2, 961 7, 962 5, "
    "963 1, 964 2, 965 11, 966 1, 967 2, 968 2, 970 4, 971 4, 972 13, 973 17, 974 5, 976 5, "
    "977 1, 98 1, 992 4, 993 2, 994 2, 995 5, 996 3";

using Row = std::tuple<std::string, std::string, std::string, std::string>;

// Copies the four fields into strings so rows can be compared as tuples.
Row rowAt(size_t i) {
    const MsisdnPrefix& r = kMsisdnPrefixes[i];
    return {std::string(r.countryCode.view()), std::string(r.prefix.view()), r.country,
            r.operatorName};
}

// Empty text counts as digits only, which lets the empty prefix through.
bool digitsOnly(const std::string& text) {
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

bool operatorCharsOnly(const std::string& text) {
    for (char c : text) {
        // Besides letters and digits, only these punctuation marks may appear in an operator name.
        if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr(" &'()+-./", c)) {
            return false;
        }
    }
    return true;
}

TEST(MsisdnPrefixesTest, TableKeepsEveryFixedProperty) {
    // Runs: the codes, their lengths and their order.
    std::vector<std::pair<std::string, size_t>> expectedRuns;
    std::istringstream layout(kRuns);
    for (std::string code, count; layout >> code >> count;) {
        // Every count but the last carries a trailing comma. "1 66," reads as code "1" and count
        // "66", giving 66.
        if (count.back() == ',') count.pop_back();
        expectedRuns.emplace_back(code, std::stoul(count));
    }
    // One pair for each country code in the table.
    ASSERT_EQ(expectedRuns.size(), 155u);
    std::vector<std::pair<std::string, size_t>> runs;
    std::set<std::pair<std::string, std::string>> keys;
    std::set<std::string> joinedKeys;
    for (size_t i = 0; i < kMsisdnPrefixCount; ++i) {
        const auto [code, prefix, country, op] = rowAt(i);
        // A new run starts each time the code changes, so any code split across two places would
        // show up as an extra run.
        if (runs.empty() || runs.back().first != code) runs.emplace_back(code, 0);
        ++runs.back().second;

        // Bounds and forms of the fields.
        ASSERT_TRUE(code.size() >= 1 && code.size() <= 5 && digitsOnly(code)) << i;
        ASSERT_TRUE(prefix.size() <= 8 && digitsOnly(prefix)) << i;
        // Code and prefix together never exceed ten digits.
        ASSERT_LE(code.size() + prefix.size(), 10u) << i;
        ASSERT_TRUE(kMsisdnPrefixes[i].countryCode.isInline() &&
                    kMsisdnPrefixes[i].prefix.isInline());
        ASSERT_TRUE(country.empty() ||
                    (country.size() == 2 && std::isupper(country[0]) && std::isupper(country[1])))
            << i;
        ASSERT_TRUE(op.size() <= 39 && operatorCharsOnly(op)) << i << " " << op;
        // " (mob)" may not start the name. After it there must be nothing, or " - " and more text,
        // as in "Italy (mob)" and "Italy (mob) - Premium".
        const size_t mob = op.find(" (mob)");
        if (mob != std::string::npos) {
            // Six is the length of " (mob)".
            const std::string after = op.substr(mob + 6);
            ASSERT_GT(mob, 0u) << op;
            ASSERT_TRUE(after.empty() || (after.rfind(" - ", 0) == 0 && after.size() > 3)) << op;
        }

        // Strict byte order of (countryCode, prefix), hence unique keys.
        if (i > 0) {
            const auto [lastCode, lastPrefix, lastCountry, lastOp] = rowAt(i - 1);
            // Strings compare bytewise, so ("1", "") comes before ("1", "204"), and "1" comes
            // before "1868". The comparison is strict, so a repeated key fails.
            ASSERT_TRUE(std::tie(lastCode, lastPrefix) < std::tie(code, prefix)) << i;
        }
        keys.emplace(code, prefix);
        // The joined keys must be unique too. ("1", "868") and ("1868", "") would both join to
        // "1868" and shrink this set.
        joinedKeys.insert(code + prefix);
    }
    EXPECT_EQ(runs, expectedRuns);
    EXPECT_EQ(keys.size(), kMsisdnPrefixCount);
    EXPECT_EQ(joinedKeys.size(), kMsisdnPrefixCount);

    // The rows with an empty field, all of them, and the rows that stand at fixed places.
    const std::pair<size_t, Row> fixedRows[] = {
        {1, {"1", "", "US", ""}},
        {2, {"1", "204", "CA", "RogersWireless"}},
        {7, {"1", "289", "CA", "RogersWireless"}},
        {8, {"1", "289300", "CA", "Canada (mob) - Wind"}},
        {1719, {"39", "3", "IT", "Italy (mob)"}},
        {1732, {"39319", "", "", "Italy (mob) - Premium"}},
        {1790, {"41", "86074279", "CH", "Switzerland (mob)"}},
        {1920, {"44", "70", "GB", "United Kingdom (mob) - personal numbers"}},
        {6218, {"7", "701", "KZ", "K'CELL"}},
    };
    // Positions are 1-based, hence the minus one.
    for (const auto& [position, row] : fixedRows) EXPECT_EQ(rowAt(position - 1), row) << position;
    std::vector<size_t> emptyPrefix, emptyCountry, emptyOperator;
    for (size_t i = 0; i < kMsisdnPrefixCount; ++i) {
        const auto [code, prefix, country, op] = rowAt(i);
        // These lists also record 1-based positions, matching fixedRows.
        if (prefix.empty()) emptyPrefix.push_back(i + 1);
        if (country.empty()) emptyCountry.push_back(i + 1);
        if (op.empty()) emptyOperator.push_back(i + 1);
    }
    // Row 1 is the only row with no operator name. Row 1732 is the only one with no country. Rows
    // 1 and 1732 are the only ones with no prefix.
    EXPECT_EQ(emptyPrefix, (std::vector<size_t>{1, 1732}));
    EXPECT_EQ(emptyCountry, (std::vector<size_t>{1732}));
    EXPECT_EQ(emptyOperator, (std::vector<size_t>{1}));

    // Rows the lookups of fixed numbers find.
    const Row present[] = {
        {"1868", "27", "TT", "Trinidad and Tobago (mob)"},
        {"44", "77", "GB", "United Kingdom (mob)"},
        {"44", "776", "GB", "United Kingdom (mob) - Vodafone"},
        {"44", "7761", "GB", "United Kingdom (mob) - O2"},
    };
    for (const Row& row : present) {
        bool found = false;
        // A linear search: each listed row must appear somewhere in the table.
        for (size_t i = 0; i < kMsisdnPrefixCount && !found; ++i) found = rowAt(i) == row;
        EXPECT_TRUE(found) << std::get<0>(row) << " " << std::get<1>(row);
    }

    // Keys that must be absent so that fixed numbers find what they do. The rest of a number
    // after its country code is `text`, followed by any digits when `open`; no prefix of the run
    // may match it except `found` (the row the number finds, null: none) and shorter ones.
    struct Absence {
        const char* code;
        const char* text;
        bool open;
        const char* found;
    };
    const Absence absences[] = {
        {"1", "212", true, nullptr},  // 1 212... finds the empty prefix
        {"1", "305", true, nullptr},  // 1 305... likewise
        {"1", "86", false, nullptr},  // 186 likewise
        {"1", "204", true, "204"},   {"1868", "0000000", false, nullptr},
        {"1868", "27", true, "27"},  {"44", "7", false, nullptr},  // 447 finds nothing
        {"44", "77", false, "77"},   {"44", "7761", true, "7761"},
        {"44", "7769", true, "776"},
    };
    for (const Absence& a : absences) {
        const std::string text(a.text);
        for (size_t i = 0; i < kMsisdnPrefixCount; ++i) {
            const auto [code, prefix, country, op] = rowAt(i);
            // The empty prefix matches every number and is always allowed.
            if (code != a.code || prefix.empty()) continue;
            // A prefix matches when it begins text. When the number goes on, it also matches when
            // text begins the prefix, since more digits could complete it. For 44 "7769" open:
            // "776" and "77" begin the text, while "7761" does not.
            const bool matches =
                text.rfind(prefix, 0) == 0 || (a.open && prefix.rfind(text, 0) == 0);
            // A match is harmless when the prefix begins found, meaning found itself or a shorter
            // row. "77" and "776" both pass for found "776".
            const bool harmless = a.found != nullptr && std::string(a.found).rfind(prefix, 0) == 0;
            EXPECT_TRUE(!matches || harmless) << code << " " << prefix << " against " << text;
        }
    }
}

}  // namespace
}  // namespace zv::siem::normalizer
