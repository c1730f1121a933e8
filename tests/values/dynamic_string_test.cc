/*
 * Tests DynamicString, a string that keeps up to 15 bytes inline and larger texts in a heap block.
 * The tests cover its storage sizes, compile-time literals and shared constants, range
 * construction and its failures, aliasing, bounds, searching, comparison and number parsing. Most
 * tests run a table of cases under SCOPED_TRACE, so a failure names its case. The integer and
 * floating tests pass their tables through checkConversions, which checks each value or error text
 * and then checks the result against std::stoll or std::stod.
 */
#include "values/dynamic_string.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <list>
#include <random>
#include <ranges>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/thrown_text.h"

namespace zv::siem::utils {
namespace {

using S = DynamicString;

// Takes an explicit size so that NUL bytes inside the data are kept; the const char* constructor
// ends the text at the first NUL.
S bytes(const char* data, size_t size) { return S(data, size); }

// The storage a string ends up with after a few steps: inline flag and block size.
struct StorageCase {
    // Shown by SCOPED_TRACE when a case fails.
    const char* name;
    // Builds a fresh string for each check, so no case can change another.
    std::function<S()> build;
    std::string text;
    bool isInline;
    // Expected capacity in bytes, one more than the 15 or 16 bytes held in the first cases: 15
    // bytes inline report 16, and 16 bytes on the heap report 17.
    uint64_t capacity;
};

TEST(DynamicStringTest, StorageIsInlineUpTo15BytesAndExactOnTheHeap) {
    const std::string s15(15, 'x'), s16(16, 'x'), s39(39, 'y');
    // Reading the rows: appends and assigns of a new size give an exact block, range construction
    // grows past the length, and a block that is already large enough is kept.
    const StorageCase cases[] = {
        {"empty", [] { return S(); }, "", true, 16},
        {"15 bytes", [&] { return S(s15.c_str()); }, s15, true, 16},
        {"16 bytes", [&] { return S(s16.c_str()); }, s16, false, 17},
        {"16 copies of a char", [] { return S(16, 'x'); }, s16, false, 17},
        {"append to 15 inline",
         [&] {
             S s(s15.c_str());
             // Sixteen bytes no longer fit inline, so the append moves the text to a heap block of
             // 17 bytes.
             s.append("a");
             return s;
         },
         s15 + "a", false, 17},
        {"append twice to 15 inline",
         [&] {
             S s(s15.c_str());
             s.append('a');
             // Each append grows the block exactly, to 17 and then 18, without spare room.
             s.append('b');
             return s;
         },
         s15 + "ab", false, 18},
        {"range of 15", [&] { return S(s15.begin(), s15.end()); }, s15, true, 16},
        {"range of 16", [&] { return S(s16.begin(), s16.end()); }, s16, false, 22},
        {"range of 22",
         [] {
             // 22 bytes need a 23-byte block, one more than the 22 that a 16-byte range gets, so
             // the range grows once more, to 31.
             std::string t(22, 'r');
             return S(t.begin(), t.end());
         },
         std::string(22, 'r'), false, 31},
        {"assign 3 into capacity 40 keeps the block",
         [&] {
             S s(s39.c_str());
             // The 40-byte block from the 39-byte text is kept for 3 bytes.
             s.assign("abc", 3);
             return s;
         },
         "abc", false, 40},
        {"assign 50 after that is exact",
         [&] {
             S s(s39.c_str());
             s.assign("abc", 3);
             // 50 bytes do not fit in the kept block of 40, so a new block of exactly 51 is taken.
             s.assign(std::string(50, 'z').c_str(), 50);
             return s;
         },
         std::string(50, 'z'), false, 51},
        {"move-assign inline into heap keeps the block",
         [&] {
             S s(s39.c_str());
             S src("abc");
             // The target's heap block takes the copied bytes, so its capacity stays 40.
             s = std::move(src);
             return s;
         },
         "abc", false, 40},
        {"copy of a heap string grown short is inline",
         [&] {
             S s(s39.c_str());
             s.erase(5);
             // The copy is sized by the length of 5 and not by the source's block, so it fits
             // inline.
             return S(s);
         },
         "yyyyy", true, 16},
        {"copy-assign of a short heap string into inline stays inline",
         [&] {
             S src(s39.c_str());
             src.erase(5);
             S s("q");
             s = src;
             return s;
         },
         "yyyyy", true, 16},
        {"copy-assign into a heap string keeps its block",
         [&] {
             S s(s39.c_str());
             S src("abcdefgh");
             s = src;
             return s;
         },
         "abcdefgh", false, 40},
        {"erase leaves the heap",
         [&] {
             S s(s16.c_str());
             // Erasing everything still leaves the 17-byte heap block in place.
             s.erase(0);
             return s;
         },
         "", false, 17},
        {"swap brings a short text back inline",
         [&] {
             S s(s16.c_str());
             s.erase(2);
             S t("ab");
             // After the swap s holds t's inline storage, and its own heap block goes to t.
             s.swap(t);
             return s;
         },
         "ab", true, 16},
        {"prefix and name in one exact block",
         [] { return withPrefix("$", S("a_field_name_long")); }, "$a_field_name_long", false, 19},
    };
    for (const StorageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const S s = c.build();
        EXPECT_EQ(s.view(), c.text);
        EXPECT_EQ(s.isInline(), c.isInline);
        EXPECT_EQ(s.capacity(), c.capacity);
        // Every storage kind must keep a NUL right after the text.
        EXPECT_EQ(s.data()[s.length()], '\0');
    }
}

// Built at compile time (constinit refuses anything else), like the tables of constants.
constinit const S kEmptyLiteral{S::InlineLiteral{}, ""};
// Six bytes, well inside the inline limit.
constinit const S kShortLiteral{S::InlineLiteral{}, "289300"};
// Exactly 15 bytes, the longest text that fits inline.
constinit const S kFullLiteral{S::InlineLiteral{}, "123456789012345"};
// An array and not a literal, so a NUL can stand inside the data.
constexpr char kNulInside[] = {'a', '\0', 'b', '\0'};
constinit const S kNulLiteral{S::InlineLiteral{}, kNulInside};

// Checks each constinit value against the same text built at run time: equality, length, inline
// storage, the terminating NUL and a copy.
TEST(DynamicStringTest, CompileTimeLiteralEqualsTheRuntimeOne) {
    const std::pair<const S*, const char*> cases[] = {
        {&kEmptyLiteral, ""},
        {&kShortLiteral, "289300"},
        {&kFullLiteral, "123456789012345"},
        {&kNulLiteral, kNulInside},  // ends at the first NUL, as from a const char*
    };
    for (const auto& [built, text] : cases) {
        const S runtime(text);
        EXPECT_EQ(*built, runtime) << text;
        EXPECT_EQ(built->length(), runtime.length()) << text;
        EXPECT_TRUE(built->isInline()) << text;
        EXPECT_EQ(built->data()[built->length()], '\0') << text;
        const S copy(*built);
        EXPECT_EQ(copy, runtime) << text;
    }
}

// A constant's copies share its bytes until they change; every change leaves the constant, and the
// other copies, as they were.
TEST(DynamicStringTest, ConstantsBehaveAsValuesUnderCopyAndChange) {
    // Static so the bytes outlive every copy. The check below expects copies to point straight at
    // these arrays.
    static const char kLong[] = "00000000-0000-0000-0000-000000000000";
    static const char kShort[] = "0.0.0.0";
    // The sizes leave out the terminating NUL: 36 bytes, more than fits inline, and 7, which would
    // fit inline.
    const std::pair<const char*, size_t> texts[] = {{kLong, sizeof kLong - 1},
                                                    {kShort, sizeof kShort - 1}};
    // Each change is applied both to a copy of the constant and to an ordinary string with the
    // same bytes, and the two results must match.
    const std::pair<const char*, std::function<void(S&)>> changes[] = {
        {"append", [](S& s) { s.append("-x", 2); }},
        {"append char", [](S& s) { s.append('x'); }},
        {"erase", [](S& s) { s.erase(1, 2); }},
        {"index", [](S& s) { s[0] = 'x'; }},
        {"data", [](S& s) { s.data()[1] = 'x'; }},
        {"assign", [](S& s) { s.assign("abc", 3); }},
        {"copy-assign long", [](S& s) { s = S("a text longer than fifteen bytes"); }},
        {"move-assign short", [](S& s) { s = S("ab"); }},
        {"swap",
         [](S& s) {
             S other("xyz");
             s.swap(other);
         }},
    };
    for (const auto& [text, length] : texts) {
        const S constant = S::constant(text, length);
        const std::string original(text, length);
        EXPECT_EQ(constant.view(), original);
        EXPECT_EQ(constant.data()[length], '\0');
        for (const auto& [name, change] : changes) {
            S copy(constant);
            // The const overload of data() is used here. The non-const one has to give writable
            // bytes, as the "data" change shows, so calling it could end the sharing before the
            // check.
            EXPECT_EQ(static_cast<const S&>(copy).data(), text) << name << ": a copy shares";
            S sibling;
            // A second holder of the shared bytes must also stay unchanged when the first copy
            // changes.
            sibling = copy;
            S expected(original.data(), original.size());
            change(copy);
            change(expected);
            EXPECT_EQ(copy, expected) << name;
            EXPECT_EQ(copy.data()[copy.length()], '\0') << name;
            // The static array itself is never written to.
            EXPECT_EQ(std::string(text, length), original) << name << ": the bytes stay";
            EXPECT_EQ(sibling.view(), original) << name;
            EXPECT_EQ(constant.view(), original) << name;
        }
        S moved(constant);
        // Moving a copy of a constant passes the text on intact.
        S target(std::move(moved));
        EXPECT_EQ(target.view(), original);
    }
}

// Builds every length from 0 to 300 in two ways, crossing the inline limit and many growth steps.
TEST(DynamicStringTest, RangeGrowthMatchesOneCharacterAtATime) {
    // A list's iterators take the character-by-character path, a pointer range the precomputed
    // one; both must end with the same block.
    std::string text;
    for (int n = 0; n <= 300; ++n) {
        SCOPED_TRACE(n);
        // A list has no random access, so the constructor cannot know the length before reading
        // the characters.
        const std::list<char> chars(text.begin(), text.end());
        const S slow(chars.begin(), chars.end());
        const S fast(text.data(), text.data() + text.size());
        EXPECT_EQ(slow.view(), text);
        EXPECT_EQ(fast.view(), text);
        EXPECT_EQ(slow.capacity(), fast.capacity());
        EXPECT_EQ(slow.isInline(), fast.isInline());
        // The character is added after the checks, so n equal to 0 covers the empty text.
        text.push_back(static_cast<char>('a' + n % 26));
    }
    const std::list<char> chars(45, 'c');
    EXPECT_EQ(S(chars.begin(), chars.end()).capacity(), 66u);  // 22 -> 31 -> 45 -> 66
}

TEST(DynamicStringTest, RangeBeyondTheAddressLimitIsRefused) {
    // The iota range's length, one less than 2^64, is known before any element is read. The
    // constructor must refuse it with the text checked below.
    const auto huge = std::views::iota(uint64_t{0}, ~uint64_t{0});
    EXPECT_EQ(testing::thrownText<std::runtime_error>([&] { S s(huge.begin(), huge.end()); }),
              "the size of input sequence exceeds the available limit");
}

// Throws when it reaches the element at `failAt`; any block allocated before must be freed
// (the sanitizer's leak check sees it otherwise).
struct ThrowingIterator {
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;
    // Index of the element this iterator currently stands on.
    int position;
    // Index whose read throws; the end iterator's value is never used, because equality looks only
    // at position.
    int failAt;
    // Reading throws at failAt, and every other read gives 'x'.
    char operator*() const {
        if (position == failAt) throw std::runtime_error("range failed");
        return 'x';
    }
    ThrowingIterator& operator++() {
        ++position;
        return *this;
    }
    ThrowingIterator operator++(int) {
        ThrowingIterator old = *this;
        ++position;
        return old;
    }
    bool operator==(const ThrowingIterator& other) const { return position == other.position; }
};

TEST(DynamicStringTest, RangeThatThrowsMidwayLeaksNothing) {
    // Forty characters have already left inline storage when the read throws, so a heap block
    // exists and must be released.
    EXPECT_THROW(S(ThrowingIterator{0, 40}, ThrowingIterator{100, 40}), std::runtime_error);
    // Int elements holding the value of 'x', which the constructor must narrow to char.
    std::vector<int> ints(60, 'x');
    struct Bad {
        // Every conversion throws, so the range fails at its first element.
        operator char() const { throw std::runtime_error("conversion failed"); }
    };
    std::vector<Bad> bad(60);
    EXPECT_THROW(S(bad.begin(), bad.end()), std::runtime_error);
    EXPECT_EQ(S(ints.begin(), ints.end()).view(), std::string(60, 'x'));
}

TEST(DynamicStringTest, SelfOperationsKeepTheText) {
    const std::string sizes[] = {"abc", "abcdefghij", std::string(20, 'h')};
    for (const std::string& t : sizes) {
        SCOPED_TRACE(t);
        S s(t.c_str());
        // The source is the destination itself. For 3 bytes the 6-byte result stays inline. For 10
        // bytes the 20-byte result leaves the inline buffer it is read from. For 20 bytes the heap
        // block is replaced.
        s.append(s);
        EXPECT_EQ(s.view(), t + t);
        s.swap(s);
        EXPECT_EQ(s.view(), t + t);
        S& alias = s;
        // Goes through a reference so the self-assignment is written without naming s twice.
        s = alias;
        EXPECT_EQ(s.view(), t + t);
        s = std::move(alias);
        EXPECT_EQ(s.view(), t + t);
    }
    // A heap block with room to spare appends itself in place.
    S roomy(std::string(40, 'r').c_str());
    // 40 bytes gave a block of 41, and assign keeps it for 6.
    roomy.assign("abcdef", 6);
    // 12 bytes fit in 41, so the capacity check below expects no new block.
    roomy.append(roomy);
    EXPECT_EQ(roomy.view(), "abcdefabcdef");
    EXPECT_EQ(roomy.capacity(), 41u);
}

TEST(DynamicStringTest, MovedFromStringsCanBeAssignedAgain) {
    S heap(std::string(30, 'h').c_str());
    S taken(std::move(heap));
    EXPECT_EQ(taken.view(), std::string(30, 'h'));
    EXPECT_TRUE(heap.isInline());  // owns nothing any more
    heap = S("again");
    EXPECT_EQ(heap.view(), "again");

    S target;
    S source(std::string(20, 's').c_str());
    target = std::move(source);
    EXPECT_EQ(target.view(), std::string(20, 's'));
    // Move-assignment also leaves a heap source empty and inline, ready for reuse.
    EXPECT_TRUE(source.isInline());
    source.assign("xyz", 3);
    EXPECT_EQ(source.view(), "xyz");

    // Inline source into heap target: the source keeps its text.
    S small("abc");
    target = std::move(small);
    // An inline source's bytes are copied, not taken, so it still reads "abc".
    EXPECT_EQ(small.view(), "abc");
}

TEST(DynamicStringTest, EraseAndSliceBounds) {
    const S text("abcdef");
    struct Case {
        uint64_t position, count;
        const char* erased;  // null: out of range
    };
    // Counts past the end are cut short. A position equal to the length erases nothing. A position
    // past the length throws and leaves the text unchanged.
    const Case cases[] = {
        {2, 100, "ab"}, {6, 1, "abcdef"}, {7, 1, nullptr}, {0, S::npos, ""}, {1, 2, "adef"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        S s = text;
        if (c.erased == nullptr) {
            EXPECT_EQ(testing::thrownText<std::out_of_range>([&] { s.erase(c.position, c.count); }),
                      "Dynamic::String::erase");
            EXPECT_EQ(s.view(), "abcdef");
        } else {
            s.erase(c.position, c.count);
            EXPECT_EQ(s.view(), c.erased);
            EXPECT_EQ(s.data()[s.length()], '\0');
        }
    }
    // The count of 10 is cut to the 2 bytes left. The slice points into text's own bytes, as the
    // check on data() shows.
    const Slice tail = text.slice(4, 10);
    EXPECT_EQ(tail.data(), text.data() + 4);
    EXPECT_EQ(tail.size(), 2u);
    // Slicing at the length is allowed and gives an empty slice; the next line shows one past it
    // throws.
    EXPECT_EQ(text.slice(6).size(), 0u);
    EXPECT_EQ(testing::thrownText<std::out_of_range>([&] { (void)text.slice(7); }),
              "Dynamic::String::slice");
}

TEST(DynamicStringTest, SearchesStayInsideTheText) {
    struct Case {
        S haystack;
        S needle;
        uint64_t position, expected;
    };
    // Unlike std::string::find, an empty needle in an empty text gives npos. In "abc" from 1 it
    // gives 1. A needle longer than the text is never found.
    const Case finds[] = {
        {"", "", 0, S::npos},      {"abc", "", 1, 1},
        {"abcd", "cd", 0, 2},      {"abcd", "cd", 4, S::npos},
        {"abcd", "x", 0, S::npos}, {bytes("a\0b\0c", 5), bytes("\0c", 2), 0, 3},
        {"abab", "ab", 1, 2},      {"ab", "abc", 0, S::npos},
    };
    for (const Case& c : finds) {
        SCOPED_TRACE(std::string(c.haystack.view()) + " / " + std::string(c.needle.view()));
        EXPECT_EQ(c.haystack.find(c.needle, c.position), c.expected);
    }
    EXPECT_EQ(S("abcb").find('b', 2), 3u);
    EXPECT_EQ(S("abc").find('c', 3), S::npos);
    // A NUL byte is searched for like any other byte when the size was given.
    EXPECT_EQ(bytes("ab\0", 3).find('\0'), 2u);

    const char* blanks = " \t\r\n";
    EXPECT_EQ(S("  x ").findFirstNotOf(blanks), 2u);
    EXPECT_EQ(S("  x ").findLastNotOf(blanks), 2u);
    EXPECT_EQ(S("    ").findFirstNotOf(blanks), S::npos);
    EXPECT_EQ(S("    ").findLastNotOf(blanks), S::npos);
    EXPECT_EQ(S("").findLastNotOf(blanks), S::npos);
    // The search runs backwards from index 1, so the trailing blanks are never looked at.
    EXPECT_EQ(S("ab  ").findLastNotOf(blanks, 1), 1u);
    // A null set holds no bytes, so the first byte already qualifies.
    EXPECT_EQ(S("abc").findFirstNotOf(nullptr), 0u);
    EXPECT_EQ(bytes(" \0 ", 3).findFirstNotOf(blanks), 1u);  // a NUL is never in the set
    // Starting at the length leaves nothing to test.
    EXPECT_EQ(S("x").findFirstNotOf(blanks, 1), S::npos);
}

TEST(DynamicStringTest, FourComparisonsFollowTheirOwnRules) {
    // "ab", then a NUL, then "cd": five bytes in all.
    const S withNul = bytes("ab\0cd", 5);
    EXPECT_TRUE(withNul == "ab");      // stops at the first NUL
    EXPECT_FALSE(withNul == S("ab"));  // full length
    EXPECT_TRUE(withNul == bytes("ab\0cd", 5));
    EXPECT_FALSE(S("abc") == "ab");
    EXPECT_FALSE(S("ab") == "abc");
    // toStdString and operator<< both stop at the first NUL, like comparison with a const char*.
    EXPECT_EQ(withNul.toStdString(), "ab");
    std::ostringstream out;
    out << withNul;
    EXPECT_EQ(out.str(), "ab");

    const S high("\xE9"), z("z"), a("a");
    // Unsigned up to the NUL: 0xE9 after every ASCII byte.
    EXPECT_TRUE(z < high);
    EXPECT_FALSE(high < z);
    // Signed over the full length: 0xE9 before "a".
    EXPECT_TRUE(high < Slice(a.data(), a.size()));
    EXPECT_FALSE(a < Slice(high.data(), high.size()));

    const S x1 = bytes("ab\0x", 4), y1 = bytes("ab\0y", 4);
    EXPECT_FALSE(x1 < y1);  // equal up to the NUL
    EXPECT_FALSE(y1 < x1);
    // The Slice form reads past the NUL and finds 'x' before 'y'.
    EXPECT_TRUE(x1 < Slice(y1.data(), y1.size()));
    // A proper prefix sorts first, and equal texts are not less.
    EXPECT_TRUE(S("ab") < Slice("abc", 3));
    EXPECT_FALSE(S("abc") < Slice("ab", 2));
    EXPECT_FALSE(S("ab") < Slice("ab", 2));
    EXPECT_TRUE(S("") < S("a"));

    EXPECT_FALSE(S("abc") != Slice("abc", 3));
    EXPECT_TRUE(S("abc") != Slice("abd", 3));
    EXPECT_TRUE(S("abc") != Slice("ab", 2));
}

TEST(DynamicStringTest, SliceEqualsOnlyTheWholeText) {
    const char text[] = "abc\0d";
    // The C string must have exactly the slice's length; "ab" and "abcd" both fail.
    EXPECT_TRUE(Slice(text, 3) == "abc");
    EXPECT_FALSE(Slice(text, 3) == "ab");
    EXPECT_FALSE(Slice(text, 3) == "abcd");
    EXPECT_TRUE(Slice() == "");
    // The slice has 5 bytes, while the C string ends after 3.
    EXPECT_FALSE(Slice(text, 5) == "abc");  // holds a NUL
}

// What a conversion gives: a value or the exact error text.
template <class T>
struct ConversionCase {
    // Built with the bytes helper where the text must hold a NUL.
    S text;
    int base;
    T value;
    // Null when the conversion must succeed with value; otherwise the exact what() text expected.
    const char* error;
};

// Runs convert on each case and records either its value or its message. It checks that against
// the case, then checks that the standard function agrees on the value or on the kind of error.
template <class T, class Convert, class Reference>
void checkConversions(const std::vector<ConversionCase<T>>& cases, Convert convert,
                      Reference reference) {
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text.view()) + " base " + std::to_string(c.base));
        std::string message;
        // Starts at zero so that a throwing conversion leaves a known value for the reference
        // check.
        T value{};
        try {
            value = convert(c.text, c.base);
        } catch (const std::exception& e) {
            message = e.what();
        }
        if (c.error == nullptr) {
            EXPECT_EQ(message, "");
            EXPECT_EQ(value, c.value);
        } else {
            EXPECT_EQ(message, c.error);
        }
        // The standard conversion is the reference for value and error kind.
        const std::string stdText = c.text.toStdString();
        try {
            // If the standard function succeeds where convert threw, message is not empty, value
            // stays 0 and this check fails.
            EXPECT_EQ(reference(stdText, c.base), value);
        } catch (const std::invalid_argument&) {
            // The error kind is matched through the message text alone.
            EXPECT_EQ(message.find("invalid"), 0u);
        } catch (const std::out_of_range&) {
            EXPECT_NE(message.find("out of range"), std::string::npos);
        }
    }
}

