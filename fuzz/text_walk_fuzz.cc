// The parse walk over TEXT graphs: the input is a parse graph (JSON, as a rules file holds one),
// a NUL byte, and a message body. The graph's token tree is built at both trace levels and the
// body walked through each, plain and traced, over a record with a receive time; what the path's
// tokens stored must write as an event would. Graphs that the builders refuse end the input.
//
// The plain walk is bounded by child links times positions whatever the graph. The traced walk
// reports every attempt and so stays exponential in the body's length on some graphs with a cycle
// (two consuming vertices that are each other's children, with no END reachable): it only walks
// bodies of up to kMaxTracedCyclicBodyBytes through a graph with a cycle.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "normalizer/context/normalization_context.h"
#include "normalizer/context/tracing_normalization_context.h"
#include "normalizer/logparser/parse_graph.h"
#include "normalizer/rules/normalizer_builders.h"
#include "values/json_reader.h"
#include "values/json_writer.h"

using zv::siem::utils::Dynamic;

namespace {

constexpr size_t kMaxTracedCyclicBodyBytes = 16;

// Whether some vertex can reach itself through the adjacency lists (an iterative depth-first
// search with the three colours; ids that name no vertex are passed over).
bool hasCycle(const zv::siem::normalizer::logparser::ParseGraph& graph) {
    enum Colour : uint8_t { kNew, kOpen, kDone };
    std::map<int64_t, Colour> colour;
    for (const auto& [id, vertex] : graph.vertices) colour[id] = kNew;
    struct Frame {
        const zv::siem::normalizer::logparser::ParseGraphVertex* vertex;
        size_t next;
    };
    for (const auto& [start, startVertex] : graph.vertices) {
        if (colour[start] != kNew) continue;
        std::vector<Frame> stack{{&startVertex, 0}};
        colour[start] = kOpen;
        while (!stack.empty()) {
            Frame& frame = stack.back();
            const Dynamic::List* children = frame.vertex->adjacent;
            if (children == nullptr || frame.next == children->size()) {
                colour[frame.vertex->id] = kDone;
                stack.pop_back();
                continue;
            }
            const Dynamic& child = (*children)[frame.next++];
            if (child.kind() != Dynamic::NUMBER) continue;
            const auto found = graph.vertices.find(child.asNumber());
            if (found == graph.vertices.end()) continue;
            if (colour[found->first] == kOpen) return true;
            if (colour[found->first] == kNew) {
                colour[found->first] = kOpen;
                stack.push_back({&found->second, 0});
            }
        }
    }
    return false;
}

Dynamic::Dictionary makeRecord() {
    Dynamic::Dictionary record;
    record.insert(Dynamic::String("recv_time"), Dynamic("2019-03-12T10:11:12Z"));
    return record;
}

// The record written as the event writer writes it: nothing a walk stores may make the writer
// throw, which would end the tool's run.
void writeRecord(const Dynamic::Dictionary& record) {
    std::string written;
    zv::siem::utils::writeCompactJson(record, written);
}

void walkPlain(const zv::siem::normalizer::TextNormalizer& tree, const Dynamic::String& body) {
    Dynamic::Dictionary record = makeRecord();
    zv::siem::utils::BasicNormalizationContext context(record);
    tree.parse(body.data(), body.end(), context);
    writeRecord(record);
}

void walkTraced(const zv::siem::normalizer::TextNormalizer& tree, const Dynamic::String& body) {
    Dynamic::Dictionary record = makeRecord();
    std::ostringstream trace;
    zv::siem::utils::TracingNormalizationContext context(record, trace);
    tree.parse(body.data(), body.end(), context);
    writeRecord(record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto [graphText, bodyBytes] =
        zv::siem::fuzz::splitAtNul(zv::siem::fuzz::bytesOf(data, size));
    Dynamic seed;
    const Dynamic graphValue =
        zv::siem::utils::parseJson(graphText.data(), graphText.size(), seed, false);
    if (graphValue.kind() != Dynamic::DICTIONARY) return 0;
    const Dynamic::String body(bodyBytes.data(), bodyBytes.size());
    std::unique_ptr<zv::siem::normalizer::TextNormalizer> plain;
    std::unique_ptr<zv::siem::normalizer::TextNormalizer> traced;
    try {
        const zv::siem::normalizer::logparser::ParseGraph graph =
            zv::siem::normalizer::logparser::loadParseGraph(graphValue);
        plain = zv::siem::normalizer::buildTextNormalizer(graph, 0);
        if (bodyBytes.size() <= kMaxTracedCyclicBodyBytes || !hasCycle(graph)) {
            traced = zv::siem::normalizer::buildTextNormalizer(graph, 1);
        }
    } catch (const std::runtime_error&) {
        return 0;  // a graph that the loader or the builders refuse
    } catch (const std::out_of_range&) {
        return 0;  // a graph without vertices, as the builders document
    }
    if (plain == nullptr) return 0;
    // The walk and the stores throw nothing: an exception here escapes and is a finding.
    walkPlain(*plain, body);
    if (traced != nullptr) walkTraced(*traced, body);
    return 0;
}
