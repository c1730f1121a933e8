// (being written)
#include <stdexcept>
#include <string>

#include "qzinterpreter/vm/virtual_machine.h"

namespace zv::siem::qzinterpreter {

namespace {

[[noreturn]] void notBuilt(const char* name) {
    throw std::logic_error(std::string("QZ VM, opcode not built yet: ") + name);
}

}  // namespace

void VirtualMachine::execPlus(const Instruction&, VmState&) { notBuilt("Plus"); }
void VirtualMachine::execMinus(const Instruction&, VmState&) { notBuilt("Minus"); }
void VirtualMachine::execMultiply(const Instruction&, VmState&) { notBuilt("Multiply"); }
void VirtualMachine::execDivide(const Instruction&, VmState&) { notBuilt("Divide"); }
void VirtualMachine::execMod(const Instruction&, VmState&) { notBuilt("Mod"); }
void VirtualMachine::execEquals(const Instruction&, VmState&) { notBuilt("Equals"); }
void VirtualMachine::execNotEqual(const Instruction&, VmState&) { notBuilt("NotEqual"); }
void VirtualMachine::execLess(const Instruction&, VmState&) { notBuilt("Less"); }
void VirtualMachine::execGreater(const Instruction&, VmState&) { notBuilt("Greater"); }
void VirtualMachine::execLessEqual(const Instruction&, VmState&) { notBuilt("LessEqual"); }
void VirtualMachine::execGreaterEqual(const Instruction&, VmState&) { notBuilt("GreaterEqual"); }

}  // namespace zv::siem::qzinterpreter
