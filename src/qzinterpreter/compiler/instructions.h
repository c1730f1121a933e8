// Building instructions in the compiler: an opcode and an operand, 0 where the opcode reads none.
#pragma once

#include <concepts>
#include <cstdint>

#include "qzinterpreter/vm/program.h"

namespace zv::siem::qzinterpreter::details {

// Any integer operand (a count, a table index, a jump distance) is stored as the int64 operand.
template <std::integral T = int64_t>
Instruction instruction(Opcode opcode, T operand = 0) {
    return Instruction{static_cast<int32_t>(opcode), static_cast<int64_t>(operand)};
}

}  // namespace zv::siem::qzinterpreter::details
