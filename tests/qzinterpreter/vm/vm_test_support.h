// Test support for the virtual machine: building small programs by hand, running them over a
// record, looking at the stack from inside a run, and dumping code one instruction a line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qzinterpreter/vm/program.h"
#include "qzinterpreter/vm/virtual_machine.h"
#include "values/dynamic.h"

namespace zv::siem::qzinterpreter::testing {

// Collects the tables of a Program. The constants start as NIL, true, false.
class ProgramBuilder {
  public:
    ProgramBuilder();

    uint64_t constant(utils::Dynamic value);
    uint64_t variable(const char* name, uint64_t namespaceIndex = 0);
    uint64_t subnet(IPv4Subnet subnet);
    uint64_t regex(GlobPattern pattern);
    uint64_t function(std::shared_ptr<PluginFunction> plugin);
    uint64_t procedure(std::shared_ptr<PluginProcedure> plugin);

    ProgramBuilder& op(Opcode opcode, int64_t operand = 0);
    ProgramBuilder& raw(int32_t opcode, int64_t operand = 0);
    // PushConst of a new constant.
    ProgramBuilder& push(utils::Dynamic value);
    // The position the next instruction takes.
    int64_t position() const { return static_cast<int64_t>(code_.size()); }
    // Sets the operand of the instruction at a position (to patch a forward jump).
    void patch(int64_t at, int64_t operand) { code_[static_cast<size_t>(at)].operand = operand; }

    // With closing, Halt 0 and HaltWithResult follow the code, as in every compiled program.
    Program build(bool closing = true);

  private:
    Program::Code code_;
    Program::PluginFunctions functions_;
    Program::PluginProcedures procedures_;
    Program::Constants constants_;
    Program::Variables variables_;
    Program::Regexes regexes_;
    Program::Subnets subnets_;
};

// Runs the program with the record as namespace 0 (and the extra namespaces after it).
int32_t runOn(const Program& program, utils::Dynamic::Dictionary& record,
              std::vector<utils::Dynamic::Dictionary*> more = {});

// A procedure of no arguments that copies every stack entry (top first) when it is called.
class StackProbe : public PluginProcedure {
  public:
    struct Entry {
        utils::Dynamic value;
        EntryKind kind;
    };

    StackProbe() : PluginProcedure("probe", 0) {}
    void call(ValueStack& stack, VmState& state, AbortTarget* abort) override;

    std::vector<Entry> entries;
    uint64_t temporaries = 0;
    uint8_t conditionFlag = 0;
    int calls = 0;
};

// What a piece of code leaves on the stack: the builder's code, then a probe call, then the
// closing pair, run over the record.
struct Evaluation {
    int32_t result = 0;
    bool probed = false;
    std::vector<StackProbe::Entry> entries;  // top first
    uint64_t temporaries = 0;

    const utils::Dynamic& top() const { return entries.at(0).value; }
    EntryKind topKind() const { return entries.at(0).kind; }
};
Evaluation evaluate(ProgramBuilder& builder, utils::Dynamic::Dictionary& record);
Evaluation evaluate(ProgramBuilder& builder);

// One line per instruction: the opcode's name, then the operand unless the opcode takes none
// (unassigned numbers print as "?<number> <operand>").
std::string dumpCode(const Program& program);

// The value as one compact text: kind name, a colon, the value's text ("NUMBER:3", "NIL:null");
// a FLOAT in its shortest exact digits, a DATETIME as its two fields "localMs@offsetS".
std::string describe(const utils::Dynamic& value);

// Equality of values that also tells FLOATs apart by the sign of zero, counts NaN equal to NaN,
// and compares DATETIMEs field by field.
bool sameValue(const utils::Dynamic& a, const utils::Dynamic& b);

}  // namespace zv::siem::qzinterpreter::testing
