#include "qzinterpreter/compiler/final_copies.h"

#include <algorithm>
#include <vector>

namespace zv::siem::qzinterpreter::details {

// Walks the code backwards, knowing for each variable whether an instruction after the current
// one reads it. The compiler emits only forward jumps, so no instruction before a copy runs after
// it; a program with any other jump (built by hand) marks nothing, and so does an opcode without
// a row, whose reads are unknown.
void markFinalCopies(const Program::Code& code, Program::Variables& variables) {
    for (const Instruction& instruction : code) {
        const OpcodeInfo* info = opcodeInfo(instruction.opcode);
        if (info == nullptr || info->operand == OperandKind::Address) return;
        if (info->operand == OperandKind::Distance && instruction.operand <= 0) return;
    }
    std::vector<bool> readLater(variables.size(), false);
    for (size_t i = code.size(); i-- > 0;) {
        const Instruction& instruction = code[i];
        if (static_cast<Opcode>(instruction.opcode) == Opcode::CopyVar) {
            const uint32_t source = instruction.secondId();
            ProgramVariable& variable = variables[source];
            if (!readLater[source] && source != instruction.firstId() &&
                variable.name.text().data()[0] == '$') {
                variable.finalCopyAt = i;
            }
        }
        switch (opcodeInfo(instruction.opcode)->reads) {
            case VariableRead::Nothing:
                break;
            case VariableRead::Operand:
                readLater[static_cast<uint64_t>(instruction.operand)] = true;
                break;
            case VariableRead::First:
                readLater[instruction.firstId()] = true;
                break;
            case VariableRead::Second:
                readLater[instruction.secondId()] = true;
                break;
            case VariableRead::Any:
                std::fill(readLater.begin(), readLater.end(), true);
                break;
        }
    }
}

}  // namespace zv::siem::qzinterpreter::details
