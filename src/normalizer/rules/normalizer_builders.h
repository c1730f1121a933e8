// The builders that turn one loaded parse graph into its normalizers, one per message type. Each
// looks for exactly one FORMAT vertex of its type among the children of a BEGIN root; a graph
// without one yields null, which is no error. A graph that has one but is malformed below it
// throws std::runtime_error (a formula's compile error included), which ends the loading of the
// rules. A graph without vertices throws std::out_of_range "invalid map<K, T> key".
// The graph (and the value it was loaded from) need only live for the call.
#pragma once

#include <memory>

#include "normalizer/import/normalizers.h"
#include "normalizer/logparser/parse_graph.h"
#include "normalizer/logparser/tokens/token_factory.h"
#include "values/dynamic.h"

namespace zv::siem::normalizer {

inline constexpr const char* kFormatWithoutChildError =
    "parse-graph node, token 'FORMAT' does not have any child";

// The one child of the BEGIN root with "token" "FORMAT" and "value" typeName; null when the root
// is no BEGIN vertex, has no such child, or has two (a child listed twice counts twice).
const logparser::ParseGraphVertex* findFormatVertex(const logparser::ParseGraph& graph,
                                                    const char* typeName);

// JSON and TABULAR share the JSON kind.
std::unique_ptr<JsonNormalizer> buildFormatProgram(const logparser::ParseGraph& graph,
                                                   const char* typeName);
std::unique_ptr<JsonNormalizer> buildJsonNormalizer(const logparser::ParseGraph& graph);
std::unique_ptr<JsonNormalizer> buildTabularNormalizer(const logparser::ParseGraph& graph);
std::unique_ptr<EventLogNormalizer> buildEventLogNormalizer(const logparser::ParseGraph& graph);
std::unique_ptr<XmlNormalizer> buildXmlNormalizer(const logparser::ParseGraph& graph);
// traceLevel 0 makes plain tokens, 1 traced ones; any other level fails once a TEXT FORMAT vertex
// is found.
std::unique_ptr<TextNormalizer> buildTextNormalizer(const logparser::ParseGraph& graph,
                                                    logparser::core::TraceLevel traceLevel);

}  // namespace zv::siem::normalizer
