// Instruction: one step of a compiled program, an opcode number and a 64-bit operand whose meaning
// the opcode fixes (opcodes.h). packIds puts two 32-bit ids into one operand.
#pragma once

#include <cstdint>

#include "qzinterpreter/vm/opcodes.h"

namespace zv::siem::qzinterpreter {

struct Instruction {
    int32_t opcode = 0;
    int64_t operand = 0;

    constexpr Instruction() noexcept = default;
    constexpr Instruction(Opcode op, int64_t value = 0) noexcept
        : opcode(static_cast<int32_t>(op)), operand(value) {}
    // Any number, also one that names no opcode (running it is the unknown-opcode error).
    constexpr Instruction(int32_t op, int64_t value) noexcept : opcode(op), operand(value) {}

    // The low and the high 32 bits of the operand, unsigned.
    constexpr uint32_t firstId() const noexcept { return static_cast<uint32_t>(operand); }
    constexpr uint32_t secondId() const noexcept {
        return static_cast<uint32_t>(static_cast<uint64_t>(operand) >> 32);
    }
};

// The first id in the low, the second in the high 32 bits. Throws std::runtime_error
// "Can't pack first id, since it's value exceeds maximum limit." (checked first) or the same
// for the second id when an id does not fit in 32 bits.
int64_t packIds(uint64_t firstId, uint64_t secondId);

}  // namespace zv::siem::qzinterpreter
