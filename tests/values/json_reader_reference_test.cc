// The reader against RapidJSON's document parse, the slow and obvious reading of the same text,
// over the JSONTestSuite files and random edits of them: both must accept and refuse the same
// texts and read the same names, strings, integers and literals. Texts where the two differ by
// design are left out: a scalar at the root, a repeated name (merged here), non-integer numbers
// (read as their nearest double here) and texts that could nest past kMaxJsonDepth.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "values/json_reader.h"

namespace zv::siem::utils {
namespace {

namespace fs = std::filesystem;

const fs::path kParsingSuite = BRENNICK_SHARED_DATA "/JSONTestSuite/test_parsing/";

int64_t throughDouble(double value) {
    if (value >= 9223372036854775808.0) return INT64_MAX;
    return static_cast<int64_t>(value);
}

// The value RapidJSON's document holds, as the reader should build it; false for a document
// outside the comparison.
bool convert(const rapidjson::Value& value, size_t depth, Dynamic& out) {
    if (value.IsObject() || value.IsArray()) {
        if (++depth > kMaxJsonDepth) return false;
    }
    if (value.IsObject()) {
        Dynamic::Dictionary dictionary;
        std::set<std::string_view> names;
        for (const auto& member : value.GetObject()) {
            const std::string_view name(member.name.GetString(), member.name.GetStringLength());
            if (!names.insert(name).second) return false;
            Dynamic element;
            if (!convert(member.value, depth, element)) return false;
            dictionary.insert(Dynamic::String(name.data(), name.size()), std::move(element));
        }
        out = Dynamic(std::move(dictionary));
    } else if (value.IsArray()) {
        Dynamic::List list;
        for (const auto& element : value.GetArray()) {
            list.emplace_back();
            if (!convert(element, depth, list.back())) return false;
        }
        out = Dynamic(std::move(list));
    } else if (value.IsString()) {
        out = Dynamic(Dynamic::String(value.GetString(), value.GetStringLength()));
    } else if (value.IsBool()) {
        out = Dynamic(value.GetBool());
    } else if (value.IsNull()) {
        out = Dynamic();
    } else if (value.IsInt() || value.IsUint()) {
        out = Dynamic(value.IsInt() ? int64_t{value.GetInt()} : int64_t{value.GetUint()});
    } else if (value.IsInt64()) {
        out = Dynamic(throughDouble(static_cast<double>(value.GetInt64())));
    } else if (value.IsUint64()) {
        out = Dynamic(throughDouble(static_cast<double>(value.GetUint64())));
    } else {
        return false;  // a double
    }
    return true;
}

std::vector<std::string> suiteTexts() {
    std::vector<std::string> texts;
    for (const auto& entry : fs::directory_iterator(kParsingSuite)) {
        std::ifstream in(entry.path(), std::ios::binary);
        texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::sort(texts.begin(), texts.end());
    return texts;
}

TEST(JsonReaderReferenceTest, AgreesWithTheDocumentParseOnSuiteTextsAndEditsOfThem) {
    if (!fs::is_directory(kParsingSuite))
        GTEST_SKIP() << "JSONTestSuite not found at " << kParsingSuite;
    std::vector<std::string> texts = suiteTexts();
    ASSERT_FALSE(texts.empty());
    // Edits that reach the grammar's corners: escapes, surrogates, literals, control bytes.
    const std::string alphabet = "{}[]\",:\\u0123456789abcdefDd ntrl-+.eE\t\n\x01\x80\xff";
    std::mt19937 random(20261214);
    const size_t originals = texts.size();
    for (int round = 0; round < 20; ++round) {
        for (size_t i = 0; i < originals; ++i) {
            std::string text = texts[i];
            if (text.size() > 4096) continue;
            for (int edit = 1 + static_cast<int>(random() % 3); edit > 0; --edit) {
                const size_t at = random() % (text.size() + 1);
                const char c = alphabet[random() % alphabet.size()];
                switch (random() % 3) {
                    case 0:
                        text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c);
                        break;
                    case 1:
                        if (at < text.size()) text.erase(at, 1);
                        break;
                    default:
                        if (at < text.size()) text[at] = c;
                }
            }
            texts.push_back(std::move(text));
        }
    }
    size_t compared = 0;
    size_t accepted = 0;
    for (const std::string& text : texts) {
        // The document parse recurses once per level: texts that might nest deeper than the
        // reader's limit stay out (they fail here by the limit, tested elsewhere).
        if (std::count_if(text.begin(), text.end(), [](char c) { return c == '[' || c == '{'; }) >
            static_cast<std::ptrdiff_t>(kMaxJsonDepth)) {
            continue;
        }
        rapidjson::Document document;
        // Through the NUL-terminated text: it ends at its first NUL, as the reader's does, and a
        // byte-order mark is text like any other (the length form would skip one).
        document.Parse(text.c_str());
        Dynamic expected;
        if (!document.HasParseError()) {
            if (!document.IsObject() && !document.IsArray()) continue;
            if (!convert(document, 0, expected)) continue;
        }
        Dynamic seed;
        const Dynamic read = parseJson(text.data(), text.size(), seed, false);
        ++compared;
        if (document.HasParseError()) {
            EXPECT_EQ(read.kind(), Dynamic::NIL) << "accepted: " << text;
        } else {
            ++accepted;
            EXPECT_TRUE(read == expected) << "read differently: " << text;
        }
    }
    // The comparison covers a good share of both outcomes.
    EXPECT_GT(accepted, 400u);
    EXPECT_GT(compared - accepted, 1000u);
}

}  // namespace
}  // namespace zv::siem::utils
