/*
 * Checks createNode<X>(leaf arguments..., first, last), which builds an AST node from leaf values
 * and from a run [first, last) of already built children, and the NodeMaker callable that wraps
 * it. Children come from a shape string turned into an Ast. Each check compares a stored pointer
 * with the address of the child in the Ast, so the nodes point at those children and the Ast must
 * outlive them. The tests cover argument order, pairing in switches, key ordering in KeyValue,
 * copying of leaf texts, and the two ways of refusing input: a wrong child count throws a
 * runtime_error with a fixed message that names the node, and a child of the wrong class throws
 * std::bad_cast.
 */
#include "qzinterpreter/ast/node_maker.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "qzinterpreter/ast/node_list.h"
#include "qzinterpreter/ast/plugin_registry.h"

namespace zv::siem::qzinterpreter::details {
namespace {

using namespace core;
using utils::Dynamic;
using String = Dynamic::String;

// A plugin function whose call does nothing; only its name and its count matter here, and the
// count acts as the argument count: "f" with 2 refuses runs of 1 and 3 children.
class CountingPlugin : public PluginFunction {
  public:
    CountingPlugin(std::string name, uint64_t count) : PluginFunction(std::move(name), count) {}
    Dynamic call(ValueStack&, VmState&, AbortTarget*) override { return {}; }
};

// The procedure counterpart of CountingPlugin; "p" with count 1 refuses runs of 0 and 2 children.
class CountingProcedure : public PluginProcedure {
  public:
    CountingProcedure(std::string name, uint64_t count) : PluginProcedure(std::move(name), count) {}
    void call(ValueStack&, VmState&, AbortTarget*) override {}
};

// Builds runs of already built children from a shape string: 'e' an expression (a Variable),
// 'a' an Atom, 'l' an empty StatementList, 's' a plain statement (StExit).
Ast children(const char* shape) {
    // The Ast owns every child, and the expected values in the tests are pointers taken from it
    // with slot() or expr().
    Ast ast;
    for (const char* c = shape; *c != '\0'; ++c) {
        switch (*c) {
            case 'e':
                ast.push_back(std::make_unique<Variable>("e", 0));
                break;
            case 'a':
                ast.push_back(std::make_unique<Atom>(Dynamic(int64_t{7})));
                break;
            case 'l':
                ast.push_back(std::make_unique<StatementList>(std::vector<Statement*>{}));
                break;
            case 's':
                ast.push_back(std::make_unique<StExit>());
                break;
            // An unknown letter only records a failure and adds nothing, so the run comes out
            // shorter than the shape.
            default:
                ADD_FAILURE() << "bad shape " << shape;
        }
    }
    return ast;
}

// Wrap the Ast's const iterators; at(ast, k) gives the position of child k, which the tests use as
// the start or the end of a run.
AstIterator begin(const Ast& ast) { return AstIterator(ast.cbegin()); }
AstIterator end(const Ast& ast) { return AstIterator(ast.cend()); }
AstIterator at(const Ast& ast, size_t slot) { return AstIterator(ast.cbegin() + slot); }
AstNode* slot(const Ast& ast, size_t i) { return ast[i].get(); }
// Gives null for a child that is not an Expression, so it can only be compared with arguments that
// were taken from expression children.
Expression* expr(const Ast& ast, size_t i) { return dynamic_cast<Expression*>(ast[i].get()); }

// The exact text every wrong-count refusal must carry, with the node's class name put in.
std::string countRefusal(const std::string& node) {
    return "Can't build AST node: unexpected number of children for " + node + ".";
}

// A builtin class X of arity N takes args from the first N children, in order, and refuses N-1
// and N+1 children.
template <class X>
void checkBuiltin(const Ast& six, const char* name) {
    SCOPED_TRACE(name);
    // The run is the first n of six children, so a builtin of arity n needs n + 1 <= 6 for the n +
    // 1 refusal to fit in the Ast.
    constexpr size_t n = X::kArity;
    auto built = createNode<X>(begin(six), at(six, n));
    // Reads args through Builtin<n>, which assumes X derives from the builtin base of its own
    // arity.
    const auto& args = static_cast<const Builtin<n>&>(*built).args;
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(args[i], expr(six, i)) << "argument " << i;
    // One child too few and one too many must both be refused; for arity 2 that is runs of 1 and 3
    // children.
    for (size_t wrong : {n - 1, n + 1}) {
        try {
            createNode<X>(begin(six), at(six, wrong));
            ADD_FAILURE() << "built from " << wrong << " children";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), countRefusal(name));
        }
    }
}

