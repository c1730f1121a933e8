/*
 * Reads the rules file whole, parses it as JSON and splits off "_build_info", whose two version
 * strings must be non-empty. If no graph is named "", the remaining graphs are wrapped as the
 * single graph "". The result carries the graphs, the build info as text and both versions. Each
 * check runs before the result is filled, so a fault throws std::runtime_error and nothing partial
 * escapes.
 */
#include "normalizer/rules/load_rules.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "values/json_reader.h"
#include "values/value_text.h"

namespace zv::siem::normalizer {

using utils::Dynamic;

namespace {

// Removed from the dictionary before it is returned, so no graph can carry this name.
constexpr const char* kBuildInfoKey = "_build_info";

// The text of a required, non-empty string member of the build info.
Dynamic::String requiredText(const Dynamic::Dictionary& buildInfo, const char* key,
                             const char* error) {
    // An empty result throws the caller's message, whether the member held an empty string or fell
    // back to the default.
    Dynamic::String text = utils::lookupStringOr(buildInfo.findValue(key), Dynamic::String());
    if (text.empty()) throw std::runtime_error(error);
    return text;
}

}  // namespace

std::string readWholeFile(const std::string& path) {
    // Binary mode passes the bytes through unchanged, with no newline translation.
    std::ifstream file(path, std::ios::in | std::ios::binary);
    if (file.fail()) throw std::runtime_error("file not found: " + path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

LoadedRules loadNormalizationRules(const std::string& path) {
    Dynamic parsed;
    {
        const std::string text = readWholeFile(path);
        Dynamic seed{Dynamic::Dictionary()};
        parsed = utils::parseJson(text.data(), text.size(), seed, false);
    }
    // The dictionary is moved out, so parsed is spent from here on.
    Dynamic::Dictionary rules = std::move(parsed.asDictionary());

    const auto buildInfoEntry = rules.find(kBuildInfoKey);
    if (buildInfoEntry == rules.end()) {
        throw std::runtime_error(
            "loading of normalization rules, '_build_info' entry does not exist");
    }
    if (buildInfoEntry->value.kind() != Dynamic::DICTIONARY) {
        throw std::runtime_error(
            "loading of normalization rules, '_build_info' entry has inacceptable format");
    }
    // Moved out before the erase, which invalidates the entry that still refers to it.
    Dynamic buildInfo = std::move(buildInfoEntry->value);
    rules.erase(buildInfoEntry);

    // A file of one graph needs no name for it: the whole rest is the graph "".
    if (!rules.contains(Dynamic::String())) {
        Dynamic::Dictionary wrapped;
        wrapped.insert(Dynamic::String(), Dynamic(std::move(rules)));
        rules = std::move(wrapped);
    }

    // info refers into buildInfo, which stays alive until it is turned into text below.
    const Dynamic::Dictionary& info = buildInfo.asDictionary();
    Dynamic::String version = requiredText(
        info, "version",
        "loading of normalization rules, '_build_info.version' field does not exist or have "
        "inacceptable format/value");
    Dynamic::String taxonomyVersion = requiredText(
        info, "taxonomy_version",
        "loading of normalization rules, '_build_info.taxonomy_version' field does not exist or "
        "have inacceptable format/value");

    LoadedRules loaded;
    loaded.rules = Dynamic(std::move(rules));
    loaded.buildInfoText = utils::toText(buildInfo);
    loaded.taxonomyVersion = std::move(taxonomyVersion);
    loaded.version = std::move(version);
    return loaded;
}

}  // namespace zv::siem::normalizer
