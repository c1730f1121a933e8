/*
 * Tests the network opcodes (IsIPv4, IsIPv6, InSubnet and InConstSubnet) through one-instruction
 * programs on the test machine, and the parsers parseIPv4 and parseSubnet directly. The IsIP
 * opcodes check text loosely and hand back the argument itself when it passes. parseIPv4 reads
 * four decimal octets with "%d"-like leniency and returns 0 on failure, and parseSubnet also
 * requires a prefix with no host bits set. InSubnet is checked twice per case: once with the
 * subnet pushed at run time, and once with it parsed into the program's subnet table at build
 * time.
 */
#include <gtest/gtest.h>

#include <string>

#include "qzinterpreter/vm/ipv4.h"
#include "value_makers.h"
#include "vm_test_support.h"

namespace zv::siem::qzinterpreter {
namespace {

using namespace testing;
using utils::Dynamic;

TEST(IsIPv4, NumbersBecomeTextAndLooseTextsPassUnchanged) {
    struct Case {
        Dynamic argument, expected;
    };
    const Case cases[] = {
        {N(3232235777), S("192.168.1.1")},
        {N(0), S("0.0.0.0")},
        {N(4294967295), S("255.255.255.255")},
        {N(4294967296), Nil()},
        {N(-1), Nil()},
        {S("10.0.0.1"), S("10.0.0.1")},
        {S("299.1.1.1"), S("299.1.1.1")},
        {S("010.001.0.00"), S("010.001.0.00")},
        {S("300.1.1.1"), Nil()},
        {S(" 10.0.0.1"), Nil()},
        {S("10.0.0.1/8"), Nil()},
        {S("1000.0.0.1"), Nil()},
        {S("10.0.0"), Nil()},
        {S("-1.0.0.1"), Nil()},
        {Dynamic(Dynamic::String("10.0.0.1\0junk", 13)),
         Dynamic(Dynamic::String("10.0.0.1\0junk", 13))},
        {F(1.0), Nil()},
        {Nil(), Nil()},
    };
    for (const Case& c : cases) {
        ProgramBuilder builder;
        builder.push(c.argument).op(Opcode::IsIPv4);
        const Evaluation result = evaluate(builder);
        EXPECT_TRUE(sameValue(result.top(), c.expected))
            << describe(c.argument) << " gave " << describe(result.top());
        // A passing text is the same entry, not a copy.
        if (c.argument.kind() == Dynamic::STRING && c.expected.kind() == Dynamic::STRING) {
            EXPECT_EQ(result.topKind(), EntryKind::Borrowed);
        }
    }
}

TEST(IsIPv6, LooseTextsPassUnchanged) {
    struct Case {
        Dynamic argument;
        bool passes;
    };
    // Only plain hexadecimal groups pass, upper case included. Embedded IPv4 tails, zone suffixes,
    // five-digit groups and the wrong group counts all give NIL.
    const Case cases[] = {
        {S("::1"), true},
        {S("fe80::1"), true},
        {S("1:2:3:4:5:6:7:8"), true},
        {S("::"), true},
        {S("FE80::ABCD"), true},
        {S("::ffff:1.2.3.4"), false},
        {S("1:2"), false},
        {S("1:2:3:4:5:6:7:8:9"), false},
        {S("fe80::1%eth0"), false},
        {S("12345::1"), false},
        {N(5), false},
        {Nil(), false},
    };
    for (const Case& c : cases) {
        ProgramBuilder builder;
        builder.push(c.argument).op(Opcode::IsIPv6);
        const Evaluation result = evaluate(builder);
        // A passing text comes back as the argument itself; anything else gives NIL.
        EXPECT_TRUE(sameValue(result.top(), c.passes ? c.argument : Nil())) << describe(c.argument);
    }
}

TEST(ParseIPv4, ReadsFourOctetsAndRefusesAnythingElse) {
    struct Case {
        const char* text;
        uint32_t address;
    };
    const Case cases[] = {
        {"10.1.2.3", 0x0A010203},
        {"255.255.255.255", 0xFFFFFFFF},
        {"0.0.0.0", 0},
        {"10.1.2.3/99", 0x0A010203},  // what follows the fourth number is ignored
        {"10.1.2.3x", 0x0A010203},
        {" 10. 1.\t2.+3", 0x0A010203},  // blanks before a number and a sign, as "%d" reads
        {"010.1.2.3", 0x0A010203},      // decimal, leading zeros allowed
        {"-0.1.2.3", 0x00010203},
        {"256.1.2.3", 0},
        {"-1.1.2.3", 0},
        {"10 .1.2.3", 0},
        {"10.1.2", 0},
        {"10..2.3", 0},
        {"x", 0},
        {"", 0},
        // Long digit runs are refused rather than wrapped.
        {"4294967297.1.2.3", 0},
        {"1.2.3.4294967300", 0},
        {"99999999999999999999.1.2.3", 0},
        {"0000000000000000000010.1.2.3", 0x0A010203},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseIPv4(Dynamic::String(c.text)), c.address) << c.text;
    }
}

TEST(ParseSubnet, ReadsNetworkAndPrefixAndRefusesHostBits) {
    // Results pair a network with a mask, /8 giving 0xFF000000. {1, 0} is what every refused text
    // must return.
    const IPv4Subnet none{1, 0};
    struct Case {
        const char* text;
        IPv4Subnet subnet;
    };
    const Case cases[] = {
        {"10.0.0.0/8", {0x0A000000, 0xFF000000}},
        {"10.1.0.0/16", {0x0A010000, 0xFFFF0000}},
        {"10.1.2.3/32", {0x0A010203, 0xFFFFFFFF}},
        {"0.0.0.0/0", {0, 0}},
        {" 10.1.0.0/ 16 trailing", {0x0A010000, 0xFFFF0000}},
        {"10.1.0.1/16", none},
        {"10.1.2.3/24", none},
        {"10.0.0.0/33", none},
        {"10.0.0.0/-1", none},
        {"256.0.0.0/8", none},
        {"10.0.0.0", none},
        {"1000.0.0.0/8", none},
        {"10.0.0.0 /8", none},
        {"", none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseSubnet(Dynamic::String(c.text)), c.subnet) << c.text;
    }
}

TEST(InSubnet, TestsStringPairsAndGivesFalseForAnythingElse) {
    struct Case {
        Dynamic address, subnet;
        bool inside;
    };
    const Case cases[] = {
        {S("10.1.2.3"), S("10.0.0.0/8"), true},
        {S("11.0.0.1"), S("10.0.0.0/8"), false},
        {S("1.2.3.4"), S("0.0.0.0/0"), true},
        {S("10.1.2.3"), S("10.1.2.3/32"), true},
        {S("10.1.2.3"), S("10.1.2.3/24"), false},
        {S("x"), S("0.0.0.0/8"), true},  // an unreadable address is 0.0.0.0
        {S("10.1.2.3/99"), S("10.0.0.0/8"), true},
        {S("10.1.2.3"), N(167772160), false},
        {N(167838211), S("10.0.0.0/8"), false},
        {Nil(), S("0.0.0.0/0"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.address) + " in " + describe(c.subnet));
        // Argument 0, the address, is on top.
        ProgramBuilder runtime;
        runtime.push(c.subnet).push(c.address).op(Opcode::InSubnet);
        Evaluation result = evaluate(runtime);
        // The opcode consumes both arguments and leaves exactly one boolean.
        ASSERT_EQ(result.entries.size(), 1u);
        EXPECT_EQ(describe(result.top()), c.inside ? "BOOL:true" : "BOOL:false");

        // Only a text subnet can be parsed at build time, so the constant form is checked just for
        // those cases.
        if (c.subnet.kind() != Dynamic::STRING) continue;
        ProgramBuilder constant;
        const uint64_t subnet = constant.subnet(parseSubnet(c.subnet.asString()));
        // InConstSubnet takes the subnet table index as its operand and pops only the address.
        constant.push(c.address).op(Opcode::InConstSubnet, static_cast<int64_t>(subnet));
        result = evaluate(constant);
        ASSERT_EQ(result.entries.size(), 1u);
        EXPECT_EQ(describe(result.top()), c.inside ? "BOOL:true" : "BOOL:false");
    }
}

}  // namespace
}  // namespace zv::siem::qzinterpreter
