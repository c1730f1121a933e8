/*
 * Keeps each AST node's code in a map keyed by the node's address, and optionally a second record
 * saying that the node is a constant or a variable with its table index. storeConstant and
 * storeVariable store the code first, so a duplicate node throws before any record is written.
 * extract removes both entries together, so a record never outlives its code.
 */
#include "qzinterpreter/compiler/ir_cache.h"

#include <stdexcept>
#include <utility>

namespace zv::siem::qzinterpreter::details {

void IrCache::store(const AstNode* node, Ir ir) {
    if (!irs_.emplace(node, std::move(ir)).second) {
        throw std::runtime_error(
            "Can't store requested IR to the cache: another IR for the same AST node is already "
            "cached.");
    }
}

void IrCache::storeConstant(const AstNode* node, Ir ir, uint64_t constantIndex) {
    store(node, std::move(ir));
    ids_[node] = {IrCacheId::Constant, constantIndex};
}

void IrCache::storeVariable(const AstNode* node, Ir ir, uint64_t variableIndex) {
    store(node, std::move(ir));
    ids_[node] = {IrCacheId::Variable, variableIndex};
}

Ir IrCache::extract(const AstNode* node) {
    const auto found = irs_.find(node);
    if (found == irs_.end()) {
        throw std::runtime_error(
            "Can't extract IR from the cache: requested AST node isn't cached.");
    }
    Ir ir = std::move(found->second);
    irs_.erase(found);
    ids_.erase(node);
    return ir;
}

const uint64_t* IrCache::constantId(const AstNode* node) const {
    return recordedId(node, IrCacheId::Constant);
}

const uint64_t* IrCache::variableId(const AstNode* node) const {
    return recordedId(node, IrCacheId::Variable);
}

// The node's code must still be cached even to answer null, so asking after extract throws instead
// of returning null.
const uint64_t* IrCache::recordedId(const AstNode* node, IrCacheId::Kind kind) const {
    if (irs_.find(node) == irs_.end()) {
        throw std::runtime_error("The IR for requested AST node isn't cached.");
    }
    const auto found = ids_.find(node);
    return found != ids_.end() && found->second.kind == kind ? &found->second.id : nullptr;
}

}  // namespace zv::siem::qzinterpreter::details
