/*
 * Reads formula JSON into a tree for tests and prints the tree back as text. parseFormula turns
 * text into a Dynamic. readFormula hands its dictionary to buildAst with the test registry, dumps
 * the result, and turns a runtime_error into its text. The registry comes from the normalizer's
 * plugin list, with a do-nothing three-argument submessage procedure. DumpVisitor first numbers
 * every node by its slot in the Ast, then for each slot writes the class name, the node's own
 * fields and its children's slot numbers, so no subtree is printed twice.
 */
#include "support/formula_test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "normalizer/plugins/plugin_list.h"
#include "qzinterpreter/ast/abstract_ast_visitor.h"
#include "qzinterpreter/ast/nodes.h"
#include "qzinterpreter/json/json_qz_ast_builder.h"
#include "values/json_reader.h"
#include "values/json_writer.h"

namespace zv::siem::qzinterpreter::testing {
namespace {

using utils::Dynamic;

// Writes one line per node; children are shown by their slot numbers.
class DumpVisitor : public AbstractAstVisitor {
  public:
    explicit DumpVisitor(const Ast& ast) {
        // Maps each node's address to its slot so children can be named by number; a pointer not
        // found in the tree prints as ?.
        for (size_t i = 0; i < ast.size(); ++i) slots_[ast[i].get()] = i;
    }

    std::string line(const AstNode& node) {
        // Clears the stream before each node, since one visitor writes every line of a dump.
        out_.str("");
        node.accept(*this);
        return out_.str();
    }

// Expands to one visit override per class in QZ_VISITED_NODES; each writes the class name, then
// overload resolution picks the matching describe below, e.g. a Variable x in namespace 0 gives
// Variable x/0.
#define QZ_DUMP_VISIT(Name)                       \
    void visit(const core::Name& node) override { \
        out_ << #Name;                            \
        describe(node);                           \
    }
    QZ_VISITED_NODES(QZ_DUMP_VISIT)
#undef QZ_DUMP_VISIT

  private:
    template <size_t N>
    void describe(const core::Builtin<N>& node) {
        children(node.args);
    }
    void describe(const core::Apply_& node) {
        // Plugin calls show the plugin's name and declared argument count, e.g. submessage/3,
        // before their argument slots.
        out_ << ' ' << node.plugin->nameRef() << '/' << node.plugin->argumentCount();
        children(node.args);
    }
    void describe(const core::ApplyProc_& node) {
        out_ << ' ' << node.plugin->nameRef() << '/' << node.plugin->argumentCount();
        children(node.args);
    }
    void describe(const core::Atom& node) {
        std::string json;
        // The atom's value prints as compact JSON, so a string keeps its quotes.
        utils::writeCompactJson(node.value, json);
        out_ << ' ' << json;
    }
    void describe(const core::CaseInsensitiveString&) {}
    void describe(const core::EqualsVariableString& node) {
        out_ << ' ' << node.name.view() << '/' << node.namespaceIndex
             << " value=" << node.value.view();
    }
    void describe(const core::If& node) { children({node.predicate, node.yes, node.no}); }
    void describe(const core::StIf& node) { children({node.predicate, node.yes, node.no}); }
    void describe(const core::Index& node) {
        out_ << (node.listIllusion ? " list_illusion" : "");
        children({node.container, node.key});
    }
    void describe(const core::IndexCaseInsensitive_& node) {
        out_ << ' ' << node.key.view();
        children({node.container});
    }
    void describe(const core::KeyValue& node) {
        out_ << " [";
        const char* separator = "";
        for (const auto& [key, value] : node.entries) {
            // Keys print raw, each followed by the slot of its value, e.g. [a:3 b:4].
            out_ << separator << key.view() << ':' << slot(value);
            separator = " ";
        }
        out_ << ']';
    }
    void describe(const core::List& node) { children(node.elements); }
    void describe(const core::StatementList& node) { children(node.statements); }
    template <class Cases>
    void describeSwitch(const AstNode* selector, const Cases& cases) {
        // The selector's slot leads, then each case follows as condition:body, e.g. [1 2:3 4:5].
        out_ << " [" << slot(selector);
        for (const auto& [condition, body] : cases) {
            out_ << ' ' << slot(condition) << ':' << slot(body);
        }
        out_ << ']';
    }
    void describe(const core::Switch& node) { describeSwitch(node.selector, node.cases); }
    void describe(const core::StSwitch& node) { describeSwitch(node.selector, node.cases); }
    void describe(const core::Variable& node) {
        out_ << ' ' << node.name.view() << '/' << node.namespaceIndex;
    }
    void describe(const core::VariableRef& node) {
        out_ << ' ' << node.name.view() << '/' << node.namespaceIndex;
    }
    void describe(const core::NotEqualsVariableNull& node) {
        out_ << ' ' << node.name.view() << '/' << node.namespaceIndex;
    }
    void describe(const core::StAssign& node) {
        out_ << ' ' << node.name.view() << '/' << node.namespaceIndex;
        children({node.value});
    }
    void describe(const core::StExit&) {}
    void describe(const core::StUnknown&) {}

    template <class Pointers>
    void children(const Pointers& pointers) {
        out_ << " [";
        const char* separator = "";
        for (const AstNode* child : pointers) {
            out_ << separator << slot(child);
            separator = " ";
        }
        out_ << ']';
    }
    // Lets a braced list of child pointers reach the template, which cannot deduce its parameter
    // from braces.
    void children(std::initializer_list<const AstNode*> pointers) {
        children<std::initializer_list<const AstNode*>>(pointers);
    }
    std::string slot(const AstNode* node) const {
        auto found = slots_.find(node);
        return found == slots_.end() ? "?" : std::to_string(found->second);
    }

    std::map<const AstNode*, size_t> slots_;
    std::ostringstream out_;
};

class StandInSubmessage : public StubProcedure {
  public:
    // Only its name and its argument count of 3 matter to the reader; calling it does nothing.
    StandInSubmessage() : StubProcedure("submessage", 3) {}
};

}  // namespace

PluginRegistry makeTestPluginRegistry() {
    const normalizer::PluginList<StandInSubmessage> prototypes;
    // std::apply spreads the tuple-like list of prototypes into the arguments of makeRegistryOf.
    return std::apply([](const auto&... each) { return normalizer::makeRegistryOf(each...); },
                      prototypes);
}

Dynamic parseFormula(const std::string& text) {
    Dynamic seed;
    Dynamic formula = utils::parseJson(text.data(), text.size(), seed, false);
    // EXPECT_EQ does not stop the test, so a value that is not an object is still returned, and
    // readFormula reports it as not an object.
    EXPECT_EQ(formula.kind(), Dynamic::DICTIONARY) << text;
    return formula;
}

std::string dumpAst(const Ast& ast) {
    DumpVisitor visitor(ast);
    std::string dump;
    for (size_t i = 0; i < ast.size(); ++i) {
        // Lines are joined by newlines with none after the last, e.g. a lone number atom gives 0
        // Atom 5.
        if (i != 0) dump += '\n';
        dump += std::to_string(i) + ' ' + visitor.line(*ast[i]);
    }
    return dump;
}

std::string readFormula(const std::string& text) {
    const Dynamic formula = parseFormula(text);
    if (formula.kind() != Dynamic::DICTIONARY) return "not an object";
    try {
        // Only runtime_error is caught; any other exception leaves the call.
        return dumpAst(buildAst(formula.asDictionary(), makeTestPluginRegistry()));
    } catch (const std::runtime_error& error) {
        return std::string("error: ") + error.what();
    }
}

}  // namespace zv::siem::qzinterpreter::testing
