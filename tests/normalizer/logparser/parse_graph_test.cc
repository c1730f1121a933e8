/*
 * Tests loadParseGraph's checks and indexing, then vertexMatches and
 * ParseGraphVertexRef::findUniqueAdjacent. JSON text is parsed into a Dynamic and handed to
 * loadParseGraph. The resulting ParseGraph keys its vertices by id and keeps pointers into that
 * Dynamic, so the parsed value must outlive the graph. Load errors are compared by their full
 * text. The cases also show the order of the checks: vertices first, then adjacency_list, then
 * root_vertex.
 */
#include "normalizer/logparser/parse_graph.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "support/thrown_text.h"
#include "values/json_reader.h"

namespace zv::siem::normalizer::logparser {
namespace {

using utils::Dynamic;

// Every graph and property set in this file comes from JSON text parsed here into the Dynamic that
// the loader takes.
Dynamic json(const std::string& text) {
    Dynamic seed;
    return utils::parseJson(text.data(), text.size(), seed, false);
}

// Returns the text of the std::runtime_error that loadParseGraph throws. The rows expect "no
// error" when the load succeeds.
std::string loadError(const Dynamic& graph) {
    return zv::siem::testing::thrownText<std::runtime_error>([&] { loadParseGraph(graph); });
}

// Each row is valid up to the one property it breaks, so its message shows which check runs first.
// For example, {"vertices":[]} passes the vertex checks and stops at the missing adjacency_list. A
// null root_vertex counts as absent, and an empty graph without a root loads.
TEST(ParseGraphTest, LoadErrorsInCheckOrder) {
    struct Case {
        const char* graph;
        const char* error;
    };
    const Case cases[] = {
        {R"([])", "incorrect graph format, parse-graph should be a Dictionary"},
        {R"({"adjacency_list":[]})",
         "parse-graph, 'vertices' property is not specified:\n{\"adjacency_list\":[]}"},
        {R"({"vertices":{}})", "parse-graph, 'vertices' property has inacceptable type"},
        {R"({"vertices":[1]})", "parse-graph, 'vertices' list has inacceptable content type"},
        {R"({"vertices":[{"id":"1"}]})",
         "parse-graph, 'vertex' entry, 'id' property does not exist or has inacceptable "
         "type:\n{\"id\":\"1\"}"},
        {R"({"vertices":[{"id":1.5}]})",
         "parse-graph, 'vertex' entry, 'id' property does not exist or has inacceptable "
         "type:\n{\"id\":1.5}"},
        // A whole number written with a decimal point is a FLOAT, and no id either.
        {R"({"vertices":[{"id":1.0}]})",
         "parse-graph, 'vertex' entry, 'id' property does not exist or has inacceptable "
         "type:\n{\"id\":1.0}"},
        {R"({"vertices":[{"id":3},{"id":3}]})",
         "parse-graph, 'vertex', there are two nodes with the same 'id': 3"},
        {R"({"vertices":[]})", "parse-graph, 'adjacency_list' property is not specified"},
        {R"({"vertices":[],"adjacency_list":{}})",
         "parse-graph, 'adjacency_list' property has inacceptable type"},
        {R"({"vertices":[],"adjacency_list":["x"]})",
         "parse-graph, 'adjacency_list' list has inacceptable content type"},
        {R"({"vertices":[],"adjacency_list":[{"vertex_id":"1"}]})",
         "parse-graph, 'adjacency_list' entry, 'vertex_id' property does not exist or has "
         "inacceptable type:\n{\"vertex_id\":\"1\"}"},
        {R"({"vertices":[{"id":1}],"adjacency_list":[{"vertex_id":2}]})",
         "parse-graph, 'adjacency_list' entry, 'vertex_id' ('2') doesn't present in the "
         "'vertices' list of the parse-graph"},
        {R"({"vertices":[{"id":3}],"adjacency_list":[{"vertex_id":3,"adjacent_vertices":[]},
            {"vertex_id":3,"adjacent_vertices":[]}]})",
         "parse-graph, 'adjacency_list', there are two nodes with the same 'vertex_id':3"},
        {R"({"vertices":[{"id":1}],"adjacency_list":[{"vertex_id":1}]})",
         "parse-graph, 'adjacency_list' property is not specified"},
        {R"({"vertices":[{"id":1}],"adjacency_list":[{"vertex_id":1,"adjacent_vertices":2}]})",
         "parse-graph, 'adjacency_list' entry, 'adjacent_vertices' property has inacceptable "
         "type:\n{\"vertex_id\":1,\"adjacent_vertices\":2}"},
        {R"({"vertices":[{"id":1},{"id":2}],"adjacency_list":[{"vertex_id":1,"adjacent_vertices":[2,"x",9]}]})",
         "parse-graph, 'adjacency_list' entry, 'adjacent_vertices' entry property has "
         "inacceptable content:\n[2,\"x\",9]"},
        {R"({"vertices":[{"id":1},{"id":2}],"adjacency_list":[{"vertex_id":1,"adjacent_vertices":[2,9]}]})",
         "parse-graph, 'adjacency_list' entry, 'adjacent_vertices' id ('9') doesn't present in "
         "the 'vertices' list of the parse-graph"},
        {R"({"vertices":[{"id":1}],"adjacency_list":[]})",
         "parse-graph, 'root_vertex' property does not exist or has inacceptable type"},
        {R"({"vertices":[{"id":1}],"adjacency_list":[],"root_vertex":"1"})",
         "parse-graph, 'root_vertex' property does not exist or has inacceptable type"},
        {R"({"vertices":[{"id":1}],"adjacency_list":[],"root_vertex":7})",
         "parse-graph, 'root_vertex' (with value7), does not relate any 'id' in 'vertex' list of "
         "the parse-graph"},
        {R"({"vertices":[],"adjacency_list":[],"root_vertex":1})",
         "'root_vertex' property specified for empty (does not have any node) parse-graph"},
        {R"({"vertices":[],"adjacency_list":[]})", "no error"},
        {R"({"vertices":[],"adjacency_list":[],"root_vertex":null})", "no error"},
    };
    // A failing row prints its graph text next to the mismatch.
    for (const Case& c : cases) EXPECT_EQ(loadError(json(c.graph)), c.error) << c.graph;
    // Values built directly rather than parsed, a string and a default Dynamic, fail the same
    // first check as a JSON list.
    EXPECT_EQ(loadError(Dynamic("text")),
              "incorrect graph format, parse-graph should be a Dictionary");
    EXPECT_EQ(loadError(Dynamic()), "incorrect graph format, parse-graph should be a Dictionary");
}