TEST(NodeMaker, BuiltinsFillArgsInChildOrderAndRefuseOtherCounts) {
    const Ast six = children("eeeeee");
// Expands to one checkBuiltin call for each entry of the builtin function and procedure lists.
#define QZ_CHECK_BUILTIN(Name, N) checkBuiltin<Name>(six, #Name);
    QZ_BUILTIN_FUNCTIONS(QZ_CHECK_BUILTIN)
    QZ_BUILTIN_PROCEDURES(QZ_CHECK_BUILTIN)
#undef QZ_CHECK_BUILTIN

    // Spelled out for the two cases most easily got wrong.
    auto minus = createNode<Minus>(at(six, 1), at(six, 3));
    // Minus built from slots 1 to 3 must start at slot 1, which shows args count from first and
    // not from the start of the Ast.
    EXPECT_EQ(minus->args[0], expr(six, 1));
    EXPECT_EQ(minus->args[1], expr(six, 2));
    // Replace, of arity 4, fills its args from slots 2 to 5 when the run ends at the end of the
    // Ast.
    auto replace = createNode<Replace>(at(six, 2), end(six));
    EXPECT_EQ(replace->args,
              (std::array<Expression*, 4>{expr(six, 2), expr(six, 3), expr(six, 4), expr(six, 5)}));
}

TEST(NodeMaker, MakerBehindNodeMakerYieldsTheNode) {
    const Ast two = children("ee");
    // The lambda returns unique_ptr<AstNode>, so the AppendProc pointer is converted on return and
    // must be cast back to be checked.
    NodeMaker maker = [](AstIterator first, AstIterator last) -> std::unique_ptr<AstNode> {
        return createNode<AppendProc>(first, last);
    };
    std::unique_ptr<AstNode> built = maker(begin(two), end(two));
    auto* append = dynamic_cast<AppendProc*>(built.get());
    ASSERT_NE(append, nullptr);
    EXPECT_EQ(append->args[0], expr(two, 0));
    EXPECT_EQ(append->args[1], expr(two, 1));
}

TEST(NodeMaker, StructuralNodesTakeTheirChildrenInOrder) {
    const Ast three = children("eee");
    // If takes predicate, yes branch and no branch from three expressions, in that order.
    auto ifNode = createNode<If>(begin(three), end(three));
    EXPECT_EQ(ifNode->predicate, expr(three, 0));
    EXPECT_EQ(ifNode->yes, expr(three, 1));
    EXPECT_EQ(ifNode->no, expr(three, 2));

    const Ast branches = children("ell");
    // StIf takes an expression and two statement lists; its members are compared as plain node
    // pointers through slot().
    auto stIf = createNode<StIf>(begin(branches), end(branches));
    EXPECT_EQ(stIf->predicate, slot(branches, 0));
    EXPECT_EQ(stIf->yes, slot(branches, 1));
    EXPECT_EQ(stIf->no, slot(branches, 2));

    // The leading bool becomes listIllusion and does not change which children go to container and
    // key.
    auto plain = createNode<Index>(false, begin(three), at(three, 2));
    auto illusion = createNode<Index>(true, begin(three), at(three, 2));
    for (const Index* index : {plain.get(), illusion.get()}) {
        EXPECT_EQ(index->container, expr(three, 0));
        EXPECT_EQ(index->key, expr(three, 1));
    }
    EXPECT_FALSE(plain->listIllusion);
    EXPECT_TRUE(illusion->listIllusion);

    // One child becomes the container, and the key is stored lower-cased: "Event_ID" becomes
    // "event_id".
    auto folded = createNode<IndexCaseInsensitive_>(String("Event_ID"), at(three, 2), end(three));
    EXPECT_EQ(folded->container, expr(three, 2));
    EXPECT_EQ(folded->key, String("event_id"));

    // The name and namespace index are copied; the run of one child, slot 1, gives the value.
    auto assign = createNode<StAssign>(String("target"), uint64_t{3}, at(three, 1), at(three, 2));
    EXPECT_EQ(assign->name, String("target"));
    EXPECT_EQ(assign->namespaceIndex, 3u);
    EXPECT_EQ(assign->value, expr(three, 1));
}

