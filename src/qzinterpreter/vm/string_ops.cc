// Placeholder handlers of the string, list and variable-procedure opcodes: each throws until its
// real handler replaces it here (one function per opcode, names from the instruction list).
#include <stdexcept>
#include <string>

#include "qzinterpreter/vm/virtual_machine.h"

namespace zv::siem::qzinterpreter {

namespace {

[[noreturn]] void notBuilt(const char* name) {
    throw std::logic_error(std::string("QZ VM, opcode not built yet: ") + name);
}

}  // namespace

void VirtualMachine::execStrip(const Instruction&, VmState&) { notBuilt("Strip"); }
void VirtualMachine::execSubstr(const Instruction&, VmState&) { notBuilt("Substr"); }
void VirtualMachine::execLength(const Instruction&, VmState&) { notBuilt("Length"); }
void VirtualMachine::execAppend(const Instruction&, VmState&) { notBuilt("Append"); }
void VirtualMachine::execAppendProc(const Instruction&, VmState&) { notBuilt("AppendProc"); }
void VirtualMachine::execRemove(const Instruction&, VmState&) { notBuilt("Remove"); }
void VirtualMachine::execRemoveProc(const Instruction&, VmState&) { notBuilt("RemoveProc"); }
void VirtualMachine::execInList(const Instruction&, VmState&) { notBuilt("InList"); }
void VirtualMachine::execFindSubStr(const Instruction&, VmState&) { notBuilt("FindSubStr"); }
void VirtualMachine::execCoalesce(const Instruction&, VmState&) { notBuilt("Coalesce"); }
void VirtualMachine::execUpper(const Instruction&, VmState&) { notBuilt("Upper"); }
void VirtualMachine::execLower(const Instruction&, VmState&) { notBuilt("Lower"); }
void VirtualMachine::execReplace(const Instruction&, VmState&) { notBuilt("Replace"); }

}  // namespace zv::siem::qzinterpreter
