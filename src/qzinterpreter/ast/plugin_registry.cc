/*
 * Finds plugins in the registry's function and procedure lists by exact name and argument count,
 * sharing the stored copy or returning an empty pointer, and builds the error that addFunction and
 * addProcedure throw on a duplicate.
 */
#include "qzinterpreter/ast/plugin_registry.h"

#include <string>

namespace zv::siem::qzinterpreter {

// A linear scan in insertion order; because adding refuses duplicates, at most one entry can
// match.
std::shared_ptr<PluginFunction> PluginRegistry::findFunction(const std::string& name,
                                                             uint64_t argumentCount) const {
    auto found = findPluginByNameAndArity(functions.begin(), functions.end(), name, argumentCount);
    return found == functions.end() ? nullptr : *found;
}

std::shared_ptr<PluginProcedure> PluginRegistry::findProcedure(const std::string& name,
                                                               uint64_t argumentCount) const {
    auto found =
        findPluginByNameAndArity(procedures.begin(), procedures.end(), name, argumentCount);
    return found == procedures.end() ? nullptr : *found;
}

// For a function named f taking 2 arguments, the message ends "name: 'f' and number of arguments:
// 2".
void PluginRegistry::throwDuplicate(const char* kind, const PluginProperties& plugin) {
    // No closing quote after the count: the text is fixed as the rules tooling expects it.
    throw std::runtime_error(
        std::string("Trying to add the existing plugin ") + kind + ", with name: '" +
        plugin.nameRef() + "' and number of arguments: " + std::to_string(plugin.argumentCount()));
}

}  // namespace zv::siem::qzinterpreter
