// Upper- and lower-casing: ASCII texts take a path of their own, which must give what the case
// library gives for them.
#include "qzinterpreter/vm/case_conversion.h"

#include <gtest/gtest.h>
#include <unicode/ucasemap.h>

#include <string>
#include <vector>

namespace zv::siem::qzinterpreter {
namespace {

using utils::Dynamic;

using CaseConversion = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t,
                                   UErrorCode*);

// The library's own answer, through a case map of the same locale.
std::string libraryCase(const std::string& text, CaseConversion convert) {
    std::vector<char> buffer(text.size() * 3 + 1);
    UErrorCode error = U_ZERO_ERROR;
    const int32_t length = convert(caseMap(), buffer.data(), static_cast<int32_t>(buffer.size()),
                                   text.data(), static_cast<int32_t>(text.size()), &error);
    EXPECT_FALSE(U_FAILURE(error)) << text;
    return std::string(buffer.data(), static_cast<size_t>(length));
}

TEST(CaseConversionTest, AsciiTextsCaseAsTheLibraryCasesThem) {
    std::vector<std::string> texts = {"", "Hello World", "ALLOW", "drop", "Mixed-Case_09 @[`{"};
    std::string every;
    for (int byte = 0; byte < 0x80; ++byte) every += static_cast<char>(byte);
    texts.push_back(every);
    texts.push_back(std::string(40, 'Q'));  // beyond the inline storage
    // Not ASCII: the library's path.
    texts.push_back(
        "Stra\xc3\x9f"
        "e");
    texts.push_back("I\xc4\xb0i");
    for (const std::string& text : texts) {
        const Dynamic::String input(text.data(), text.size());
        EXPECT_EQ(toLowerUtf8(input).asString().view(), libraryCase(text, ucasemap_utf8ToLower));
        EXPECT_EQ(toUpperUtf8(input).asString().view(), libraryCase(text, ucasemap_utf8ToUpper));
    }
    // Invalid UTF-8 gives NIL, as before.
    EXPECT_EQ(toLowerUtf8(Dynamic::String("A\xff")).kind(), Dynamic::NIL);
}

}  // namespace
}  // namespace zv::siem::qzinterpreter
