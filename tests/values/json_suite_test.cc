// Runs the reader over the JSONTestSuite parsing files: "n_" texts must give NIL, "y_" texts with
// an object or array at the root must read, write back and read again to an equal value, and
// "i_" texts may go either way but must do so safely.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "values/json_reader.h"
#include "values/json_writer.h"

namespace zv::siem::utils {
namespace {

namespace fs = std::filesystem;

// The macro must expand to a string literal, since it is joined to the suffix by adjacent-literal
// concatenation at compile time.
const fs::path kSuite = BRENNICK_SHARED_DATA "/JSONTestSuite/test_parsing/";

struct SuiteFile {
    std::string name;
    std::string text;
};

// Reads each file whose name starts with the prefix, whole and in binary so that line endings and
// every byte reach the reader unchanged. The result is sorted by name because directory_iterator
// gives no set order, so failures are reported in the same order on each run.
std::vector<SuiteFile> filesStartingWith(const std::string& prefix) {
    std::vector<SuiteFile> files;
    for (const auto& entry : fs::directory_iterator(kSuite)) {
        const std::string name = entry.path().filename().string();
        // rfind from position 0 can only match at the start, so this is a prefix test:
        // "n_x.json".rfind("n_", 0) is 0, while "yn_x.json" gives npos.
        if (name.rfind(prefix, 0) != 0) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files.push_back({name, std::string(std::istreambuf_iterator<char>(in), {})});
    }
    std::sort(files.begin(), files.end(),
              [](const SuiteFile& a, const SuiteFile& b) { return a.name < b.name; });
    return files;
}

Dynamic read(const std::string& text) {
    // A fresh default seed on each call, so nothing read from one file reaches the next.
    Dynamic seed;
    return parseJson(text.data(), text.size(), seed, false);
}

bool rootIsContainer(const std::string& text) {
    // Only the first byte that is not JSON whitespace decides: "  [1]" gives true, while "1" or a
    // text made only of spaces gives false.
    const size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string::npos && (text[first] == '{' || text[first] == '[');
}

class JsonSuiteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!fs::is_directory(kSuite)) GTEST_SKIP() << "JSONTestSuite not found at " << kSuite;
    }
};

TEST_F(JsonSuiteTest, RejectedTextsGiveNil) {
    const std::vector<SuiteFile> files = filesStartingWith("n_");
    ASSERT_FALSE(files.empty());
    for (const SuiteFile& file : files) {
        EXPECT_EQ(read(file.text).kind(), Dynamic::NIL) << file.name;
    }
}

TEST_F(JsonSuiteTest, AcceptedDocumentsWriteBackAndReadEqual) {
    const std::vector<SuiteFile> files = filesStartingWith("y_");
    ASSERT_FALSE(files.empty());
    size_t documents = 0;
    for (const SuiteFile& file : files) {
        const Dynamic value = read(file.text);
        // Accepted texts with a scalar at the root must still read as NIL, so the reader takes
        // only an object or an array as a document.
        if (!rootIsContainer(file.text)) {
            EXPECT_EQ(value.kind(), Dynamic::NIL) << file.name;
            continue;
        }
        ++documents;
        ASSERT_NE(value.kind(), Dynamic::NIL) << file.name;
        std::string written;
        writeCompactJson(value, written);
        // The check is by Dynamic equality after the second read, not by text, so any valid
        // spelling of the same value passes.
        EXPECT_TRUE(read(written) == value) << file.name << " wrote " << written;
    }
    // Keeps the test from passing with nothing checked, for example if every file were taken to
    // have a scalar root.
    EXPECT_GT(documents, 80u);
}

TEST_F(JsonSuiteTest, ImplementationDefinedTextsReadSafely) {
    const std::vector<SuiteFile> files = filesStartingWith("i_");
    ASSERT_FALSE(files.empty());
    for (const SuiteFile& file : files) {
        const Dynamic value = read(file.text);
        // NIL is an allowed outcome here; only values that did read are written back, and the
        // write must give some text.
        if (value.kind() == Dynamic::NIL) continue;
        std::string written;
        writeCompactJson(value, written);
        EXPECT_FALSE(written.empty()) << file.name;
    }
}

}  // namespace
}  // namespace zv::siem::utils