TEST(NodeMaker, SwitchesPairEachConditionWithItsBody) {
    const Ast cases = children("eaeae");
    // The first child is the selector and the rest are read as pairs: "eaeae" gives selector e and
    // cases (a, e) and (a, e).
    auto built = createNode<Switch>(begin(cases), end(cases));
    EXPECT_EQ(built->selector, slot(cases, 0));
    ASSERT_EQ(built->cases.size(), 2u);
    EXPECT_EQ(built->cases[0].first, slot(cases, 1));
    EXPECT_EQ(built->cases[0].second, slot(cases, 2));
    EXPECT_EQ(built->cases[1].first, slot(cases, 3));
    EXPECT_EQ(built->cases[1].second, slot(cases, 4));

    const Ast statementCases = children("eal");
    // The statement switch has the same layout, but each body is a statement, here an empty
    // StatementList.
    auto stSwitch = createNode<StSwitch>(begin(statementCases), end(statementCases));
    EXPECT_EQ(stSwitch->selector, slot(statementCases, 0));
    ASSERT_EQ(stSwitch->cases.size(), 1u);
    EXPECT_EQ(stSwitch->cases[0].first, slot(statementCases, 1));
    EXPECT_EQ(stSwitch->cases[0].second, slot(statementCases, 2));
}

TEST(NodeMaker, EmptyRunsGiveEmptyNodes) {
    const Ast one = children("e");
    // Runs that stop before they start give empty containers; a switch whose run holds only the
    // selector has no cases.
    EXPECT_TRUE(createNode<List>(begin(one), begin(one))->elements.empty());
    EXPECT_TRUE(createNode<StatementList>(begin(one), begin(one))->statements.empty());
    EXPECT_TRUE(
        createNode<KeyValue>(std::vector<String>{}, begin(one), begin(one))->entries.empty());
    EXPECT_TRUE(createNode<Switch>(begin(one), end(one))->cases.empty());
    EXPECT_TRUE(createNode<StSwitch>(begin(one), end(one))->cases.empty());
    std::shared_ptr<PluginFunction> plugin = std::make_shared<CountingPlugin>("now", 0);
    // A plugin with count 0 accepts an empty run of arguments.
    EXPECT_TRUE(createNode<Apply_>(plugin, begin(one), begin(one))->args.empty());

    const Ast three = children("eee");
    auto list = createNode<List>(begin(three), end(three));
    EXPECT_EQ(list->elements,
              (std::vector<Expression*>{expr(three, 0), expr(three, 1), expr(three, 2)}));
    const Ast statements = children("lsl");
    auto built = createNode<StatementList>(begin(statements), end(statements));
    EXPECT_EQ(built->statements,
              (std::vector<Statement*>{dynamic_cast<Statement*>(slot(statements, 0)),
                                       dynamic_cast<Statement*>(slot(statements, 1)),
                                       dynamic_cast<Statement*>(slot(statements, 2))}));
}

TEST(NodeMaker, KeyValueOrdersByKeyAndKeepsTheFirstValueOfARepeatedKey) {
    const Ast two = children("ee");
    // Keys pair with children by position, then entries are ordered by key: "b" takes child 0 and
    // "a" takes child 1, and "a" comes first.
    auto swapped = createNode<KeyValue>(std::vector<String>{"b", "a"}, begin(two), end(two));
    ASSERT_EQ(swapped->entries.size(), 2u);
    auto it = swapped->entries.begin();
    EXPECT_EQ(it->first, String("a"));
    EXPECT_EQ(it->second, expr(two, 1));
    ++it;
    EXPECT_EQ(it->first, String("b"));
    EXPECT_EQ(it->second, expr(two, 0));

    // With a repeated key only the first child is kept, so the second child of the run is dropped.
    auto repeated = createNode<KeyValue>(std::vector<String>{"k", "k"}, begin(two), end(two));
    ASSERT_EQ(repeated->entries.size(), 1u);
    EXPECT_EQ(repeated->entries.at("k"), expr(two, 0));
}

// Keys are compared over their full length, NUL bytes included; cutting them at the NUL would
// merge the two keys into "a".
TEST(NodeMaker, KeyValueKeysDifferingAfterNulStayDistinct) {
    const Ast three = children("eee");
    const String x("a\0x", 3);
    const String y("a\0y", 3);
    auto built =
        createNode<KeyValue>(std::vector<String>{y, x, String("a")}, begin(three), end(three));
    ASSERT_EQ(built->entries.size(), 3u);
    auto it = built->entries.begin();
    EXPECT_EQ(it++->second, expr(three, 2));  // "a" is a prefix of both, so it orders first
    EXPECT_EQ(it++->second, expr(three, 1));
    EXPECT_EQ(it++->second, expr(three, 0));
}