TEST(DynamicStringTest, IntegerConversionTexts) {
    const char* invalid = "invalid stoll argument";
    const char* range = "stoll argument out of range";
    // Rows cover leading blanks and trailing text, the sign alone, the smallest int64, a 0x prefix
    // in base 16 and an 8 or 9 in base 8. In "19" base 8, reading stops at the 9 and gives 1.
    const std::vector<ConversionCase<int64_t>> cases = {
        {" 42abc", 10, 42, nullptr},
        {"abc", 10, 0, invalid},
        {"", 10, 0, invalid},
        {"-", 10, 0, invalid},
        {"99999999999999999999", 10, 0, range},
        {"-99999999999999999999", 10, 0, range},
        {"-9223372036854775808", 10, INT64_MIN, nullptr},
        {"+7", 10, 7, nullptr},
        {"ff", 16, 255, nullptr},
        {"0x1F", 16, 31, nullptr},
        {"017", 8, 15, nullptr},
        {"19", 8, 1, nullptr},
        {bytes("12\0 34", 6), 10, 12, nullptr},
        {"\t\n 5", 10, 5, nullptr},
    };
    checkConversions<int64_t>(
        cases, [](const S& s, int base) { return s.toInt64(base); },
        [](const std::string& s, int base) {
            return static_cast<int64_t>(std::stoll(s, nullptr, base));
        });
    // Without a base argument the text is read in decimal.
    EXPECT_EQ(S("123").toInt64(), 123);
}

