// Loading the rules file: one JSON object holding "_build_info" (with the non-empty strings
// "version" and "taxonomy_version") and the parse graphs by name. A file without a member named ""
// is one graph, named "". The graphs themselves are not checked here; the NormalizerSet does that.
// Every fault is a std::runtime_error with a fixed text; nothing is returned partially.
#pragma once

#include <string>

#include "values/dynamic.h"

namespace zv::siem::normalizer {

struct LoadedRules {
    // DICTIONARY: graph name to parse-graph value; always holds "", never "_build_info".
    utils::Dynamic rules;
    // "_build_info" as compact JSON.
    utils::Dynamic::String buildInfoText;
    utils::Dynamic::String taxonomyVersion;
    utils::Dynamic::String version;
};

LoadedRules loadNormalizationRules(const std::string& path);

// The file's bytes, whole. Throws "file not found: " + path when it cannot be opened.
std::string readWholeFile(const std::string& path);

}  // namespace zv::siem::normalizer