// Bytes are compared as unsigned: 0x7A sorts before 0xC3, whereas a signed char comparison would
// read 0xC3 as negative and put it first.
TEST(NodeMaker, KeyValueOrdersBytesAsUnsigned) {
    const Ast two = children("ee");
    auto built = createNode<KeyValue>(std::vector<String>{"\xC3\x84", "z"}, begin(two), end(two));
    EXPECT_EQ(built->entries.begin()->second, expr(two, 1));  // 'z' (0x7A) before 0xC3
}

// Variable, VariableRef, NotEqualsVariableNull and EqualsVariableString copy their name and value,
// while Atom, StExit and StUnknown take no children; the run "eas" passed to each is unused.
TEST(NodeMaker, LeafMakersCopyTheirTextsAndIgnoreTheRange) {
    const Ast some = children("eas");
    const AstIterator first = begin(some);
    const AstIterator last = end(some);
    std::unique_ptr<Variable> variable;
    std::unique_ptr<VariableRef> reference;
    std::unique_ptr<NotEqualsVariableNull> notNull;
    std::unique_ptr<EqualsVariableString> equals;
    {
        // Texts that go away before the nodes are read, as the formula's JSON does.
        const String name("a name long enough for the heap");
        const String value("a value long enough for the heap");
        variable = createNode<Variable>(name, uint64_t{1}, first, last);
        reference = createNode<VariableRef>(name, uint64_t{2}, first, last);
        notNull = createNode<NotEqualsVariableNull>(name, uint64_t{3}, first, last);
        equals = createNode<EqualsVariableString>(name, uint64_t{4}, value, first, last);
    }
    // The originals are gone by now, so the nodes are compared with a fresh string of the same
    // text.
    const String name("a name long enough for the heap");
    EXPECT_EQ(variable->name, name);
    EXPECT_EQ(variable->namespaceIndex, 1u);
    EXPECT_EQ(reference->name, name);
    EXPECT_EQ(reference->namespaceIndex, 2u);
    EXPECT_EQ(notNull->name, name);
    EXPECT_EQ(notNull->namespaceIndex, 3u);
    EXPECT_EQ(equals->name, name);
    EXPECT_EQ(equals->namespaceIndex, 4u);
    EXPECT_EQ(equals->value, String("a value long enough for the heap"));

    EXPECT_EQ(createNode<Atom>(Dynamic(int64_t{5}), first, last)->value, Dynamic(int64_t{5}));
    EXPECT_NE(createNode<StExit>(first, last), nullptr);
    EXPECT_NE(createNode<StUnknown>(first, last), nullptr);
}

// Changes to a nested dictionary and to the outer list, followed by destroying the source, must
// leave the Atom's value equal to the snapshot taken before the node was built.
TEST(NodeMaker, AtomHoldsADeepCopyOfItsValue) {
    Dynamic::Dictionary inner;
    inner.insert(String("key"), Dynamic("before"));
    Dynamic::List list{Dynamic(int64_t{1}), Dynamic(inner)};
    auto source = std::make_unique<Dynamic>(list);
    const Dynamic expected = *source;

    const Ast none;
    auto atom = createNode<Atom>(*source, begin(none), end(none));
    source->asList()[1].asDictionary()[String("key")] = Dynamic("after");
    source->asList().push_back(Dynamic("more"));
    EXPECT_NE(*source, expected);
    EXPECT_EQ(atom->value, expected);
    source.reset();
    EXPECT_EQ(atom->value, expected);
}

