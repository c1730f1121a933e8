// buildAst: reads the JSON form of one formula into its syntax tree, without recursion: the
// objects are read breadth-first from a queue, then the nodes are built from the last to the
// first, each from its already built children.
// The formula must stay alive and unchanged during the call; the finished tree does not refer to
// it. A malformed formula throws std::runtime_error with a fixed text and no tree is returned.
#pragma once

#include "qzinterpreter/ast/ast.h"
#include "qzinterpreter/ast/plugin_registry.h"
#include "values/dynamic.h"

namespace zv::siem::qzinterpreter {

// The registry is taken over and destroyed before the call returns, on success and failure alike;
// plugin call nodes keep their own shared references to their plugins.
Ast buildAst(const utils::Dynamic::Dictionary& formula, PluginRegistry registry);

}  // namespace zv::siem::qzinterpreter
