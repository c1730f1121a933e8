// Placeholder handlers of the conversion opcodes: each throws until its real handler replaces it
// here (one function per opcode, names from the instruction list).
#include <stdexcept>
#include <string>

#include "qzinterpreter/vm/virtual_machine.h"

namespace zv::siem::qzinterpreter {

namespace {

[[noreturn]] void notBuilt(const char* name) {
    throw std::logic_error(std::string("QZ VM, opcode not built yet: ") + name);
}

}  // namespace

void VirtualMachine::execToString(const Instruction&, VmState&) { notBuilt("ToString"); }
void VirtualMachine::execToBool(const Instruction&, VmState&) { notBuilt("ToBool"); }
void VirtualMachine::execToNumber(const Instruction&, VmState&) { notBuilt("ToNumber"); }
void VirtualMachine::execStr8ToNumber(const Instruction&, VmState&) { notBuilt("Str8ToNumber"); }
void VirtualMachine::execStr16ToNumber(const Instruction&, VmState&) { notBuilt("Str16ToNumber"); }
void VirtualMachine::execToFloat(const Instruction&, VmState&) { notBuilt("ToFloat"); }
void VirtualMachine::execDuration(const Instruction&, VmState&) { notBuilt("Duration"); }

}  // namespace zv::siem::qzinterpreter
