// AbstractAstVisitor: one visit per concrete node class, in a fixed slot order. A node's accept
// calls the visit of its own class and does not descend into children.
#pragma once

#include "qzinterpreter/ast/node_list.h"

namespace zv::siem::qzinterpreter {

namespace core {
#define QZ_DECLARE_NODE_CLASS(Name) class Name;
QZ_VISITED_NODES(QZ_DECLARE_NODE_CLASS)
#undef QZ_DECLARE_NODE_CLASS
}  // namespace core

class AbstractAstVisitor {
  public:
#define QZ_DECLARE_VISIT(Name) virtual void visit(const core::Name& node) = 0;
    QZ_VISITED_NODES(QZ_DECLARE_VISIT)
#undef QZ_DECLARE_VISIT
    virtual ~AbstractAstVisitor() {}
};

}  // namespace zv::siem::qzinterpreter