// The ids are given as 2, -1, 5, yet the first entry is -1, so vertices iterate in key order.
// Negative ids are valid, including as the root.
TEST(ParseGraphTest, IndexesVerticesAndPointsIntoTheGraphValue) {
    const Dynamic value = json(R"({"root_vertex":-1,
        "vertices":[{"id":2,"token":"END"},{"id":-1,"token":"BEGIN"},{"id":5,"token":"X"}],
        "adjacency_list":[{"vertex_id":-1,"adjacent_vertices":[2,-1,2]},
                          {"vertex_id":5,"adjacent_vertices":[]}]})");
    // The graph is built from value, and its properties pointers refer into value.
    const ParseGraph graph = loadParseGraph(value);
    ASSERT_EQ(graph.vertices.size(), 3u);
    EXPECT_EQ(graph.vertices.begin()->first, -1);
    EXPECT_EQ(*graph.rootVertexId, -1);
    const ParseGraphVertex& root = graph.root();
    // The list [2,-1,2] keeps its duplicate and its self-loop, so the three entries stay as
    // written.
    EXPECT_EQ(root.adjacent->size(), 3u);
    // The root's properties point at the second dictionary inside value's "vertices" list, which
    // is its own vertex entry.
    EXPECT_EQ(root.properties,
              &value.asDictionary().findValue("vertices")->asList()[1].asDictionary());
    // A vertex with no adjacency_list entry has a null adjacent. A vertex whose entry has an empty
    // list has a non-null, empty one.
    EXPECT_EQ(graph.vertex(2).adjacent, nullptr);
    ASSERT_NE(graph.vertex(5).adjacent, nullptr);
    EXPECT_TRUE(graph.vertex(5).adjacent->empty());
    // An unknown id throws std::out_of_range with the map's text, not the loader's runtime_error.
    try {
        graph.vertex(7);
        FAIL() << "no error";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "invalid map<K, T> key");
    }
    // With no root_vertex the optional stays empty, and root() throws instead of returning a
    // vertex.
    const ParseGraph empty = loadParseGraph(json(R"({"vertices":[],"adjacency_list":[]})"));
    EXPECT_FALSE(empty.rootVertexId.has_value());
    EXPECT_THROW(empty.root(), std::out_of_range);
}

