/*
 * Builds a plugin registry from temporary prototypes, spread from their tuple with std::apply.
 */
#include "normalizer/rules/plugin_set.h"

namespace zv::siem::normalizer {

qzinterpreter::PluginRegistry makePluginRegistry() {
    const PluginPrototypes prototypes;
    return std::apply([](const auto&... each) { return makePluginRegistry(each...); }, prototypes);
}

}  // namespace zv::siem::normalizer
