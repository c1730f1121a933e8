// (being written)
#include <stdexcept>
#include <string>

#include "qzinterpreter/vm/namespace_lookup.h"
#include "qzinterpreter/vm/virtual_machine.h"

namespace zv::siem::qzinterpreter {

namespace {

[[noreturn]] void notBuilt(const char* name) {
    throw std::logic_error(std::string("QZ VM, opcode not built yet: ") + name);
}

}  // namespace

std::pair<utils::Dynamic::Dictionary*, utils::Dynamic::Dictionary::iterator> findInNamespace(
    VmState& state, const ProgramVariable& variable) noexcept {
    utils::Dynamic::Dictionary& ns = state.namespaceAt(variable.namespaceIndex);
    return {&ns, ns.find(variable.name)};
}

utils::Dynamic::Dictionary::iterator insertInNamespace(VmState& state,
                                                       const ProgramVariable& variable) {
    utils::Dynamic::Dictionary& ns = state.namespaceAt(variable.namespaceIndex);
    utils::Dynamic nil;
    return ns.insert(utils::ArgRef<utils::Dynamic::String>::copy(variable.name),
                     utils::ArgRef<utils::Dynamic>::move(nil))
        .first;
}

utils::Dynamic* findVariable(VmState& state, const ProgramVariable& variable) noexcept {
    return state.namespaceAt(variable.namespaceIndex).findValue(variable.name);
}

void VirtualMachine::execPushVar(const Instruction&, VmState&) { notBuilt("PushVar"); }
void VirtualMachine::execStoreVar(const Instruction&, VmState&) { notBuilt("StoreVar"); }
void VirtualMachine::execCopyVar(const Instruction&, VmState&) { notBuilt("CopyVar"); }
void VirtualMachine::execVarEqualsConst(const Instruction&, VmState&) { notBuilt("VarEqualsConst"); }
void VirtualMachine::execVarIsNull(const Instruction&, VmState&) { notBuilt("VarIsNull"); }
void VirtualMachine::execMakeDictAt(const Instruction&, VmState&) { notBuilt("MakeDictAt"); }
void VirtualMachine::execMakeDict(const Instruction&, VmState&) { notBuilt("MakeDict"); }
void VirtualMachine::execMakeList(const Instruction&, VmState&) { notBuilt("MakeList"); }
void VirtualMachine::execIndexBegin(const Instruction&, VmState&) { notBuilt("IndexBegin"); }
void VirtualMachine::execIndexDict(const Instruction&, VmState&) { notBuilt("IndexDict"); }
void VirtualMachine::execIndexList(const Instruction&, VmState&) { notBuilt("IndexList"); }
void VirtualMachine::execIndexListOrFirstDict(const Instruction&, VmState&) { notBuilt("IndexListOrFirstDict"); }
void VirtualMachine::execIndexCaseInsensitive(const Instruction&, VmState&) { notBuilt("IndexCaseInsensitive"); }

}  // namespace zv::siem::qzinterpreter
