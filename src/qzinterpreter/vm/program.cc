/*
 * Builds a Program by taking over its seven tables, trimming each to its size and deriving a
 * hashed key for each STRING constant. It also packs two 32-bit ids into one signed 64-bit value
 * and returns a fixed version text.
 */
#include "qzinterpreter/vm/program.h"

#include <stdexcept>
#include <utility>

#include "qzinterpreter/vm/version.h"

namespace zv::siem::qzinterpreter {

namespace {

// Takes the table by value, so it shrinks the moved-in copy. shrink_to_fit only requests that
// spare capacity be released.
template <class Table>
Table trimmed(Table table) {
    table.shrink_to_fit();
    return table;
}

}  // namespace

// The first id goes in the low 32 bits and the second in the high 32 bits. For example, packIds(5,
// 2) is 5 | (2 << 32), which is 8589934597.
int64_t packIds(uint64_t firstId, uint64_t secondId) {
    constexpr uint64_t kMaxId = 0xFFFFFFFFu;
    if (firstId > kMaxId) {
        throw std::runtime_error("Can't pack first id, since it's value exceeds maximum limit.");
    }
    if (secondId > kMaxId) {
        throw std::runtime_error("Can't pack second id, since it's value exceeds maximum limit.");
    }
    return static_cast<int64_t>(firstId | (secondId << 32));
}

Program::Program(Code code, PluginFunctions pluginFunctions, PluginProcedures pluginProcedures,
                 Constants constants, Variables variables, Regexes regexes, Subnets subnets)
    : code_(trimmed(std::move(code))),
      pluginFunctions_(trimmed(std::move(pluginFunctions))),
      pluginProcedures_(trimmed(std::move(pluginProcedures))),
      constants_(trimmed(std::move(constants))),
      variables_(trimmed(std::move(variables))),
      regexes_(trimmed(std::move(regexes))),
      subnets_(trimmed(std::move(subnets))) {
    // Filled after constants_ is trimmed, with one key per constant so index i matches. Non-STRING
    // constants get an empty key, which constantKey never returns.
    constantKeys_.reserve(constants_.size());
    for (const utils::Dynamic& constant : constants_) {
        constantKeys_.emplace_back(constant.kind() == utils::Dynamic::STRING
                                       ? constant.asString()
                                       : utils::Dynamic::String());
    }
}

std::string version() { return "8.0.504"; }

}  // namespace zv::siem::qzinterpreter
