// ParseGraph: a checked index of one parse graph of the rules file: its vertices by id (ascending),
// each with pointers to its property object and to its "adjacent_vertices" list, and the root id.
// It copies nothing: the graph value it was loaded from must outlive it. loadParseGraph runs the
// checks in a fixed order and throws std::runtime_error with a fixed text at the first fault.
// The searches (vertexMatches, findUniqueAdjacent) take one or two (key, value) criteria.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "values/dynamic.h"

namespace zv::siem::normalizer::logparser {

struct ParseGraphVertex {
    int64_t id = 0;
    const utils::Dynamic::Dictionary* properties = nullptr;  // never null once loaded
    const utils::Dynamic::List* adjacent = nullptr;          // null without an adjacency entry
};

struct ParseGraph {
    std::map<int64_t, ParseGraphVertex> vertices;
    std::optional<int64_t> rootVertexId;  // empty exactly when there are no vertices

    // Throws std::out_of_range "invalid map<K, T> key" for an id that is no vertex.
    const ParseGraphVertex& vertex(int64_t id) const;
    // The root vertex; a graph without vertices fails like a missing id.
    const ParseGraphVertex& root() const;
};

ParseGraph loadParseGraph(const utils::Dynamic& graph);

// One search criterion: the vertex's property `key` must be a STRING equal to `value`.
struct SearchCriterion {
    const char* key;
    const char* value;
};

bool vertexMatches(const ParseGraphVertex& vertex, const SearchCriterion& first);
// The second criterion is tested only when the first holds.
bool vertexMatches(const ParseGraphVertex& vertex, const SearchCriterion& first,
                   const SearchCriterion& second);

// "key: K, value:V" per criterion, two joined by a line feed.
std::string describeCriteria(const SearchCriterion& first);
std::string describeCriteria(const SearchCriterion& first, const SearchCriterion& second);

// A position in a graph that the searches move from a vertex to one of its children.
struct ParseGraphVertexRef {
    const ParseGraph* graph;
    const ParseGraphVertex* vertex;

    // Moves to the one child that matches and returns this reference. Throws std::runtime_error
    // "parse-graph node was not found, search criteria:\n..." or, at the second match,
    // "more than one node satisfy search criteria:\n..."; the reference then stays put.
    ParseGraphVertexRef& findUniqueAdjacent(const SearchCriterion& first);
    ParseGraphVertexRef& findUniqueAdjacent(const SearchCriterion& first,
                                            const SearchCriterion& second);
};

}  // namespace zv::siem::normalizer::logparser
