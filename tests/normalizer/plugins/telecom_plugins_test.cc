// The telecom plugins "parse_imsi" and "parse_msisdn", called from formulas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin_test_support.h"

namespace zv::siem::normalizer::testing {
namespace {

using utils::Dynamic;

// One row of a telecom table: the single argument passed to the plugin and the strings its list
// result must hold, in order.
struct TelecomCase {
    Dynamic argument;
    std::vector<std::string> result;
};

// Each row gets its own call and its own EXPECT, so one wrong row is reported without hiding later
// rows. The expected value is rebuilt as a list of Dynamic strings so that sameValue compares kind
// as well as text.
void expectParse(const std::string& name, const std::vector<TelecomCase>& cases) {
    for (const TelecomCase& c : cases) {
        Dynamic::List expected;
        for (const std::string& text : c.result) expected.emplace_back(Dynamic::String(text));
        const Dynamic result = callPlugin(name, {c.argument});
        EXPECT_TRUE(sameValue(result, Dynamic(std::move(expected))))
            << name << "(" << show(c.argument) << ") gave " << show(result);
    }
}

// The answer for any input that is not found: two "unknown" fields for an IMSI (country, MCC) and
// three for an MSISDN (country, code, operator).
const std::vector<std::string> kUnknown2 = {"unknown", "unknown"};
const std::vector<std::string> kUnknown3 = {"unknown", "unknown", "unknown"};

// Only string arguments are looked up, and three digits are enough ("310" gives US). Two digits
// ("25"), an unlisted MCC ("999") and every non-string kind, including the same digits as a
// number, give the unknown pair.
TEST(TelecomPluginTest, ParseImsiReportsTheCountryOfTheMcc) {
    expectParse("parse_imsi", {
                                  {Dynamic("250011234567890"), {"RU", "250"}},
                                  {Dynamic("310"), {"US", "310"}},
                                  {Dynamic("999011234567890"), kUnknown2},
                                  {Dynamic("25"), kUnknown2},
                                  {Dynamic(""), kUnknown2},
                                  {Dynamic(250011234567890), kUnknown2},
                                  {Dynamic(), kUnknown2},
                                  {list({Dynamic("250")}), kUnknown2},
                                  {dictionary({{"250", Dynamic("1")}}), kUnknown2},
                              });
}

// The second field is the matched prefix rather than only the country code: "393191" matches
// "39319", whose row has an empty country. A leading "+", a bare code ("44") and unlisted numbers
// ("1868...") give three unknowns, as does every non-string argument.
TEST(TelecomPluginTest, ParseMsisdnReportsCountryCodeAndOperator) {
    expectParse("parse_msisdn",
                {
                    {Dynamic("447761123456"), {"GB", "44", "United Kingdom (mob) - O2"}},
                    {Dynamic("12041234567"), {"CA", "1", "RogersWireless"}},
                    // Found rows give their own texts, empty ones included.
                    {Dynamic("13051234567"), {"US", "1", ""}},
                    {Dynamic("393191"), {"", "39319", "Italy (mob) - Premium"}},
                    {Dynamic("+447761123456"), kUnknown3},
                    {Dynamic("1868"), kUnknown3},
                    {Dynamic("18680000000"), kUnknown3},
                    {Dynamic("44"), kUnknown3},
                    {Dynamic(447761123456), kUnknown3},
                    {Dynamic(), kUnknown3},
                    {list({}), kUnknown3},
                    {dictionary({}), kUnknown3},
                });
}

}  // namespace
}  // namespace zv::siem::normalizer::testing
