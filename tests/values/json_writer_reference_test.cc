// The compact writer against RapidJSON's own compact writer, the slow and obvious version of the
// same text: escapes, numbers, Grisu2 doubles and member order must agree byte for byte.
#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>

#include "values/json_writer.h"

namespace zv::siem::utils {
namespace {

using Reference = rapidjson::Writer<rapidjson::StringBuffer>;

// Maps each kind onto RapidJSON writer calls: NUMBER through Int64, non-finite floats as null,
// DATETIME as the text of toString, and any other kind as null. Dictionary members are written in
// the order asDictionary iterates them, so the compact writer must walk that same order to agree
// byte for byte.
void writeReference(const Dynamic& value, Reference& writer) {
    switch (value.kind()) {
        case Dynamic::BOOL:
            writer.Bool(value.asBool());
            return;
        case Dynamic::NUMBER:
            writer.Int64(value.asNumber());
            return;
        case Dynamic::FLOAT:
            // RapidJSON's writer does not write NaN or infinities by default, so they become null
            // here, the same rule the compact writer keeps.
            if (std::isfinite(value.asFloat())) {
                writer.Double(value.asFloat());
            } else {
                writer.Null();
            }
            return;
        case Dynamic::STRING:
            // The length is passed explicitly so that NUL bytes inside the text are written rather
            // than ending it.
            writer.String(value.asString().data(),
                          static_cast<rapidjson::SizeType>(value.asString().length()));
            return;
        case Dynamic::DICTIONARY:
            writer.StartObject();
            for (const auto& node : value.asDictionary()) {
                writer.Key(node.key.data(), static_cast<rapidjson::SizeType>(node.key.length()));
                writeReference(node.value, writer);
            }
            writer.EndObject();
            return;
        case Dynamic::LIST:
            writer.StartArray();
            for (const Dynamic& element : value.asList()) writeReference(element, writer);
            writer.EndArray();
            return;
        case Dynamic::DATETIME: {
            const Dynamic::String text = value.asDateTime().toString();
            writer.String(text.data(), static_cast<rapidjson::SizeType>(text.length()));
            return;
        }
        default:
            writer.Null();
    }
}

std::string reference(const Dynamic& value) {
    rapidjson::StringBuffer buffer;
    Reference writer(buffer);
    writeReference(value, writer);
    // GetSize rather than a C string, so NULs escaped or not survive into the result.
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string compact(const Dynamic& value) {
    std::string out;
    writeCompactJson(value, out);
    return out;
}

// Every length around the inline limit and the 16-byte blocks, with each kind of byte that needs
// an escape (and some that do not) at every position, in a short and a long key too.
TEST(JsonWriterReferenceTest, EscapeAtEveryPositionOfEveryLength) {
    // "!" and "#" lie beside the quote, where the escape test maps bytes around it.
    const char specials[] = {'"',    '\\', '\n',   '\x01', '\0', '\x1F',
                             '\x7F', '/',  '\xC3', ' ',    '!',  '#'};
    // Each length from 1 to 50, each position and each of the 12 bytes: 1275 placements times 12,
    // or 15300 values.
    for (size_t length = 1; length <= 50; ++length) {
        for (size_t position = 0; position < length; ++position) {
            for (const char special : specials) {
                // Letters that differ along the text, so that a byte written at the wrong place
                // shows.
                Dynamic::String text(length, 'a');
                // The letters repeat a to z, so length 30 gives "abc...zabcd" before the special
                // byte replaces one of them.
                for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i % 26);
                text[position] = special;
                Dynamic::Dictionary record;
                // The same text is both key and value, so key escaping and value escaping are
                // checked together.
                record.insert(text, Dynamic(text));
                const Dynamic value(std::move(record));
                // ASSERT stops at the first mismatch, which keeps one fault from reporting
                // thousands of times.
                ASSERT_EQ(compact(value), reference(value))
                    << "length " << length << ", position " << position << ", byte "
                    << int(static_cast<unsigned char>(special));
            }
        }
    }
}

// Draws random values from a seeded mt19937_64, so the same seed gives the same sequence of values
// and a failing value recurs on every run.
class RandomValues {
  public:
    explicit RandomValues(uint64_t seed) : random_(seed) {}

