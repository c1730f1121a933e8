#include "values/json_reader.h"

#include <rapidjson/allocators.h>
#include <rapidjson/reader.h>
#include <rapidjson/stream.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <system_error>
#include <utility>

#include "values/ascii.h"
#include "values/json_text_parser.h"

namespace zv::siem::utils {
namespace {

using json_text::isWhitespace;
using json_text::JsonToDynamicHandler;
using json_text::ReaderText;
using json_text::TextParser;

bool isNumberByte(char c) noexcept {
    return isAsciiDigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// The integer through the nearest double, truncated; doubles of 2^63 and more saturate.
int64_t integerValue(uint64_t value) noexcept {
    const double rounded = static_cast<double>(value);
    if (rounded >= 9223372036854775808.0) return INT64_MAX;
    return static_cast<int64_t>(rounded);
}

int64_t integerValue(int64_t value) noexcept {
    return static_cast<int64_t>(static_cast<double>(value));
}

// Whether a number text's magnitude is 1 or more: told by the power of ten of its first
// significant digit. Only asked of texts out of a double's range, which are never zero.
bool atLeastOne(const char* text, const char* end) noexcept {
    const char* c = text + (*text == '-');
    int64_t power = -1;  // of the first significant digit, before the exponent
    for (; c != end && isAsciiDigit(*c); ++c) {
        if (power >= 0 || *c != '0') ++power;
    }
    if (power < 0 && c != end && *c == '.') {
        for (++c; c != end && *c == '0'; ++c) --power;
    }
    while (c != end && *c != 'e' && *c != 'E') ++c;
    int64_t exponent = 0;
    if (c != end) {
        ++c;
        const bool negative = *c == '-';
        if (*c == '-' || *c == '+') ++c;
        // Past a million digits the sign of the exponent alone decides.
        for (; c != end; ++c) exponent = std::min<int64_t>(exponent * 10 + (*c - '0'), 1000000);
        if (negative) exponent = -exponent;
    }
    return power + exponent >= 0;
}

// Numbers are read by RapidJSON, one at a time, which never pushes to its stack for them; a pool
// of its own (allocating only if ever pushed to) keeps this instantiation apart from other users.
using ReaderStackPool = rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator>;
constexpr size_t kReaderStackInitial = 256;
constexpr size_t kReaderStackChunk = 4096;

// Takes the one number RapidJSON reads as the value parseJson stores; anything else fails the read.
class NumberSink : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, NumberSink> {
  public:
    NumberSink(const char* text, Dynamic& value) noexcept : text_(text), value_(value) {}

    bool Default() { return false; }
    bool Int(int value) { return store(int64_t{value}); }
    bool Uint(unsigned value) { return store(int64_t{value}); }
    bool Int64(int64_t value) { return store(integerValue(value)); }
    bool Uint64(uint64_t value) { return store(integerValue(value)); }
    // The reader's own value is off by a unit in the last place for some texts, and its exact
    // mode crashes on some numbers beyond the largest double. So the number's text, already
    // checked by the reader, is read again here as its nearest double (every written FLOAT then
    // reads back unchanged); a text whose nearest double overflows fails the parse.
    bool Double(double) {
        const char* end = text_;  // the text's NUL ends the scan
        while (isNumberByte(*end)) ++end;
        double number = 0;
        const auto [stop, error] = std::from_chars(text_, end, number);
        if (error == std::errc::result_out_of_range) {
            // Below the smallest double is a zero of its sign.
            if (atLeastOne(text_, end)) return false;
            number = *text_ == '-' ? -0.0 : 0.0;
        } else if (error != std::errc() || stop != end) {
            return false;
        }
        value_ = Dynamic(number);
        return true;
    }

  private:
    bool store(int64_t value) {
        value_ = Dynamic(value);
        return true;
    }

    const char* text_;
    Dynamic& value_;
};

}  // namespace

bool json_text::readJsonNumber(char*& p, Dynamic& value) {
    rapidjson::StringStream stream(p);
    NumberSink sink(p, value);
    ReaderStackPool pool(kReaderStackChunk);
    rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, ReaderStackPool> reader(
        &pool, kReaderStackInitial);
    if (reader.Parse<rapidjson::kParseStopWhenDoneFlag>(stream, sink).IsError()) return false;
    p += stream.Tell();
    return true;
}

Dynamic parseJson(const char* data, size_t length, Dynamic& seed, bool trim) {
    ReaderText text(data, length);
    JsonToDynamicHandler handler(seed, trim);
    if (!TextParser<JsonToDynamicHandler>(text.text(), handler).parse()) return Dynamic();
    return Dynamic(std::move(handler.root));
}

Dynamic parseJson(const Dynamic::String& text, Dynamic& seed, bool trim) {
    return parseJson(text.data(), text.length(), seed, trim);
}

bool parseJsonObject(const char* data, size_t length, Dynamic::Dictionary& target, bool trim) {
    // Into an empty dictionary an object reads as into a NIL seed; any other first byte (an
    // array, a scalar, nothing) would not give an object.
    const char* first = data;
    const char* const end = data + length;
    while (first != end && isWhitespace(*first)) ++first;
    if (first == end || *first != '{') return false;
    if (parseJsonInto(data, length, target, nullptr, trim)) return true;
    target.clear();
    return false;
}

bool parseJsonInto(const char* data, size_t length, Dynamic::Dictionary& target, const char* prefix,
                   bool trim) {
    ReaderText text(data, length);
    // The target's entries, table and free nodes go into the root and come back whatever the
    // outcome: a DICTIONARY root stays the root to the end.
    Dynamic seed{Dynamic::Dictionary()};
    seed.asDictionary().swap(target);
    JsonToDynamicHandler handler(seed, trim);
    if (prefix != nullptr) handler.setPrefix(prefix, &handler.root.asDictionary());
    const bool read = TextParser<JsonToDynamicHandler>(text.text(), handler).parse();
    target.swap(handler.root.asDictionary());
    return read;
}

}  // namespace zv::siem::utils
