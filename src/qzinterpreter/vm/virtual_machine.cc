// The dispatch loop, the control-flow, constant, pop, plugin-call and halt handlers.
#include "qzinterpreter/vm/virtual_machine.h"

#include <stdexcept>
#include <string>

namespace zv::siem::qzinterpreter {

using utils::Dynamic;

// Runs a compiled program. run builds a VmState, then loops: it reads the instruction at ip, moves
// ip past it, and calls the handler this table holds for its opcode, until ip reaches codeEnd.
// Handlers steer control only through ip: jumps set it relative to the running instruction or to
// an address in the operand, halts set it to codeEnd, and plugin calls leave it one past a
// position that an abort may have moved. Conditions travel as BOOL values on the stack or as
// condition flags, whose levels IndexBegin and CaseTest open and the flag jumps close. Each slot
// that names no opcode holds the handler that throws.
const OpcodeHandler kOpcodeHandlers[kOpcodeSlots] = {
#define QZ_HANDLER_SLOT(code, name, operand, taken, left, reads) &VirtualMachine::exec##name,
#define QZ_GAP_SLOT(code) &VirtualMachine::execUnknownOpcode,
    QZ_OPCODES(QZ_HANDLER_SLOT, QZ_GAP_SLOT)
#undef QZ_HANDLER_SLOT
#undef QZ_GAP_SLOT
};

// abortAt is two before the end, the closing Halt of a compiled program. With 10 instructions it
// is codeBegin+8, with one it is codeBegin, and with none it is codeEnd, so it never lies before
// the code.
VmState::VmState(const Program& program, Dynamic::Dictionary* const* namespacesBegin,
                 Dynamic::Dictionary* const* namespacesEnd, VmCallContext* context) noexcept
    : context(context),
      namespacesBegin(namespacesBegin),
      namespacesEnd(namespacesEnd),
      program(&program),
      ip(program.code().data()),
      codeBegin(program.code().data()),
      codeEnd(program.code().data() + program.code().size()),
      abortAt(codeEnd - (program.code().size() >= 2 ? 2 : program.code().size())) {}

namespace {

// The runs of the machine under way on this thread.
thread_local uint32_t runsUnderWay = 0;

// The destructor also runs when a handler or plugin throws, so a failed nested run does not leave
// later runs on this thread marked as not outermost.
struct RunCounter {
    RunCounter() noexcept { ++runsUnderWay; }
    ~RunCounter() { --runsUnderWay; }
};

}  // namespace

int32_t VirtualMachine::run(const Program& program, Dynamic::Dictionary* const* namespacesBegin,
                            Dynamic::Dictionary* const* namespacesEnd, VmCallContext* context) {
    const RunCounter counter;
    VmState state(program, namespacesBegin, namespacesEnd, context);
    // Only the first run on this thread sees a count of 1. A run started by a plugin during
    // another run sees 2 or more.
    state.outermost = runsUnderWay == 1;
    while (state.ip != state.codeEnd) {
        const Instruction& instruction = *state.ip++;
        const uint32_t slot = static_cast<uint32_t>(instruction.opcode);
        // execUnknownOpcode never returns, so the table is never read past its end.
        if (slot >= kOpcodeSlots) [[unlikely]] {
            execUnknownOpcode(instruction, state);
        }
        kOpcodeHandlers[slot](instruction, state);
    }
    return state.exitCode;
}

void VirtualMachine::execUnknownOpcode(const Instruction& instruction, VmState&) {
    throw std::runtime_error("QZ VM, unknown opcode: " + std::to_string(instruction.opcode));
}

namespace {

// The jump is relative to the running instruction, not to ip, which already points past it.
// Operand 3 from instruction k lands on k+3.
void jumpRelative(const Instruction& instruction, VmState& state) noexcept {
    state.ip = &instruction + instruction.operand;
}

// The operand holds the address of the target instruction.
void jumpAbsolute(const Instruction& instruction, VmState& state) noexcept {
    state.ip = reinterpret_cast<const Instruction*>(instruction.operand);
}

// NIL becomes false and BOOL stays; any other kind becomes NIL and the jump is taken.
bool checkBool(VmState& state) noexcept {
    const Dynamic::Kind kind = state.stack.topValue().kind();
    if (kind == Dynamic::BOOL) return false;
    if (kind == Dynamic::NIL) {
        state.stack.replaceTopWithReference(&state.program->falseConstant());
        return false;
    }
    state.stack.replaceTopWithReference(&state.program->nilConstant());
    return true;
}

// Only a BOOL that is true counts as true. NIL or any other kind counts as false, and the top is
// popped either way.
bool popIsTrue(VmState& state) noexcept {
    const Dynamic& top = state.stack.topValue();
    const bool isTrue = top.kind() == Dynamic::BOOL && top.asBool();
    state.stack.popValue();
    return isTrue;
}

}  // namespace

void VirtualMachine::execJumpAbs(const Instruction& instruction, VmState& state) {
    jumpAbsolute(instruction, state);
}

void VirtualMachine::execJump(const Instruction& instruction, VmState& state) {
    jumpRelative(instruction, state);
}

void VirtualMachine::execJumpAbsIfFalse(const Instruction& instruction, VmState& state) {
    if (!state.stack.topValue().asBool()) jumpAbsolute(instruction, state);
}

void VirtualMachine::execJumpIfFalse(const Instruction& instruction, VmState& state) {
    if (!state.stack.topValue().asBool()) jumpRelative(instruction, state);
}

void VirtualMachine::execJumpAbsUnlessFlag(const Instruction& instruction, VmState& state) {
    // The level is closed whether or not the jump is taken, so each flag jump must pair with one
    // IndexBegin or CaseTest that opened it.
    if (state.closeFlagLevel() == 0) jumpAbsolute(instruction, state);
}

void VirtualMachine::execJumpUnlessFlag(const Instruction& instruction, VmState& state) {
    if (state.closeFlagLevel() == 0) jumpRelative(instruction, state);
}

void VirtualMachine::execJumpAbsIfTrue(const Instruction& instruction, VmState& state) {
    if (state.stack.topValue().asBool()) jumpAbsolute(instruction, state);
}

void VirtualMachine::execJumpIfTrue(const Instruction& instruction, VmState& state) {
    if (state.stack.topValue().asBool()) jumpRelative(instruction, state);
}

void VirtualMachine::execJumpAbsIfFlag(const Instruction& instruction, VmState& state) {
    if (state.closeFlagLevel() != 0) jumpAbsolute(instruction, state);
}

void VirtualMachine::execCheckBoolAbs(const Instruction& instruction, VmState& state) {
    if (checkBool(state)) jumpAbsolute(instruction, state);
}

void VirtualMachine::execCheckBool(const Instruction& instruction, VmState& state) {
    if (checkBool(state)) jumpRelative(instruction, state);
}

void VirtualMachine::execNot(const Instruction&, VmState& state) {
    state.stack.replaceTopWithValue(Dynamic(!state.stack.topValue().asBool()));
}

void VirtualMachine::execToggleFlag(const Instruction&, VmState& state) {
    // Flips only the innermost level's flag; the outer levels saved in outerFlags keep theirs.
    state.conditionFlag = state.conditionFlag == 0 ? 1 : 0;
}

void VirtualMachine::execPopJumpAbsUnlessTrue(const Instruction& instruction, VmState& state) {
    if (!popIsTrue(state)) jumpAbsolute(instruction, state);
}

void VirtualMachine::execPopJumpUnlessTrue(const Instruction& instruction, VmState& state) {
    if (!popIsTrue(state)) jumpRelative(instruction, state);
}

void VirtualMachine::execCaseTest(const Instruction&, VmState& state) {
    // Compares s0 with s1 without popping either. The new level's flag is 1 when they are equal.
    state.openFlagLevel(state.stack.valueAt(0) == state.stack.valueAt(1) ? 1 : 0);
}

void VirtualMachine::execPushAddress(const Instruction& instruction, VmState& state) {
    // The operand holds the address of a Dynamic that the entry borrows; the stack does not own
    // it.
    state.stack.pushReference(reinterpret_cast<const Dynamic*>(instruction.operand),
                              EntryKind::Borrowed);
}

void VirtualMachine::execPushConst(const Instruction& instruction, VmState& state) {
    state.stack.pushReference(
        &state.program->constantAt(static_cast<uint64_t>(instruction.operand)),
        EntryKind::Borrowed);
}

void VirtualMachine::execPop(const Instruction&, VmState& state) { state.stack.popValue(); }

void VirtualMachine::callPluginFunction(PluginFunction& plugin, VmState& state,
                                        AbortTarget& abort) {
    // The plugin reads its arguments in place on the stack; they are removed only after invoke
    // returns.
    Dynamic result = plugin.invoke(state.stack, state, &abort);
    const uint64_t n = plugin.argumentCount();
    // With no arguments the result is pushed. With n arguments, n−1 are popped and the deepest
    // argument's entry takes the result, so three arguments leave the stack two entries shorter.
    if (n == 0) {
        state.stack.pushValue(std::move(result));
        return;
    }
    for (uint64_t i = 1; i < n; ++i) state.stack.popValue();
    state.stack.replaceTopWithValue(std::move(result));
}

void VirtualMachine::callPluginProcedure(PluginProcedure& plugin, VmState& state,
                                         AbortTarget& abort) {
    plugin.invoke(state.stack, state, &abort);
    // Every argument is popped, so the stack ends as it was before they were pushed.
    for (uint64_t n = plugin.argumentCount(); n > 0; --n) state.stack.popValue();
}

namespace {

// The plugin sees the position of the running call; an abort moves it to the closing Halt. The
// run goes on one past wherever it then points, as after any instruction.
template <class Plugin, class Call>
void callPlugin(const Instruction& instruction, VmState& state, Plugin& plugin, Call call) {
    const Instruction* position = &instruction;
    // The plugin gets the address of this local, so an abort rewrites position, not state.ip.
    AbortTarget abort{&position, state.abortAt, &state.resultCode};
    call(plugin, state, abort);
    // Without an abort this is the instruction after the call. After an abort it is abortAt+1, the
    // closing HaltWithResult.
    state.ip = position + 1;
}

}  // namespace

void VirtualMachine::execCallFunctionAt(const Instruction& instruction, VmState& state) {
    // The operand holds the address of the plugin object itself, not an index into the program.
    callPlugin(instruction, state, *reinterpret_cast<PluginFunction*>(instruction.operand),
               &VirtualMachine::callPluginFunction);
}

void VirtualMachine::execCallProcedureAt(const Instruction& instruction, VmState& state) {
    callPlugin(instruction, state, *reinterpret_cast<PluginProcedure*>(instruction.operand),
               &VirtualMachine::callPluginProcedure);
}

void VirtualMachine::execCallFunction(const Instruction& instruction, VmState& state) {
    callPlugin(instruction, state,
               state.program->pluginFunctionAt(static_cast<uint64_t>(instruction.operand)),
               &VirtualMachine::callPluginFunction);
}

void VirtualMachine::execCallProcedure(const Instruction& instruction, VmState& state) {
    callPlugin(instruction, state,
               state.program->pluginProcedureAt(static_cast<uint64_t>(instruction.operand)),
               &VirtualMachine::callPluginProcedure);
}

void VirtualMachine::execHalt(const Instruction& instruction, VmState& state) {
    // Only the low 32 bits of the operand count, so operand 0x100000002 gives exit code 2.
    state.exitCode = static_cast<int32_t>(static_cast<uint32_t>(instruction.operand));
    // Setting ip to codeEnd ends the loop once this handler returns.
    state.ip = state.codeEnd;
}

void VirtualMachine::execHaltWithResult(const Instruction&, VmState& state) {
    // resultCode starts at 1, so reaching HaltWithResult when no code was written gives 1.
    state.exitCode = state.resultCode;
    state.ip = state.codeEnd;
}

}  // namespace zv::siem::qzinterpreter
