// The parse walk over OpenSSH syslog lines (loghub sample): a syslog prefix, then a few alternative
// message shapes sharing a tail, and a catch-all. Every token stores into the record, as on the
// successful path of a real rule. Reports lines and bytes per second; skips without the data.
#include <benchmark/benchmark.h>

#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "normalizer/logparser/parse_graph.h"
#include "normalizer/logparser/text_parse_tree.h"
#include "normalizer/logparser/token_properties.h"
#include "normalizer/logparser/tokens/address_tokens.h"
#include "normalizer/logparser/tokens/csv_token.h"
#include "normalizer/logparser/tokens/end_token.h"
#include "normalizer/logparser/tokens/format_token.h"
#include "normalizer/logparser/tokens/hostname_token.h"
#include "normalizer/logparser/tokens/key_value_token.h"
#include "normalizer/logparser/tokens/number_token.h"
#include "normalizer/logparser/tokens/pattern_tokens.h"
#include "normalizer/logparser/tokens/rest_token.h"
#include "normalizer/logparser/tokens/string_token.h"
#include "normalizer/logparser/tokens/until_token.h"
#include "normalizer/logparser/tokens/word_token.h"
#include "normalizer/support/fake_formula.h"
#include "normalizer/support/record_context.h"

namespace {

using zv::siem::normalizer::testing::FakeFormula;
using zv::siem::normalizer::testing::RecordContext;
using zv::siem::utils::Dynamic;
namespace lp = zv::siem::normalizer::logparser;
namespace core = zv::siem::normalizer::logparser::core;

// Builds a parse-graph value vertex by vertex.
class GraphBuilder {
  public:
    // Without references the walk only matches: the share of the stores shows as the difference.
    explicit GraphBuilder(bool references) : references_(references) {}

    // Builds a parse graph as a Dynamic with GraphBuilder, loads it, and makes one token per
    // vertex through makeToken and buildTree. It then times TextParseTree::parse over every line
    // of the sample file. GraphBuilder hands out ids from 1 in call order, keeps each vertex's
    // properties and collects parent-to-child links; graph() assembles the vertices, the adjacency
    // list and the root. Before timing, every line must reach an END, and at most one in twenty
    // may reach the catch-all. The benchmark argument chooses whether capturing vertices get a
    // reference.
    int64_t add(const char* token,
                std::initializer_list<std::pair<const char*, Dynamic>> extra = {}) {
        Dynamic::Dictionary vertex;
        const int64_t id = next_++;
        vertex.insert(Dynamic::String("id"), Dynamic(id));
        vertex.insert(Dynamic::String("token"), Dynamic(token));
        for (const auto& [key, value] : extra) vertex.insert(Dynamic::String(key), value);
        vertices_.emplace_back(std::move(vertex));
        return id;
    }
    // A WORD vertex with a value property and no reference property.
    int64_t word(const char* value) { return add("WORD", {{"value", Dynamic(value)}}); }
    // With references off, the reference is the empty string, so the vertex has the same shape in
    // both modes.
    int64_t capture(const char* token, const char* reference) {
        return add(token, {{"reference", Dynamic(references_ ? reference : "")}});
    }
    // The formula dictionary holds only the name. The check in BM_ParseWalkOpenSsh reads it back
    // from the FakeFormula to count catch-all lines.
    int64_t end(const char* name) {
        Dynamic::Dictionary formula;
        formula.insert(Dynamic::String("name"), Dynamic(name));
        return add("END", {{"formula", Dynamic(std::move(formula))}});
    }
    // Links each vertex to the next one; returns the last.
    int64_t chain(std::initializer_list<int64_t> ids) {
        // previous points into the list's own elements, which live until the call returns.
        // Chaining an id that is already linked elsewhere gives it a second parent, which is how
        // shared tails are built.
        const int64_t* previous = nullptr;
        for (const int64_t& id : ids) {
            if (previous) link(*previous, id);
            previous = &id;
        }
        return *previous;
    }
    // Repeated links are appended again, not merged.
    void link(int64_t parent, int64_t child) { adjacency_[parent].emplace_back(child); }

    Dynamic graph(int64_t root) {
        Dynamic::List adjacency;
        // adjacency_ is a std::map, so the adjacency list comes out in ascending vertex id.
        // Vertices that were never given a child get no entry.
        for (auto& [id, children] : adjacency_) {
            Dynamic::Dictionary entry;
            entry.insert(Dynamic::String("vertex_id"), Dynamic(id));
            entry.insert(Dynamic::String("adjacent_vertices"), Dynamic(children));
            adjacency.emplace_back(std::move(entry));
        }
        Dynamic::Dictionary graph;
        graph.insert(Dynamic::String("vertices"), Dynamic(vertices_));
        graph.insert(Dynamic::String("adjacency_list"), Dynamic(std::move(adjacency)));
        graph.insert(Dynamic::String("root_vertex"), Dynamic(root));
        return Dynamic(std::move(graph));
    }

