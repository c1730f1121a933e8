// Program: one compiled formula. Seven tables, in this order: the code, the plugin functions, the
// plugin procedures, the constants (0 NIL, 1 true, 2 false, then the formula's own), the
// variables, the glob patterns of replace calls and the constant subnets; beside them, made from
// the constants, the hashed keys of the STRING constants. Built once when
// the rules are loaded and only read afterwards; it owns its tables and shares its plugins.
// The accessors trust their indexes: only the compiler builds programs.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "qzinterpreter/ast/plugin.h"
#include "qzinterpreter/vm/glob_pattern.h"
#include "qzinterpreter/vm/instruction.h"
#include "qzinterpreter/vm/ipv4.h"
#include "values/dynamic.h"

namespace zv::siem::qzinterpreter {

struct ProgramVariable {
    static constexpr uint64_t kNoFinalCopy = ~uint64_t{0};

    uint64_t namespaceIndex = 0;
    // Hashed once, when the program is built: loads and stores look it up without hashing.
    utils::DictionaryKey name;
    // For a "$" variable, the position in the code of the CopyVar after which the formula reads it
    // no more; kNoFinalCopy when there is none. The runner drops every "$" field once the formula
    // has run, so that copy may move the value instead (see VirtualMachine::execCopyVar).
    uint64_t finalCopyAt = kNoFinalCopy;
};

class Program {
  public:
    using Code = std::vector<Instruction>;
    using PluginFunctions = std::vector<std::shared_ptr<PluginFunction>>;
    using PluginProcedures = std::vector<std::shared_ptr<PluginProcedure>>;
    using Constants = std::vector<utils::Dynamic>;
    using Variables = std::vector<ProgramVariable>;
    using Regexes = std::vector<GlobPattern>;
    using Subnets = std::vector<IPv4Subnet>;

    // Takes over the tables and trims each to its size. constants must start with NIL, true,
    // false.
    Program(Code code, PluginFunctions pluginFunctions, PluginProcedures pluginProcedures,
            Constants constants, Variables variables, Regexes regexes, Subnets subnets);
    Program(Program&&) noexcept = default;
    Program& operator=(Program&&) noexcept = default;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    const Code& code() const noexcept { return code_; }
    const PluginFunctions& pluginFunctions() const noexcept { return pluginFunctions_; }
    const PluginProcedures& pluginProcedures() const noexcept { return pluginProcedures_; }
    const Constants& constants() const noexcept { return constants_; }
    const Variables& variables() const noexcept { return variables_; }
    const Regexes& regexes() const noexcept { return regexes_; }
    const Subnets& subnets() const noexcept { return subnets_; }

    const utils::Dynamic& constantAt(uint64_t i) const noexcept { return constants_[i]; }
    // When the value is one of this program's STRING constants (an index key of the formula),
    // its text as a key hashed once; null otherwise.
    const utils::DictionaryKey* constantKey(const utils::Dynamic* value) const noexcept {
        const auto at = reinterpret_cast<uintptr_t>(value);
        const auto first = reinterpret_cast<uintptr_t>(constants_.data());
        if (at < first || at >= first + constants_.size() * sizeof(utils::Dynamic)) return nullptr;
        const size_t i = (at - first) / sizeof(utils::Dynamic);
        return constants_[i].kind() == utils::Dynamic::STRING ? &constantKeys_[i] : nullptr;
    }
    const utils::Dynamic& nilConstant() const noexcept { return constants_[0]; }
    const utils::Dynamic& trueConstant() const noexcept { return constants_[1]; }
    const utils::Dynamic& falseConstant() const noexcept { return constants_[2]; }
    const utils::Dynamic& boolConstant(bool value) const noexcept {
        return constants_[value ? 1 : 2];
    }
    PluginFunction& pluginFunctionAt(uint64_t i) const noexcept { return *pluginFunctions_[i]; }
    PluginProcedure& pluginProcedureAt(uint64_t i) const noexcept { return *pluginProcedures_[i]; }
    const ProgramVariable& variableAt(uint64_t i) const noexcept { return variables_[i]; }
    const GlobPattern& regexAt(uint64_t i) const noexcept { return regexes_[i]; }
    const IPv4Subnet& subnetAt(uint64_t i) const noexcept { return subnets_[i]; }

  private:
    // Destroyed in reverse order, so the code goes last.
    Code code_;
    PluginFunctions pluginFunctions_;
    PluginProcedures pluginProcedures_;
    Constants constants_;
    // Parallel to the constants: the text of each STRING constant as a hashed key (empty for the
    // other kinds).
    std::vector<utils::DictionaryKey> constantKeys_;
    Variables variables_;
    Regexes regexes_;
    Subnets subnets_;
};

}  // namespace zv::siem::qzinterpreter
