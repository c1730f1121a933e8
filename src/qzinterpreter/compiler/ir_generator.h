// IrGenerator: the visitor that compiles one formula. Each visit takes its children's code out of
// the IrCache, wraps it with instructions of its own and stores the result under its own node;
// constants, variables, glob patterns, subnets and plugins are interned into the tables of the
// Program under construction. Lives for one compilation (see compile_ast.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "qzinterpreter/ast/abstract_ast_visitor.h"
#include "qzinterpreter/ast/nodes.h"
#include "qzinterpreter/compiler/ir_cache.h"
#include "qzinterpreter/vm/program.h"
#include "values/dynamic.h"

namespace zv::siem::qzinterpreter::details {

// clang-format off
// Builtins compiled as their arguments, the last one first, then the opcode of the same name.
// InSubnet joins them when its subnet is not a constant; AppendProc and RemoveProc after a check.
#define QZ_ONE_OPCODE_BUILTINS(X)                                                             \
    X(ToString) X(ToBool) X(ToNumber) X(Str8ToNumber) X(Str16ToNumber) X(ToFloat) X(Duration) \
    X(Strip) X(IsIPv4) X(IsIPv6) X(Substr) X(Length) X(Append) X(Remove) X(InList)            \
    X(FindSubStr) X(EpochToDateTime) X(EpochMsToDateTime) X(DateTimeToEpoch)                  \
    X(DateTimeToEpochMs) X(Year) X(Month) X(Day) X(Hour) X(Minute) X(Second) X(TimeZone)      \
    X(Coalesce) X(Upper) X(Lower)

// Binary operators compiled as the left operand, the right one, then the opcode of the same name.
// Equals joins them unless it compares a variable with a constant.
#define QZ_BINARY_OPERATORS(X)                                                                \
    X(Plus) X(Minus) X(Multiply) X(Divide) X(Mod) X(NotEqual) X(Less) X(Greater) X(LessEqual) \
    X(GreaterEqual)
// clang-format on

class IrGenerator : public AbstractAstVisitor {
  public:
    explicit IrGenerator(uint64_t namespaceCount);

#define QZ_DECLARE_COMPILER_VISIT(Name) void visit(const core::Name& node) override;
    QZ_VISITED_NODES(QZ_DECLARE_COMPILER_VISIT)
#undef QZ_DECLARE_COMPILER_VISIT

    // Takes the root's code as the Program's code, optionally closed by Halt 0 and
    // HaltWithResult, and hands over the tables.
    Program assemble(const AstNode* root, bool withClosingInstructions);

    IrCache& cache() noexcept { return cache_; }

    // NIL, true and false give 0, 1 and 2; any other value is appended, never merged.
    uint64_t internConstant(utils::Dynamic value);
    uint64_t internVariable(uint64_t namespaceIndex, const utils::Dynamic::String& name);
    uint64_t internRegex(const utils::Dynamic::String& glob);
    uint64_t internSubnet(const utils::Dynamic::String& text);
    uint64_t internPluginFunction(const std::shared_ptr<PluginFunction>& plugin);
    uint64_t internPluginProcedure(const std::shared_ptr<PluginProcedure>& plugin);

  private:
    // The arguments' code, the last argument first, then the opcode (with its operand for the
    // plugin calls).
    void emitBuiltin(const AstNode& node, std::span<core::Expression* const> args, Opcode opcode,
                     uint64_t operand = 0);
    void emitBinary(const AstNode& node, const core::Expression* left,
                    const core::Expression* right, Opcode opcode);
    void emitConditional(const AstNode& node, const AstNode* condition, const AstNode* yes,
                         const AstNode* no);
    // Switch and StSwitch: (case constant, body) pairs; an expression yields NIL when no case
    // matches.
    using SwitchCases = std::vector<std::pair<const AstNode*, const AstNode*>>;
    void emitSwitch(const AstNode& node, const AstNode* selector, const SwitchCases& cases,
                    bool isExpression);
    void emitListProcedure(const AstNode& node, std::span<core::Expression* const> args,
                           Opcode opcode, const char* name);

    void appendCode(Ir& ir, const AstNode* child);
    void checkNamespace(uint64_t namespaceIndex) const;
    utils::Dynamic copyConstant(uint64_t index) const { return constants_[index]; }

    uint64_t namespaceCount_;
    IrCache cache_;
    std::vector<std::shared_ptr<PluginFunction>> pluginFunctions_;
    std::vector<std::shared_ptr<PluginProcedure>> pluginProcedures_;
    std::vector<utils::Dynamic> constants_;
    std::vector<ProgramVariable> variables_;
    std::vector<GlobPattern> regexes_;
    std::vector<IPv4Subnet> subnets_;
    std::map<utils::Dynamic::String, uint64_t> regexIndexByText_;
    std::map<utils::Dynamic::String, uint64_t> subnetIndexByText_;
};

}  // namespace zv::siem::qzinterpreter::details
