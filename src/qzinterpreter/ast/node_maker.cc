/*
 * Builds the nodes that are not plain builtins from the run of their already built children, plus
 * the values their reader captured. Each factory first checks the run's length, either with
 * requireChildCount or, for the two switch forms, by requiring an odd count. It then converts each
 * child by a checked reference cast and hands non-owning pointers into the Ast to the node's
 * constructor. The switch forms share switchChildren and the plugin calls share pluginArguments.
 * Leaves build from their captured values alone.
 */
#include "qzinterpreter/ast/node_maker.h"

#include <string>
#include <utility>

namespace zv::siem::qzinterpreter::details {

using core::Atom;
using core::Expression;
using core::Statement;
using core::StatementList;

namespace {

// A reference dynamic_cast throws std::bad_cast for a node that is not an Expression, so a wrongly
// classed child stops construction instead of yielding a null pointer.
Expression& asExpression(AstNode& node) { return dynamic_cast<Expression&>(node); }

// The slot distance of the run; first must not lie after last, or the negative difference would
// wrap to a huge count.
uint64_t childCount(AstIterator first, AstIterator last) {
    return static_cast<uint64_t>(last - first);
}

// For If the message reads "Can't build AST node: unexpected number of children for If."
[[noreturn]] void throwChildCount(const char* node) {
    throw std::runtime_error(
        std::string("Can't build AST node: unexpected number of children for ") + node + ".");
}

// Both switch forms: the selector, then a condition (an Atom) and a body for each case.
template <class Body>
std::pair<Expression*, std::vector<std::pair<Atom*, Body*>>> switchChildren(AstIterator first,
                                                                            AstIterator last,
                                                                            const char* node) {
    const uint64_t count = childCount(first, last);
    // A selector plus two children per case always gives an odd count: 5 children are a selector
    // and 2 cases. An even count, 0 included, is refused, which also keeps the dereference of
    // first below inside the run.
    if (count % 2 == 0) throwChildCount(node);
    Expression* selector = &asExpression(*first);
    ++first;
    std::vector<std::pair<Atom*, Body*>> cases;
    // count / 2 is the number of cases: 5 / 2 = 2.
    cases.reserve(count / 2);
    while (first != last) {
        // Because the count is odd, the second advance never steps past last; a condition that is
        // not an Atom, or a body not of class Body, throws std::bad_cast.
        Atom* condition = &dynamic_cast<Atom&>(*first);
        ++first;
        Body* body = &dynamic_cast<Body&>(*first);
        ++first;
        cases.emplace_back(condition, body);
    }
    return {selector, std::move(cases)};
}

}  // namespace

// Appends without clearing out; if a later child throws std::bad_cast, the pointers pushed before
// it stay in out.
void childExpressions(AstIterator first, AstIterator last, std::vector<Expression*>& out) {
    for (; first != last; ++first) out.push_back(&asExpression(*first));
}

void childStatements(AstIterator first, AstIterator last, std::vector<Statement*>& out) {
    for (; first != last; ++first) out.push_back(&dynamic_cast<Statement&>(*first));
}

void requireChildCount(AstIterator first, AstIterator last, uint64_t expected, const char* node) {
    if (childCount(first, last) != expected) throwChildCount(node);
}

namespace {

// The arguments of a plugin call: exactly the plugin's argument count, since the virtual machine
// hands the plugin that many stack entries.
std::vector<Expression*> pluginArguments(const PluginProperties& plugin, AstIterator first,
                                         AstIterator last, const char* node) {
    // The length is checked before the reserve, so a call with the wrong number of arguments
    // allocates nothing.
    requireChildCount(first, last, plugin.argumentCount(), node);
    std::vector<Expression*> args;
    args.reserve(plugin.argumentCount());
    childExpressions(first, last, args);
    return args;
}

}  // namespace

// The children are, in order, the predicate, the yes branch and the no branch; first++ yields the
// current node and then advances.
std::unique_ptr<core::If> NodeFactory<core::If>::make(AstIterator first, AstIterator last) {
    requireChildCount(first, last, 3, kNodeClassName<core::If>);
    Expression& predicate = asExpression(*first++);
    Expression& yes = asExpression(*first++);
    Expression& no = asExpression(*first);
    return std::make_unique<core::If>(&predicate, &yes, &no);
}

std::unique_ptr<core::StIf> NodeFactory<core::StIf>::make(AstIterator first, AstIterator last) {
    requireChildCount(first, last, 3, kNodeClassName<core::StIf>);
    Expression& predicate = asExpression(*first++);
    // Both branches must be StatementList nodes, not bare Statements, or std::bad_cast is thrown.
    auto& yes = dynamic_cast<StatementList&>(*first++);
    auto& no = dynamic_cast<StatementList&>(*first);
    return std::make_unique<core::StIf>(&predicate, &yes, &no);
}

std::unique_ptr<core::Index> NodeFactory<core::Index>::make(bool listIllusion, AstIterator first,
                                                            AstIterator last) {
    // Exactly two children, the container and then the key; listIllusion is handed to the node
    // unchanged.
    requireChildCount(first, last, 2, kNodeClassName<core::Index>);
    Expression& container = asExpression(*first++);
    Expression& key = asExpression(*first);
    return std::make_unique<core::Index>(&container, &key, listIllusion);
}

std::unique_ptr<core::IndexCaseInsensitive_> NodeFactory<core::IndexCaseInsensitive_>::make(
    const utils::Dynamic::String& key, AstIterator first, AstIterator last) {
    // One child, the indexed expression; the key is the captured text, not a child.
    requireChildCount(first, last, 1, kNodeClassName<core::IndexCaseInsensitive_>);
    return std::make_unique<core::IndexCaseInsensitive_>(&asExpression(*first), key);
}

std::unique_ptr<core::StAssign> NodeFactory<core::StAssign>::make(
    const utils::Dynamic::String& name, uint64_t namespaceIndex, AstIterator first,
    AstIterator last) {
    // The single child is the assigned value; the name and namespace index come from the reader.
    requireChildCount(first, last, 1, kNodeClassName<core::StAssign>);
    return std::make_unique<core::StAssign>(name, namespaceIndex, &asExpression(*first));
}

std::unique_ptr<core::List> NodeFactory<core::List>::make(AstIterator first, AstIterator last) {
    auto node = std::make_unique<core::List>();
    // An empty run gives an empty List; every child must be an Expression.
    node->elements.reserve(childCount(first, last));
    childExpressions(first, last, node->elements);
    return node;
}

std::unique_ptr<core::StatementList> NodeFactory<core::StatementList>::make(AstIterator first,
                                                                            AstIterator last) {
    // An empty run gives an empty StatementList.
    std::vector<Statement*> statements;
    statements.reserve(childCount(first, last));
    childStatements(first, last, statements);
    return std::make_unique<core::StatementList>(std::move(statements));
}

std::unique_ptr<core::Apply_> NodeFactory<core::Apply_>::make(
    const std::shared_ptr<PluginFunction>& plugin, AstIterator first, AstIterator last) {
    // Dereferences plugin, so it must not be null; the run must hold exactly its argumentCount
    // children.
    return std::make_unique<core::Apply_>(
        plugin, pluginArguments(*plugin, first, last, kNodeClassName<core::Apply_>));
}

std::unique_ptr<core::ApplyProc_> NodeFactory<core::ApplyProc_>::make(
    const std::shared_ptr<PluginProcedure>& plugin, AstIterator first, AstIterator last) {
    return std::make_unique<core::ApplyProc_>(
        plugin, pluginArguments(*plugin, first, last, kNodeClassName<core::ApplyProc_>));
}

std::unique_ptr<core::KeyValue> NodeFactory<core::KeyValue>::make(
    const std::vector<utils::Dynamic::String>& keys, AstIterator first, AstIterator last) {
    // keys.size() is the required child count. With keys a, b, a and children x, y, z the entries
    // are a→x and b→y, and z is consumed but not stored.
    requireChildCount(first, last, keys.size(), kNodeClassName<core::KeyValue>);
    auto node = std::make_unique<core::KeyValue>();
    for (const utils::Dynamic::String& key : keys) {
        // try_emplace leaves an existing key alone: the first value given for a key stays.
        node->entries.try_emplace(key, &asExpression(*first));
        ++first;
    }
    return node;
}

std::unique_ptr<core::Switch> NodeFactory<core::Switch>::make(AstIterator first, AstIterator last) {
    // The selector may be any Expression, and so may each case body.
    auto [selector, cases] = switchChildren<Expression>(first, last, kNodeClassName<core::Switch>);
    return std::make_unique<core::Switch>(selector, std::move(cases));
}

std::unique_ptr<core::StSwitch> NodeFactory<core::StSwitch>::make(AstIterator first,
                                                                  AstIterator last) {
    // Each StSwitch case body must be a StatementList.
    auto [selector, cases] =
        switchChildren<StatementList>(first, last, kNodeClassName<core::StSwitch>);
    return std::make_unique<core::StSwitch>(selector, std::move(cases));
}

// The leaves take no children; the range they are given is not looked at.

std::unique_ptr<core::Variable> NodeFactory<core::Variable>::make(
    const utils::Dynamic::String& name, uint64_t namespaceIndex, AstIterator, AstIterator) {
    return std::make_unique<core::Variable>(name, namespaceIndex);
}

std::unique_ptr<core::VariableRef> NodeFactory<core::VariableRef>::make(
    const utils::Dynamic::String& name, uint64_t namespaceIndex, AstIterator, AstIterator) {
    return std::make_unique<core::VariableRef>(name, namespaceIndex);
}

std::unique_ptr<core::NotEqualsVariableNull> NodeFactory<core::NotEqualsVariableNull>::make(
    const utils::Dynamic::String& name, uint64_t namespaceIndex, AstIterator, AstIterator) {
    return std::make_unique<core::NotEqualsVariableNull>(name, namespaceIndex);
}

std::unique_ptr<core::EqualsVariableString> NodeFactory<core::EqualsVariableString>::make(
    const utils::Dynamic::String& name, uint64_t namespaceIndex,
    const utils::Dynamic::String& value, AstIterator, AstIterator) {
    // The compared string value is passed to the node together with the variable's name and
    // namespace index.
    return std::make_unique<core::EqualsVariableString>(name, namespaceIndex, value);
}

std::unique_ptr<core::Atom> NodeFactory<core::Atom>::make(const utils::Dynamic& value, AstIterator,
                                                          AstIterator) {
    // The node is built from the captured value alone.
    return std::make_unique<core::Atom>(value);
}

std::unique_ptr<core::StExit> NodeFactory<core::StExit>::make(AstIterator, AstIterator) {
    return std::make_unique<core::StExit>();
}

std::unique_ptr<core::StUnknown> NodeFactory<core::StUnknown>::make(AstIterator, AstIterator) {
    return std::make_unique<core::StUnknown>();
}

std::unique_ptr<core::CaseInsensitiveString> NodeFactory<core::CaseInsensitiveString>::make(
    const utils::Dynamic::String& text, AstIterator, AstIterator) {
    return std::make_unique<core::CaseInsensitiveString>(text);
}

}  // namespace zv::siem::qzinterpreter::details
