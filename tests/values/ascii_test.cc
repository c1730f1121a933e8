#include "values/ascii.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace zv::siem::utils {
namespace {

// The C library's classes in the "C" locale are the reference: every byte, the ones from 0x80
// up included, gets the same answer.
TEST(AsciiTest, ClassesAndLowerCaseAgreeWithTheCLocaleForEveryByte) {
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        EXPECT_EQ(isAsciiDigit(c), std::isdigit(byte) != 0) << byte;
        EXPECT_EQ(isAsciiHexDigit(c), std::isxdigit(byte) != 0) << byte;
        EXPECT_EQ(isAsciiUpper(c), std::isupper(byte) != 0) << byte;
        EXPECT_EQ(isAsciiLetter(c), std::isalpha(byte) != 0) << byte;
        EXPECT_EQ(isAsciiSpace(c), std::isspace(byte) != 0) << byte;
        EXPECT_EQ(static_cast<unsigned char>(toAsciiLower(c)), std::tolower(byte)) << byte;
    }
}

TEST(AsciiTest, EqualsIgnoringAsciiCaseFoldsOnlyTheLetters) {
    const struct {
        std::string a, b;
        bool equal;
    } cases[] = {
        {"", "", true},
        {"Text/PLAIN", "text/plain", true},
        {"text", "text/plain", false},
        {"text/plain", "text", false},
        {"\xC9", "\xE9", false},  // É and é in Latin-1: not folded
        {"\xC9", "\xC9", true},
        {"@", "`", false},  // 0x40 and 0x60 differ by the case bit only
        {"[", "{", false},
        {std::string("a\0b", 3), std::string("A\0B", 3), true},
        {std::string("a\0b", 3), std::string("a\0c", 3), false},
    };
    for (const auto& c : cases) EXPECT_EQ(equalsIgnoringAsciiCase(c.a, c.b), c.equal) << c.a;
}

}  // namespace
}  // namespace zv::siem::utils