// The try forms must succeed exactly when the throwing forms do, give the same value, and leave
// the output at -1 on failure.
TEST(DynamicStringTest, ConversionsWithoutExceptionsAgreeWithTheThrowingOnes) {
    // clang-format off
    const S texts[] = {"42",   " 42abc", "abc",        "",     "-",        "99999999999999999999",
                       "+7",   "ff",     "0x1F",       "017",  "1e999",    "2.5x",
                       "-0.25", ".",     "1e-400",     bytes("12\0 34", 6)};
    // clang-format on
    for (const S& text : texts) {
        for (const int base : {10, 8, 16}) {
            int64_t number = -1;
            try {
                const int64_t expected = text.toInt64(base);
                EXPECT_TRUE(text.tryToInt64(number, base)) << text << " base " << base;
                EXPECT_EQ(number, expected) << text;
            } catch (const std::exception&) {
                EXPECT_FALSE(text.tryToInt64(number, base)) << text << " base " << base;
                EXPECT_EQ(number, -1) << text;
            }
        }
        double floating = -1;
        try {
            const double expected = text.toDouble();
            EXPECT_TRUE(text.tryToDouble(floating)) << text;
            EXPECT_EQ(floating, expected) << text;
        } catch (const std::exception&) {
            EXPECT_FALSE(text.tryToDouble(floating)) << text;
            EXPECT_EQ(floating, -1) << text;
        }
    }
}