// Each shape puts a child of the wrong kind where the node needs a statement or an expression, for
// example a statement as Plus's second argument or expressions as StIf's branches, and the build
// must throw std::bad_cast.
TEST(NodeMaker, WrongChildClassThrowsBadCast) {
    struct Row {
        const char* shape;
        std::function<void(AstIterator, AstIterator)> make;
    };
    const Row rows[] = {
        {"es", [](auto f, auto l) { createNode<Plus>(f, l); }},
        {"se", [](auto f, auto l) { createNode<RemoveProc>(f, l); }},
        {"l", [](auto f, auto l) { createNode<Not>(f, l); }},
        {"eee", [](auto f, auto l) { createNode<StIf>(f, l); }},
        {"lll", [](auto f, auto l) { createNode<StIf>(f, l); }},
        {"ell", [](auto f, auto l) { createNode<If>(f, l); }},
        {"se", [](auto f, auto l) { createNode<Index>(false, f, l); }},
        {"s", [](auto f, auto l) { createNode<IndexCaseInsensitive_>(String("k"), f, l); }},
        {"s", [](auto f, auto l) { createNode<StAssign>(String("v"), uint64_t{0}, f, l); }},
        {"eee", [](auto f, auto l) { createNode<Switch>(f, l); }},
        {"eal", [](auto f, auto l) { createNode<Switch>(f, l); }},
        {"lal", [](auto f, auto l) { createNode<StSwitch>(f, l); }},
        {"eae", [](auto f, auto l) { createNode<StSwitch>(f, l); }},
        {"le", [](auto f, auto l) { createNode<StatementList>(f, l); }},
        {"es", [](auto f, auto l) { createNode<List>(f, l); }},
        {"s", [](auto f, auto l) { createNode<KeyValue>(std::vector<String>{"k"}, f, l); }},
        {"es",
         [](auto f, auto l) {
             std::shared_ptr<PluginFunction> plugin = std::make_shared<CountingPlugin>("f", 2);
             createNode<Apply_>(plugin, f, l);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shape);
        const Ast ast = children(row.shape);
        EXPECT_THROW(row.make(begin(ast), end(ast)), std::bad_cast);
    }
}

// Counts that cannot fit the node are refused: If needs three children, KeyValue needs one child
// per key, and Switch and StSwitch need a selector plus whole pairs, so "", "ea" and "eala" fail.
TEST(NodeMaker, WrongChildCountIsRefused) {
    struct Row {
        const char* node;
        const char* shape;
        std::function<void(AstIterator, AstIterator)> make;
    };
    // The plugin rows capture these by reference, so they must live until the loop below ends,
    // which they do because they are in the same scope.
    std::shared_ptr<PluginFunction> function = std::make_shared<CountingPlugin>("f", 2);
    std::shared_ptr<PluginProcedure> procedure = std::make_shared<CountingProcedure>("p", 1);
    const Row rows[] = {
        {"If", "ee", [](auto f, auto l) { createNode<If>(f, l); }},
        {"If", "eeee", [](auto f, auto l) { createNode<If>(f, l); }},
        {"StIf", "", [](auto f, auto l) { createNode<StIf>(f, l); }},
        {"StIf", "elll", [](auto f, auto l) { createNode<StIf>(f, l); }},
        {"Index", "e", [](auto f, auto l) { createNode<Index>(false, f, l); }},
        {"Index", "eee", [](auto f, auto l) { createNode<Index>(true, f, l); }},
        {"IndexCaseInsensitive_", "",
         [](auto f, auto l) { createNode<IndexCaseInsensitive_>(String("k"), f, l); }},
        {"IndexCaseInsensitive_", "ee",
         [](auto f, auto l) { createNode<IndexCaseInsensitive_>(String("k"), f, l); }},
        {"StAssign", "", [](auto f, auto l) { createNode<StAssign>(String("v"), 0u, f, l); }},
        {"StAssign", "ee", [](auto f, auto l) { createNode<StAssign>(String("v"), 0u, f, l); }},
        {"KeyValue", "e",
         [](auto f, auto l) {
             createNode<KeyValue>(std::vector<String>{"a", "b"}, f, l);
         }},
        {"KeyValue", "ee",
         [](auto f, auto l) { createNode<KeyValue>(std::vector<String>{"a"}, f, l); }},
        {"Switch", "", [](auto f, auto l) { createNode<Switch>(f, l); }},
        {"Switch", "ea", [](auto f, auto l) { createNode<Switch>(f, l); }},
        {"StSwitch", "", [](auto f, auto l) { createNode<StSwitch>(f, l); }},
        {"StSwitch", "eala", [](auto f, auto l) { createNode<StSwitch>(f, l); }},
        {"Apply_", "e", [&](auto f, auto l) { createNode<Apply_>(function, f, l); }},
        {"Apply_", "eee", [&](auto f, auto l) { createNode<Apply_>(function, f, l); }},
        {"ApplyProc_", "", [&](auto f, auto l) { createNode<ApplyProc_>(procedure, f, l); }},
        {"ApplyProc_", "ee", [&](auto f, auto l) { createNode<ApplyProc_>(procedure, f, l); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.node) + " from '" + row.shape + "'");
        const Ast ast = children(row.shape);
        try {
            row.make(begin(ast), end(ast));
            ADD_FAILURE() << "built";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), countRefusal(row.node));
        }
    }
}

