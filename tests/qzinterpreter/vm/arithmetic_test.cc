/*
 * Checks the VM's binary opcodes by building a tiny program that pushes two operands and applies
 * one opcode, then inspecting the single entry left behind. Table rows cover each pairing of value
 * kinds, Nil operands, zero divisors, wraparound at the int64 limits and orderings. Later tests
 * look at what kind of stack entry the result occupies, whether a variable operand is returned as
 * its reference or copied into a temporary, and how many temporaries the evaluation creates. They
 * also check that variables in the record are never modified and that temporaries are reused in
 * place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "value_makers.h"
#include "vm_test_support.h"

namespace zv::siem::qzinterpreter {
namespace {

using namespace testing;
using utils::Dynamic;

// Float rows use these values. sameValue treats a NaN result as matching an expected NaN, even
// though the Equals opcode reports NaN unequal to itself.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// One table row: the opcode, its two operands, and the value the single resulting entry must match
// under sameValue.
struct Row {
    Opcode op;
    Dynamic left, right, expected;
};

// Left is pushed first and right last, so right is on top when the opcode runs. Swapping the
// pushes would swap the operands of non-commutative ops such as Minus and Divide.
Evaluation binary(Opcode op, const Dynamic& left, const Dynamic& right) {
    ProgramBuilder builder;
    builder.push(left).push(right).op(op);
    return evaluate(builder);
}

// Runs each row as its own program. The trace names the opcode and both operands so that a failure
// points at its row.
void runTable(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        const Evaluation result = binary(row.op, row.left, row.right);
        SCOPED_TRACE(std::string(opcodeName(row.op)) + " " + describe(row.left) + " " +
                     describe(row.right));
        // A binary opcode must pop both operands and leave one entry. ASSERT stops the table here,
        // because top() would be meaningless otherwise.
        ASSERT_EQ(result.entries.size(), 1u);
        // sameValue is kind-strict, so N(2) and F(2.0) are different results; the Equals table
        // below shows the same distinction for N(1) and F(1.0).
        EXPECT_TRUE(sameValue(result.top(), row.expected))
            << describe(result.top()) << " expected " << describe(row.expected);
        // A NIL result is always the shared constant, never a new value.
        if (row.expected.kind() == Dynamic::NIL) {
            EXPECT_EQ(result.temporaries, 0u);
        }
    }
}

// Nil is an identity on either side for most kinds. A list on the left appends the right operand
// as one element, even when that operand is Nil or a dict. A date-time plus a number adds seconds,
// so 60 moves 10:00 to 10:01 and keeps the seventh field. Reversed order and other kind mixes give
// Nil, as do bool plus bool and dict plus dict.
TEST(Plus, KindAndNilTable) {
    // Reused both as an operand and as an expected list element, so the rows compare against the
    // same dictionary.
    const Dynamic dict = Dict({{"k", N(1)}});
    runTable({
        {Opcode::Plus, Nil(), Nil(), Nil()},
        {Opcode::Plus, Nil(), N(1), N(1)},
        {Opcode::Plus, Nil(), F(2.5), F(2.5)},
        {Opcode::Plus, Nil(), S("a"), S("a")},
        {Opcode::Plus, Nil(), Lst({N(1)}), Lst({N(1)})},
        {Opcode::Plus, Nil(), B(true), B(true)},
        {Opcode::Plus, N(5), Nil(), N(5)},
        {Opcode::Plus, N(5), N(2), N(7)},
        {Opcode::Plus, N(5), F(2.5), F(7.5)},
        {Opcode::Plus, F(2.5), N(5), F(7.5)},
        {Opcode::Plus, F(2.5), F(0.25), F(2.75)},
        {Opcode::Plus, N(1), S("a"), Nil()},
        {Opcode::Plus, N(2), Lst({N(1)}), Nil()},
        {Opcode::Plus, N(60), At(2020, 1, 1, 0, 0, 0), Nil()},
        {Opcode::Plus, S("a"), S("b"), S("ab")},
        {Opcode::Plus, S(""), S(""), S("")},
        {Opcode::Plus, S("a"), Nil(), S("a")},
        {Opcode::Plus, S("a"), N(1), Nil()},
        {Opcode::Plus, Lst({N(1)}), Lst({N(2), N(3)}), Lst({N(1), N(2), N(3)})},
        {Opcode::Plus, Lst({N(1)}), N(2), Lst({N(1), N(2)})},
        {Opcode::Plus, Lst({N(1)}), Nil(), Lst({N(1), Nil()})},
        {Opcode::Plus, Lst({N(1)}), dict, Lst({N(1), dict})},
        {Opcode::Plus, Lst({}), Lst({}), Lst({})},
        {Opcode::Plus, Lst({}), Dt(5, 0), Lst({Dt(5, 0)})},
        {Opcode::Plus, At(2020, 1, 1, 10, 0, 0, 2), N(60), At(2020, 1, 1, 10, 1, 0, 2)},
        {Opcode::Plus, At(2020, 1, 1, 10, 0, 0), Nil(), At(2020, 1, 1, 10, 0, 0)},
        {Opcode::Plus, At(2020, 1, 1, 10, 0, 0), F(1.0), Nil()},
        {Opcode::Plus, B(true), Nil(), B(true)},
        {Opcode::Plus, B(true), B(true), Nil()},
        {Opcode::Plus, dict, Nil(), dict},
        {Opcode::Plus, dict, dict, Nil()},
    });
}

// The explicit lengths of 3 and 1 make each NUL a real character. The length-4 result shows that
// concatenation does not stop at a NUL.
TEST(Plus, StringsKeepEmbeddedNulBytes) {
    const Evaluation result = binary(Opcode::Plus, Dynamic(Dynamic::String("a\0b", 3)),
                                     Dynamic(Dynamic::String("\0", 1)));
    EXPECT_EQ(result.top().asString(), Dynamic::String("a\0b\0", 4));
}

// A Nil on the left negates a numeric right operand, so F(0.0) becomes F(-0.0). A Nil on the right
// returns the left operand unchanged only for numbers and date-times; strings, bools, lists and
// dicts give Nil. A date-time minus a date-time is Nil, while a date-time minus 3600 is one hour
// earlier.
TEST(Minus, KindAndNilTable) {
    runTable({
        {Opcode::Minus, Nil(), Nil(), Nil()},
        {Opcode::Minus, Nil(), N(5), N(-5)},
        {Opcode::Minus, Nil(), F(2.5), F(-2.5)},
        {Opcode::Minus, Nil(), F(0.0), F(-0.0)},
        {Opcode::Minus, Nil(), S("a"), Nil()},
        {Opcode::Minus, N(5), Nil(), N(5)},
        {Opcode::Minus, N(5), N(7), N(-2)},
        {Opcode::Minus, N(5), F(0.5), F(4.5)},
        {Opcode::Minus, F(5.5), N(5), F(0.5)},
        {Opcode::Minus, N(5), S("a"), Nil()},
        {Opcode::Minus, F(1.0), Nil(), F(1.0)},
        {Opcode::Minus, At(2020, 1, 1, 10, 0, 0, 2), N(3600), At(2020, 1, 1, 9, 0, 0, 2)},
        {Opcode::Minus, At(2020, 1, 1, 10, 0, 0), At(2020, 1, 1, 9, 0, 0), Nil()},
        {Opcode::Minus, At(2020, 1, 1, 10, 0, 0), Nil(), At(2020, 1, 1, 10, 0, 0)},
        {Opcode::Minus, S("a"), Nil(), Nil()},
        {Opcode::Minus, B(true), Nil(), Nil()},
        {Opcode::Minus, Lst({N(1)}), Nil(), Nil()},
        {Opcode::Minus, Dict({}), Nil(), Nil()},
    });
}

// Nil acts as a zero of the other operand's kind: N(7) gives N(0) and F(2.5) gives F(0.0). It
// still gives F(0.0) against infinity or NaN, whereas an IEEE product 0.0 times infinity would be
// NaN. The result therefore does not come from float multiplication.
TEST(Multiply, KindAndNilTable) {
    runTable({
        {Opcode::Multiply, Nil(), Nil(), Nil()},
        {Opcode::Multiply, Nil(), N(7), N(0)},
        {Opcode::Multiply, N(7), Nil(), N(0)},
        {Opcode::Multiply, Nil(), F(2.5), F(0.0)},
        {Opcode::Multiply, F(2.5), Nil(), F(0.0)},
        {Opcode::Multiply, F(kInf), Nil(), F(0.0)},
        {Opcode::Multiply, Nil(), F(kNaN), F(0.0)},
        {Opcode::Multiply, N(6), N(7), N(42)},
        {Opcode::Multiply, N(3), F(0.5), F(1.5)},
        {Opcode::Multiply, F(0.5), N(3), F(1.5)},
        {Opcode::Multiply, S("a"), N(2), Nil()},
        {Opcode::Multiply, N(2), S("a"), Nil()},
        {Opcode::Multiply, Nil(), S("a"), Nil()},
        {Opcode::Multiply, B(true), Nil(), Nil()},
    });
}

// Integer division truncates toward zero, so -7 / 2 gives -3. Any zero divisor gives Nil,
// including F(-0.0), but a NaN divisor passes through as NaN. A Nil dividend gives N(0) even over
// a float divisor, unless that divisor is zero; a Nil divisor always gives Nil.
TEST(Divide, KindNilAndZeroTable) {
    runTable({
        {Opcode::Divide, N(7), N(2), N(3)},
        {Opcode::Divide, N(-7), N(2), N(-3)},
        {Opcode::Divide, N(7), N(0), Nil()},
        {Opcode::Divide, N(7), F(0.0), Nil()},
        {Opcode::Divide, N(7), F(-0.0), Nil()},
        {Opcode::Divide, N(7), F(2.0), F(3.5)},
        {Opcode::Divide, F(7.0), N(2), F(3.5)},
        {Opcode::Divide, F(1.0), F(kNaN), F(kNaN)},
        {Opcode::Divide, Nil(), N(4), N(0)},
        {Opcode::Divide, Nil(), F(4.0), N(0)},
        {Opcode::Divide, Nil(), N(0), Nil()},
        {Opcode::Divide, Nil(), Nil(), Nil()},
        {Opcode::Divide, N(7), Nil(), Nil()},
        {Opcode::Divide, F(7.0), Nil(), Nil()},
        {Opcode::Divide, S("7"), N(1), Nil()},
        {Opcode::Divide, N(7), S("1"), Nil()},
    });
}

// The remainder takes the dividend's sign: -7 mod 3 is -1 and 7 mod -3 is 1, as with C++ % and
// fmod. For floats, 7.5 mod infinity stays 7.5. Unlike the other ops, Nil on either side gives
// Nil.
TEST(Mod, KindNilAndZeroTable) {
    runTable({
        {Opcode::Mod, N(7), N(3), N(1)},
        {Opcode::Mod, N(-7), N(3), N(-1)},
        {Opcode::Mod, N(7), N(-3), N(1)},
        {Opcode::Mod, N(7), N(0), Nil()},
        {Opcode::Mod, N(7), F(0.0), Nil()},
        {Opcode::Mod, F(7.5), N(2), F(1.5)},
        {Opcode::Mod, F(-7.5), N(2), F(-1.5)},
        {Opcode::Mod, N(7), F(2.5), F(2.0)},
        {Opcode::Mod, F(7.5), F(kInf), F(7.5)},
        {Opcode::Mod, F(kNaN), F(2.0), F(kNaN)},
        {Opcode::Mod, Nil(), N(3), Nil()},
        {Opcode::Mod, N(3), Nil(), Nil()},
        {Opcode::Mod, S("7"), N(3), Nil()},
    });
}

// These rows show two's-complement wraparound: kMax * 2 gives -2, and kMin / -1 and kMin * -1 both
// stay kMin. kMin mod kMax is -1 because kMin equals -kMax - 1. For date-times the right operand
// is scaled by 1000 first: kMax * 1000 wraps to -1000, and kMin - 1000 wraps to kMax - 999.
TEST(Arithmetic, NumbersWrapAtTheInt64Limits) {
    runTable({
        {Opcode::Plus, N(kMax), N(1), N(kMin)},
        {Opcode::Plus, N(kMin), N(-1), N(kMax)},
        {Opcode::Minus, N(kMin), N(1), N(kMax)},
        {Opcode::Minus, Nil(), N(kMin), N(kMin)},
        {Opcode::Multiply, N(kMax), N(2), N(-2)},
        {Opcode::Multiply, N(kMin), N(-1), N(kMin)},
        {Opcode::Divide, N(kMin), N(-1), N(kMin)},
        {Opcode::Divide, N(kMax), N(-1), N(-kMax)},
        {Opcode::Mod, N(kMin), N(-1), N(0)},
        {Opcode::Mod, N(kMin), N(kMax), N(-1)},
        // The date-time product of seconds and 1000 wraps as well.
        {Opcode::Plus, Dt(0, 0), N(kMax), Dt(-1000, 0)},
        {Opcode::Minus, Dt(kMin, 0), N(1), Dt(kMax - 999, 0)},
    });
}

// Equality is kind-strict, so N(1) never equals F(1.0). Dicts compare by content regardless of
// insertion order. Date-times compare as instants, so the seventh field of the left value makes
// 10:00 equal to the plain 8:00.
TEST(Comparison, EqualityOfEveryPairOfKinds) {
    runTable({
        {Opcode::Equals, N(1), F(1.0), B(false)},
        {Opcode::Equals, N(1), N(1), B(true)},
        {Opcode::Equals, Nil(), Nil(), B(true)},
        {Opcode::Equals, Nil(), N(0), B(false)},
        {Opcode::Equals, B(true), B(true), B(true)},
        {Opcode::Equals, F(kNaN), F(kNaN), B(false)},
        {Opcode::Equals, S("a"), S("a"), B(true)},
        {Opcode::Equals, Dict({{"a", N(1)}, {"b", N(2)}}), Dict({{"b", N(2)}, {"a", N(1)}}),
         B(true)},
        {Opcode::Equals, At(2020, 1, 1, 10, 0, 0, 2), At(2020, 1, 1, 8, 0, 0), B(true)},
        {Opcode::NotEqual, N(1), F(1.0), B(true)},
        {Opcode::NotEqual, Nil(), Nil(), B(false)},
        {Opcode::NotEqual, S("a"), S("b"), B(true)},
    });
}

// Orderings accept mixed numbers and floats, and NaN makes both Less and GreaterEqual false.
// Strings, bools, Nil and number-versus-date-time pairs give Nil rather than false. Date-times
// order by instant, so the same pair as in the equality table is neither less nor greater.
TEST(Comparison, OrderingsOfNumbersAndDateTimesOnly) {
    runTable({
        {Opcode::Less, N(1), F(1.5), B(true)},
        {Opcode::Less, N(2), N(1), B(false)},
        {Opcode::GreaterEqual, F(2.0), N(2), B(true)},
        {Opcode::LessEqual, N(kMin), N(kMax), B(true)},
        {Opcode::Greater, F(kInf), N(kMax), B(true)},
        {Opcode::Less, F(kNaN), F(1.0), B(false)},
        {Opcode::GreaterEqual, F(kNaN), F(1.0), B(false)},
        {Opcode::Less, S("a"), S("b"), Nil()},
        {Opcode::Less, Nil(), N(1), Nil()},
        {Opcode::Greater, N(1), Nil(), Nil()},
        {Opcode::Less, B(false), B(true), Nil()},
        {Opcode::Less, At(2020, 1, 1, 10, 0, 0, 2), At(2020, 1, 1, 8, 0, 0), B(false)},
        {Opcode::Greater, At(2020, 1, 1, 10, 0, 0, 2), At(2020, 1, 1, 8, 0, 0), B(false)},
        {Opcode::LessEqual, At(2020, 1, 1, 10, 0, 0, 2), At(2020, 1, 1, 8, 0, 0), B(true)},
        {Opcode::Less, At(2020, 1, 1, 10, 0, 0, 2), At(2020, 1, 1, 9, 0, 0), B(true)},
        {Opcode::Less, N(1), At(2020, 1, 1, 9, 0, 0), Nil()},
        // Instants of extreme fields do not overflow: the invalid date-time is the earliest.
        {Opcode::Less, Dt(kMin, kMin), At(1970, 1, 1, 0, 0, 0), B(false)},
        {Opcode::Less, Dt(kMin, 0), Dt(kMin, -1), B(true)},
        {Opcode::Greater, Dt(kMax, kMin), Dt(kMax, 0), B(true)},
    });
}

// The left or right operand that survives keeps its entry: a variable stays a reference.
TEST(Arithmetic, SurvivingOperandKeepsItsEntry) {
    // variableOnLeft chooses whether the variable is pushed before or after the constant. This
    // checks that both operand positions can survive.
    struct Case {
        Opcode op;
        bool variableOnLeft;
        Dynamic variable, other;
    };
    // Each row pairs a variable with Nil, so the result equals the variable's own value. The VM
    // can then leave the existing reference on the stack instead of creating a copy.
    const Case cases[] = {
        {Opcode::Plus, true, S("kept"), Nil()},
        {Opcode::Plus, false, S("kept"), Nil()},
        {Opcode::Minus, true, N(5), Nil()},
        {Opcode::Plus, true, At(2020, 1, 1, 0, 0, 0), Nil()},
    };
    for (const Case& c : cases) {
        Dynamic::Dictionary record;
        record.insert(Dynamic::String("v"), c.variable);
        ProgramBuilder builder;
        // The index returned by variable() is the operand PushVar uses to find "v" in the record
        // passed to evaluate.
        const auto var = static_cast<int64_t>(builder.variable("v"));
        if (c.variableOnLeft) {
            builder.op(Opcode::PushVar, var).push(c.other);
        } else {
            builder.push(c.other).op(Opcode::PushVar, var);
        }
        builder.op(c.op);
        const Evaluation result = evaluate(builder, record);
        // A VariableRef together with zero temporaries shows that the result is the record's entry
        // itself, not a copy of it.
        EXPECT_EQ(result.topKind(), EntryKind::VariableRef) << describe(c.variable);
        EXPECT_EQ(result.temporaries, 0u);
    }
}

// Plus on variable lists or strings must build a new value, never append into a record entry. This
// also holds when the same variable sits on both sides, as in a + a.
TEST(Arithmetic, ContainerVariablesAreNeverChanged) {
    Dynamic::Dictionary record;
    record.insert(Dynamic::String("a"), Lst({N(1)}));
    record.insert(Dynamic::String("b"), Lst({N(2)}));
    record.insert(Dynamic::String("s"), S("x"));
    struct Case {
        const char* left;
        const char* right;  // null: a constant
        Dynamic constant;
        Dynamic expected;
    };
    const Case cases[] = {
        {"a", "b", Nil(), Lst({N(1), N(2)})},
        {"a", "a", Nil(), Lst({N(1), N(1)})},
        {"a", nullptr, Lst({N(3)}), Lst({N(1), N(3)})},
        {"a", nullptr, N(4), Lst({N(1), N(4)})},
        {"s", "s", Nil(), S("xx")},
    };
    for (const Case& c : cases) {
        ProgramBuilder builder;
        builder.op(Opcode::PushVar, static_cast<int64_t>(builder.variable(c.left)));
        if (c.right != nullptr) {
            builder.op(Opcode::PushVar, static_cast<int64_t>(builder.variable(c.right)));
        } else {
            builder.push(c.constant);
        }
        builder.op(Opcode::Plus);
        const Evaluation result = evaluate(builder, record);
        EXPECT_TRUE(sameValue(result.top(), c.expected)) << describe(result.top());
        // A fresh Temporary is expected because neither operand may be modified to hold the sum.
        EXPECT_EQ(result.topKind(), EntryKind::Temporary);
    }
    // After every case has run, the record still holds the original single-element lists and the
    // original string.
    EXPECT_TRUE(sameValue(*record.findValue(Dynamic::String("a")), Lst({N(1)})));
    EXPECT_TRUE(sameValue(*record.findValue(Dynamic::String("b")), Lst({N(2)})));
    EXPECT_TRUE(sameValue(*record.findValue(Dynamic::String("s")), S("x")));
}

TEST(Arithmetic, TemporaryOperandsAreReusedInPlace) {
    // (["a"] + ["b"]) + "c": the left list is a temporary after the first +, so the second + adds
    // to it in its own slot; the string chain does the same.
    ProgramBuilder lists;
    lists.push(Lst({S("a")})).push(Lst({S("b")})).op(Opcode::Plus).push(S("c")).op(Opcode::Plus);
    Evaluation result = evaluate(lists);
    EXPECT_TRUE(sameValue(result.top(), Lst({S("a"), S("b"), S("c")})));
    // One temporary means the second + appended "c" into the list created by the first + instead
    // of allocating another.
    EXPECT_EQ(result.temporaries, 1u);

    ProgramBuilder strings;
    strings.push(S("a")).push(S("b")).op(Opcode::Plus).push(S("c")).op(Opcode::Plus);
    result = evaluate(strings);
    EXPECT_TRUE(sameValue(result.top(), S("abc")));
    EXPECT_EQ(result.temporaries, 1u);

    // A temporary list on the right gives up its elements.
    ProgramBuilder moved;
    // The first Plus joins [2] and [3] into a temporary list. The second Plus adds that temporary
    // to [1], and the result is a flat [1, 2, 3], which shows that list plus list concatenates
    // rather than nesting.
    moved.push(Lst({N(1)})).push(Lst({N(2)})).push(Lst({N(3)})).op(Opcode::Plus).op(Opcode::Plus);
    result = evaluate(moved);
    EXPECT_TRUE(sameValue(result.top(), Lst({N(1), N(2), N(3)})));
}

}  // namespace
}  // namespace zv::siem::qzinterpreter
