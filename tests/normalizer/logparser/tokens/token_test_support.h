// Helpers of the token tests: properties from JSON text, and one loop that runs a token's match
// and store over a table of texts.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "normalizer/logparser/text_parse_tree_node.h"
#include "normalizer/support/record_context.h"
#include "support/thrown_text.h"
#include "values/json_reader.h"
#include "values/value_text.h"

namespace zv::siem::normalizer::logparser::core {

inline utils::Dynamic properties(const std::string& json) {
    utils::Dynamic seed;
    utils::Dynamic value = utils::parseJson(json.data(), json.size(), seed, false);
    if (value.kind() != utils::Dynamic::DICTIONARY) throw std::logic_error("bad JSON: " + json);
    return value;
}

// One text at the token's position: what match consumes (nullopt: no match) and what store leaves
// under "r" as its text (nullopt: the consumed text; "<none>": nothing stored).
struct TokenRow {
    std::string text;
    std::optional<std::string> consumed;
    std::optional<std::string> stored = std::nullopt;
};

inline void checkRows(const TextParseTreeNode& token, const std::vector<TokenRow>& rows) {
    for (const TokenRow& row : rows) {
        SCOPED_TRACE("text: '" + row.text + "'");
        utils::Dynamic::Dictionary record;
        normalizer::testing::RecordContext context(record);
        const char* begin = row.text.data();
        const char* end = begin + row.text.size();
        const MatchResult result = token.match(begin, end, context);
        ASSERT_EQ(result.matched, row.consumed.has_value());
        if (!result.matched) continue;
        ASSERT_TRUE(begin <= result.position && result.position <= end);
        EXPECT_EQ(std::string(begin, result.position), *row.consumed);
        if (!token.hasReference()) continue;
        token.store(begin, result.position, context);
        const utils::Dynamic* stored = record.findValue(utils::Dynamic::String("r"));
        const std::string text =
            stored ? std::string(utils::toText(*stored).view()) : std::string("<none>");
        EXPECT_EQ(text, row.stored.value_or(*row.consumed));
    }
}

// The text of the std::runtime_error that building throws, or "no error".
template <class Build>
std::string buildError(Build&& build) {
    return zv::siem::testing::thrownText<std::runtime_error>(build);
}

}  // namespace zv::siem::normalizer::logparser::core
