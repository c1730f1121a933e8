/*
 * Writes rules-file JSON as plain strings: vertices nest into graphs, graphs into a rules file,
 * and the rules file is written to a temporary file and read back through the real loader.
 * runnerError and normalizeMessage sit on top of loading, building a runner and reporting a thrown
 * text or a status with the record as compact JSON. Members and formulas are pasted in unchanged,
 * so callers must pass valid JSON text.
 */
#include "rules_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/temp_file.h"
#include "support/thrown_text.h"
#include "values/json_reader.h"
#include "values/json_writer.h"

namespace zv::siem::normalizer::testing {

using utils::Dynamic;

namespace {

// The comma goes in only once out is non-empty, so an empty leading part adds nothing.
Json join(std::initializer_list<Json> parts) {
    Json out;
    for (const Json& part : parts) {
        if (!out.empty()) out += ',';
        out += part;
    }
    return out;
}

}  // namespace

Json timeFrom(const std::string& secondsField) {
    return assign("time", call("epoch_to_datetime", {var(secondsField)}));
}

Json vertex(int64_t id, const std::string& token, const std::string& members) {
    Json out = R"({"id":)" + std::to_string(id) + R"(,"token":)" + quote(token);
    // Members are pasted raw after a comma. vertex(1, "BEGIN") gives {"id":1,"token":"BEGIN"}.
    if (!members.empty()) out += "," + members;
    return out + "}";
}

Json graph(std::initializer_list<Json> vertices,
           std::initializer_list<std::pair<int64_t, std::initializer_list<int64_t>>> adjacency,
           int64_t root) {
    Json entries;
    // {{1, {2}}, {2, {3}}} becomes
    // [{"vertex_id":1,"adjacent_vertices":[2]},{"vertex_id":2,"adjacent_vertices":[3]}]. Repeated
    // children are kept, which the doubled-child tests rely on.
    for (const auto& [parent, children] : adjacency) {
        if (!entries.empty()) entries += ',';
        Json ids;
        for (const int64_t child : children) {
            if (!ids.empty()) ids += ',';
            ids += std::to_string(child);
        }
        entries +=
            R"({"vertex_id":)" + std::to_string(parent) + R"(,"adjacent_vertices":[)" + ids + "]}";
    }
    return R"({"vertices":[)" + join(vertices) + R"(],"adjacency_list":[)" + entries +
           R"(],"root_vertex":)" + std::to_string(root) + "}";
}

Json structuredGraph(const std::string& type, const Json& formula) {
    return graph({vertex(1, "BEGIN"), vertex(2, "FORMAT", R"("value":)" + quote(type)),
                  vertex(3, "END", R"("formula":)" + formula)},
                 {{1, {2}}, {2, {3}}}, 1);
}

Json rulesFile(std::initializer_list<std::pair<std::string, Json>> graphs) {
    Json out = R"({"_build_info":{"version":"1.2.3","taxonomy_version":"7.0"})";
    // Each graph is written as a member keyed by its quoted name, after _build_info.
    for (const auto& [name, value] : graphs) out += "," + quote(name) + ":" + value;
    return out + "}";
}

LoadedRules loadRulesText(const Json& rules) {
    const zv::siem::testing::TempFile file("rules.json");
    // The temporary stream flushes and closes at the end of this statement, before loading reads
    // the file.
    std::ofstream(file.path(), std::ios::binary) << rules;
    return loadNormalizationRules(file.path());
}

std::string runnerError(const Json& rules) {
    return zv::siem::testing::thrownText([&] { makeBasicRunner(loadRulesText(rules)); }, "");
}

Dynamic parseObject(const std::string& json) {
    Dynamic seed;
    // A message that is not a JSON object throws invalid_argument carrying its text.
    Dynamic value = utils::parseJson(json.data(), json.size(), seed, false);
    if (value.kind() != Dynamic::DICTIONARY) throw std::invalid_argument("not an object: " + json);
    return value;
}

Outcome normalizeMessage(NormalizerRunner& runner, const std::string& message) {
    Dynamic record = parseObject(message);
    // normalize changes the record in place, so the event written next is the record after
    // normalization.
    const NormalizationStatus status = runner.normalize(record.asDictionary());
    std::string event;
    utils::writeCompactJson(record, event);
    return {status, event};
}

}  // namespace zv::siem::normalizer::testing
