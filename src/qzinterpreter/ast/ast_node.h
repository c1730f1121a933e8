// The abstract syntax-tree node classes of the qz rule language: AstNode (one virtual operation,
// accept), Expression (yields a value), Statement (acts), and the builtin bases holding N argument
// expressions. Nodes are plain data; a node refers to its children by plain pointers into the Ast
// that owns every node, and never owns or frees a child.
#pragma once

#include <array>
#include <cstddef>

namespace zv::siem::qzinterpreter {

class AbstractAstVisitor;

class AstNode {
  public:
    virtual void accept(AbstractAstVisitor& visitor) const = 0;
    virtual ~AstNode() = default;
};

namespace core {

class Expression : public AstNode {};
class Statement : public AstNode {};

// Holds the argument expressions of a builtin call in call order; not polymorphic. A builtin node
// is at once an Expression (or Statement) and a Builtin<N>: reach args through a static
// conversion to Builtin<N>, never through void*.
template <size_t N>
struct Builtin {
    static constexpr size_t kArity = N;
    std::array<Expression*, N> args{};
};

template <size_t N>
struct BuiltinFunction : Builtin<N>, Expression {};

template <size_t N>
struct BuiltinProcedure : Builtin<N>, Statement {};

}  // namespace core
}  // namespace zv::siem::qzinterpreter
