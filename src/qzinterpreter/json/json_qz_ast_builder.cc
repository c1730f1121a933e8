#include "qzinterpreter/json/json_qz_ast_builder.h"

#include <stdexcept>
#include <utility>

#include "qzinterpreter/json/ast_build_phases.h"
#include "qzinterpreter/json/node_dispatch.h"
#include "qzinterpreter/json/property_access.h"

namespace zv::siem::qzinterpreter {
namespace details {

ParseTask::ParseTask(const utils::Dynamic& value, ExpectedType expectedType)
    : node(&asNodeDictionary(value)), expected(std::move(expectedType)) {}

std::vector<PendingNode> collectPendingNodes(const utils::Dynamic::Dictionary& formula,
                                             const PluginRegistry& registry) {
    std::vector<PendingNode> pending;
    ParseQueue toProcces;
    toProcces.emplace_back(formula, expectedTypeOf<core::Statement>());
    while (!toProcces.empty()) {
        ParseTask task = std::move(toProcces.front());
        toProcces.pop_front();
        const uint64_t queuedAhead = toProcces.size();
        PreparedNode prepared = dispatchNode(task, registry, toProcces);
        pending.push_back(PendingNode{prepared.childCount, std::move(prepared.maker), queuedAhead});
    }
    if (pending.empty()) {
        throw std::runtime_error("Can't construct QZ AST: there is none of AST nodes to build.");
    }
    return pending;
}

Ast assemblePendingNodes(const std::vector<PendingNode>& pending) {
    Ast ast(pending.size());
    // Last to first: the children of node i sit in later slots, all built by the time i is.
    for (size_t i = pending.size(); i-- > 0;) {
        const auto firstSlot =
            ast.cbegin() + static_cast<std::ptrdiff_t>(i + 1 + pending[i].queuedAhead);
        const AstIterator first(firstSlot);
        const AstIterator last(firstSlot + static_cast<std::ptrdiff_t>(pending[i].childCount));
        ast[i] = invokeMaker(pending[i], first, last);
    }
    return ast;
}

std::unique_ptr<AstNode> invokeMaker(const PendingNode& pending, AstIterator first,
                                     AstIterator last) {
    return pending.maker(first, last);
}

}  // namespace details

Ast buildAst(const utils::Dynamic::Dictionary& formula, PluginRegistry registry) {
    // Taken over by a local so that the plugins' registry entries die inside this call, on
    // success and failure alike, whoever destroys the parameter itself.
    const PluginRegistry owned = std::move(registry);
    return details::assemblePendingNodes(details::collectPendingNodes(formula, owned));
}

}  // namespace zv::siem::qzinterpreter
