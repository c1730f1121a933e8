// Node dispatch: picks the node class of one queued JSON object from its "type" (and, for
// "Builtin" and "StBuiltin" objects, its "name"), checks the class against the task's expected
// type and reads the object as that class. The first keyword match decides; a refused class
// never lets the walk go on to a later class with the same keyword.
#pragma once

#include "qzinterpreter/ast/plugin_registry.h"
#include "qzinterpreter/json/parse_task.h"
#include "values/dynamic.h"

namespace zv::siem::qzinterpreter::details {

// Reads "type" (a required STRING) and the optional "name", then runs one of the three chains.
PreparedNode dispatchNode(const ParseTask& task, const PluginRegistry& registry,
                          ParseQueue& toProcces);

// The type chain: every class of the dispatch list; unknown-type error after the last.
PreparedNode dispatchByType(const utils::Dynamic::String& type, const ParseTask& task,
                            const PluginRegistry& registry, ParseQueue& toProcces);
// The builtin chain: the expression classes only; a plugin function call (Apply_) after the last.
PreparedNode dispatchBuiltin(const utils::Dynamic::String& name, const ParseTask& task,
                             const PluginRegistry& registry, ParseQueue& toProcces);
// The statement-builtin chain: the statement classes only; a plugin procedure call (ApplyProc_)
// after the last.
PreparedNode dispatchStBuiltin(const utils::Dynamic::String& name, const ParseTask& task,
                               const PluginRegistry& registry, ParseQueue& toProcces);

[[noreturn]] void throwUnknownNodeType(const utils::Dynamic::String& type, const ParseTask& task);

}  // namespace zv::siem::qzinterpreter::details
