/*
 * Locates a type's FORMAT vertex among the children of the BEGIN root and builds that type's
 * normalizer from it. For JSON, TABULAR, EVENTLOG and XML, the formula of the END vertex reached
 * from it is compiled into a program. For TEXT, a token tree is built below it with formulas
 * compiled through compiledFormulaMaker. A missing FORMAT vertex yields null; a compile fault
 * throws.
 */
#include "normalizer/rules/normalizer_builders.h"

#include <stdexcept>

#include "normalizer/rules/make_formula_program.h"

namespace zv::siem::normalizer {

using logparser::ParseGraph;
using logparser::ParseGraphVertex;
using logparser::ParseGraphVertexRef;
using logparser::SearchCriterion;
using logparser::core::TraceLevel;
using utils::Dynamic;

namespace {

// The formula of the one END child of the type's FORMAT vertex; null when there is no FORMAT
// vertex of the type.
template <class Normalizer>
std::unique_ptr<Normalizer> buildStructured(const ParseGraph& graph, const char* typeName) {
    const ParseGraphVertex* format = findFormatVertex(graph, typeName);
    if (format == nullptr) return nullptr;
    ParseGraphVertexRef end{&graph, format};
    // After this call end.vertex is the vertex whose "formula" is read below.
    end.findUniqueAdjacent(SearchCriterion{"token", "END"});
    // Static, so the fallback outlives the call; it is one NIL shared by every call.
    static const Dynamic kNoFormula;
    // Null when the vertex has no "formula" member; the NIL fallback is then compiled instead.
    const Dynamic* formula = end.vertex->properties->findValue("formula");
    return std::make_unique<Normalizer>(
        Normalizer{makeFormulaProgram(formula ? *formula : kNoFormula)});
}

}  // namespace

const ParseGraphVertex* findFormatVertex(const ParseGraph& graph, const char* typeName) {
    const ParseGraphVertex& root = graph.root();
    // A root that is not BEGIN means the graph has no FORMAT vertex for any type.
    if (!logparser::vertexMatches(root, SearchCriterion{"token", "BEGIN"})) return nullptr;
    if (root.adjacent == nullptr) return nullptr;
    const ParseGraphVertex* found = nullptr;
    for (const Dynamic& id : *root.adjacent) {
        // Adjacency lists hold vertex ids as numbers, which are resolved through the graph.
        const ParseGraphVertex& child = graph.vertex(id.asNumber());
        if (!logparser::vertexMatches(child, SearchCriterion{"token", "FORMAT"},
                                      SearchCriterion{"value", typeName})) {
            continue;
        }
        // Two FORMAT vertices of one type leave the type without a normalizer.
        if (found != nullptr) return nullptr;
        found = &child;
    }
    // Null when no child matched.
    return found;
}

std::unique_ptr<JsonNormalizer> buildFormatProgram(const ParseGraph& graph, const char* typeName) {
    return buildStructured<JsonNormalizer>(graph, typeName);
}

std::unique_ptr<JsonNormalizer> buildJsonNormalizer(const ParseGraph& graph) {
    return buildFormatProgram(graph, "JSON");
}

std::unique_ptr<JsonNormalizer> buildTabularNormalizer(const ParseGraph& graph) {
    return buildFormatProgram(graph, "TABULAR");
}

std::unique_ptr<EventLogNormalizer> buildEventLogNormalizer(const ParseGraph& graph) {
    return buildStructured<EventLogNormalizer>(graph, "EVENTLOG");
}

std::unique_ptr<XmlNormalizer> buildXmlNormalizer(const ParseGraph& graph) {
    return buildStructured<XmlNormalizer>(graph, "XML");
}

std::unique_ptr<TextNormalizer> buildTextNormalizer(const ParseGraph& graph,
                                                    TraceLevel traceLevel) {
    const ParseGraphVertex* format = findFormatVertex(graph, "TEXT");
    if (format == nullptr) return nullptr;
    // A TEXT tree needs at least one child to build tokens from; a missing list and an empty list
    // throw the same error.
    if (format->adjacent == nullptr || format->adjacent->empty()) {
        throw std::runtime_error(kFormatWithoutChildError);
    }
    // While the tree is built, the factory compiles each formula it meets through
    // compiledFormulaMaker.
    logparser::core::TokenFactory factory(traceLevel, compiledFormulaMaker());
    logparser::core::buildTextParseTree(graph, *format, factory);
    // The tokens are moved out of the factory and kept with the FORMAT vertex's id.
    return std::make_unique<TextNormalizer>(std::move(factory.tokens), format->id);
}

}  // namespace zv::siem::normalizer
