// compileAst: turns the syntax tree of one formula into a runnable Program, once, while the rules
// are loaded. Nodes are visited from the last to the first, so every child is compiled before its
// parent. Any fault of the tree (a namespace index not below namespaceCount, a refused node class,
// a replace pattern that is no STRING literal, a malformed glob) throws std::runtime_error (the
// regular-expression library's std::regex_error for a glob it refuses) and no Program is built.
#pragma once

#include <cstdint>

#include "qzinterpreter/ast/ast.h"
#include "qzinterpreter/vm/program.h"

namespace zv::siem::qzinterpreter {

// The formula's code followed by Halt 0 and HaltWithResult. The Program holds no pointer into the
// tree. An empty tree throws std::runtime_error "Can't compile an empty AST.".
Program compileAst(const Ast& ast, uint64_t namespaceCount);

// The same without the two closing instructions.
Program compileProgram(const Ast& ast, uint64_t namespaceCount);

}  // namespace zv::siem::qzinterpreter
