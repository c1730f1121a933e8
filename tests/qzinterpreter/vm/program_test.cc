/*
 * Tests program-level pieces. packIds packs two 32-bit ids into one instruction operand, and the
 * dispatch tables name and handle each assigned opcode. A built Program keeps its constant table
 * and dumps its code as text. The last test ties these together, building a program with
 * ProgramBuilder and checking both the dump and the constant accessors.
 */
#include "qzinterpreter/vm/program.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "qzinterpreter/vm/instruction.h"
#include "qzinterpreter/vm/opcodes.h"
#include "qzinterpreter/vm/version.h"
#include "support/thrown_text.h"
#include "vm_test_support.h"

namespace zv::siem::qzinterpreter {
namespace {

TEST(PackIds, PacksBothIdsAndChecksTheFirstOneFirst) {
    struct Case {
        uint64_t first, second;
        const char* error;  // null when packing succeeds
    };
    // Each id must fit in 32 bits, so 4294967295 is the largest accepted. When both ids overflow,
    // the first id's error is the one raised.
    const Case cases[] = {
        {0, 0, nullptr},
        {7, 3, nullptr},
        {4294967295u, 4294967295u, nullptr},
        {4294967296u, 0, "Can't pack first id, since it's value exceeds maximum limit."},
        {0, 4294967296u, "Can't pack second id, since it's value exceeds maximum limit."},
        {4294967296u, 4294967296u, "Can't pack first id, since it's value exceeds maximum limit."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + ", " + std::to_string(c.second));
        if (c.error == nullptr) {
            // Reading both ids back from a CopyVar instruction shows the packing round-trips.
            const Instruction instruction(Opcode::CopyVar, packIds(c.first, c.second));
            EXPECT_EQ(instruction.firstId(), c.first);
            EXPECT_EQ(instruction.secondId(), c.second);
        } else {
            EXPECT_EQ(zv::siem::testing::thrownText<std::runtime_error>(
                          [&] { packIds(c.first, c.second); }),
                      c.error);
        }
    }
}

TEST(Version, IsTheLibraryVersion) { EXPECT_EQ(version(), "8.0.504"); }

// 77 is the only unassigned code below kOpcodeSlots. Names are empty for it, for negative codes
// and for codes out of range.
TEST(InstructionSet, NamesOnlyAssignedCodesAndDispatchesEachToItsHandler) {
    EXPECT_EQ(opcodeName(Opcode::IndexListOrFirstDict), "IndexListOrFirstDict");
    EXPECT_EQ(opcodeName(77), "");
    EXPECT_EQ(opcodeName(static_cast<int32_t>(kOpcodeSlots)), "");
    EXPECT_EQ(opcodeName(-1), "");
    EXPECT_EQ(opcodeInfo(77), nullptr);
    // Every assigned slot of the dispatch table holds its own handler, never the unknown one.
    for (int32_t code = 0; code < static_cast<int32_t>(kOpcodeSlots); ++code) {
        const bool unknown = kOpcodeHandlers[code] == &VirtualMachine::execUnknownOpcode;
        EXPECT_EQ(unknown, code == 77) << code;
    }
}

TEST(Program, KeepsItsTablesAndDumpsItsCode) {
    testing::ProgramBuilder builder;
    const uint64_t a = builder.constant(utils::Dynamic("x"));
    const uint64_t b = builder.constant(utils::Dynamic("x"));
    builder.op(Opcode::PushConst, static_cast<int64_t>(a))
        .op(Opcode::PushConst, static_cast<int64_t>(b))
        .op(Opcode::Plus)
        .op(Opcode::CopyVar, packIds(1, 2))
        .raw(77, 5);
    const Program program = builder.build();
    // The two equal "x" constants keep separate slots, 3 and 4. packIds(1, 2) is 2·2^32 + 1 =
    // 8589934593, so the second id sits in the high half. Unassigned 77 dumps as "?77", and build
    // appends the two halts.
    EXPECT_EQ(testing::dumpCode(program),
              "PushConst 3\nPushConst 4\nPlus\nCopyVar 8589934593\n?77 5\nHalt 0\n"
              "HaltWithResult\n");
    // Five entries: slots 0 to 2, read by the nil, true and false accessors, then the two "x"
    // constants.
    ASSERT_EQ(program.constants().size(), 5u);
    EXPECT_EQ(program.nilConstant().kind(), utils::Dynamic::NIL);
    EXPECT_TRUE(program.trueConstant().asBool());
    EXPECT_FALSE(program.falseConstant().asBool());
    EXPECT_EQ(&program.constantAt(3), &program.constants()[3]);
}

}  // namespace
}  // namespace zv::siem::qzinterpreter
