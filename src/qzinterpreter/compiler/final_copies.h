// The last copy of a "$" variable: the compiler marks the CopyVar after which the formula reads a
// "$" variable no more, so that the virtual machine may move the value instead of copying it
// (ProgramVariable::finalCopyAt). Which instructions read which variables comes from the opcode
// list (the VariableRead column of QZ_OPCODES).
#pragma once

#include "qzinterpreter/vm/program.h"

namespace zv::siem::qzinterpreter::details {

// Sets finalCopyAt of every "$" variable whose last read in the code is a copy to another
// variable. Marks nothing when the code holds an unknown opcode or a jump that is not forward.
void markFinalCopies(const Program::Code& code, Program::Variables& variables);

}  // namespace zv::siem::qzinterpreter::details
