/*
 * Tests how ValueStack tracks two kinds of entry: borrowed entries, which point at values held
 * outside the stack, and temporaries, which the stack owns and counts in temporaryCount. The cases
 * check that swapping or replacing the top keeps each depth's kind and that count correct. They
 * also check that a temporary's address stays fixed while the stack grows to 1000 entries and
 * shrinks again. In entryAt and valueAt, depth 0 is the top.
 */
#include "qzinterpreter/vm/value_stack.h"

#include <gtest/gtest.h>

#include <vector>

namespace zv::siem::qzinterpreter {
namespace {

using utils::Dynamic;

// After the swap the borrowed constant is on top, so the first pop leaves the count at 1 and only
// the second pop, of the temporary, brings it to 0.
TEST(ValueStack, SwapOfTemporaryOverBorrowedKeepsTheTemporaryOrder) {
    const Dynamic constant(int64_t{1});
    ValueStack stack;
    stack.pushReference(&constant, EntryKind::Borrowed);
    stack.pushValue(Dynamic("temp"));
    stack.swapTop();
    EXPECT_EQ(stack.entryAt(0).kind, EntryKind::Borrowed);
    EXPECT_EQ(stack.entryAt(1).kind, EntryKind::Temporary);
    EXPECT_EQ(stack.temporaryCount(), 1u);
    stack.popValue();
    EXPECT_EQ(stack.temporaryCount(), 1u);
    stack.popValue();
    EXPECT_EQ(stack.temporaryCount(), 0u);
}

TEST(ValueStack, SwapOfTwoTemporariesExchangesValues) {
    ValueStack stack;
    stack.pushValue(Dynamic("older"));
    stack.pushValue(Dynamic("newer"));
    // Two temporaries swap their values in place, so the top slot keeps its address while its
    // content changes from "newer" to "older".
    const Dynamic* topAddress = &stack.topValue();
    stack.swapTop();
    EXPECT_EQ(&stack.topValue(), topAddress);
    EXPECT_EQ(stack.topValue().asString(), "older");
    EXPECT_EQ(stack.valueAt(1).asString(), "newer");
}

TEST(ValueStack, TemporariesNeverMoveWhileTheStackGrows) {
    ValueStack stack;
    std::vector<const Dynamic*> addresses;
    for (int64_t i = 0; i < 1000; ++i) {
        stack.pushValue(Dynamic(i));
        addresses.push_back(&stack.topValue());
    }
    for (int64_t i = 0; i < 1000; ++i) {
        // Value i was the i-th of 1000 pushes, so it sits at depth 999 - i; for example value 0 is
        // at depth 999 and value 999 at depth 0.
        const uint64_t depth = static_cast<uint64_t>(999 - i);
        EXPECT_EQ(&stack.valueAt(depth), addresses[static_cast<size_t>(i)]);
        EXPECT_EQ(stack.valueAt(depth).asNumber(), i);
    }
    for (int i = 0; i < 600; ++i) stack.popValue();
    for (int64_t i = 400; i < 700; ++i) stack.pushValue(Dynamic(i));
    EXPECT_EQ(stack.size(), 700u);
    EXPECT_EQ(stack.temporaryCount(), 700u);
    // After 600 pops the values 0 to 399 remain, and pushing 400 to 699 makes 700 entries; depth
    // 300 then holds 699 - 300 = 399.
    EXPECT_EQ(stack.valueAt(300).asNumber(), 399);
}

TEST(ValueStack, ReplacingTheTopReusesItsTemporary) {
    const Dynamic nil;
    ValueStack stack;
    stack.pushValue(Dynamic("a"));
    const Dynamic* slot = &stack.topValue();
    stack.replaceTopWithValue(Dynamic(int64_t{2}));
    EXPECT_EQ(&stack.topValue(), slot);
    // Replacing a temporary top with a reference releases the temporary, so the count falls from 1
    // to 0 and the entry turns borrowed.
    stack.replaceTopWithReference(&nil);
    EXPECT_EQ(stack.temporaryCount(), 0u);
    EXPECT_EQ(stack.entryAt(0).kind, EntryKind::Borrowed);
    stack.replaceTopWithValue(Dynamic("b"));
    EXPECT_EQ(stack.entryAt(0).kind, EntryKind::Temporary);
    EXPECT_EQ(stack.temporaryCount(), 1u);
    // A value moved out of the top's own temporary.
    stack.replaceTopWithValue(std::move(*stack.ownedTop()));
    // Moving a value out of the top's own slot and back into it still leaves "b" readable.
    EXPECT_EQ(stack.topValue().asString(), "b");
}

}  // namespace
}  // namespace zv::siem::qzinterpreter