TEST(DynamicStringTest, DecimalIntegersReadAsStollReadsThem) {
    // Every digit count around the 18 that cannot overflow, with signs and what may follow.
    std::mt19937_64 random(1678);
    for (int digits = 1; digits <= 21; ++digits) {
        for (const char* sign : {"", "-", "+"}) {
            for (const char* after : {"", "x", " 5", ".5"}) {
                for (int round = 0; round < 20; ++round) {
                    std::string text = sign;
                    for (int i = 0; i < digits; ++i) {
                        // Round 0 uses all nines, the largest value of each length. Nineteen nines
                        // exceed INT64_MAX of 9223372036854775807 and must give the out-of-range
                        // text.
                        text += static_cast<char>('0' + (round == 0 ? 9 : random() % 10));
                    }
                    // Trailing text that stops the digits: a letter, a blank with a digit, or a
                    // fraction.
                    text += after;
                    std::string expected;
                    try {
                        expected = std::to_string(std::stoll(text));
                    } catch (const std::out_of_range&) {
                        expected = "stoll argument out of range";
                    }
                    std::string actual;
                    try {
                        actual = std::to_string(S(text.c_str()).toInt64());
                    } catch (const std::exception& error) {
                        actual = error.what();
                    }
                    EXPECT_EQ(actual, expected) << text;
                }
            }
        }
    }
}

