// The value plugins: byte-order flips, the list test and MAC addresses, each called from a formula;
// and how a plugin takes its first argument.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "normalizer/plugins/plugin_arguments.h"
#include "plugin_test_support.h"
#include "qzinterpreter/vm/value_stack.h"

namespace zv::siem::normalizer::testing {
namespace {

using utils::Dynamic;

// One single-argument call: the argument and the expected result, where a default Dynamic means
// nil.
struct ValueCase {
    Dynamic argument;
    Dynamic result;
};

void checkValues(const std::string& name, const std::vector<ValueCase>& cases) {
    for (const ValueCase& c : cases) {
        const Dynamic result = callPlugin(name, {c.argument});
        EXPECT_TRUE(sameValue(result, c.result)) << name << "(" << show(c.argument) << ") gave "
                                                 << show(result) << ", expected " << show(c.result);
    }
}

// The kinds no plugin of this file accepts as a number.
const std::vector<ValueCase> kNotNumbers = {
    {Dynamic(1.0), {}}, {Dynamic("1"), {}},       {Dynamic(true), {}},
    {Dynamic(), {}},    {list({Dynamic(1)}), {}}, {dateTime(0, 0), {}},
};

// The vector is taken by value, so the kNotNumbers rows can be appended to it. Every byte-flip
// test therefore also checks that float, numeric string, bool, nil, list and datetime arguments
// give nil.
std::vector<ValueCase> withNotNumbers(std::vector<ValueCase> cases) {
    cases.insert(cases.end(), kNotNumbers.begin(), kNotNumbers.end());
    return cases;
}

// Only 0 to 65535 is accepted. 0x1234 becomes 0x3412, and 1 becomes 256. Both 65536 and negative
// numbers give nil.
TEST(FlipEndiannessPluginTest, SixteenBitsSwapTheTwoBytes) {
    checkValues("flip_endianness16", withNotNumbers({
                                         {Dynamic(0x1234), Dynamic(0x3412)},
                                         {Dynamic(1), Dynamic(256)},
                                         {Dynamic(0), Dynamic(0)},
                                         {Dynamic(65535), Dynamic(65535)},
                                         {Dynamic(65536), {}},
                                         {Dynamic(-1), {}},
                                     }));
}

// The accepted range is 0 to 4294967295. 1 becomes 16777216 (1 << 24), and 0xFF becomes
// 0xFF000000, which is 4278190080 and still a positive number.
TEST(FlipEndiannessPluginTest, ThirtyTwoBitsReverseFourBytes) {
    checkValues("flip_endianness32", withNotNumbers({
                                         {Dynamic(0x12345678), Dynamic(0x78563412)},
                                         {Dynamic(1), Dynamic(int64_t{1} << 24)},
                                         {Dynamic(0xFF), Dynamic(0xFF000000)},
                                         {Dynamic(4294967295), Dynamic(4294967295)},
                                         {Dynamic(4294967296), {}},
                                         {Dynamic(-1), {}},
                                     }));
}

// The low byte becomes the top byte of a signed 64-bit result, so any low byte of 0x80 or more
// gives nil: 127 is accepted, 128 is not. INT64_MAX ends in 0xFF and gives nil. Negative inputs
// give nil too, INT64_MIN included even though its low byte is 0.
TEST(FlipEndiannessPluginTest, SixtyFourBitsGiveNilExactlyWhenTheLowByteWouldBeTheSignByte) {
    checkValues("flip_endianness64", withNotNumbers({
                                         {Dynamic(0x0102030405060708), Dynamic(0x0807060504030201)},
                                         {Dynamic(1), Dynamic(int64_t{1} << 56)},
                                         {Dynamic(127), Dynamic(int64_t{127} << 56)},
                                         {Dynamic(128), {}},
                                         {Dynamic(0x01000000000000FF), {}},
                                         {Dynamic(0x7F0000000000007F), Dynamic(0x7F0000000000007F)},
                                         {Dynamic(INT64_MAX), {}},
                                         {Dynamic(INT64_MIN), {}},
                                         {Dynamic(-1), {}},
                                     }));
}

// Only the list kind gives true. A dictionary, the string "[]", nil and 0 all give false, never
// nil.
TEST(IsListPluginTest, TrueOnlyForLists) {
    checkValues("is_list", {
                               {list({}), Dynamic(true)},
                               {list({Dynamic(1), Dynamic("a")}), Dynamic(true)},
                               {dictionary({}), Dynamic(false)},
                               {Dynamic("[]"), Dynamic(false)},
                               {Dynamic(), Dynamic(false)},
                               {Dynamic(0), Dynamic(false)},
                           });
}

// Three notations are accepted. The first is 12 hex digits. The second is 14 bytes in three
// dot-separated groups of four. The third is 17 bytes using one separator throughout, either ':'
// or '-'. Hex digits of either case come out upper case, joined by colons. Every other text, and
// every non-string kind, gives nil.
const std::vector<ValueCase> kMacCases = {
    {Dynamic("001a2b3c4d5e"), Dynamic("00:1A:2B:3C:4D:5E")},
    {Dynamic("001A.2B3C.4D5E"), Dynamic("00:1A:2B:3C:4D:5E")},
    {Dynamic("00-1a-2b-3c-4d-5e"), Dynamic("00:1A:2B:3C:4D:5E")},
    {Dynamic("00:1A:2B:3C:4D:5E"), Dynamic("00:1A:2B:3C:4D:5E")},
    {Dynamic("abcdefABCDEF"), Dynamic("AB:CD:EF:AB:CD:EF")},
    {Dynamic("00:1a-2b:3c:4d:5e"), {}},  // mixed separators
    {Dynamic("00-1a-2b-3c-4d:5e"), {}},  // the last separator differs
    {Dynamic("00.1a.2b.3c.4d.5e"), {}},  // dots only in the 14-byte form
    {Dynamic("001a2b3c4d5g"), {}},       // no hexadecimal digit
    {Dynamic("001a2b3c4d5"), {}},        // 11 bytes
    {Dynamic(" 001a2b3c4d5e"), {}},      // 13 bytes
    {Dynamic("001a:2b3c:4d5e"), {}},     // colons in the dotted form
    {Dynamic("001a.2b3c.4d5x"), {}},
    {Dynamic("00 1a 2b 3c 4d 5e"), {}},
    {Dynamic("0x:1a:2b:3c:4d:5e"), {}},
    {Dynamic(std::string("00\xC3\xA4"
                         "2b3c4d5e")),
     {}},  // bytes above 0x7F
    {Dynamic(""), {}},
    {Dynamic(0x001a2b3c4d5e), {}},
    {Dynamic(), {}},
    {list({Dynamic("001a2b3c4d5e")}), {}},
};

TEST(MacaddrPluginTest, ThreeNotationsGiveTheCanonicalText) { checkValues("macaddr", kMacCases); }

// Both plugins share the table, so maybe_macaddr also gives nil for bad input rather than some
// other value.
TEST(MacaddrPluginTest, MaybeMacaddrGivesTheSameResults) {
    checkValues("maybe_macaddr", kMacCases);
}

// callPlugin checks that a record variable given as the argument is left as it was; a constant
// of the program must survive a failed call too, or the second call would see another text.
TEST(MacaddrPluginTest, ConstantArgumentIsNotChanged) {
    // The argument is a constant string that cannot parse, because of the 'x', and the same call
    // JSON is placed in two statements.
    const std::string call = callJson("macaddr", {stringJson("00-1a-2b-3c-4d-5x")});
    const std::string fixed = callJson("macaddr", {stringJson("00-1A-2B-3C-4D-5E")});
    // The record starts empty, and the four assignments run in order, each storing its call's
    // value under its name.
    const Dynamic::Dictionary record =
        runFormula(statementsJson({assignJson("first", call), assignJson("second", call),
                                   assignJson("third", fixed), assignJson("fourth", fixed)}),
                   {});
    // Both failed calls give nil. If the first call had changed the constant, the second would
    // have seen a different text.
    for (const char* name : {"first", "second"}) {
        EXPECT_EQ(show(utils::lookupValueOr(record.findValue(name), Dynamic())), "NIL:") << name;
    }
    // The valid constant gives the same canonical text both times.
    for (const char* name : {"third", "fourth"}) {
        EXPECT_EQ(show(utils::lookupValueOr(record.findValue(name), Dynamic())),
                  "STRING:\"00:1A:2B:3C:4D:5E\"")
            << name;
    }
}

// takeFirstArgument moves a plain value off the stack but copies through a VariableRef entry,
// leaving the record's variable intact.
TEST(TakeFirstArgumentTest, MovesATemporaryAndCopiesAnythingElse) {
    const std::string longText(100, 'x');  // on the heap, so a move keeps the buffer
    qzinterpreter::ValueStack stack;
    stack.pushValue(Dynamic(longText));
    // The buffer address is taken before the call. Finding the same address afterwards shows the
    // string was moved, not copied.
    const char* buffer = stack.topValue().asString().data();
    const Dynamic moved = details::takeFirstArgument(stack);
    EXPECT_EQ(moved.asString().data(), buffer);
    EXPECT_EQ(moved.asString().view(), longText);

    Dynamic::Dictionary record;
    record["v"] = Dynamic(longText);
    const Dynamic* variable = record.findValue("v");
    // The stack holds a reference to the record's value, marked as a variable, not the value
    // itself.
    stack.pushReference(variable, qzinterpreter::EntryKind::VariableRef);
    const Dynamic copied = details::takeFirstArgument(stack);
    // A different buffer shows a copy was made, and the next line shows the variable was not
    // emptied by a move.
    EXPECT_NE(copied.asString().data(), variable->asString().data());
    EXPECT_EQ(copied.asString().view(), longText);
    EXPECT_EQ(variable->asString().view(), longText);
}

}  // namespace
}  // namespace zv::siem::normalizer::testing
