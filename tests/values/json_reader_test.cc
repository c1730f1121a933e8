#include "values/json_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

#include "values/json_writer.h"

namespace zv::siem::utils {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;
using Dictionary = Dynamic::Dictionary;

enum class Seed { kNil, kEmptyDictionary };

// The compact text of the result, or "NIL" for a NIL result.
std::string readBack(std::string_view text, Seed seedKind, bool trim) {
    Dynamic seed;
    if (seedKind == Seed::kEmptyDictionary) seed = Dynamic(Dynamic::Dictionary());
    const Dynamic result = parseJson(text.data(), text.size(), seed, trim);
    if (result.kind() == Dynamic::NIL) return "NIL";
    std::string out;
    writeCompactJson(result, out);
    return out;
}

struct ReadCase {
    std::string_view text;
    std::string expected;
    Seed seed = Seed::kNil;
    bool trim = false;
};

// Members print in dictionary order: "y" (bucket 24) before "x" (28), "a" (34) before "b" (46).
const ReadCase kReadCases[] = {
    // Documents and seeds.
    {R"({"a":1})", R"({"a":1})"},
    {R"([1,"x"])", R"([1,"x"])"},
    {R"( {"a" : [1, {"b": null}], "b" : true} )", R"({"a":[1,{"b":null}],"b":true})"},
    {R"({})", R"({})"},
    {R"([])", R"([])"},
    {R"({"a":1})", R"({"a":1})", Seed::kEmptyDictionary},
    {R"([1,2])", R"({"":[1,2]})", Seed::kEmptyDictionary},
    {R"([])", R"({"":[]})", Seed::kEmptyDictionary},
    // Scalars at the top level and malformed text.
    {R"("x")", "NIL"},
    {"5", "NIL"},
    {"true", "NIL"},
    {"null", "NIL"},
    {"5", "NIL", Seed::kEmptyDictionary},
    {"", "NIL"},
    {" \t\r\n", "NIL"},
    {R"({"a":1,})", "NIL"},
    {R"([1,])", "NIL"},
    {R"({"a":1} x)", "NIL"},
    {R"({"a":1}{})", "NIL"},
    {R"([NaN])", "NIL"},
    {"\xEF\xBB\xBF[1]", "NIL"},
    {R"([1] // note)", "NIL"},
    // Repeated member names: a later scalar is dropped, a later container merges.
    {R"({"a":1,"a":2})", R"({"a":1})"},
    {R"({"a":{"x":1},"a":{"x":2,"y":3}})", R"({"a":{"y":3,"x":1}})"},
    {R"({"a":[1],"a":[2]})", R"({"a":[1,2]})"},
    {R"({"a":[1],"a":{"x":2,"y":3}})", R"({"a":[1,2,3]})"},
    {R"({"a":1,"a":{}})", R"({"a":1})"},
    {R"({"a":1,"a":[]})", R"({"a":1})"},
    {R"({"a":{"x":1},"a":[]})", R"({"a":{"x":1}})"},
    {R"({"a":1,"a":{"b":2}})", "NIL"},
    {R"({"a":1,"a":[2]})", "NIL"},
    // A container opening inside a later container whose first value is a scalar.
    {R"({"a":1,"a":{"b":{}}})", "NIL"},
    {R"({"a":1,"a":[[]]})", "NIL"},
    // Elements of a later array whose first value is an object have no member name.
    {R"({"a":{"x":1},"a":[2,3]})", "NIL"},
    {R"({"a":{"x":1},"a":[{}]})", "NIL"},
    // A repeated name long enough for the heap is still read after the first insertion.
    {R"({"long_member_name_one":1,"long_member_name_one":{},"b":2})",
     R"({"long_member_name_one":1,"b":2})"},
    {R"({"long_member_name_one":{"x":1},"long_member_name_one":{"y":2},"b":3})",
     R"({"long_member_name_one":{"y":2,"x":1},"b":3})"},
    // Trimming touches string values only, never member names.
    {"{\" a \":\" x \\t\"}", R"({" a ":"x"})", Seed::kNil, true},
    {"{\" a \":\" x \\t\"}", "{\" a \":\" x \\t\"}", Seed::kNil, false},
    {R"({"a":"   "})", R"({"a":""})", Seed::kNil, true},
    {R"(["\r\n y z\n",""])", R"(["y z",""])", Seed::kNil, true},
    // The text ends at the first NUL; a NUL or raw control byte inside a string is an error.
    {"{\"a\":1}\0garbage"sv, R"({"a":1})"},
    {"{\"a\":1}\0"sv, R"({"a":1})"},
    {"{\"a\":\"x\0y\"}"sv, "NIL"},
    {"{\"a\":1\0}"sv, "NIL"},
    // The given length bounds the text even when more bytes follow.
    {std::string_view("[1]x", 3), "[1]"},
    {std::string_view("[12]", 2), "NIL"},
    {std::string_view("{\"a\":\"xy\"}", 8), "NIL"},
    {"[\"x\ty\"]", "NIL"},
    {"[\"x\x01y\"]", "NIL"},
    // Escapes, and bytes from 0x80 up taken as they are.
    {R"(["\u00e9"])", "[\"\xC3\xA9\"]"},
    {R"(["\ud83d\ude00"])", "[\"\xF0\x9F\x98\x80\"]"},
    {R"(["\ud83d"])", "NIL"},
    {R"(["\u0000"])", R"(["\u0000"])"},
    {R"(["\"\\\/\b\f\n\r\t"])", R"(["\"\\/\b\f\n\r\t"])"},
    {"[\"\xFF\xFE\xC3\"]", "[\"\xFF\xFE\xC3\"]"},
    {R"(["\x"])", "NIL"},
    // Integers pass through the nearest double; large ones saturate.
    {"[0,-0,4294967295,-2147483648,4294967296]", "[0,0,4294967295,-2147483648,4294967296]"},
    {"[9007199254740992,9007199254740993]", "[9007199254740992,9007199254740992]"},
    {"[-9223372036854775808]", "[-9223372036854775808]"},
    {"[9223372036854775295]", "[9223372036854774784]"},
    {"[9223372036854775296,9223372036854775807]", "[9223372036854775807,9223372036854775807]"},
    {"[18446744073709551615]", "[9223372036854775807]"},
    {"[100000000000000000000,-100000000000000000000]",
     "[100000000000000000000.0,-100000000000000000000.0]"},
    {"[1.0,1e2,-0.0,0.5,1E-7]", "[1.0,100.0,-0.0,0.5,1e-7]"},
    {"[1e400]", "NIL"},
    {"[-1e400]", "NIL"},
    {"[01]", "NIL"},
    {"[1.]", "NIL"},
};

