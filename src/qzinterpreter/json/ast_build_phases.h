// The two phases of buildAst, internal to the formula reader. Phase 1 takes the JSON objects
// breadth-first from a FIFO queue and reads each (nothing is built yet); phase 2 builds the nodes
// from the last to the first, each from its already built children. The formula and the registry
// must outlive phase 2: the pending nodes' makers refer into both.
#pragma once

#include <memory>
#include <vector>

#include "qzinterpreter/ast/ast.h"
#include "qzinterpreter/ast/node_maker.h"
#include "qzinterpreter/ast/plugin_registry.h"
#include "qzinterpreter/json/parse_task.h"
#include "values/dynamic.h"

namespace zv::siem::qzinterpreter::details {

// Phase 1: element i stands for the i-th object taken from the queue, the root first.
std::vector<PendingNode> collectPendingNodes(const utils::Dynamic::Dictionary& formula,
                                             const PluginRegistry& registry);
// Phase 2: one slot per pending node, same index.
Ast assemblePendingNodes(const std::vector<PendingNode>& pending);

std::unique_ptr<AstNode> invokeMaker(const PendingNode& pending, AstIterator first,
                                     AstIterator last);

}  // namespace zv::siem::qzinterpreter::details
