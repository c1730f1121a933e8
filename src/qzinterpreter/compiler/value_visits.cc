// The visits of the nodes that name a value: literals, variables, and lists and key-value objects,
// which are folded into one constant built here when all their elements are constants.
#include <utility>
#include <vector>

#include "qzinterpreter/compiler/instructions.h"
#include "qzinterpreter/compiler/ir_generator.h"

namespace zv::siem::qzinterpreter::details {

using utils::Dynamic;

namespace {

// The keys as STRINGs in descending order, the order in which MakeDict pairs them with the values
// that the code leaves on the stack (the largest key's value on top).
void makeKeyList(const core::KeyValue::Entries& entries, Dynamic::List& keys) {
    auto key = keys.begin();
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry, ++key) {
        *key = Dynamic(entry->first);
    }
}

}  // namespace

void IrGenerator::visit(const core::Atom& node) {
    const uint64_t index = internConstant(node.value);
    cache_.storeConstant(&node, {instruction(Opcode::PushConst, index)}, index);
}

void IrGenerator::visit(const core::List& node) {
    const size_t count = node.elements.size();
    std::vector<uint64_t> constants(count);
    bool allConstant = true;
    Ir ir;
    for (size_t i = count; i-- > 0;) {
        const uint64_t* constant = cache_.constantId(node.elements[i]);
        if (constant != nullptr) {
            constants[i] = *constant;
        } else {
            allConstant = false;
        }
        appendCode(ir, node.elements[i]);
    }
    if (!allConstant) {
        ir.push_back(instruction(Opcode::MakeList, count));
        cache_.store(&node, std::move(ir));
        return;
    }
    Dynamic::List folded;
    folded.reserve(count);
    for (const uint64_t constant : constants) folded.push_back(copyConstant(constant));
    // Stored on every run, so its copies share the elements instead of copying them.
    const uint64_t index = internConstant(Dynamic::sharedList(std::move(folded)));
    cache_.storeConstant(&node, {instruction(Opcode::PushConst, index)}, index);
}

// Values run in ascending key order. A folded object inserts its keys ascending and a built one
// (MakeDict) descending, so two keys of one bucket iterate in opposite orders in the two forms.
void IrGenerator::visit(const core::KeyValue& node) {
    std::vector<uint64_t> constants;
    bool allConstant = true;
    Ir ir;
    for (const auto& [key, value] : node.entries) {
        const uint64_t* constant = cache_.constantId(value);
        if (constant != nullptr) {
            constants.push_back(*constant);
        } else {
            allConstant = false;
        }
        appendCode(ir, value);
    }
    if (!allConstant) {
        Dynamic::List keys(node.entries.size());
        makeKeyList(node.entries, keys);
        ir.push_back(instruction(Opcode::MakeDict, internConstant(Dynamic(std::move(keys)))));
        cache_.store(&node, std::move(ir));
        return;
    }
    Dynamic::Dictionary folded;
    auto constant = constants.begin();
    for (const auto& entry : node.entries) {
        folded.insert(Dynamic::String(entry.first), copyConstant(*constant++));
    }
    const uint64_t index = internConstant(Dynamic(std::move(folded)));
    cache_.storeConstant(&node, {instruction(Opcode::PushConst, index)}, index);
}

void IrGenerator::visit(const core::Variable& node) {
    checkNamespace(node.namespaceIndex);
    const uint64_t index = internVariable(node.namespaceIndex, node.name);
    cache_.storeVariable(&node, {instruction(Opcode::PushVar, index)}, index);
}

// Names the variable that the list statements change: its name below, its namespace on top.
void IrGenerator::visit(const core::VariableRef& node) {
    checkNamespace(node.namespaceIndex);
    const uint64_t name = internConstant(Dynamic(node.name));
    const uint64_t space = internConstant(Dynamic(static_cast<int64_t>(node.namespaceIndex)));
    cache_.store(&node,
                 {instruction(Opcode::PushConst, name), instruction(Opcode::PushConst, space)});
}

}  // namespace zv::siem::qzinterpreter::details
