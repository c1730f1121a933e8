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

void VirtualMachine::execIsIPv4(const Instruction&, VmState&) { notBuilt("IsIPv4"); }
void VirtualMachine::execIsIPv6(const Instruction&, VmState&) { notBuilt("IsIPv6"); }
void VirtualMachine::execInSubnet(const Instruction&, VmState&) { notBuilt("InSubnet"); }
void VirtualMachine::execInConstSubnet(const Instruction&, VmState&) { notBuilt("InConstSubnet"); }

}  // namespace zv::siem::qzinterpreter
