// VirtualMachine: runs a Program over a range of namespaces (dictionaries whose keys are variable
// names; the normalizer passes one, the message record). One handler per opcode, all static and
// generated from the instruction list; the dispatch loop calls them through one table with a slot
// per code.
// A run returns 0 when the code ran to its end or halted with 0, otherwise the code of its halt.
// Exceptions of handlers and plugins pass through unchanged.
#pragma once

#include <cstdint>

#include "qzinterpreter/ast/plugin.h"
#include "qzinterpreter/vm/instruction.h"
#include "qzinterpreter/vm/opcodes.h"
#include "qzinterpreter/vm/program.h"
#include "qzinterpreter/vm/value_stack.h"
#include "qzinterpreter/vm/vm_state.h"
#include "values/dynamic.h"

namespace zv::siem::qzinterpreter {

// Every handler: the instruction being run (already passed by state.ip) and the run's state.
using OpcodeHandler = void (*)(const Instruction& instruction, VmState& state);

class VirtualMachine {
  public:
    // The range must hold every namespace the program was compiled for.
    static int32_t run(const Program& program, utils::Dynamic::Dictionary* const* namespacesBegin,
                       utils::Dynamic::Dictionary* const* namespacesEnd, VmCallContext* context);

    // The plugin reads argument i at depth i; afterwards its arguments are replaced by its result
    // (a function) or removed (a procedure).
    static void callPluginFunction(PluginFunction& plugin, VmState& state, AbortTarget& abort);
    static void callPluginProcedure(PluginProcedure& plugin, VmState& state, AbortTarget& abort);

    // The handler of each opcode, VirtualMachine::exec<Name>.
#define QZ_DECLARE_HANDLER(code, name, operand, taken, left, reads) \
    static void exec##name(const Instruction& instruction, VmState& state);
    QZ_OPCODES(QZ_DECLARE_HANDLER, QZ_OPCODE_IGNORE_GAP)
#undef QZ_DECLARE_HANDLER

    // The slot of a number that names no opcode.
    [[noreturn]] static void execUnknownOpcode(const Instruction& instruction, VmState& state);
};

// The dispatch table, indexed by the opcode read as an unsigned number.
extern const OpcodeHandler kOpcodeHandlers[kOpcodeSlots];

}  // namespace zv::siem::qzinterpreter
