// IrCache: how the compiler's visits hand code to each other. Children are visited before their
// parent; each visit stores its node's code here and the parent extracts it. A node may also be
// recorded as a constant or a variable with its table index, which lets the parent emit shorter
// code; extracting a node's code forgets that record too. Nodes are told apart by address.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "qzinterpreter/ast/ast_node.h"
#include "qzinterpreter/vm/program.h"

namespace zv::siem::qzinterpreter::details {

using Ir = std::vector<Instruction>;

struct IrCacheId {
    enum Kind : int32_t { Constant = 0, Variable = 1 };
    Kind kind;
    uint64_t id;  // index into the constants or the variables
};

class IrCache {
  public:
    // Each throws std::runtime_error when the node has code already.
    void store(const AstNode* node, Ir ir);
    void storeConstant(const AstNode* node, Ir ir, uint64_t constantIndex);
    void storeVariable(const AstNode* node, Ir ir, uint64_t variableIndex);

    // Takes the node's code and forgets its record; throws when the node has no code.
    Ir extract(const AstNode* node);

    // The recorded index, or null when the node is no constant (respectively variable); both
    // throw when the node has no code. Ask before extracting.
    const uint64_t* constantId(const AstNode* node) const;
    const uint64_t* variableId(const AstNode* node) const;

  private:
    const uint64_t* recordedId(const AstNode* node, IrCacheId::Kind kind) const;

    std::map<const AstNode*, Ir> irs_;
    std::map<const AstNode*, IrCacheId> ids_;
};

}  // namespace zv::siem::qzinterpreter::details
