// Node construction: a NodeMaker builds one node from the run of its already built children in
// the Ast, using what the node's reader captured. createNode<X> is the construction of class X;
// each child is converted to the class its position needs by a checked reference cast
// (std::bad_cast for a child of another class), and a run of the wrong length is refused.
#pragma once

#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "qzinterpreter/ast/ast.h"
#include "qzinterpreter/ast/node_list.h"
#include "qzinterpreter/ast/nodes.h"

namespace zv::siem::qzinterpreter::details {

// Iterates the slots of an Ast and yields each slot's node.
template <class It>
class DereferencingIterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = AstNode;
    using difference_type = std::ptrdiff_t;
    using pointer = AstNode*;
    using reference = AstNode&;

    DereferencingIterator() = default;
    explicit DereferencingIterator(It it) : it_(it) {}

    AstNode& operator*() const { return **it_; }
    AstNode* operator->() const { return &**it_; }
    DereferencingIterator& operator++() {
        ++it_;
        return *this;
    }
    DereferencingIterator operator++(int) {
        DereferencingIterator old = *this;
        ++it_;
        return old;
    }
    bool operator==(const DereferencingIterator& other) const { return it_ == other.it_; }
    difference_type operator-(const DereferencingIterator& other) const { return it_ - other.it_; }

  private:
    It it_{};
};

using AstIterator = DereferencingIterator<Ast::const_iterator>;
using NodeMaker = std::function<std::unique_ptr<AstNode>(AstIterator first, AstIterator last)>;

// Appends each child of [first, last) as Expression (or Statement).
void childExpressions(AstIterator first, AstIterator last, std::vector<core::Expression*>& out);
void childStatements(AstIterator first, AstIterator last, std::vector<core::Statement*>& out);

// Throws std::runtime_error when the run does not hold exactly `expected` children; `node` names
// the class in the message.
void requireChildCount(AstIterator first, AstIterator last, uint64_t expected, const char* node);

// The name of each node class (the two abstract bases and the concrete classes), for error
// texts and expected types.
template <class X>
inline constexpr const char* kNodeClassName = nullptr;
#define QZ_NODE_CLASS_NAME(Name) \
    template <>                  \
    inline constexpr const char* kNodeClassName<core::Name> = #Name;
QZ_NODE_BASES(QZ_NODE_CLASS_NAME)
QZ_VISITED_NODES(QZ_NODE_CLASS_NAME)
#undef QZ_NODE_CLASS_NAME

// NodeFactory<X>::make(captured values..., first, last) builds one node of class X.
template <class X>
struct NodeFactory;

// The builtin classes: exactly N children, each an Expression, filling args in order.
template <class X>
requires std::is_base_of_v<core::Builtin<X::kArity>, X>
struct NodeFactory<X> {
    static std::unique_ptr<X> make(AstIterator first, AstIterator last) {
        requireChildCount(first, last, X::kArity, kNodeClassName<X>);
        auto node = std::make_unique<X>();
        auto& args = static_cast<core::Builtin<X::kArity>&>(*node).args;
        for (size_t i = 0; i < X::kArity; ++i, ++first)
            args[i] = &dynamic_cast<core::Expression&>(*first);
        return node;
    }
};

template <>
struct NodeFactory<core::If> {
    static std::unique_ptr<core::If> make(AstIterator first, AstIterator last);
};
template <>
struct NodeFactory<core::StIf> {
    static std::unique_ptr<core::StIf> make(AstIterator first, AstIterator last);
};
template <>
struct NodeFactory<core::Index> {
    static std::unique_ptr<core::Index> make(bool listIllusion, AstIterator first,
                                             AstIterator last);
};
template <>
struct NodeFactory<core::IndexCaseInsensitive_> {
    static std::unique_ptr<core::IndexCaseInsensitive_> make(const utils::Dynamic::String& key,
                                                             AstIterator first, AstIterator last);
};
template <>
struct NodeFactory<core::StAssign> {
    static std::unique_ptr<core::StAssign> make(const utils::Dynamic::String& name,
                                                uint64_t namespaceIndex, AstIterator first,
                                                AstIterator last);
};
template <>
struct NodeFactory<core::List> {
    static std::unique_ptr<core::List> make(AstIterator first, AstIterator last);
};
template <>
struct NodeFactory<core::StatementList> {
    static std::unique_ptr<core::StatementList> make(AstIterator first, AstIterator last);
};
// One child per argument of the plugin: the virtual machine hands the plugin exactly its
// argumentCount stack entries, so a call node with another number of arguments is refused.
template <>
struct NodeFactory<core::Apply_> {
    static std::unique_ptr<core::Apply_> make(const std::shared_ptr<PluginFunction>& plugin,
                                              AstIterator first, AstIterator last);
};
template <>
struct NodeFactory<core::ApplyProc_> {
    static std::unique_ptr<core::ApplyProc_> make(const std::shared_ptr<PluginProcedure>& plugin,
                                                  AstIterator first, AstIterator last);
};
// Key i names child i; the first pair inserted for a key stays.
template <>
struct NodeFactory<core::KeyValue> {
    static std::unique_ptr<core::KeyValue> make(const std::vector<utils::Dynamic::String>& keys,
                                                AstIterator first, AstIterator last);
};
// Children: the selector, then each case's condition (an Atom) and body.
template <>
struct NodeFactory<core::Switch> {
    static std::unique_ptr<core::Switch> make(AstIterator first, AstIterator last);
};
template <>
struct NodeFactory<core::StSwitch> {
    static std::unique_ptr<core::StSwitch> make(AstIterator first, AstIterator last);
};
template <>
struct NodeFactory<core::Variable> {
    static std::unique_ptr<core::Variable> make(const utils::Dynamic::String& name,
                                                uint64_t namespaceIndex, AstIterator first,
                                                AstIterator last);
};
template <>
struct NodeFactory<core::VariableRef> {
    static std::unique_ptr<core::VariableRef> make(const utils::Dynamic::String& name,
                                                   uint64_t namespaceIndex, AstIterator first,
                                                   AstIterator last);
};
template <>
struct NodeFactory<core::NotEqualsVariableNull> {
    static std::unique_ptr<core::NotEqualsVariableNull> make(const utils::Dynamic::String& name,
                                                             uint64_t namespaceIndex,
                                                             AstIterator first, AstIterator last);
};
template <>
struct NodeFactory<core::EqualsVariableString> {
    static std::unique_ptr<core::EqualsVariableString> make(const utils::Dynamic::String& name,
                                                            uint64_t namespaceIndex,
                                                            const utils::Dynamic::String& value,
                                                            AstIterator first, AstIterator last);
};
template <>
struct NodeFactory<core::Atom> {
    static std::unique_ptr<core::Atom> make(const utils::Dynamic& value, AstIterator first,
                                            AstIterator last);
};
template <>
struct NodeFactory<core::StExit> {
    static std::unique_ptr<core::StExit> make(AstIterator first, AstIterator last);
};
template <>
struct NodeFactory<core::StUnknown> {
    static std::unique_ptr<core::StUnknown> make(AstIterator first, AstIterator last);
};
// Always throws "Unexpected request for instantiation of CaseInsensitiveString has encountered."
template <>
struct NodeFactory<core::CaseInsensitiveString> {
    static std::unique_ptr<core::CaseInsensitiveString> make(const utils::Dynamic::String& text,
                                                             AstIterator first, AstIterator last);
};

template <class X, class... Args>
std::unique_ptr<X> createNode(Args&&... args) {
    return NodeFactory<X>::make(std::forward<Args>(args)...);
}

}  // namespace zv::siem::qzinterpreter::details
