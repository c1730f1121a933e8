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

void VirtualMachine::execEpochToDateTime(const Instruction&, VmState&) { notBuilt("EpochToDateTime"); }
void VirtualMachine::execEpochMsToDateTime(const Instruction&, VmState&) { notBuilt("EpochMsToDateTime"); }
void VirtualMachine::execDateTimeToEpoch(const Instruction&, VmState&) { notBuilt("DateTimeToEpoch"); }
void VirtualMachine::execDateTimeToEpochMs(const Instruction&, VmState&) { notBuilt("DateTimeToEpochMs"); }
void VirtualMachine::execYear(const Instruction&, VmState&) { notBuilt("Year"); }
void VirtualMachine::execMonth(const Instruction&, VmState&) { notBuilt("Month"); }
void VirtualMachine::execDay(const Instruction&, VmState&) { notBuilt("Day"); }
void VirtualMachine::execHour(const Instruction&, VmState&) { notBuilt("Hour"); }
void VirtualMachine::execMinute(const Instruction&, VmState&) { notBuilt("Minute"); }
void VirtualMachine::execSecond(const Instruction&, VmState&) { notBuilt("Second"); }
void VirtualMachine::execTimeZone(const Instruction&, VmState&) { notBuilt("TimeZone"); }

}  // namespace zv::siem::qzinterpreter
