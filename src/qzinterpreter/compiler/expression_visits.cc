// The visits of the expression classes that compute a value: builtins, operators, the logical
// short circuits, conditionals, switches, indexing, replace and plugin calls. Every expression's
// code leaves exactly one value on the stack; every jump stays inside the node's own code.
#include <stdexcept>
#include <utility>

#include "qzinterpreter/compiler/instructions.h"
#include "qzinterpreter/compiler/ir_generator.h"

namespace zv::siem::qzinterpreter::details {

using utils::Dynamic;

#define QZ_VISIT_ONE_OPCODE(Name) \
    void IrGenerator::visit(const core::Name& node) { emitBuiltin(node, node.args, Opcode::Name); }
QZ_ONE_OPCODE_BUILTINS(QZ_VISIT_ONE_OPCODE)
#undef QZ_VISIT_ONE_OPCODE

#define QZ_VISIT_BINARY(Name)                                       \
    void IrGenerator::visit(const core::Name& node) {               \
        emitBinary(node, node.args[0], node.args[1], Opcode::Name); \
    }
QZ_BINARY_OPERATORS(QZ_VISIT_BINARY)
#undef QZ_VISIT_BINARY

// A variable compared with a constant becomes one instruction that reads the variable in place.
void IrGenerator::visit(const core::Equals& node) {
    const core::Expression* left = node.args[0];
    const core::Expression* right = node.args[1];
    const uint64_t* variable = cache_.variableId(left);
    const uint64_t* constant = cache_.constantId(right);
    if (variable == nullptr || constant == nullptr) {
        variable = cache_.variableId(right);
        constant = cache_.constantId(left);
    }
    if (variable == nullptr || constant == nullptr) {
        emitBinary(node, left, right, Opcode::Equals);
        return;
    }
    const uint64_t variableIndex = *variable;
    const uint64_t constantIndex = *constant;
    cache_.extract(left);
    cache_.extract(right);
    const Instruction test =
        constants_[constantIndex].kind() == Dynamic::NIL
            ? instruction(Opcode::VarIsNull, variableIndex)
            : instruction(Opcode::VarEqualsConst, packIds(variableIndex, constantIndex));
    cache_.store(&node, {test});
}

// Short circuit: a first value that is false, or neither BOOL nor NIL, decides without running the
// second; the final check turns the second value into false, a BOOL or NIL.
void IrGenerator::visit(const core::And& node) {
    Ir ir = cache_.extract(node.args[0]);
    Ir second = cache_.extract(node.args[1]);
    // A second operand whose code already ends in the final check needs no second one.
    const bool checked = !second.empty() &&
                         second.back().opcode == static_cast<int32_t>(Opcode::CheckBool) &&
                         second.back().operand == 1;
    const uint64_t toEnd = second.size() + (checked ? 3 : 4);
    ir.push_back(instruction(Opcode::CheckBool, toEnd));
    ir.push_back(instruction(Opcode::JumpIfFalse, toEnd - 1));
    ir.push_back(instruction(Opcode::Pop));
    ir.insert(ir.end(), second.begin(), second.end());
    if (!checked) ir.push_back(instruction(Opcode::CheckBool, 1));
    cache_.store(&node, std::move(ir));
}

void IrGenerator::visit(const core::Or& node) {
    Ir ir = cache_.extract(node.args[0]);
    Ir second = cache_.extract(node.args[1]);
    ir.push_back(instruction(Opcode::CheckBool, second.size() + 4));
    ir.push_back(instruction(Opcode::JumpIfTrue, second.size() + 3));
    ir.push_back(instruction(Opcode::Pop));
    ir.insert(ir.end(), second.begin(), second.end());
    ir.push_back(instruction(Opcode::CheckBool, 1));
    cache_.store(&node, std::move(ir));
}

// NIL negates to true; a value that is neither BOOL nor NIL jumps over the Not and stays NIL.
void IrGenerator::visit(const core::Not& node) {
    Ir ir = cache_.extract(node.args[0]);
    ir.push_back(instruction(Opcode::CheckBool, 2));
    ir.push_back(instruction(Opcode::Not));
    cache_.store(&node, std::move(ir));
}

void IrGenerator::visit(const core::If& node) {
    emitConditional(node, node.predicate, node.yes, node.no);
}

void IrGenerator::visit(const core::Switch& node) {
    SwitchCases cases;
    for (const auto& [constant, body] : node.cases) cases.emplace_back(constant, body);
    emitSwitch(node, node.selector, cases, true);
}

// The container's kind, noted by IndexBegin, selects the dictionary or the list lookup after the
// key's code has run; a container of another kind gives NIL without running the key's code.
void IrGenerator::visit(const core::Index& node) {
    Ir ir = cache_.extract(node.container);
    // A constant text key, the common case, is one instruction: no key code, no flag to test.
    if (const uint64_t* constant = cache_.constantId(node.key);
        constant != nullptr && constants_[*constant].kind() == Dynamic::STRING) {
        const uint64_t index = *constant;
        cache_.extract(node.key);
        ir.push_back(instruction(
            node.listIllusion ? Opcode::IndexConstKeyOrFirstDict : Opcode::IndexConstKey, index));
        cache_.store(&node, std::move(ir));
        return;
    }
    Ir key = cache_.extract(node.key);
    ir.push_back(instruction(Opcode::IndexBegin, key.size() + 5));
    ir.insert(ir.end(), key.begin(), key.end());
    ir.push_back(instruction(Opcode::JumpUnlessFlag, 3));
    ir.push_back(instruction(Opcode::IndexDict));
    ir.push_back(instruction(Opcode::Jump, 2));
    ir.push_back(instruction(node.listIllusion ? Opcode::IndexListOrFirstDict : Opcode::IndexList));
    cache_.store(&node, std::move(ir));
}

// The key was lower-cased when the node was built.
void IrGenerator::visit(const core::IndexCaseInsensitive_& node) {
    Ir ir = cache_.extract(node.container);
    ir.push_back(instruction(Opcode::IndexCaseInsensitive, internConstant(Dynamic(node.key))));
    cache_.store(&node, std::move(ir));
}

// A constant subnet text is parsed once here; a constant of any other kind can never hold an
// address, so the whole call is the constant NIL and its arguments' code never runs.
void IrGenerator::visit(const core::InSubnet& node) {
    const uint64_t* subnet = cache_.constantId(node.args[1]);
    if (subnet == nullptr) {
        emitBuiltin(node, node.args, Opcode::InSubnet);
        return;
    }
    const Dynamic& text = constants_[*subnet];
    if (text.kind() != Dynamic::STRING) {
        cache_.storeConstant(&node, {instruction(Opcode::PushConst, 0)}, 0);
        return;
    }
    Ir ir = cache_.extract(node.args[0]);
    ir.push_back(instruction(Opcode::InConstSubnet, internSubnet(text.asString())));
    cache_.store(&node, std::move(ir));
}

// Only the text, the replacement and the count reach the stack; the glob is compiled into the
// Program's pattern table.
void IrGenerator::visit(const core::Replace& node) {
    Ir ir = cache_.extract(node.args[3]);
    appendCode(ir, node.args[1]);
    appendCode(ir, node.args[0]);
    cache_.extract(node.args[2]);
    const auto* pattern = dynamic_cast<const core::Atom*>(node.args[2]);
    if (pattern == nullptr || pattern->value.kind() != Dynamic::STRING) {
        throw std::runtime_error(
            "QZ builtin 'replace': third arguement type must be string literal.");
    }
    ir.push_back(instruction(Opcode::Replace, internRegex(pattern->value.asString())));
    cache_.store(&node, std::move(ir));
}

void IrGenerator::visit(const core::Apply_& node) {
    emitBuiltin(node, node.args, Opcode::CallFunction, internPluginFunction(node.plugin));
}

void IrGenerator::visit(const core::CaseInsensitiveString&) {
    throw std::runtime_error("Unexpected usage of CaseInsensitiveString has encountered.");
}

void IrGenerator::visit(const core::EqualsVariableString&) {
    throw std::runtime_error(
        "The AST node EqualsVariableString is deprecated and isn't supported anymore.");
}

void IrGenerator::visit(const core::NotEqualsVariableNull&) {
    throw std::runtime_error(
        "The AST node NotEqualsVariableNull is deprecated and isn't supported anymore.");
}

}  // namespace zv::siem::qzinterpreter::details
