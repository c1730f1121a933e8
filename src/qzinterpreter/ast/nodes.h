// The concrete syntax-tree node classes of node_list.h: builtin functions and procedures, other
// expressions and other statements. Each overrides accept and nothing else; fields are public and
// written only by the node makers. Child pointers are non-owning.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "qzinterpreter/ast/abstract_ast_visitor.h"
#include "qzinterpreter/ast/ast_node.h"
#include "qzinterpreter/ast/node_list.h"
#include "qzinterpreter/ast/plugin.h"
#include "values/dynamic.h"

namespace zv::siem::qzinterpreter::core {

#define QZ_ACCEPT void accept(AbstractAstVisitor& visitor) const override

#define QZ_DEFINE_BUILTIN_FUNCTION(Name, N)  \
    class Name : public BuiltinFunction<N> { \
      public:                                \
        QZ_ACCEPT;                           \
    };
QZ_BUILTIN_FUNCTIONS(QZ_DEFINE_BUILTIN_FUNCTION)
#undef QZ_DEFINE_BUILTIN_FUNCTION

#define QZ_DEFINE_BUILTIN_PROCEDURE(Name, N)  \
    class Name : public BuiltinProcedure<N> { \
      public:                                 \
        QZ_ACCEPT;                            \
    };
QZ_BUILTIN_PROCEDURES(QZ_DEFINE_BUILTIN_PROCEDURE)
#undef QZ_DEFINE_BUILTIN_PROCEDURE

// A call of a plugin function.
class Apply_ : public Expression {
  public:
    Apply_(std::shared_ptr<PluginFunction> plugin, std::vector<Expression*> args)
        : plugin(std::move(plugin)), args(std::move(args)) {}
    QZ_ACCEPT;

    std::shared_ptr<PluginFunction> plugin;
    std::vector<Expression*> args;
};

// A literal value; the node holds its own deep copy.
class Atom : public Expression {
  public:
    explicit Atom(const utils::Dynamic& value) : value(value) {}
    QZ_ACCEPT;

    utils::Dynamic value;
};

// Meaningful only as the key of an Index, where the reader folds it away; constructing one
// always throws.
class CaseInsensitiveString : public Expression {
  public:
    explicit CaseInsensitiveString(const utils::Dynamic::String& text);
    QZ_ACCEPT;
};

class EqualsVariableString : public Expression {
  public:
    EqualsVariableString(const utils::Dynamic::String& name, uint64_t namespaceIndex,
                         const utils::Dynamic::String& value)
        : name(name), namespaceIndex(namespaceIndex), value(value) {}
    QZ_ACCEPT;

    utils::Dynamic::String name;
    uint64_t namespaceIndex;
    utils::Dynamic::String value;
};

class If : public Expression {
  public:
    If(Expression* predicate, Expression* yes, Expression* no)
        : predicate(predicate), yes(yes), no(no) {}
    QZ_ACCEPT;

    Expression* predicate;
    Expression* yes;
    Expression* no;
};

class Index : public Expression {
  public:
    Index(Expression* container, Expression* key, bool listIllusion)
        : container(container), key(key), listIllusion(listIllusion) {}
    QZ_ACCEPT;

    Expression* container;
    Expression* key;
    bool listIllusion;
};

// Index by a constant key, compared case-insensitively; the key is stored lower-cased (ASCII).
class IndexCaseInsensitive_ : public Expression {
  public:
    IndexCaseInsensitive_(Expression* container, const utils::Dynamic::String& key);
    QZ_ACCEPT;

    Expression* container;
    utils::Dynamic::String key;
};

// Orders keys by all their bytes, unsigned. For keys without NUL this is the order of
// Dynamic::String's less-than; unlike it, two keys that differ only after a NUL stay distinct.
struct KeyValueKeyLess {
    bool operator()(const utils::Dynamic::String& a,
                    const utils::Dynamic::String& b) const noexcept {
        const uint64_t common = a.length() < b.length() ? a.length() : b.length();
        const int order = std::memcmp(a.data(), b.data(), common);
        return order != 0 ? order < 0 : a.length() < b.length();
    }
};

class KeyValue : public Expression {
  public:
    using Entries = std::map<utils::Dynamic::String, Expression*, KeyValueKeyLess>;
    KeyValue() = default;
    QZ_ACCEPT;

    Entries entries;
};

class List : public Expression {
  public:
    List() = default;
    QZ_ACCEPT;

    std::vector<Expression*> elements;
};

class NotEqualsVariableNull : public Expression {
  public:
    NotEqualsVariableNull(const utils::Dynamic::String& name, uint64_t namespaceIndex)
        : name(name), namespaceIndex(namespaceIndex) {}
    QZ_ACCEPT;

    utils::Dynamic::String name;
    uint64_t namespaceIndex;
};

class Switch : public Expression {
  public:
    using Cases = std::vector<std::pair<Atom*, Expression*>>;
    Switch(Expression* selector, Cases cases) : selector(selector), cases(std::move(cases)) {}
    QZ_ACCEPT;

    Expression* selector;
    Cases cases;
};

class Variable : public Expression {
  public:
    Variable(const utils::Dynamic::String& name, uint64_t namespaceIndex)
        : name(name), namespaceIndex(namespaceIndex) {}
    QZ_ACCEPT;

    utils::Dynamic::String name;
    uint64_t namespaceIndex;
};

class VariableRef : public Expression {
  public:
    VariableRef(const utils::Dynamic::String& name, uint64_t namespaceIndex)
        : name(name), namespaceIndex(namespaceIndex) {}
    QZ_ACCEPT;

    utils::Dynamic::String name;
    uint64_t namespaceIndex;
};

// A call of a plugin procedure.
class ApplyProc_ : public Statement {
  public:
    ApplyProc_(std::shared_ptr<PluginProcedure> plugin, std::vector<Expression*> args)
        : plugin(std::move(plugin)), args(std::move(args)) {}
    QZ_ACCEPT;

    std::shared_ptr<PluginProcedure> plugin;
    std::vector<Expression*> args;
};

class StAssign : public Statement {
  public:
    StAssign(const utils::Dynamic::String& name, uint64_t namespaceIndex, Expression* value)
        : name(name), namespaceIndex(namespaceIndex), value(value) {}
    QZ_ACCEPT;

    utils::Dynamic::String name;
    uint64_t namespaceIndex;
    Expression* value;
};

class StExit : public Statement {
  public:
    StExit() = default;
    QZ_ACCEPT;
};

class StatementList : public Statement {
  public:
    explicit StatementList(std::vector<Statement*> statements)
        : statements(std::move(statements)) {}
    QZ_ACCEPT;

    std::vector<Statement*> statements;
};

class StIf : public Statement {
  public:
    StIf(Expression* predicate, StatementList* yes, StatementList* no)
        : predicate(predicate), yes(yes), no(no) {}
    QZ_ACCEPT;

    Expression* predicate;
    StatementList* yes;
    StatementList* no;
};

class StSwitch : public Statement {
  public:
    using Cases = std::vector<std::pair<Atom*, StatementList*>>;
    StSwitch(Expression* selector, Cases cases) : selector(selector), cases(std::move(cases)) {}
    QZ_ACCEPT;

    Expression* selector;
    Cases cases;
};

class StUnknown : public Statement {
  public:
    StUnknown() = default;
    QZ_ACCEPT;
};

#undef QZ_ACCEPT

}  // namespace zv::siem::qzinterpreter::core