    Dynamic value(int depth) {
        // At depth 0 only kinds 0 to 6 can be drawn; above it 7 gives a dictionary and 8 a list
        // whose children get depth minus one, so value(3) nests at most three containers.
        switch (below(depth > 0 ? 9 : 7)) {
            case 0:
                return Dynamic();
            case 1:
                return Dynamic(below(2) == 1);
            case 2:
                // The shift of 0 to 63 spreads the magnitude: a shift of 63 leaves 0 or 1, a shift
                // of 0 keeps every bit; the sign is chosen separately.
                return Dynamic(static_cast<int64_t>(random_() >> below(64)) * (below(2) ? 1 : -1));
            case 3: {
                // Any bit pattern: tiny, huge, subnormal, NaN and infinities included.
                const uint64_t bits = random_();
                double number;
                std::memcpy(&number, &bits, sizeof number);
                // Half the time the raw bits, otherwise a multiple of 1/8 below 12500, which a
                // double holds exactly, for example 12345 / 8 = 1543.125.
                return Dynamic(below(2) ? number : static_cast<double>(random_() % 100000) / 8);
            }
            case 4:
            case 5:
                return Dynamic(text());
            case 6:
                return Dynamic(DateTime(static_cast<int64_t>(random_() % 253402300799000), 0));
            case 7: {
                Dynamic::Dictionary dictionary;
                // Between 0 and 19 members, each with a random key and a value one level
                // shallower.
                for (uint64_t n = below(20); n > 0; --n) {
                    dictionary.insert(text(), value(depth - 1));
                }
                return Dynamic(std::move(dictionary));
            }
            default: {
                Dynamic::List list;
                for (uint64_t n = below(8); n > 0; --n) list.push_back(value(depth - 1));
                return Dynamic(std::move(list));
            }
        }
    }

  private:
    uint64_t below(uint64_t bound) { return random_() % bound; }

    Dynamic::String text() {
        // One text in four is up to 299 bytes long, the rest up to 39.
        const uint64_t length = below(4) == 0 ? below(300) : below(40);
        Dynamic::String text;
        for (uint64_t i = 0; i < length; ++i) {
            // Mostly plain text, now and then any byte at all.
            text.append(below(10) == 0 ? static_cast<char>(below(256))
                                       : static_cast<char>(' ' + below(95)));
        }
        return text;
    }

    std::mt19937_64 random_;
};

// Each value is checked through writeCompactJson, toCompactJson and, for dictionaries,
// printJsonObject, all against the same reference text.
TEST(JsonWriterReferenceTest, RandomValuesWriteAsTheReferenceDoes) {
    RandomValues values(20240318);
    for (int i = 0; i < 2000; ++i) {
        const Dynamic value = values.value(3);
        const std::string expected = reference(value);
        ASSERT_EQ(compact(value), expected);
        ASSERT_EQ(toCompactJson(value).view(), expected);
        if (value.kind() == Dynamic::DICTIONARY) {
            std::ostringstream stream;
            printJsonObject(stream, value.asDictionary());
            ASSERT_EQ(stream.str(), expected);
        }
    }
}

TEST(JsonWriterReferenceTest, LargeObjectsOutgrowTheFirstBuffer) {
    Dynamic::Dictionary record;
    for (int i = 0; i < 500; ++i) {
        record.insert(Dynamic::String(("field_" + std::to_string(i)).c_str()),
                      Dynamic(Dynamic::String(size_t(i), i % 7 == 0 ? '\x02' : 'x')));
    }
    const Dynamic value(std::move(record));
    std::string out = "kept:";
    writeCompactJson(value, out);
    EXPECT_EQ(out, "kept:" + reference(value));
}

}  // namespace
}  // namespace zv::siem::utils
