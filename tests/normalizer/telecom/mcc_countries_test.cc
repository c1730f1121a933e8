/*
 * Checks every row of the MCC table. Each mcc is three digits stored inline, each country is two
 * uppercase letters, and mcc values rise strictly within 200 to 799. The checks also pin the US
 * rows, the number of distinct countries, and the first and last rows.
 */
#include "normalizer/telecom/mcc_countries.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

namespace zv::siem::normalizer {
namespace {

TEST(MccCountriesTest, TableKeepsItsOrderAndCountries) {
    std::set<std::string> countries;
    int us = 0;
    for (size_t i = 0; i < kMccCountryCount; ++i) {
        const MccCountry& row = kMccCountries[i];
        const std::string mcc(row.mcc.view());
        const std::string country(row.country);
        ASSERT_EQ(mcc.size(), 3u) << i;
        for (char c : mcc) {
            ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(c))) << mcc;
        }
        ASSERT_TRUE(row.mcc.isInline());
        ASSERT_EQ(country.size(), 2u) << mcc;
        for (char c : country) {
            ASSERT_TRUE(std::isupper(static_cast<unsigned char>(c))) << mcc;
        }
        if (i > 0) {
            // Comparing with a strict less-than also rules out a repeated mcc.
            ASSERT_LT(kMccCountries[i - 1].mcc.view(), row.mcc.view()) << mcc;
        }
        ASSERT_GE(mcc, "200");
        ASSERT_LE(mcc, "799");
        if (country == "US") {
            // Each US row must take the next code in turn. With exactly seven of them, they are
            // 310 to 316.
            EXPECT_EQ(mcc, std::to_string(310 + us));
            ++us;
        }
        countries.insert(country);
    }
    EXPECT_EQ(us, 7);
    EXPECT_EQ(countries.size(), 152u);
    EXPECT_EQ(kMccCountries[0].mcc, "202");
    EXPECT_STREQ(kMccCountries[0].country, "GR");
    EXPECT_EQ(kMccCountries[kMccCountryCount - 1].mcc, "748");
    EXPECT_STREQ(kMccCountries[kMccCountryCount - 1].country, "UY");
}

}  // namespace
}  // namespace zv::siem::normalizer
