// Test support for the normalizer proper: formula and parse-graph JSON written as the rules file
// holds them, rules files written to a temporary path, and one message normalized into the exact
// event line the tool would print.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "normalizer/normalizer_runner.h"
#include "normalizer/rules/load_rules.h"
#include "support/formula_json.h"
#include "values/dynamic.h"

namespace zv::siem::normalizer::testing {

// The builders of formula JSON (quote, text, var, call, assign, ...) come from the shared test
// support.
using namespace zv::siem::testing::formula;

// "time" = epoch_to_datetime(the record's field).
Json timeFrom(const std::string& secondsField);

// A vertex object: id, token, and further members given as JSON text ("\"value\":\"JSON\"").
Json vertex(int64_t id, const std::string& token, const std::string& members = "");
// A parse graph of the vertices with the (parent, children) adjacency entries and the root.
Json graph(std::initializer_list<Json> vertices,
           std::initializer_list<std::pair<int64_t, std::initializer_list<int64_t>>> adjacency,
           int64_t root);
// BEGIN 1 -> FORMAT 2 of the type -> END 3 with the formula.
Json structuredGraph(const std::string& type, const Json& formula);
// The "_build_info" member and the named graphs as one rules file text.
Json rulesFile(std::initializer_list<std::pair<std::string, Json>> graphs);

// Loads the rules from a temporary file, which is removed also when loading throws.
LoadedRules loadRulesText(const Json& rules);
// The text of the error that building a basic runner over the rules throws; "" when none.
std::string runnerError(const Json& rules);

struct Outcome {
    NormalizationStatus status;
    // The record as the compact JSON line.
    std::string event;
};
// Normalizes the message (JSON text of an object) with the runner.
Outcome normalizeMessage(NormalizerRunner& runner, const std::string& message);
utils::Dynamic parseObject(const std::string& json);

}  // namespace zv::siem::normalizer::testing
