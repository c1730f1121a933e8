/*
 * Runs one compilation: compile visits the AST's nodes in reverse order so that every child's code
 * is cached before its parent extracts it, then assemble takes the root's code, marks final copies
 * and moves code and tables into a Program. The emit helpers build control flow from relative
 * jumps whose operand is the distance from the jump instruction to its target. Interning merges
 * variables, glob patterns, subnets and plugins, but appends every constant other than NIL and the
 * booleans.
 */
#include "qzinterpreter/compiler/ir_generator.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "qzinterpreter/ast/plugin_registry.h"
#include "qzinterpreter/compiler/compile_ast.h"
#include "qzinterpreter/compiler/final_copies.h"
#include "qzinterpreter/compiler/instructions.h"

namespace zv::siem::qzinterpreter {
namespace details {

using utils::Dynamic;

// Fills constants 0, 1 and 2, the fixed indices that internConstant returns for NIL, true and
// false without appending.
IrGenerator::IrGenerator(uint64_t namespaceCount) : namespaceCount_(namespaceCount) {
    constants_.emplace_back();
    constants_.emplace_back(true);
    constants_.emplace_back(false);
}

Program IrGenerator::assemble(const AstNode* root, bool withClosingInstructions) {
    Ir code = cache_.extract(root);
    if (withClosingInstructions) {
        code.push_back(instruction(Opcode::Halt, 0));
        code.push_back(instruction(Opcode::HaltWithResult, 0));
    }
    // Runs on the finished code, after any closing instructions, because it needs every read of
    // every variable; the tables are then moved out, so one generator serves a single assemble.
    markFinalCopies(code, variables_);
    return Program(std::move(code), std::move(pluginFunctions_), std::move(pluginProcedures_),
                   std::move(constants_), std::move(variables_), std::move(regexes_),
                   std::move(subnets_));
}

uint64_t IrGenerator::internConstant(Dynamic value) {
    switch (value.kind()) {
        case Dynamic::NIL:
            return 0;
        case Dynamic::BOOL:
            return value.asBool() ? 1 : 2;
        default:
            constants_.push_back(std::move(value));
            return constants_.size() - 1;
    }
}

// Linear search matching both namespace and name; the same name in two namespaces gets two
// entries.
uint64_t IrGenerator::internVariable(uint64_t namespaceIndex, const Dynamic::String& name) {
    for (uint64_t i = 0; i < variables_.size(); ++i) {
        if (variables_[i].namespaceIndex == namespaceIndex && variables_[i].name.text() == name)
            return i;
    }
    variables_.push_back(ProgramVariable{namespaceIndex, utils::DictionaryKey(name)});
    return variables_.size() - 1;
}

// Keyed by the pattern text, so each distinct glob is constructed into a GlobPattern once.
uint64_t IrGenerator::internRegex(const Dynamic::String& glob) {
    const auto found = regexIndexByText_.find(glob);
    if (found != regexIndexByText_.end()) return found->second;
    regexes_.emplace_back(glob);
    regexIndexByText_.emplace(glob, regexes_.size() - 1);
    return regexes_.size() - 1;
}

uint64_t IrGenerator::internSubnet(const Dynamic::String& text) {
    const auto found = subnetIndexByText_.find(text);
    if (found != subnetIndexByText_.end()) return found->second;
    // parseSubnet runs before the index is recorded, so when it throws nothing is cached for the
    // text.
    subnets_.push_back(parseSubnet(text));
    subnetIndexByText_.emplace(text, subnets_.size() - 1);
    return subnets_.size() - 1;
}

uint64_t IrGenerator::internPluginFunction(const std::shared_ptr<PluginFunction>& plugin) {
    // Plugins are merged by name and argument count, not by pointer: the first plugin interned
    // under a given pair keeps the index.
    const auto found = findPluginByNameAndArity(pluginFunctions_.begin(), pluginFunctions_.end(),
                                                plugin->nameRef(), plugin->argumentCount());
    if (found != pluginFunctions_.end()) return found - pluginFunctions_.begin();
    pluginFunctions_.push_back(plugin);
    return pluginFunctions_.size() - 1;
}

uint64_t IrGenerator::internPluginProcedure(const std::shared_ptr<PluginProcedure>& plugin) {
    const auto found = findPluginByNameAndArity(pluginProcedures_.begin(), pluginProcedures_.end(),
                                                plugin->nameRef(), plugin->argumentCount());
    if (found != pluginProcedures_.end()) return found - pluginProcedures_.begin();
    pluginProcedures_.push_back(plugin);
    return pluginProcedures_.size() - 1;
}

void IrGenerator::appendCode(Ir& ir, const AstNode* child) {
    Ir code = cache_.extract(child);
    ir.insert(ir.end(), code.begin(), code.end());
}

void IrGenerator::checkNamespace(uint64_t namespaceIndex) const {
    if (namespaceIndex >= namespaceCount_) {
        throw std::runtime_error(
            "Incompatible AST, number of namespaces using inside AST: " +
            std::to_string(namespaceIndex) +
            ", exceeds the number of available namespaces: " + std::to_string(namespaceCount_));
    }
}

void IrGenerator::emitBuiltin(const AstNode& node, std::span<core::Expression* const> args,
                              Opcode opcode, uint64_t operand) {
    Ir ir;
    // The last argument is emitted first, so the first argument's value is pushed last.
    for (size_t i = args.size(); i-- > 0;) appendCode(ir, args[i]);
    ir.push_back(instruction(opcode, operand));
    cache_.store(&node, std::move(ir));
}

void IrGenerator::emitBinary(const AstNode& node, const core::Expression* left,
                             const core::Expression* right, Opcode opcode) {
    // The left operand is emitted first, so the right operand's value is pushed last.
    Ir ir = cache_.extract(left);
    appendCode(ir, right);
    ir.push_back(instruction(opcode));
    cache_.store(&node, std::move(ir));
}

void IrGenerator::emitConditional(const AstNode& node, const AstNode* condition, const AstNode* yes,
                                  const AstNode* no) {
    Ir ir = cache_.extract(condition);
    Ir yesCode = cache_.extract(yes);
    Ir noCode = cache_.extract(no);
    // With yes code of 3 instructions and no code of 2, this jumps 5 forward to the first no
    // instruction, and the Jump after the yes branch gets 3, landing just past the no code.
    ir.push_back(instruction(Opcode::PopJumpUnlessTrue, yesCode.size() + 2));
    ir.insert(ir.end(), yesCode.begin(), yesCode.end());
    ir.push_back(instruction(Opcode::Jump, noCode.size() + 1));
    ir.insert(ir.end(), noCode.begin(), noCode.end());
    cache_.store(&node, std::move(ir));
}

void IrGenerator::emitSwitch(const AstNode& node, const AstNode* selector, const SwitchCases& cases,
                             bool isExpression) {
    // The selector's code comes first, and only once. The Pop right after each JumpUnlessFlag and
    // the Pop after the last case are the ones that run on a match and on no match respectively.
    Ir ir = cache_.extract(selector);
    std::vector<size_t> exits;
    for (const auto& [constant, body] : cases) {
        appendCode(ir, constant);
        Ir bodyCode = cache_.extract(body);
        ir.push_back(instruction(Opcode::CaseTest));
        ir.push_back(instruction(Opcode::Pop));
        // Skips its Pop, the body and the exit Jump: a 4-instruction body gives 7, landing on the
        // next case's constant code or on the final Pop.
        ir.push_back(instruction(Opcode::JumpUnlessFlag, bodyCode.size() + 3));
        ir.push_back(instruction(Opcode::Pop));
        ir.insert(ir.end(), bodyCode.begin(), bodyCode.end());
        // Exit positions are remembered and patched below, once the total length is known.
        exits.push_back(ir.size());
        ir.push_back(instruction(Opcode::Jump));
    }
    ir.push_back(instruction(Opcode::Pop));
    // Index 0 is the NIL constant that the constructor fills.
    if (isExpression) ir.push_back(instruction(Opcode::PushConst, 0));
    // Each exit jumps to the end of the switch, past the final Pop and any NIL push; an exit Jump
    // at index 10 in code 15 long gets 5.
    for (const size_t exit : exits) ir[exit].operand = static_cast<int64_t>(ir.size() - exit);
    cache_.store(&node, std::move(ir));
}

}  // namespace details

namespace {

Program compile(const Ast& ast, uint64_t namespaceCount, bool withClosingInstructions) {
    // An empty AST has no root to extract, so it is refused before a generator is built.
    if (ast.empty()) throw std::runtime_error("Can't compile an empty AST.");
    details::IrGenerator generator(namespaceCount);
    // Walking the AST backwards visits children before parents, so the order relies on every
    // node's children sitting after it; the front node is taken as the root.
    for (auto node = ast.rbegin(); node != ast.rend(); ++node) (*node)->accept(generator);
    return generator.assemble(ast.front().get(), withClosingInstructions);
}

}  // namespace

// Leaves the code as the root produced it; compileAst below differs only by appending the closing
// Halt 0 and HaltWithResult.
Program compileProgram(const Ast& ast, uint64_t namespaceCount) {
    return compile(ast, namespaceCount, false);
}

Program compileAst(const Ast& ast, uint64_t namespaceCount) {
    return compile(ast, namespaceCount, true);
}

}  // namespace zv::siem::qzinterpreter