TEST(JsonReaderTest, ReadsTextsAsTheTableSays) {
    for (const ReadCase& row : kReadCases) {
        EXPECT_EQ(readBack(row.text, row.seed, row.trim), row.expected)
            << "text: " << std::string(row.text) << " trim: " << row.trim;
    }
}

TEST(JsonReaderTest, PrefixedReadStoresTheTopLevelUnderPrefixedNames) {
    struct Case {
        std::string_view text;
        std::string_view target;
        bool read;
        std::string_view expected;
    };
    const Case cases[] = {
        {R"({"a":1,"b":{"c":2}})", R"({"x":0})", true, R"({"x":0,"$a":1,"$b":{"c":2}})"},
        {R"([1,2])", "{}", true, R"({"$":[1,2]})"},
        {R"({"a":{"c":1},"a":{"d":2},"a":5})", "{}", true, R"({"$a":{"c":1,"d":2}})"},
        {R"({"$a":1,"a":2})", "{}", true, R"({"$$a":1,"$a":2})"},
        {R"({"a":1,"b":)", R"({"x":0})", false, R"({"x":0,"$a":1})"},
        {"5", R"({"x":0})", false, R"({"x":0})"},
    };
    for (const Case& c : cases) {
        Dynamic seed;
        Dynamic target = parseJson(c.target.data(), c.target.size(), seed, false);
        ASSERT_EQ(target.kind(), Dynamic::DICTIONARY);
        EXPECT_EQ(parseJsonInto(c.text.data(), c.text.size(), target.asDictionary(), "$", false),
                  c.read)
            << c.text;
        Dynamic expectedSeed;
        const Dynamic expected =
            parseJson(c.expected.data(), c.expected.size(), expectedSeed, false);
        EXPECT_EQ(target, expected) << c.text;
    }
    // Prefixed names are put together on the stack up to a length, and on the heap past it; an
    // escaped NUL stays in the name.
    for (size_t size : {0u, 1u, 15u, 16u, 17u, 254u, 255u, 256u, 257u, 5000u}) {
        const std::string name(size, 'n');
        const std::string text =
            "{\"" + name + "\":1,\"" + name + "\\u0000\":2,\"" + name + "\":3}";
        Dynamic::Dictionary target;
        ASSERT_TRUE(parseJsonInto(text.data(), text.size(), target, "$", false)) << size;
        EXPECT_EQ(target.size(), 2u) << size;
        const Dynamic* first = target.findValue(Dynamic::String("$" + name));
        ASSERT_NE(first, nullptr) << size;
        EXPECT_EQ(first->asNumber(), 1) << size;
        const std::string withNul = "$" + name + std::string(1, '\0');
        const Dynamic* second = target.findValue(Dynamic::String(withNul.data(), withNul.size()));
        ASSERT_NE(second, nullptr) << size;
        EXPECT_EQ(second->asNumber(), 2) << size;
    }
    // A long prefix with short names, on both sides of the length put together on the stack.
    const std::string prefix(250, 'p');
    for (size_t size : {5u, 6u, 7u, 16u}) {
        const std::string name(size, 'n');
        const std::string text = "{\"" + name + "\":1}";
        Dynamic::Dictionary target;
        ASSERT_TRUE(parseJsonInto(text.data(), text.size(), target, prefix.c_str(), false));
        const Dynamic* value = target.findValue(Dynamic::String(prefix + name));
        ASSERT_NE(value, nullptr) << size;
        EXPECT_EQ(value->asNumber(), 1) << size;
    }
}

