// The visits of the statement classes. A statement's code leaves the stack as it found it.
#include <stdexcept>
#include <string>
#include <utility>

#include "qzinterpreter/compiler/instructions.h"
#include "qzinterpreter/compiler/ir_generator.h"

namespace zv::siem::qzinterpreter::details {

void IrGenerator::visit(const core::StatementList& node) {
    Ir ir;
    for (const core::Statement* statement : node.statements) appendCode(ir, statement);
    cache_.store(&node, std::move(ir));
}

// x = y copies the variable in place (keeping x present when y holds NIL); any other value is
// stored, and a NIL value erases x.
void IrGenerator::visit(const core::StAssign& node) {
    checkNamespace(node.namespaceIndex);
    const uint64_t target = internVariable(node.namespaceIndex, node.name);
    const uint64_t* source = cache_.variableId(node.value);
    constexpr uint64_t kMaxId = 0xFFFFFFFF;
    if (source != nullptr && target <= kMaxId && *source <= kMaxId) {
        const int64_t ids = packIds(target, *source);
        cache_.extract(node.value);
        cache_.store(&node, {instruction(Opcode::CopyVar, ids)});
        return;
    }
    Ir ir = cache_.extract(node.value);
    // x = number(y), a common conversion of a captured text, is one instruction.
    if (ir.size() == 2 && ir[0].opcode == static_cast<int32_t>(Opcode::PushVar) &&
        ir[1].opcode == static_cast<int32_t>(Opcode::ToNumber) && target <= kMaxId &&
        static_cast<uint64_t>(ir[0].operand) <= kMaxId) {
        const int64_t ids = packIds(target, static_cast<uint64_t>(ir[0].operand));
        cache_.store(&node, {instruction(Opcode::StoreNumberOfVar, ids)});
        return;
    }
    ir.push_back(instruction(Opcode::StoreVar, target));
    cache_.store(&node, std::move(ir));
}

void IrGenerator::visit(const core::StIf& node) {
    emitConditional(node, node.predicate, node.yes, node.no);
}

void IrGenerator::visit(const core::StSwitch& node) {
    SwitchCases cases;
    for (const auto& [constant, body] : node.cases) cases.emplace_back(constant, body);
    emitSwitch(node, node.selector, cases, false);
}

void IrGenerator::visit(const core::StExit& node) {
    cache_.store(&node, {instruction(Opcode::Halt, 0)});
}

void IrGenerator::visit(const core::StUnknown& node) {
    cache_.store(&node, {instruction(Opcode::Halt, 1)});
}

void IrGenerator::visit(const core::ApplyProc_& node) {
    emitBuiltin(node, node.args, Opcode::CallProcedure, internPluginProcedure(node.plugin));
}

void IrGenerator::visit(const core::AppendProc& node) {
    emitListProcedure(node, node.args, Opcode::AppendProc, "append");
}

void IrGenerator::visit(const core::RemoveProc& node) {
    emitListProcedure(node, node.args, Opcode::RemoveProc, "remove");
}

// The opcode takes three entries: the value, and the variable's name and namespace that only a
// VariableRef pushes. Any other first argument pushes one entry, and the opcode would read below
// the statement's own entries, so it is refused here.
void IrGenerator::emitListProcedure(const AstNode& node, std::span<core::Expression* const> args,
                                    Opcode opcode, const char* name) {
    if (dynamic_cast<const core::VariableRef*>(args[0]) == nullptr) {
        throw std::runtime_error(std::string("QZ builtin '") + name +
                                 "': first argument must be a variable reference.");
    }
    emitBuiltin(node, args, opcode);
}

}  // namespace zv::siem::qzinterpreter::details