  private:
    bool references_;
    // Ids start at 1 and go up by one with each add.
    int64_t next_ = 1;
    Dynamic::List vertices_;
    // Children per parent, in the order link was called.
    std::map<int64_t, Dynamic::List> adjacency_;
};

// Chooses the token class by the token property; any keyword not listed here throws.
std::unique_ptr<core::TextParseTreeNode> makeToken(const Dynamic::Dictionary& properties) {
    const std::string keyword = core::stringProperty(&properties, "token").toStdString();
    const auto* p = &properties;
    if (keyword == "FORMAT") return std::make_unique<core::FormatToken>(p);
    if (keyword == "END")
        return std::make_unique<core::EndToken>(p,
                                                zv::siem::normalizer::testing::fakeFormulaMaker());
    if (keyword == "WORD") return std::make_unique<core::WordToken>(p);
    if (keyword == "NUMBER") return std::make_unique<core::NumberToken>(p);
    if (keyword == "STRING") return std::make_unique<core::StringToken>(p);
    if (keyword == "REST") return std::make_unique<core::RestToken>(p);
    if (keyword == "IPV4") return std::make_unique<core::IPv4Token>(p);
    if (keyword == "HOSTNAME") return std::make_unique<core::HostnameToken>(p);
    if (keyword == "KEYVALUE") return std::make_unique<core::KeyValueToken>(p);
    if (keyword == "TIME_HHMMSS") return std::make_unique<core::TimeHHMMSSToken>(p);
    throw std::runtime_error(std::string("bench graph: no token ").append(keyword));
}

// Depth-first, one token per vertex, children linked after their subtree is built.
void buildTree(const lp::ParseGraph& graph, const lp::ParseGraphVertex& vertex,
               core::TokenMap& tokens, std::set<int64_t>& visited) {
    // A vertex reached through a second parent is built only once. The early return still lets
    // that parent link to it, on the line after the recursive call.
    if (!visited.insert(vertex.id).second) return;
    tokens.emplace(vertex.id, makeToken(*vertex.properties));
    // Vertices with no children, such as END, have no adjacency entry.
    if (!vertex.adjacent) return;
    for (const Dynamic& childId : *vertex.adjacent) {
        buildTree(graph, graph.vertex(childId.asNumber()), tokens, visited);
        // The child's subtree is complete before the child is linked to this vertex.
        tokens.at(vertex.id)->addChild(*tokens.at(childId.asNumber()));
    }
}

Dynamic openSshGraph(bool references) {
    GraphBuilder g(references);
    const int64_t begin = g.add("BEGIN");
    const int64_t format = g.add("FORMAT", {{"value", Dynamic("TEXT")}});
    g.link(begin, format);
    // The shared prefix is month, day, time, host, the literal sshd[, the pid and ]:. chain
    // returns the id of that last word, from which every message shape hangs.
    const int64_t prefix = g.chain({format, g.capture("WORD", "month"), g.capture("NUMBER", "day"),
                                    g.capture("TIME_HHMMSS", "time"), g.capture("WORD", "host"),
                                    g.word("sshd["), g.capture("NUMBER", "pid"), g.word("]:")});

    // "from <ip> port <port> ssh2", shared by the password messages.
    const int64_t from = g.word("from");
    g.chain({from, g.capture("IPV4", "src.ip"), g.word("port"), g.capture("NUMBER", "src.port"),
             g.word("ssh2"), g.end("password")});

    const int64_t failed = g.chain({prefix, g.word("Failed")});
    const int64_t method = g.capture("WORD", "method");
    // Failed, a method and for, then a split into an invalid-user form and a plain user form, both
    // joining the from tail.
    const int64_t forWord = g.chain({failed, method, g.word("for")});
    g.chain({forWord, g.word("invalid"), g.word("user"), g.capture("STRING", "user"), from});
    g.chain({forWord, g.capture("STRING", "user"), from});
    g.chain({prefix, g.word("Accepted"), g.capture("WORD", "method"), g.word("for"),
             g.capture("STRING", "user"), from});

    const int64_t pam = g.chain({prefix, g.word("pam_unix(sshd:auth):")});
    // KEYVALUE uses a space as kv_comma, and its reference follows the same on/off choice as
    // capture.
    g.chain({pam, g.word("authentication"), g.word("failure;"),
             g.add("KEYVALUE",
                   {{"kv_comma", Dynamic(" ")}, {"reference", Dynamic(references ? "auth" : "")}}),
             g.end("pam")});
    g.chain({pam, g.word("check"), g.word("pass;"), g.capture("REST", "reason"), g.end("pam")});

    g.chain({prefix, g.word("Received"), g.word("disconnect"), g.word("from"),
             g.capture("IPV4", "src.ip"), g.word(":"), g.capture("NUMBER", "code"), g.word(":"),
             g.capture("REST", "reason"), g.end("disconnect")});
    g.chain({prefix, g.word("input_userauth_request:"), g.word("invalid"), g.word("user"),
             g.capture("STRING", "user"), g.word("[preauth]"), g.end("invalid")});
    g.chain({prefix, g.word("Invalid"), g.word("user"), g.capture("STRING", "user"), g.word("from"),
             g.capture("IPV4", "src.ip"), g.end("invalid")});
    g.chain({prefix, g.word("reverse"), g.word("mapping"), g.word("checking"),
             g.word("getaddrinfo"), g.word("for"), g.capture("HOSTNAME", "src.host"), g.word("["),
             g.capture("IPV4", "src.ip"), g.word("]"), g.capture("REST", "reason"),
             g.end("reverse")});
    g.chain({prefix, g.word("Connection"), g.word("closed"), g.word("by"),
             g.capture("IPV4", "src.ip"), g.word("[preauth]"), g.end("closed")});
    // The catch-all: REST takes whatever follows the prefix and ends at other, which the check
    // counts.
    g.chain({prefix, g.capture("REST", "message"), g.end("other")});
    return g.graph(begin);
}

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// state.range(0): 1 with references (the walk as rules use it), 0 matching only.
void BM_ParseWalkOpenSsh(benchmark::State& state) {
    const std::vector<std::string> lines =
        readLines(std::string(BRENNICK_SHARED_DATA) + "/loghub/OpenSSH/OpenSSH_2k.log");
    if (lines.empty()) {
        state.SkipWithError("loghub OpenSSH sample not found");
        return;
    }
    // A nonzero range(0) gives every capturing vertex its reference.
    const Dynamic graphValue = openSshGraph(state.range(0) != 0);
    const lp::ParseGraph graph = lp::loadParseGraph(graphValue);
    lp::ParseGraphVertexRef ref{&graph, &graph.root()};
    // The FORMAT vertex under the root whose value is TEXT; its id is handed to the tree with the
    // tokens.
    const int64_t formatId =
        ref.findUniqueAdjacent({"token", "FORMAT"}, {"value", "TEXT"}).vertex->id;
    core::TokenMap tokens;
    std::set<int64_t> visited;
    buildTree(graph, *ref.vertex, tokens, visited);
    const core::TextParseTree tree(std::move(tokens), formatId);

    Dynamic::Dictionary record;
    // The context writes into record. record is cleared before each line, so stores from one line
    // never carry into the next.
    RecordContext context(record);
    // Check once that every line matches and that the catch-all takes only the rare shapes.
    size_t caughtAll = 0;
    for (const std::string& line : lines) {
        record.clear();
        // Null when no path through the tree matched the line.
        const auto* program = tree.parse(line.data(), line.data() + line.size(), context);
        if (!program) {
            const std::string message = std::string("no match: ").append(line);
            state.SkipWithError(message.c_str());
            return;
        }
        // Programs come from fakeFormulaMaker, so each is a FakeFormula whose value is the reached
        // END's formula dictionary.
        const Dynamic& name =
            *static_cast<const FakeFormula*>(program)->value.asDictionary().findValue(
                Dynamic::String("name"));
        if (name.asString() == "other") ++caughtAll;
    }
    // Integer division: with 2000 lines, more than 100 catch-all lines skips the run.
    if (caughtAll > lines.size() / 20) {
        state.SkipWithError("the graph misses common message shapes");
        return;
    }

    // getline drops the newline, so bytes per second counts line contents only.
    size_t bytes = 0;
    for (const std::string& line : lines) bytes += line.size();
    for (auto _ : state) {
        for (const std::string& line : lines) {
            record.clear();
            benchmark::DoNotOptimize(tree.parse(line.data(), line.data() + line.size(), context));
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * lines.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["catch_all"] = static_cast<double>(caughtAll);
}
// stores=1 gives captures their references; stores=0 only matches.
BENCHMARK(BM_ParseWalkOpenSsh)->ArgName("stores")->Arg(1)->Arg(0);

}  // namespace
