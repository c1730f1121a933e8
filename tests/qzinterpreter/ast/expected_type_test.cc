/*
 * Checks that an ExpectedType made by make<T>() answers satisfies<X>() with true for exactly the
 * node classes that fall under T, and that its name never changes an answer. A table of callers,
 * one per class the dispatch can ask about, is built once from the known-type macro plus the two
 * plugin-call classes and shared by every test. The tests run whole expected types against that
 * table, spot-check single answers and check a moved type. A test peer plants raw tags so the
 * tests can check that an unknown tag or no tag throws a runtime_error naming the type, and that a
 * tag derived from a known tag acts as that known type.
 */
#include "qzinterpreter/ast/expected_type.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "qzinterpreter/ast/node_list.h"

namespace zv::siem::qzinterpreter::details {

// An expected type holding the given tag, or none: the forms make() refuses to build.
struct ExpectedTypeTestPeer {
    // Builds through the constructor with a null tag and then overwrites held_ directly, so a test
    // can give an ExpectedType a tag that make() would not produce, including a null one.
    static ExpectedType withTag(std::unique_ptr<ExpectedType::Base> tag, std::string name) {
        ExpectedType type(nullptr, std::move(name));
        type.held_ = std::move(tag);
        return type;
    }
};

namespace {

using namespace core;

// Every class the formula reader's dispatch can ask about: the 65 dispatchable classes and the
// two plugin calls (the two abstract bases of the known-type list are never asked).
struct Asked {
    // The class name as spelled in the macro; used in failure traces and matched against
    // kStatements.
    std::string name;
    // Calls satisfies<Name>() on the given expected type, so a template call can be chosen at run
    // time by row.
    std::function<bool(const ExpectedType&)> satisfies;
};

const std::vector<Asked>& askedClasses() {
    // A function-local static built by an immediately called lambda: it is filled on first use and
    // every test then reads the same vector.
    static const std::vector<Asked> classes = [] {
        std::vector<Asked> all = {
#define QZ_ASKED(Name) {#Name, [](const ExpectedType& t) { return t.satisfies<Name>(); }},
            QZ_KNOWN_NODE_TYPES(QZ_ASKED) QZ_ASKED(Apply_) QZ_ASKED(ApplyProc_)
#undef QZ_ASKED
        };
        // Relies on the macro listing the two abstract bases first; what remains is 65 node
        // classes plus Apply_ and ApplyProc_, which is 67 entries.
        all.erase(all.begin(), all.begin() + 2);  // Statement, Expression
        return all;
    }();
    return classes;
}

// The statement classes, written out rather than derived, so a class moved to the wrong base
// shows here.
const std::set<std::string> kStatements = {"RemoveProc",    "AppendProc", "StAssign",
                                           "StatementList", "StExit",     "StUnknown",
                                           "StIf",          "StSwitch",   "ApplyProc_"};

TEST(ExpectedType, EachExpectedTypeAcceptsExactlyItsClasses) {
    // A class added to or dropped from the macro fails here first, before the per-row counts,
    // which assume this total.
    ASSERT_EQ(askedClasses().size(), 67u);
    // The expected count is a second check on the accepts predicate: 9 statements plus 58
    // expressions make 67, so every asked class falls under exactly one of the two bases.
    struct Row {
        ExpectedType type;
        std::function<bool(const std::string&)> accepts;
        size_t acceptedCount;
    };
    Row rows[] = {
        {ExpectedType::make<Statement>("Statement"),
         [](const std::string& c) { return kStatements.count(c) == 1; }, 9},
        {ExpectedType::make<Expression>("Expression"),
         [](const std::string& c) { return kStatements.count(c) == 0; }, 58},
        {ExpectedType::make<Atom>("Atom"), [](const std::string& c) { return c == "Atom"; }, 1},
        {ExpectedType::make<StatementList>("StatementList"),
         [](const std::string& c) { return c == "StatementList"; }, 1},
        // The name is only for messages: it changes no answer.
        {ExpectedType::make<Statement>("Expression"),
         [](const std::string& c) { return kStatements.count(c) == 1; }, 9},
    };
    // Each row is asked about every class; the trace names both the expected type and the class,
    // so a failure points at one pair.
    for (const Row& row : rows) {
        size_t accepted = 0;
        for (const Asked& asked : askedClasses()) {
            SCOPED_TRACE(row.type.name() + " asked about " + asked.name);
            const bool answer = asked.satisfies(row.type);
            EXPECT_EQ(answer, row.accepts(asked.name));
            EXPECT_EQ(asked.satisfies(row.type), answer);  // asking again changes nothing
            accepted += answer ? 1 : 0;
        }
        EXPECT_EQ(accepted, row.acceptedCount) << row.type.name();
    }
}

// Single answers that read plainly on failure: the two plugin calls split between the bases, and
// the narrow types Atom and StatementList turn down their close neighbours.
TEST(ExpectedType, RepresentativeAnswers) {
    const auto statement = ExpectedType::make<Statement>("Statement");
    const auto expression = ExpectedType::make<Expression>("Expression");
    EXPECT_TRUE(statement.satisfies<StatementList>());
    EXPECT_TRUE(statement.satisfies<ApplyProc_>());
    EXPECT_TRUE(statement.satisfies<AppendProc>());
    EXPECT_TRUE(statement.satisfies<RemoveProc>());
    EXPECT_FALSE(statement.satisfies<Plus>());
    EXPECT_FALSE(statement.satisfies<Apply_>());
    EXPECT_TRUE(expression.satisfies<Apply_>());
    EXPECT_TRUE(expression.satisfies<CaseInsensitiveString>());
    EXPECT_TRUE(expression.satisfies<Index>());
    EXPECT_FALSE(expression.satisfies<ApplyProc_>());
    EXPECT_FALSE(expression.satisfies<AppendProc>());
    EXPECT_FALSE(expression.satisfies<RemoveProc>());
    EXPECT_FALSE(ExpectedType::make<StatementList>("StatementList").satisfies<StAssign>());
    EXPECT_FALSE(ExpectedType::make<Atom>("Atom").satisfies<Variable>());
    EXPECT_FALSE(ExpectedType::make<Atom>("Atom").satisfies<If>());
}

// The moved-to object must keep both the name and the tag; the source is not used again after the
// move.
TEST(ExpectedType, MovedExpectedTypeKeepsItsAnswers) {
    ExpectedType source = ExpectedType::make<Atom>("Atom");
    ExpectedType moved = std::move(source);
    EXPECT_EQ(moved.name(), "Atom");
    EXPECT_TRUE(moved.satisfies<Atom>());
    EXPECT_FALSE(moved.satisfies<List>());
}

// A tag that derives from a known tag names that known type.
struct DerivedStatementTag : ExpectedType::HeldType<Statement> {};
// A tag outside the list.
struct ForeignTag : ExpectedType::Base {};

// HeldType<Apply_> counts as outside the known list even though Apply_ can be asked about, so it
// must throw like a foreign tag or a null tag; the message is compared character for character.
TEST(ExpectedType, TagOutsideTheListOrNoTagIsAnError) {
    struct Row {
        std::unique_ptr<ExpectedType::Base> tag;
        std::string name;
    };
    Row rows[3];
    rows[0] = {std::make_unique<ExpectedType::HeldType<Apply_>>(), "Apply_"};
    rows[1] = {std::make_unique<ForeignTag>(), "Foreign"};
    rows[2] = {nullptr, "Nothing"};
    for (Row& row : rows) {
        const ExpectedType type = ExpectedTypeTestPeer::withTag(std::move(row.tag), row.name);
        // The first and last asked classes are a dispatchable node and ApplyProc_, so both kinds
        // of question hit the error.
        for (const Asked& asked : {askedClasses().front(), askedClasses().back()}) {
            SCOPED_TRACE(row.name + " asked about " + asked.name);
            try {
                asked.satisfies(type);
                ADD_FAILURE() << "answered";
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(e.what(), "Used uknown expected AST node type: '" + row.name + "'");
            }
        }
    }

    // A tag derived from HeldType<Statement> is treated as Statement: it accepts StIf and turns
    // down the expression If.
    const ExpectedType derived =
        ExpectedTypeTestPeer::withTag(std::make_unique<DerivedStatementTag>(), "Derived");
    EXPECT_TRUE(derived.satisfies<StIf>());
    EXPECT_FALSE(derived.satisfies<If>());
}

}  // namespace
}  // namespace zv::siem::qzinterpreter::details