// A criterion holds only when the property exists, is a string and equals the value exactly, case
// included. Here "end", a missing token and the number 5 all fail. With several criteria, every
// one must hold.
TEST(ParseGraphTest, VertexMatchesComparesStringPropertiesExactly) {
    const Dynamic value = json(R"({"root_vertex":1,"adjacency_list":[],"vertices":[
        {"id":1,"token":"END"},{"id":2,"token":"end"},{"id":3},{"id":4,"token":5},
        {"id":5,"token":"FORMAT","value":"TEXT"}]})");
    const ParseGraph graph = loadParseGraph(value);
    const SearchCriterion end{"token", "END"};
    EXPECT_TRUE(vertexMatches(graph.vertex(1), end));
    EXPECT_FALSE(vertexMatches(graph.vertex(2), end));
    EXPECT_FALSE(vertexMatches(graph.vertex(3), end));
    EXPECT_FALSE(vertexMatches(graph.vertex(4), end));
    EXPECT_TRUE(vertexMatches(graph.vertex(5), {"token", "FORMAT"}, {"value", "TEXT"}));
    EXPECT_FALSE(vertexMatches(graph.vertex(5), {"token", "FORMAT"}, {"value", "JSON"}));
}

// Root 1 leads to 2, 3, 4 and 5. FORMAT with JSON picks only 2, and 2 leads to the END vertex 4,
// so the chained search ends there.
TEST(ParseGraphTest, FindUniqueAdjacentMovesOrThrowsWithTheCriteria) {
    const Dynamic value = json(R"({"root_vertex":1,
        "vertices":[{"id":1,"token":"BEGIN"},{"id":2,"token":"FORMAT","value":"JSON"},
                    {"id":3,"token":"FORMAT","value":"TEXT"},{"id":4,"token":"END"},
                    {"id":5,"token":"FORMAT","value":"TEXT"},{"id":6,"token":"END"},
                    {"id":7,"token":"WORD"}],
        "adjacency_list":[{"vertex_id":1,"adjacent_vertices":[2,3,4,5]},
                          {"vertex_id":2,"adjacent_vertices":[4]},
                          {"vertex_id":3,"adjacent_vertices":[]},
                          {"vertex_id":7,"adjacent_vertices":[6,6]}]})");
    const ParseGraph graph = loadParseGraph(value);
    ParseGraphVertexRef ref{&graph, &graph.root()};
    EXPECT_EQ(ref.findUniqueAdjacent({"token", "FORMAT"}, {"value", "JSON"})
                  .findUniqueAdjacent({"token", "END"})
                  .vertex->id,
              4);

    // Starts at vertex from and returns the error text, or "no error". A failed search must leave
    // the reference on its starting vertex.
    auto searchError = [&](int64_t from, auto... criteria) {
        ParseGraphVertexRef start{&graph, &graph.vertex(from)};
        try {
            start.findUniqueAdjacent(criteria...);
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(start.vertex->id, from);
            return std::string(error.what());
        }
        return std::string("no error");
    };
    // Vertices 3 and 5 both match, and the message lists each criterion on its own line.
    EXPECT_EQ(searchError(1, SearchCriterion{"token", "FORMAT"}, SearchCriterion{"value", "TEXT"}),
              "more than one node satisfy search criteria:\nkey: token, value:FORMAT\nkey: value, "
              "value:TEXT");
    // Vertex 3 has an empty adjacency list, and vertex 4 has none at all. Both give the same
    // not-found text.
    EXPECT_EQ(searchError(3, SearchCriterion{"token", "END"}),
              "parse-graph node was not found, search criteria:\nkey: token, value:END");
    EXPECT_EQ(searchError(4, SearchCriterion{"token", "END"}),
              "parse-graph node was not found, search criteria:\nkey: token, value:END");
    // Vertex 7 lists 6 twice, and each entry counts, so a single matching vertex still reads as
    // more than one.
    EXPECT_EQ(searchError(7, SearchCriterion{"token", "END"}),
              "more than one node satisfy search criteria:\nkey: token, value:END");
}

}  // namespace
}  // namespace zv::siem::normalizer::logparser
