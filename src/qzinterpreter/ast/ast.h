// Ast: the syntax tree of one formula. One vector owns every node; the root (a Statement) is in
// the first slot and the others follow in breadth-first order, each node's children forming one
// contiguous run of later slots.
#pragma once

#include <memory>
#include <vector>

#include "qzinterpreter/ast/ast_node.h"

namespace zv::siem::qzinterpreter {

using Ast = std::vector<std::unique_ptr<AstNode>>;

}  // namespace zv::siem::qzinterpreter