TEST(JsonReaderTest, ObjectReaderAcceptsWhatANilSeedReadsAsAnObject) {
    // One dictionary read into again and again, as the line loop does, holding entries and free
    // nodes from the row before.
    Dictionary target;
    for (const ReadCase& row : kReadCases) {
        if (row.seed != Seed::kNil) continue;
        const std::string viaSeed = readBack(row.text, Seed::kNil, row.trim);
        target.clear();
        const bool read = parseJsonObject(row.text.data(), row.text.size(), target, row.trim);
        EXPECT_EQ(read, viaSeed.front() == '{') << "text: " << std::string(row.text);
        if (read) {
            std::string out;
            writeCompactJson(target, out);
            EXPECT_EQ(out, viaSeed) << "text: " << std::string(row.text);
        } else {
            EXPECT_TRUE(target.empty()) << "text: " << std::string(row.text);
        }
        target.insert(Dynamic::String("left over"), Dynamic(int64_t{1}));
    }
}

// Numbers read as their nearest double, so the writer's shortest digits read back unchanged; a
// number whose nearest double overflows fails the parse. Each FLOAT row is also checked against
// strtod, which rounds correctly.
struct NumberCase {
    const char* text;
    const char* expected;
};

const NumberCase kNumberCases[] = {
    // Texts that a reader without full precision reads one unit in the last place off.
    {"[3e30]", "[3e30]"},
    {"[3.0000000000000006e30]", "[3.0000000000000006e30]"},
    {R"({"a":0.1,"b":{"c":3e30},"d":-1e-7})", R"({"d":-1e-7,"a":0.1,"b":{"c":3e30}})"},
    // The writer's digits for these two are not the shortest, but they stand for the same double.
    {"[1e23,8.41e21,5.0e-324]", "[9.999999999999999e22,8.409999999999999e21,5e-324]"},
    {"[123456789012345678901]", "[123456789012345680000.0]"},
    {"[0.1000000000000000055511151231257827021181583404541015625]", "[0.1]"},
    {"[2.2250738585072011e-308,2.2250738585072014e-308]",
     "[2.225073858507201e-308,2.2250738585072014e-308]"},
    {"[9007199254740993.0,9007199254740995.0]", "[9007199254740992.0,9007199254740996.0]"},
    // The largest double and the first text past it: the rounded value decides.
    {"[1.7976931348623157e308]", "[1.7976931348623157e308]"},
    {"[1.7976931348623158e308]", "[1.7976931348623157e308]"},
    {"[-1.7976931348623158e308]", "[-1.7976931348623157e308]"},
    {"[1.7976931348623159e308]", "NIL"},
    {"[-1.7976931348623159e308]", "NIL"},
    {"[2e308]", "NIL"},
    {R"({"a":-1.8e308})", "NIL"},
    {"[1e309]", "NIL"},
    {"[1847352094734.52729283e297]", "NIL"},
    {"[0.0000000000000000000001e330]", "[1e308]"},
    // Underflow is no error: the value goes to zero.
    {"[1e-400,-1e-400,1000e-330]", "[0.0,-0.0,0.0]"},
    // Integers that fit 64 bits stay NUMBERs; those beyond are FLOATs.
    {"[-0,-9223372036854775808,18446744073709551615]",
     "[0,-9223372036854775808,9223372036854775807]"},
    {"[-9223372036854775809,18446744073709551616]",
     "[-9223372036854776000.0,18446744073709553000.0]"},
};