TEST(DynamicStringTest, ShortDecimalTextsReadAsStollReadsThem) {
    // Short texts are read a word at a time: every byte that may end the digits (next to '0' and
    // '9', bytes whose high half is 3, bytes that carry when 6 is added, a NUL inside the text)
    // after 0 to 15 digits, around the inline length of 15 and the 8 bytes of the word.
    const char enders[] = {'/',    ':',    ';',    '?',    ' ',    'x',   '\0',
                           '\x3f', '\x7f', '\x80', '\xf9', '\xfa', '\xff'};
    // Runs from no digits to the 15 that still fit inline.
    for (int digits = 0; digits <= 15; ++digits) {
        // Besides the signs, a leading blank and a leading zero must also be read as stoll reads
        // them.
        for (const char* sign : {"", "-", "+", " ", "0"}) {
            // -1 means no ender; 0 to 12 index the enders array.
            for (const int ender : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) {
                std::string text = sign;
                for (int i = 0; i < digits; ++i)
                    text += static_cast<char>('1' + (i * 7 + digits) % 9);
                if (ender >= 0) text += enders[ender];
                // For even counts, digits follow the ender and must not be read.
                if (ender >= 0 && digits % 2 == 0) text += "42";  // digits after the ender
                std::string expected;
                try {
                    // Through c_str(), stoll sees only the bytes before an inner NUL, which
                    // matches the expected stop at a NUL.
                    expected = std::to_string(std::stoll(std::string(text.c_str())));
                } catch (const std::exception&) {
                    expected = "no number";
                }
                int64_t number = -1;
                // Built with the size, so an inner NUL really lies inside the string.
                const S value(text.data(), text.size());
                const std::string actual =
                    value.tryToInt64(number) ? std::to_string(number) : "no number";
                EXPECT_EQ(actual, expected) << '"' << text << '"';
                if (actual != "no number") {
                    // Whenever the try form succeeds, the throwing form must give the same number.
                    EXPECT_EQ(value.toInt64(), number) << text;
                }
            }
        }
    }
    // Bytes of an earlier, longer text after the NUL of a shortened one are no digits of it.
    S shortened("1234567890123");
    // The text ends after "123", and the older bytes still lie after its NUL in the inline buffer.
    shortened.erase(3);
    int64_t number = -1;
    EXPECT_TRUE(shortened.tryToInt64(number));
    EXPECT_EQ(number, 123);
    S sign("-5678");
    sign.erase(1);
    // Only "-" remains, which is no number, and the earlier 123 in number is left as it was.
    EXPECT_FALSE(sign.tryToInt64(number));
    EXPECT_EQ(number, 123);
}

TEST(DynamicStringTest, FloatingConversionTexts) {
    const char* invalid = "invalid stod argument";
    const char* range = "stod argument out of range";
    // The base is ignored. The rows cover underflow as a range error, a hex form read as 16, and
    // trailing text after a valid number.
    const std::vector<ConversionCase<double>> cases = {
        {"2.5x", 0, 2.5, nullptr}, {"  -0.25", 0, -0.25, nullptr}, {"1e999", 0, 0, range},
        {"-1e999", 0, 0, range},   {"1e-400", 0, 0, range},        {"x", 0, 0, invalid},
        {"", 0, 0, invalid},       {".", 0, 0, invalid},           {"0x10", 0, 16.0, nullptr},
        {"7", 0, 7.0, nullptr},
    };
    checkConversions<double>(
        cases, [](const S& s, int) { return s.toDouble(); },
        [](const std::string& s, int) { return std::stod(s); });
}

}  // namespace
}  // namespace zv::siem::utils
