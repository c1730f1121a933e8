/*
 * Hand-assembles virtual machine programs for tests and looks into their runs. ProgramBuilder
 * appends to its code and table vectors, and each table call returns the new entry's index for use
 * as an operand. build copies everything into a Program, so one builder can be built more than
 * once. runOn puts the record in as namespace 0, ahead of any extra dictionaries. evaluate appends
 * a call to a fresh StackProbe, so the stack left by the builder's code is copied out before the
 * closing pair runs; dumpCode, describe and sameValue turn programs and values into text and
 * compare values for assertions.
 */
#include "vm_test_support.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "values/value_text.h"

namespace zv::siem::qzinterpreter::testing {

using utils::Dynamic;

ProgramBuilder::ProgramBuilder() {
    // Indexes 0, 1 and 2 hold NIL, true and false, so the first constant() or push() on a new
    // builder gets index 3.
    constants_.emplace_back();
    constants_.emplace_back(true);
    constants_.emplace_back(false);
}

uint64_t ProgramBuilder::constant(Dynamic value) {
    constants_.push_back(std::move(value));
    // Each table call returns the index just taken; adding the same value twice gives two entries,
    // not one shared entry.
    return constants_.size() - 1;
}

uint64_t ProgramBuilder::variable(const char* name, uint64_t namespaceIndex) {
    variables_.push_back({namespaceIndex, utils::DictionaryKey(name)});
    return variables_.size() - 1;
}

uint64_t ProgramBuilder::subnet(IPv4Subnet subnet) {
    subnets_.push_back(subnet);
    return subnets_.size() - 1;
}

uint64_t ProgramBuilder::regex(GlobPattern pattern) {
    regexes_.push_back(std::move(pattern));
    return regexes_.size() - 1;
}

uint64_t ProgramBuilder::function(std::shared_ptr<PluginFunction> plugin) {
    functions_.push_back(std::move(plugin));
    return functions_.size() - 1;
}

uint64_t ProgramBuilder::procedure(std::shared_ptr<PluginProcedure> plugin) {
    procedures_.push_back(std::move(plugin));
    return procedures_.size() - 1;
}

ProgramBuilder& ProgramBuilder::op(Opcode opcode, int64_t operand) {
    code_.emplace_back(opcode, operand);
    return *this;
}

ProgramBuilder& ProgramBuilder::raw(int32_t opcode, int64_t operand) {
    code_.emplace_back(opcode, operand);
    return *this;
}

ProgramBuilder& ProgramBuilder::push(Dynamic value) {
    return op(Opcode::PushConst, static_cast<int64_t>(constant(std::move(value))));
}

// code_ is copied, not moved, so build can be called again; with closing, the pair goes after
// everything, e.g. three builder instructions put Halt at 3 and HaltWithResult at 4.
Program ProgramBuilder::build(bool closing) {
    Program::Code code = code_;
    if (closing) {
        code.emplace_back(Opcode::Halt, 0);
        code.emplace_back(Opcode::HaltWithResult, 0);
    }
    return Program(std::move(code), functions_, procedures_, constants_, variables_, regexes_,
                   subnets_);
}

int32_t runOn(const Program& program, Dynamic::Dictionary& record,
              std::vector<Dynamic::Dictionary*> more) {
    // more is this call's own copy, so inserting the record in front changes nothing for the
    // caller: the record becomes namespace 0 and the extras 1, 2 and so on.
    more.insert(more.begin(), &record);
    return VirtualMachine::run(program, more.data(), more.data() + more.size(), nullptr);
}

void StackProbe::call(ValueStack& stack, VmState& state, AbortTarget*) {
    // Each call overwrites the previous snapshot, so after several calls entries holds only the
    // last one while calls counts them all; index 0 is the top.
    entries.clear();
    for (uint64_t d = 0; d < stack.size(); ++d) {
        entries.push_back({stack.valueAt(d), stack.entryAt(d).kind});
    }
    temporaries = stack.temporaryCount();
    conditionFlag = state.conditionFlag;
    ++calls;
}

Evaluation evaluate(ProgramBuilder& builder, Dynamic::Dictionary& record) {
    auto probe = std::make_shared<StackProbe>();
    // Adds the probe and its call to the caller's builder, so evaluating the same builder twice
    // leaves two probe calls in its code. The call sits after the builder's code but before the
    // closing pair, so code that halts or jumps past it leaves probed false and entries empty.
    builder.op(Opcode::CallProcedure, static_cast<int64_t>(builder.procedure(probe)));
    const Program program = builder.build();
    Evaluation evaluation;
    evaluation.result = runOn(program, record);
    evaluation.probed = probe->calls > 0;
    evaluation.entries = std::move(probe->entries);
    evaluation.temporaries = probe->temporaries;
    return evaluation;
}

Evaluation evaluate(ProgramBuilder& builder) {
    Dynamic::Dictionary record;
    return evaluate(builder, record);
}

std::string dumpCode(const Program& program) {
    std::ostringstream out;
    for (const Instruction& instruction : program.code()) {
        const OpcodeInfo* info = opcodeInfo(instruction.opcode);
        if (info == nullptr) {
            out << '?' << instruction.opcode << ' ' << instruction.operand << '\n';
        } else if (info->operand == OperandKind::None && instruction.operand == 0) {
            out << info->name << '\n';
        } else {
            out << info->name << ' ' << instruction.operand << '\n';
        }
    }
    return out.str();
}

std::string describe(const Dynamic& value) {
    std::string text = std::string(utils::kindName(value.kind())) + ":";
    switch (value.kind()) {
        case Dynamic::FLOAT: {
            char digits[64];
            // to_chars without a format gives the shortest digits that read back as the same
            // double, so 0.1 prints as 0.1.
            const auto end = std::to_chars(digits, digits + sizeof digits, value.asFloat()).ptr;
            return text.append(digits, end);
        }
        case Dynamic::DATETIME: {
            const utils::DateTime& dt = value.asDateTime();
            return text + std::to_string(dt.localMilliseconds) + "@" +
                   std::to_string(dt.offsetSeconds);
        }
        default:
            return text + utils::toText(value).toStdString();
    }
}

bool sameValue(const Dynamic& a, const Dynamic& b) {
    if (a.kind() == Dynamic::FLOAT && b.kind() == Dynamic::FLOAT) {
        const double x = a.asFloat();
        const double y = b.asFloat();
        // Two NaNs count as equal whatever their payloads; 0.0 and -0.0 pass == but are told apart
        // by their sign bits.
        return (std::isnan(x) && std::isnan(y)) || (x == y && std::signbit(x) == std::signbit(y));
    }
    if (a.kind() == Dynamic::DATETIME && b.kind() == Dynamic::DATETIME) {
        return a.asDateTime().localMilliseconds == b.asDateTime().localMilliseconds &&
               a.asDateTime().offsetSeconds == b.asDateTime().offsetSeconds;
    }
    // Every other pairing, mixed kinds included, falls to the values' own ==.
    return a == b;
}

}  // namespace zv::siem::qzinterpreter::testing