// CaseInsensitiveString is refused for every text, the empty one included, with this fixed
// message.
TEST(NodeMaker, CaseInsensitiveStringIsNeverBuilt) {
    const Ast none;
    for (const char* text : {"", "Event_ID", "a text long enough to be kept on the heap"}) {
        SCOPED_TRACE(text);
        try {
            createNode<CaseInsensitiveString>(String(text), begin(none), end(none));
            ADD_FAILURE() << "built";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(),
                         "Unexpected request for instantiation of CaseInsensitiveString has "
                         "encountered.");
        }
    }
}

// Only the bytes A to Z change. Bytes from 0x80 up, such as the two bytes of Ä, and the ASCII
// neighbours of the letter ranges are kept. The comparison goes through view(), so an embedded NUL
// and the bytes after it count.
TEST(NodeMaker, IndexCaseInsensitiveLowerCasesAsciiOnly) {
    struct Row {
        String key;
        String expected;
    };
    const Row rows[] = {
        {"Event_ID", "event_id"},
        {"\xC3\x84"
         "B",
         "\xC3\x84"
         "b"},  // ÄB becomes Äb: the bytes of Ä stay
        {"0123-_.:/ []", "0123-_.:/ []"},
        {String("A\0B", 3), String("a\0b", 3)},
        {"@[\\]^`{", "@[\\]^`{"},  // the neighbours of the letter ranges stay
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz"},
        {"\xC0\xDA\xFF", "\xC0\xDA\xFF"},
        {"", ""},
    };
    const Ast one = children("e");
    for (const Row& row : rows) {
        auto built = createNode<IndexCaseInsensitive_>(row.key, begin(one), end(one));
        EXPECT_EQ(built->key.view(), row.expected.view());
    }
}

TEST(NodeMaker, PluginCallKeepsItsPluginAfterMakerAndRegistryAreGone) {
    const Ast three = children("eee");
    std::unique_ptr<AstNode> built;
    std::unique_ptr<AstNode> builtProc;
    {
        // The registry, the shared pointers found in it and the makers that capture them by value
        // all die when this block ends.
        auto registry = std::make_unique<PluginRegistry>();
        registry->addFunction(CountingPlugin("pair", 2));
        registry->addProcedure(CountingProcedure("single", 1));
        std::shared_ptr<PluginFunction> plugin = registry->findFunction("pair", 2);
        std::shared_ptr<PluginProcedure> procedure = registry->findProcedure("single", 1);
        NodeMaker maker = [plugin](AstIterator first, AstIterator last) {
            return std::unique_ptr<AstNode>(createNode<Apply_>(plugin, first, last));
        };
        NodeMaker procMaker = [procedure](AstIterator first, AstIterator last) {
            return std::unique_ptr<AstNode>(createNode<ApplyProc_>(procedure, first, last));
        };
        // Apply_ of arity 2 takes slots 1 and 2, and ApplyProc_ of arity 1 takes slot 0.
        built = maker(at(three, 1), end(three));
        builtProc = procMaker(begin(three), at(three, 1));
        registry.reset();
    }
    auto* apply = dynamic_cast<Apply_*>(built.get());
    ASSERT_NE(apply, nullptr);
    // A use count of 1 shows that each node is now the only owner of its plugin, so the plugin
    // stays usable after the registry and the makers are gone.
    EXPECT_EQ(apply->plugin.use_count(), 1);
    EXPECT_EQ(apply->plugin->name(), "pair");
    EXPECT_EQ(apply->args, (std::vector<Expression*>{expr(three, 1), expr(three, 2)}));
    auto* applyProc = dynamic_cast<ApplyProc_*>(builtProc.get());
    ASSERT_NE(applyProc, nullptr);
    EXPECT_EQ(applyProc->plugin.use_count(), 1);
    EXPECT_EQ(applyProc->plugin->name(), "single");
    EXPECT_EQ(applyProc->args, (std::vector<Expression*>{expr(three, 0)}));
}

}  // namespace
}  // namespace zv::siem::qzinterpreter::details