TEST(JsonReaderTest, NumbersReadAsTheirNearestDouble) {
    for (const NumberCase& row : kNumberCases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(readBack(row.text, Seed::kNil, false), row.expected);
        if (row.text[0] != '[' || std::string_view(row.expected) == "NIL") continue;
        // The same texts through strtod, element by element.
        Dynamic seed;
        const Dynamic read = parseJson(Dynamic::String(row.text), seed, false);
        const char* cursor = row.text + 1;
        for (const Dynamic& element : read.asList()) {
            char* end = nullptr;
            const double reference = std::strtod(cursor, &end);
            if (element.kind() == Dynamic::FLOAT) {
                EXPECT_EQ(std::bit_cast<uint64_t>(element.asFloat()),
                          std::bit_cast<uint64_t>(reference));
            }
            cursor = end + 1;
        }
    }
}

// Random decimal texts of 1 to 25 digits and exponents from -350 to 349 read as strtod reads them:
// the same double, and NIL exactly where strtod overflows.
TEST(JsonReaderTest, DecimalTextsReadAsStrtodReadsThem) {
    std::mt19937_64 random(1);
    size_t mismatches = 0;
    for (int i = 0; i < 20000; ++i) {
        const size_t digits = 1 + random() % 25;
        const size_t point = random() % (digits + 1);  // a "." after this many digits, 0: none
        std::string number = random() % 2 == 0 ? "-" : "";
        number += static_cast<char>('1' + random() % 9);
        for (size_t d = 1; d < digits; ++d) {
            if (d == point) number += '.';
            number += static_cast<char>('0' + random() % 10);
        }
        number += 'e';
        number += std::to_string(static_cast<int>(random() % 700) - 350);
        const double reference = std::strtod(number.c_str(), nullptr);
        std::string text = "[";
        text += number;
        text += ']';
        Dynamic seed;
        const Dynamic read = parseJson(text.data(), text.size(), seed, false);
        const bool same = std::isinf(reference)
                              ? read.kind() == Dynamic::NIL
                              : read.kind() == Dynamic::LIST &&
                                    std::bit_cast<uint64_t>(read.asList().at(0).asFloat()) ==
                                        std::bit_cast<uint64_t>(reference);
        if (!same && ++mismatches <= 5) {
            ADD_FAILURE() << number << " expected "
                          << (std::isinf(reference)
                                  ? "NIL"
                                  : toCompactJson(Dynamic(reference)).toStdString());
        }
    }
    EXPECT_EQ(mismatches, 0u);
}

