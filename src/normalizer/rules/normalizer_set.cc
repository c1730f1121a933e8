/*
 * Holds one map per message type from graph name to normalizer. For each graph of the rules
 * dictionary it runs all five builders and keeps whatever each one returns. normalize picks the
 * map by type, looks up the graph name and runs the matching normalize function, passing the set
 * itself so that a formula's submessage call can reach it again. normalizeWithGraph is the free
 * entry point for that call, and it only forwards to normalize.
 */
#include "normalizer/rules/normalizer_set.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include "normalizer/import/field_import.h"
#include "normalizer/interfaces/normalize_with_graph.h"
#include "normalizer/logparser/parse_graph.h"

namespace zv::siem::normalizer {

using logparser::core::TraceLevel;
using utils::Dynamic;

namespace {

// A name the map holds already keeps its normalizer; the new one is dropped.
template <class Normalizer>
void keepFirst(NormalizerSet::Map<Normalizer>& map, const Dynamic::String& name,
               std::unique_ptr<Normalizer> built) {
    // A null result adds nothing. Otherwise the normalizer is moved out of its heap box into the
    // map, and try_emplace leaves an existing entry of that name untouched.
    if (built != nullptr) map.try_emplace(name, std::move(*built));
}

// For example, with entries "" and "ssh", an empty name returns the "" entry; with only "ssh" it
// returns null without any search.
template <class Map>
const typename Map::mapped_type* findNormalizer(const Map& map, const Dynamic::String& name) {
    // A message without a graph name, nearly every one, asks for the least name: the first entry,
    // when its name is empty up to its first NUL as well (names compare up to their first NUL).
    if (name.data()[0] == '\0') {
        if (map.empty() || map.begin()->first.data()[0] != '\0') return nullptr;
        return &map.begin()->second;
    }
    const auto found = map.find(name);
    return found == map.end() ? nullptr : &found->second;
}

template <class Map>
Map takeMap(Map& source) noexcept {
    // A moved-from map is only valid, not guaranteed empty; the clear gives the source the five
    // empty maps its callers expect.
    Map taken = std::move(source);
    source.clear();
    return taken;
}

}  // namespace

NormalizerSet::NormalizerSet(const Dynamic& rules, TraceLevel traceLevel) {
    if (rules.kind() != Dynamic::DICTIONARY) {
        throw std::runtime_error("provided graph have inacceptable format");
    }
    for (const auto& entry : rules.asDictionary()) {
        const Dynamic::String& name = entry.key;
        // The graph lives only for this iteration, as long as the builders need it.
        const logparser::ParseGraph graph = logparser::loadParseGraph(entry.value);
        // The builders run in this order, so this order decides which error surfaces first for a
        // bad graph.
        keepFirst(jsonNormalizers_, name, buildJsonNormalizer(graph));
        keepFirst(tabularNormalizers_, name, buildTabularNormalizer(graph));
        keepFirst(eventLogNormalizers_, name, buildEventLogNormalizer(graph));
        keepFirst(textNormalizers_, name, buildTextNormalizer(graph, traceLevel));
        keepFirst(xmlNormalizers_, name, buildXmlNormalizer(graph));
    }
}

// Members are initialised in declaration order (JSON, EVENTLOG, TEXT, TABULAR, XML), which this
// list follows.
NormalizerSet::NormalizerSet(NormalizerSet&& other) noexcept
    : jsonNormalizers_(takeMap(other.jsonNormalizers_)),
      eventLogNormalizers_(takeMap(other.eventLogNormalizers_)),
      textNormalizers_(takeMap(other.textNormalizers_)),
      tabularNormalizers_(takeMap(other.tabularNormalizers_)),
      xmlNormalizers_(takeMap(other.xmlNormalizers_)) {}

bool NormalizerSet::normalize(const Dynamic::String& body, MessageType type,
                              AbstractNormalizationContext& context,
                              const Dynamic::String& ruleName) {
    switch (type) {
        case MessageType::Text:
            return findAndNormalizeText(ruleName, body, context);
        case MessageType::Json:
            return findAndNormalizeJson(jsonNormalizers_, ruleName, body, context);
        case MessageType::Xml:
            return findAndNormalizeXml(ruleName, body, context);
        case MessageType::EventLog:
            return findAndNormalizeEventLog(ruleName, body, context);
        case MessageType::Tabular:
            return findAndNormalizeJson(tabularNormalizers_, ruleName, body, context);
        // Unknown, and any value outside the five types, falls through to false.
        case MessageType::Unknown:
            break;
    }
    return false;
}

bool NormalizerSet::findAndNormalizeJson(const Map<JsonNormalizer>& normalizers,
                                         const Dynamic::String& ruleName,
                                         const Dynamic::String& body,
                                         AbstractNormalizationContext& context) {
    const JsonNormalizer* normalizer = findNormalizer(normalizers, ruleName);
    // A missing normalizer returns false without running anything; *this lets nested formulas
    // normalize through the same set.
    return normalizer != nullptr && normalizeJson(*normalizer, body, context, *this);
}

bool NormalizerSet::findAndNormalizeEventLog(const Dynamic::String& ruleName,
                                             const Dynamic::String& body,
                                             AbstractNormalizationContext& context) {
    const EventLogNormalizer* normalizer = findNormalizer(eventLogNormalizers_, ruleName);
    return normalizer != nullptr && normalizeEventLog(*normalizer, body, context, *this);
}

bool NormalizerSet::findAndNormalizeText(const Dynamic::String& ruleName,
                                         const Dynamic::String& body,
                                         AbstractNormalizationContext& context) {
    const TextNormalizer* tree = findNormalizer(textNormalizers_, ruleName);
    return tree != nullptr && normalizeText(*tree, body, context, *this);
}

bool NormalizerSet::findAndNormalizeXml(const Dynamic::String& ruleName,
                                        const Dynamic::String& body,
                                        AbstractNormalizationContext& context) {
    const XmlNormalizer* normalizer = findNormalizer(xmlNormalizers_, ruleName);
    return normalizer != nullptr && normalizeXml(*normalizer, body, context, *this);
}

bool normalizeWithGraph(NormalizerSet& normalizers, const Dynamic::String& body, MessageType type,
                        AbstractNormalizationContext& context, const Dynamic::String& graphName) {
    return normalizers.normalize(body, type, context, graphName);
}

}  // namespace zv::siem::normalizer
