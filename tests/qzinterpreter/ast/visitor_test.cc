/*
 * Tests the double dispatch between AST nodes and AbstractAstVisitor for each class named by
 * QZ_VISITED_NODES. RecordingVisitor logs the name of every visit it gets. sample<X> builds one
 * node of class X whose child fields point into a shared Children object, and allClasses pairs
 * each class name with its sample factory. Each test calls accept on such nodes and expects
 * exactly one visit carrying the node's own class name, so wrong dispatch and descent into
 * children both show. The last test checks that an exception thrown from visit propagates out of
 * accept.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "qzinterpreter/ast/abstract_ast_visitor.h"
#include "qzinterpreter/ast/node_list.h"
#include "qzinterpreter/ast/nodes.h"

namespace zv::siem::qzinterpreter::core {
namespace {

using utils::Dynamic;

// Records the name of every visit it receives.
class RecordingVisitor : public AbstractAstVisitor {
  public:
// Expands to one override per listed class; override makes the build fail if the list names a
// class with no matching visit in AbstractAstVisitor.
#define QZ_RECORD_VISIT(Name) \
    void visit(const Name&) override { calls.push_back(#Name); }
    QZ_VISITED_NODES(QZ_RECORD_VISIT)
#undef QZ_RECORD_VISIT

    std::vector<std::string> calls;
};

class NoopPlugin : public PluginFunction {
  public:
    // Two arguments, matching the two children that sample gives Apply_ and ApplyProc_.
    NoopPlugin() : PluginFunction("noop", 2) {}
    Dynamic call(ValueStack&, VmState&, AbortTarget*) override { return {}; }
};

class NoopProcedure : public PluginProcedure {
  public:
    NoopProcedure() : PluginProcedure("noop", 2) {}
    void call(ValueStack&, VmState&, AbortTarget*) override {}
};

// Real children for every child field, so a visit that descended would show in the record.
struct Children {
    Variable left{"a", 0};
    Variable right{"b", 0};
    Atom atom{Dynamic(int64_t{1})};
    StatementList body{{}};
    StExit statement;
};

// Matches node classes that declare kArity and derive from Builtin of that arity; sample
// default-builds them and fills their argument slots.
template <class X>
concept IsBuiltin = requires {
    X::kArity;
}
&&std::is_base_of_v<Builtin<X::kArity>, X>;

// One node of class X whose child fields all point into `c`; null for CaseInsensitiveString,
// which cannot be constructed.
template <class X>
std::unique_ptr<AstNode> sample(Children& c) {
    // Both children are Variables, so any descent would add a "Variable" entry to the record.
    Expression* l = &c.left;
    Expression* r = &c.right;
    if constexpr (IsBuiltin<X>) {
        auto node = std::make_unique<X>();
        for (auto& arg : static_cast<Builtin<X::kArity>&>(*node).args) arg = l;
        return node;
    } else if constexpr (std::is_same_v<X, CaseInsensitiveString>) {
        return nullptr;
    } else if constexpr (std::is_same_v<X, Apply_>) {
        return std::make_unique<X>(std::make_shared<NoopPlugin>(), std::vector<Expression*>{l, r});
    } else if constexpr (std::is_same_v<X, ApplyProc_>) {
        return std::make_unique<X>(std::make_shared<NoopProcedure>(),
                                   std::vector<Expression*>{l, r});
    } else if constexpr (std::is_same_v<X, Atom>) {
        return std::make_unique<X>(Dynamic("text"));
    } else if constexpr (std::is_same_v<X, KeyValue>) {
        auto node = std::make_unique<X>();
        node->entries.emplace("k", l);
        return node;
    } else if constexpr (std::is_same_v<X, List>) {
        auto node = std::make_unique<X>();
        node->elements = {l, r};
        return node;
    } else if constexpr (std::is_same_v<X, StatementList>) {
        return std::make_unique<X>(std::vector<Statement*>{&c.statement, &c.body});
    } else if constexpr (std::is_same_v<X, If>) {
        return std::make_unique<X>(l, r, l);
    } else if constexpr (std::is_same_v<X, StIf>) {
        return std::make_unique<X>(l, &c.body, &c.body);
    } else if constexpr (std::is_same_v<X, Index>) {
        return std::make_unique<X>(l, r, false);
    } else if constexpr (std::is_same_v<X, IndexCaseInsensitive_>) {
        return std::make_unique<X>(l, "Key");
    } else if constexpr (std::is_same_v<X, Switch>) {
        return std::make_unique<X>(l, Switch::Cases{{&c.atom, r}});
    } else if constexpr (std::is_same_v<X, StSwitch>) {
        return std::make_unique<X>(l, StSwitch::Cases{{&c.atom, &c.body}});
    } else if constexpr (std::is_same_v<X, StAssign>) {
        return std::make_unique<X>("v", uint64_t{0}, l);
    } else if constexpr (std::is_same_v<X, EqualsVariableString>) {
        return std::make_unique<X>("v", uint64_t{0}, "text");
    } else if constexpr (std::is_constructible_v<X, const Dynamic::String&, uint64_t>) {
        return std::make_unique<X>("v", uint64_t{0});
    } else {
        // Any class that the branches above miss and that lacks a default constructor stops the
        // build here.
        static_assert(std::is_default_constructible_v<X>);
        return std::make_unique<X>();
    }
}

struct Row {
    const char* name;
    std::function<std::unique_ptr<AstNode>(Children&)> make;
};

// Built on first call from the same QZ_VISITED_NODES list as RecordingVisitor, so the table and
// the visits cannot drift apart.
const std::vector<Row>& allClasses() {
    static const std::vector<Row> rows = {
#define QZ_ROW(Name) {#Name, &sample<Name>},
        QZ_VISITED_NODES(QZ_ROW)
#undef QZ_ROW
    };
    return rows;
}

TEST(Visitor, EveryClassReachesItsOwnVisitOnceWithoutDescending) {
    // 68 is the size of the expanded list; adding a class to it or removing one fails this check
    // until the number is updated.
    ASSERT_EQ(allClasses().size(), 68u);
    Children children;
    for (const Row& row : allClasses()) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<AstNode> node = row.make(children);
        if (node == nullptr) {
            // Its visit exists (RecordingVisitor would not compile otherwise), but no node does.
            EXPECT_STREQ(row.name, "CaseInsensitiveString");
            continue;
        }
        RecordingVisitor visitor;
        node->accept(visitor);
        // Exactly one entry equal to the row's name: a wrong overload or a visit to any child
        // would change the vector.
        EXPECT_EQ(visitor.calls, std::vector<std::string>{row.name});
    }
}

TEST(Visitor, LookAlikeClassesReachDistinctVisits) {
    struct Pair {
        const char* a;
        const char* b;
    };
    // Classes with near-identical names or shapes; each must reach its own visit and not its
    // partner's.
    const Pair pairs[] = {
        {"AppendProc", "Append"},           {"RemoveProc", "Remove"}, {"ApplyProc_", "Apply_"},
        {"IndexCaseInsensitive_", "Index"}, {"StIf", "If"},           {"StSwitch", "Switch"},
        {"VariableRef", "Variable"}};
    Children children;
    // Builds a fresh node of the named class and returns what it recorded; an unknown name fails
    // the test and yields an empty record.
    auto visitOf = [&](const std::string& name) {
        for (const Row& row : allClasses()) {
            if (row.name != name) continue;
            RecordingVisitor visitor;
            row.make(children)->accept(visitor);
            return visitor.calls;
        }
        ADD_FAILURE() << "no row " << name;
        return std::vector<std::string>{};
    };
    for (const Pair& pair : pairs) {
        EXPECT_EQ(visitOf(pair.a), std::vector<std::string>{pair.a});
        EXPECT_EQ(visitOf(pair.b), std::vector<std::string>{pair.b});
    }
}

TEST(Visitor, ExceptionFromVisitPassesThroughAccept) {
    struct Throwing : RecordingVisitor {
        using RecordingVisitor::visit;
        // The using-declaration above keeps RecordingVisitor's other visit overloads visible, so
        // only the visit for Plus is replaced.
        void visit(const Plus&) override { throw std::out_of_range("visit failed"); }
    };
    Plus node;
    Throwing visitor;
    // accept must not catch or translate the exception.
    EXPECT_THROW(node.accept(visitor), std::out_of_range);
}

}  // namespace
}  // namespace zv::siem::qzinterpreter::core
