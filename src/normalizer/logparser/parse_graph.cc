/*
 * Builds a checked ParseGraph index from a dynamic value and runs child searches on it.
 * loadParseGraph checks the top-level object, indexes vertices by id with pointers into that
 * value, attaches each adjacency entry's list to its vertex once every child id is checked, and
 * then resolves the root. A fault throws std::runtime_error through fail at the first problem,
 * while lookups by id throw std::out_of_range through mapAt. findUniqueAdjacent tests each child
 * of the current vertex against one or two criteria and moves the reference only when exactly one
 * child matches.
 */
#include "normalizer/logparser/parse_graph.h"

#include <stdexcept>
#include <string_view>

#include "normalizer/logparser/map_at.h"
#include "values/value_text.h"

namespace zv::siem::normalizer::logparser {

using utils::Dynamic;

namespace {

[[noreturn]] void fail(const std::string& text) { throw std::runtime_error(text); }

const Dynamic* member(const Dynamic::Dictionary& object, const char* name) {
    return object.findValue(Dynamic::String(name));
}

bool isNumber(const Dynamic* value) { return value && value->kind() == Dynamic::NUMBER; }

std::string decimal(int64_t id) { return std::to_string(id); }

void indexVertices(const Dynamic::List& list, ParseGraph& graph) {
    for (const Dynamic& element : list) {
        if (element.kind() != Dynamic::DICTIONARY)
            fail("parse-graph, 'vertices' list has inacceptable content type");
        const Dynamic::Dictionary& vertex = element.asDictionary();
        const Dynamic* id = member(vertex, "id");
        if (!isNumber(id))
            fail(
                "parse-graph, 'vertex' entry, 'id' property does not exist or has inacceptable "
                "type:\n" +
                utils::toStdString(vertex));
        const int64_t value = id->asNumber();
        // emplace leaves the map unchanged and reports false for a repeated id, so a second vertex
        // with id 5 fails here instead of replacing the first. The stored pointer refers into the
        // list element, so the graph value must stay alive and unchanged for as long as the index
        // is used.
        if (!graph.vertices.emplace(value, ParseGraphVertex{value, &vertex, nullptr}).second)
            fail("parse-graph, 'vertex', there are two nodes with the same 'id': " +
                 decimal(value));
    }
}

void indexAdjacency(const Dynamic::List& list, ParseGraph& graph) {
    for (const Dynamic& element : list) {
        if (element.kind() != Dynamic::DICTIONARY)
            fail("parse-graph, 'adjacency_list' list has inacceptable content type");
        const Dynamic::Dictionary& entry = element.asDictionary();
        const Dynamic* vertexId = member(entry, "vertex_id");
        if (!isNumber(vertexId))
            fail(
                "parse-graph, 'adjacency_list' entry, 'vertex_id' property does not exist or has "
                "inacceptable type:\n" +
                utils::toStdString(entry));
        const int64_t id = vertexId->asNumber();
        // Vertices must be indexed before adjacency, since each vertex_id and every child id are
        // looked up in the map that indexVertices fills.
        auto found = graph.vertices.find(id);
        if (found == graph.vertices.end())
            fail("parse-graph, 'adjacency_list' entry, 'vertex_id' ('" + decimal(id) +
                 "') doesn't present in the 'vertices' list of the parse-graph");
        ParseGraphVertex& vertex = found->second;
        // A vertex's adjacent pointer is set at most once, so a second entry with the same
        // vertex_id finds it non-null and fails.
        if (vertex.adjacent != nullptr)
            fail("parse-graph, 'adjacency_list', there are two nodes with the same 'vertex_id':" +
                 decimal(id));
        const Dynamic* adjacent = member(entry, "adjacent_vertices");
        if (!adjacent) fail("parse-graph, 'adjacency_list' property is not specified");
        if (adjacent->kind() != Dynamic::LIST)
            fail(
                "parse-graph, 'adjacency_list' entry, 'adjacent_vertices' property has "
                "inacceptable type:\n" +
                utils::toStdString(entry));
        const Dynamic::List& children = adjacent->asList();
        // Every child id is checked here so that the lookups in uniqueAdjacent find each child. An
        // empty list is accepted and gives a vertex with no children.
        for (const Dynamic& child : children) {
            if (child.kind() != Dynamic::NUMBER)
                fail(
                    "parse-graph, 'adjacency_list' entry, 'adjacent_vertices' entry property has "
                    "inacceptable content:\n" +
                    utils::toStdString(children));
            if (!graph.vertices.contains(child.asNumber()))
                fail("parse-graph, 'adjacency_list' entry, 'adjacent_vertices' id ('" +
                     decimal(child.asNumber()) +
                     "') doesn't present in the 'vertices' list of the parse-graph");
        }
        vertex.adjacent = &children;
    }
}

// A property that is missing, or that is not a STRING, never matches. The comparison covers the
// whole text, so the value "a" does not match a property "ab".
bool criterionHolds(const ParseGraphVertex& vertex, const SearchCriterion& criterion) {
    const Dynamic* value = member(*vertex.properties, criterion.key);
    return value && value->kind() == Dynamic::STRING &&
           value->asString().view() == std::string_view(criterion.value);
}

std::string describe(const SearchCriterion& criterion) {
    return std::string("key: ") + criterion.key + ", value:" + criterion.value;
}

// The one generic search behind both findUniqueAdjacent forms.
template <class Matches>
const ParseGraphVertex& uniqueAdjacent(const ParseGraphVertexRef& ref, Matches&& matches,
                                       const std::string& description) {
    const ParseGraphVertex* found = nullptr;
    // A vertex without an adjacency entry has a null list and falls through to the not-found
    // failure.
    if (const Dynamic::List* adjacent = ref.vertex->adjacent) {
        for (const Dynamic& childId : *adjacent) {
            const ParseGraphVertex& child = ref.graph->vertex(childId.asNumber());
            if (!matches(child)) continue;
            // The search fails at the second match without scanning further. The caller assigns
            // the result only after this returns, so on a throw the reference keeps its old
            // vertex.
            if (found) fail("more than one node satisfy search criteria:\n" + description);
            found = &child;
        }
    }
    if (!found) fail("parse-graph node was not found, search criteria:\n" + description);
    return *found;
}

}  // namespace

const ParseGraphVertex& ParseGraph::vertex(int64_t id) const { return mapAt(vertices, id); }

const ParseGraphVertex& ParseGraph::root() const {
    // An empty graph has no root id and throws the same out_of_range text as a missing key, so
    // callers handle both cases alike.
    if (!rootVertexId) throw std::out_of_range(kInvalidMapKey);
    return vertex(*rootVertexId);
}

ParseGraph loadParseGraph(const Dynamic& value) {
    if (value.kind() != Dynamic::DICTIONARY)
        fail("incorrect graph format, parse-graph should be a Dictionary");
    const Dynamic::Dictionary& object = value.asDictionary();
    ParseGraph graph;

    const Dynamic* vertices = member(object, "vertices");
    if (!vertices)
        fail("parse-graph, 'vertices' property is not specified:\n" + utils::toStdString(object));
    if (vertices->kind() != Dynamic::LIST)
        fail("parse-graph, 'vertices' property has inacceptable type");
    indexVertices(vertices->asList(), graph);

    const Dynamic* adjacency = member(object, "adjacency_list");
    if (!adjacency) fail("parse-graph, 'adjacency_list' property is not specified");
    if (adjacency->kind() != Dynamic::LIST)
        fail("parse-graph, 'adjacency_list' property has inacceptable type");
    indexAdjacency(adjacency->asList(), graph);

    const Dynamic* root = member(object, "root_vertex");
    // A root is required exactly when there is at least one vertex. For an empty graph, a root
    // that is absent or NIL is accepted; any other value fails. For example, {"vertices": [],
    // "adjacency_list": [], "root_vertex": 1} fails at the else branch.
    if (!graph.vertices.empty()) {
        if (!isNumber(root))
            fail("parse-graph, 'root_vertex' property does not exist or has inacceptable type");
        const int64_t id = root->asNumber();
        if (!graph.vertices.contains(id))
            fail("parse-graph, 'root_vertex' (with value" + decimal(id) +
                 "), does not relate any 'id' in 'vertex' list of the parse-graph");
        graph.rootVertexId = id;
    } else if (root && root->kind() != Dynamic::NIL) {
        fail("'root_vertex' property specified for empty (does not have any node) parse-graph");
    }
    return graph;
}

bool vertexMatches(const ParseGraphVertex& vertex, const SearchCriterion& first) {
    return criterionHolds(vertex, first);
}

bool vertexMatches(const ParseGraphVertex& vertex, const SearchCriterion& first,
                   const SearchCriterion& second) {
    return criterionHolds(vertex, first) && criterionHolds(vertex, second);
}

std::string describeCriteria(const SearchCriterion& first) { return describe(first); }

std::string describeCriteria(const SearchCriterion& first, const SearchCriterion& second) {
    return describe(first) + "\n" + describe(second);
}

// The description text is built before the search runs, even when the search then succeeds.
ParseGraphVertexRef& ParseGraphVertexRef::findUniqueAdjacent(const SearchCriterion& first) {
    vertex = &uniqueAdjacent(
        *this, [&](const ParseGraphVertex& child) { return vertexMatches(child, first); },
        describeCriteria(first));
    return *this;
}

ParseGraphVertexRef& ParseGraphVertexRef::findUniqueAdjacent(const SearchCriterion& first,
                                                             const SearchCriterion& second) {
    vertex = &uniqueAdjacent(
        *this, [&](const ParseGraphVertex& child) { return vertexMatches(child, first, second); },
        describeCriteria(first, second));
    return *this;
}

}  // namespace zv::siem::normalizer::logparser