// Any finite double written and read again is the same double, bit for bit.
TEST(JsonReaderTest, WrittenFloatsReadBackUnchanged) {
    std::mt19937_64 random(7);
    Dynamic::List numbers;
    for (int i = 0; i < 20000; ++i) {
        const double value = std::bit_cast<double>(random());
        if (std::isfinite(value)) numbers.push_back(Dynamic(value));
    }
    const Dynamic written(std::move(numbers));
    std::string text;
    writeCompactJson(written, text);
    Dynamic seed;
    const Dynamic read = parseJson(text.data(), text.size(), seed, false);
    ASSERT_EQ(read.kind(), Dynamic::LIST);
    const Dynamic::List& expected = written.asList();
    ASSERT_EQ(read.asList().size(), expected.size());
    size_t changed = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const Dynamic& back = read.asList()[i];
        const bool same =
            back.kind() == Dynamic::FLOAT && std::bit_cast<uint64_t>(back.asFloat()) ==
                                                 std::bit_cast<uint64_t>(expected[i].asFloat());
        if (!same && ++changed <= 5)
            ADD_FAILURE() << "changed: " << toCompactJson(expected[i]).toStdString();
    }
    EXPECT_EQ(changed, 0u);
}

std::string nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonReaderTest, RejectsNestingPastTheLimit) {
    EXPECT_EQ(readBack(nested(kMaxJsonDepth), Seed::kNil, false).size(), 2 * kMaxJsonDepth);
    EXPECT_EQ(readBack(nested(kMaxJsonDepth + 1), Seed::kNil, false), "NIL");
    std::string objects;
    for (size_t i = 0; i <= kMaxJsonDepth; ++i) objects += R"({"a":)";
    objects += "1" + std::string(kMaxJsonDepth + 1, '}');
    EXPECT_EQ(readBack(objects, Seed::kNil, false), "NIL");
}

TEST(JsonReaderTest, DeepTextFailsWithoutExhaustingTheStack) {
    EXPECT_EQ(readBack(std::string(100000, '['), Seed::kNil, false), "NIL");
    EXPECT_EQ(readBack(nested(100000), Seed::kNil, false), "NIL");
}

TEST(JsonReaderTest, StringValuesKeepTheirBytesAndLength) {
    Dynamic seed;
    const Dynamic result = parseJson(Dynamic::String(R"({"a":"x\u0000y"})"), seed, false);
    const Dynamic::String& text = result.asDictionary().findValue("a")->asString();
    EXPECT_EQ(text.view(), "x\0y"sv);
}

TEST(JsonReaderTest, LongStringsAndNamesReadWhole) {
    // Past the reader's local buffer and its first heap chunk.
    for (size_t size : {15u, 16u, 5000u, 100000u}) {
        const std::string body(size, 'x');
        const std::string text = "{\"" + body + "\":[\"" + body + "\\n\"]}";
        Dynamic seed;
        const Dynamic result = parseJson(text.data(), text.size(), seed, false);
        ASSERT_EQ(result.kind(), Dynamic::DICTIONARY) << size;
        const Dynamic* list = result.asDictionary().findValue(Dynamic::String(body));
        ASSERT_NE(list, nullptr) << size;
        EXPECT_EQ(list->asList().at(0).asString().view(), body + "\n");
    }
}

TEST(JsonReaderTest, DictionarySeedKeepsItsOwnValueOfARepeatedName) {
    Dynamic::Dictionary entries;
    entries.insert(Dynamic::String("a"), Dynamic(int64_t{0}));
    Dynamic seed(std::move(entries));
    const Dynamic result = parseJson(Dynamic::String(R"({"a":1,"b":2})"), seed, false);
    std::string out;
    writeCompactJson(result, out);
    EXPECT_EQ(out, R"({"a":0,"b":2})");
}

TEST(JsonReaderTest, ListSeedTakesTheElementsAfterItsOwn) {
    Dynamic seed(Dynamic::List{Dynamic(int64_t{1})});
    const Dynamic array = parseJson(Dynamic::String("[2,3]"), seed, false);
    Dynamic objectSeed(Dynamic::List{Dynamic(int64_t{1})});
    const Dynamic object = parseJson(Dynamic::String(R"({"a":2})"), objectSeed, false);
    std::string out;
    writeCompactJson(array, out);
    out += ' ';
    writeCompactJson(object, out);
    EXPECT_EQ(out, R"([1,2,3] [1,{"a":2}])");
}

TEST(JsonReaderTest, ScalarSeedIsReplacedByTheDocument) {
    Dynamic seed(int64_t{5});
    const Dynamic result = parseJson(Dynamic::String("[1]"), seed, false);
    std::string out;
    writeCompactJson(result, out);
    EXPECT_EQ(out, "[1]");
}

}  // namespace
}  // namespace zv::siem::utils
