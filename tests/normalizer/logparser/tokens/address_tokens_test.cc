/*
 * Tests the IPv4, IPv6 and hostname tokens on rows of input text and expected matched prefix,
 * where nullopt means no match. It also tests the run contract of the TokenParser base and the
 * order of MarkStack. Each token gets a properties dictionary with a reference and is driven
 * through checkRows.
 */
#include "normalizer/logparser/tokens/address_tokens.h"

#include "normalizer/logparser/tokens/hostname_token.h"
#include "token_test_support.h"

namespace zv::siem::normalizer::logparser::core {
namespace {

using utils::Dynamic;

// The token holds a pointer into props, which stays alive until checkRows returns.
template <class Token>
void check(const std::vector<TokenRow>& rows) {
    const Dynamic props = properties(R"({"reference":"r"})");
    Token token(&props.asDictionary());
    checkRows(token, rows);
}

// Values are not range-checked, so 999 passes. Each group is capped at three digits, so "4567"
// yields "456". A fifth group is left unread. Fewer than four groups, or a leading non-digit,
// gives no match.
TEST(IPv4TokenTest, TakesFourGroupsOfUpToThreeDigits) {
    check<IPv4Token>({
        {"192.168.1.254", "192.168.1.254"},
        {"999.999.999.999", "999.999.999.999"},
        {"01.002.3.4x", "01.002.3.4"},
        {"1.2.3.4567", "1.2.3.456"},
        {"1.2.3.4.5", "1.2.3.4"},
        {"1.2.3.4 rest", "1.2.3.4"},
        {"1.2.3", std::nullopt},
        {"1.2.3.", std::nullopt},
        {"1234.1.1.1", std::nullopt},
        {"1..2.3", std::nullopt},
        {"a.b.c.d", std::nullopt},
        {"1", std::nullopt},
        {"", std::nullopt},
        {"-1.2.3.4", std::nullopt},
        {"x1.2.3.4", std::nullopt},
    });
}

// At least two colons are needed: "1:2" fails while "1:2:3" matches. A group takes up to four hex
// digits. The match stops at seven colons: "1:2:3:4:5:6:7:8:9" gives eight groups. A zone suffix
// or an embedded IPv4 tail is not taken. A five-digit group before the second colon fails the
// whole text.
TEST(IPv6TokenTest, TakesColonGroupsWithAtLeastTwoColons) {
    check<IPv6Token>({
        {"::", "::"},
        {"::1", "::1"},
        {"1::", "1::"},
        {"fe80::1", "fe80::1"},
        {"2001:db8::8a2e:370:7334", "2001:db8::8a2e:370:7334"},
        {"2001:0db8:0000:0000:0000:ff00:0042:8329", "2001:0db8:0000:0000:0000:ff00:0042:8329"},
        {"1:2:3:4:5:6:7:8", "1:2:3:4:5:6:7:8"},
        {"1:2:3", "1:2:3"},
        {"1:2:", "1:2:"},
        {":::", ":::"},
        {"ABCD:EF01::", "ABCD:EF01::"},
        {"1:2:3:4:5:6:7:8:9", "1:2:3:4:5:6:7:8"},
        {"::1:2:3:4:5:6:7", "::1:2:3:4:5:6"},
        {"::12345", "::1234"},
        {"1:2:3456x", "1:2:3456"},
        {"::g", "::"},
        {"fe80::1%eth0", "fe80::1"},
        {"::ffff:192.168.1.1", "::ffff:192"},
        {"1:2", std::nullopt},
        {":1", std::nullopt},
        {":", std::nullopt},
        {"a:", std::nullopt},
        {"abcd", std::nullopt},
        {"12345::", std::nullopt},
        {"1:23456:7", std::nullopt},
        {"ffff:ffff", std::nullopt},
        {"G::1", std::nullopt},
        {" ::1", std::nullopt},
    });
}

TEST(HostnameTokenTest, TakesTheLongestHostNamePrefix) {
    const std::string letters62(62, 'a');
    const std::string digits62(62, '1');
    check<HostnameToken>({
        {"a.b.c rest", "a.b.c"},
        {"a.b.c.", "a.b.c."},
        {"a.b.c..", "a.b.c."},
        {"a..b", "a."},
        {"abc-.def", "abc-.def"},
        {"A.B-C.D", "A.B-C.D"},
        {"a.b_", "a.b_"},
        {"a.-b", "a."},
        {"a._b", "a."},
        {"12.ab", "12.ab"},
        {"1a.b", "1a.b"},
        {"1_2.a", "1_2.a"},
        {"123", "123"},
        {"1-2", "1-2"},
        {"1.2.3.4", "1"},
        {"10.0.0.1", "10"},
        {"1.", "1"},
        {"a.1b", "a."},
        {"a.1.2", "a."},
        {"1.a.2", "1.a."},
        {"a.b.1.2", "a.b."},
        {"x:y", "x"},
        {"ab/cd", "ab"},
        {"a b", "a"},
        {std::string("a\0b", 3), "a"},
        {"ab\xC3\xA9", "ab"},
        {"s-01.x.y z", "s-01.x.y"},
        {"-a", std::nullopt},
        {"_a", std::nullopt},
        {".abc", std::nullopt},
        {":a", std::nullopt},
        {"", std::nullopt},
        {letters62, letters62.substr(0, 61)},
        {digits62, digits62.substr(0, 61)},
        {"a." + std::string(62, 'b'), "a." + std::string(61, 'b')},
        {"a." + digits62 + ".b", "a."},
        {"1." + std::string(61, 'b') + "x", "1." + std::string(61, 'b')},
    });
}

// Reads the scanner base's primitives from inside a scan.
class ProbeParser : public TokenParser {
  public:
    int calls = 0;
    char atEnd = 'x';

  protected:
    // Jumps straight to the end and records what peek returns there.
    bool exec() override {
        ++calls;
        cursor_ = end_;
        atEnd = peek();
        return true;
    }
};

// An empty range returns false without calling exec. In "abc" limited to two bytes, peek at the
// end yields NUL rather than 'c', so peek never reads the byte at end_. length() is the cursor's
// distance from the start, 2.
TEST(TokenParserTest, EmptyTextNeverRunsTheScanAndTheEndReadsAsNul) {
    const char text[] = "abc";
    ProbeParser parser;
    EXPECT_FALSE(parser.run(text, text));
    EXPECT_EQ(parser.calls, 0);
    EXPECT_TRUE(parser.run(text, text + 2));  // the byte at the end is 'c', not NUL
    EXPECT_EQ(parser.calls, 1);
    EXPECT_EQ(parser.atEnd, '\0');
    EXPECT_EQ(parser.length(), 2u);
}

// Pushing one hundred marks and popping them back checks last-in, first-out order across every
// size the stack reaches.
TEST(MarkStackTest, SpillsBeyondItsInlineEntriesInOrder) {
    const char text[100] = {};
    MarkStack marks;
    for (int i = 0; i < 100; ++i) marks.push(text + i);
    for (int i = 99; i >= 0; --i) ASSERT_EQ(marks.pop(), text + i);
    EXPECT_TRUE(marks.empty());
}

}  // namespace
}  // namespace zv::siem::normalizer::logparser::core
