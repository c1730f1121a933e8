// buildAst: reads the JSON form of one formula into its syntax tree, without recursion. Phase 1
// takes the JSON objects breadth-first from a FIFO queue and reads each (nothing is built yet);
// phase 2 builds the nodes from the last to the first, each from its already built children.
// The formula must stay alive and unchanged during the call; the finished tree does not refer to
// it. A malformed formula throws std::runtime_error with a fixed text and no tree is returned.
#pragma once

#include <vector>

#include "qzinterpreter/ast/ast.h"
#include "qzinterpreter/ast/plugin_registry.h"
#include "qzinterpreter/json/parse_task.h"
#include "values/dynamic.h"

namespace zv::siem::qzinterpreter {

// The registry is taken over and destroyed before the call returns, on success and failure alike;
// plugin call nodes keep their own shared references to their plugins.
Ast buildAst(const utils::Dynamic::Dictionary& formula, PluginRegistry registry);

namespace details {

// Phase 1: element i stands for the i-th object taken from the queue, the root first.
std::vector<PendingNode> collectPendingNodes(const utils::Dynamic::Dictionary& formula,
                                             const PluginRegistry& registry);
// Phase 2: one slot per pending node, same index.
Ast assemblePendingNodes(const std::vector<PendingNode>& pending);

std::unique_ptr<AstNode> invokeMaker(const PendingNode& pending, AstIterator first,
                                     AstIterator last);

}  // namespace details
}  // namespace zv::siem::qzinterpreter
