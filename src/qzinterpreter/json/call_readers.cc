// The readers of calls: the builtin classes share one reader that differs only by arity and
// kind; a plugin call (Apply_, ApplyProc_) is resolved against the formula's registry by its name
// and its number of arguments.
#include <stdexcept>
#include <string>

#include "qzinterpreter/json/node_readers.h"
#include "qzinterpreter/json/property_access.h"

namespace zv::siem::qzinterpreter::details {

using utils::Dynamic;

namespace {

void queueArguments(const Dynamic::List& args, ParseQueue& toProcces) {
    for (const Dynamic& argument : args) queueChild<core::Expression>(argument, toProcces);
}

// The plugin of the reader's kind named by the call, or an empty pointer. The registry compares
// the name up to its first NUL, as every message shows it.
template <class Plugin>
std::shared_ptr<Plugin> findPlugin(const PluginRegistry& registry, const Dynamic::String& name,
                                   uint64_t argumentCount) {
    if constexpr (std::is_same_v<Plugin, PluginProcedure>) {
        return registry.findProcedure(name.toStdString(), argumentCount);
    } else {
        return registry.findFunction(name.toStdString(), argumentCount);
    }
}

template <class Plugin>
std::shared_ptr<Plugin> readPluginCall(const Dynamic::Dictionary& node,
                                       const PluginRegistry& registry, ParseQueue& toProcces) {
    const Dynamic::List& args = requireProperty<Dynamic::List>(node, "args");
    const Dynamic::String& name = requireProperty<Dynamic::String>(node, "name");
    const uint64_t argumentCount = args.size();
    // The lookup is the only arity check: a plugin is found only under its own count.
    std::shared_ptr<Plugin> plugin = findPlugin<Plugin>(registry, name, argumentCount);
    if (!plugin) {
        throw std::runtime_error(
            makeInstantiationError(Dynamic(node), "can't find requested plugin (name: '", name,
                                   "', number of params: ", argumentCount, ")."));
    }
    queueArguments(args, toProcces);
    return plugin;
}

}  // namespace

void readBuiltinCall(const Dynamic::Dictionary& node, const PluginRegistry& registry,
                     ParseQueue& toProcces, uint64_t arity, bool isProcedure) {
    // The arity is checked before "name" is read: a wrong count wins over a missing name.
    const Dynamic::List& args = requireProperty<Dynamic::List>(node, "args");
    if (args.size() != arity) {
        throw std::runtime_error(makeInstantiationError(
            Dynamic(node),
            "Incorrect builting/function call: number of arguments doesn't match the number of "
            "parameters taken by builtin."));
    }
    const Dynamic::String& name = requireProperty<Dynamic::String>(node, "name");
    // Only the builtin's own kind is searched: a plugin procedure "length" leaves Length alone.
    const bool ambiguous = isProcedure
                               ? findPlugin<PluginProcedure>(registry, name, arity) != nullptr
                               : findPlugin<PluginFunction>(registry, name, arity) != nullptr;
    if (ambiguous) {
        throw std::runtime_error(makeInstantiationError(
            Dynamic(node), "Ambiguous function/procedure call: ", name, "."));
    }
    queueArguments(args, toProcces);
}

std::shared_ptr<PluginFunction> JsonQzAstNodeParser<core::Apply_>::parse(
    const Dynamic::Dictionary& node, const PluginRegistry& registry, ParseQueue& toProcces) {
    return readPluginCall<PluginFunction>(node, registry, toProcces);
}

std::shared_ptr<PluginProcedure> JsonQzAstNodeParser<core::ApplyProc_>::parse(
    const Dynamic::Dictionary& node, const PluginRegistry& registry, ParseQueue& toProcces) {
    return readPluginCall<PluginProcedure>(node, registry, toProcces);
}

}  // namespace zv::siem::qzinterpreter::details
