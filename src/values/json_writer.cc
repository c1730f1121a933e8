#include "values/json_writer.h"

#include <emmintrin.h>
#include <rapidjson/allocators.h>
#include <rapidjson/internal/dtoa.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cassert>
#include <cmath>
#include <cstring>
#include <memory>

#include "values/digit_pairs.h"

namespace zv::siem::utils {
namespace {

rapidjson::SizeType sizeOf(const Dynamic::String& text) {
    return static_cast<rapidjson::SizeType>(text.length());
}

// ---- Compact writing ------------------------------------------------------------------------
//
// The compact form is written by hand rather than through a SAX writer: runs of bytes that need
// no escape are copied in one step, integers are formatted without streams, and the whole text
// goes to one area: the caller's own (an output buffer), or one that starts on the stack, so that
// a typical event costs no allocation at all.
// Every byte is the one the indenting writer's compact sibling would write: the same escapes
// (upper-case hex), the same Grisu2 digits for doubles.

// The writer's own area: it starts on the stack and moves to the heap when it fills.
class CompactBuffer final : public TextArea {
  public:
    CompactBuffer() : begin_(local_) {
        cursor_ = local_;
        limit_ = local_ + sizeof local_;
    }

    const char* data() const { return begin_; }
    size_t size() const { return static_cast<size_t>(cursor_ - begin_); }

  private:
    void makeRoom(size_t count) override {
        const size_t used = size();
        size_t capacity = static_cast<size_t>(limit_ - begin_) * 2;
        if (capacity < used + count) capacity = used + count;
        auto block = std::make_unique<char[]>(capacity);
        std::memcpy(block.get(), begin_, used);
        heap_ = std::move(block);
        begin_ = heap_.get();
        cursor_ = begin_ + used;
        limit_ = begin_ + capacity;
    }

    char local_[4096];
    std::unique_ptr<char[]> heap_;
    char* begin_;
};

// 0 for a byte written as itself, otherwise the letter after the backslash ('u' for \u00XX).
// clang-format off
constexpr char kEscape[256] = {
    'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'b', 't', 'n', 'u', 'f', 'r', 'u', 'u',
    'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u', 'u',
      0,   0, '"',   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
      0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
      0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
      0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,'\\',   0,   0,   0,
};  // the bytes from 0x60 up are all written as themselves
// clang-format on
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Writes the escape of one byte that needs it; returns the new cursor.
inline char* writeEscape(char* out, unsigned char byte) {
    const char letter = kEscape[byte];
    *out++ = '\\';
    *out++ = letter;
    if (letter == 'u') {
        *out++ = '0';
        *out++ = '0';
        *out++ = kHexDigits[byte >> 4];
        *out++ = kHexDigits[byte & 15];
    }
    return out;
}

// The bytes among the sixteen that need an escape (a quote, a backslash or a control byte), one
// bit each. The quote is found with the control bytes: XOR 0x02 maps the bytes below 0x20 among
// themselves and the quote (0x22) to 0x20, and every other byte above 0x20, so "at most 0x20
// after the XOR" is exactly a control byte or the quote.
inline unsigned specialBytes(__m128i block) {
    const __m128i flipped = _mm_xor_si128(block, _mm_set1_epi8(0x02));
    const __m128i controlOrQuote =
        _mm_cmpeq_epi8(_mm_min_epu8(flipped, _mm_set1_epi8(0x20)), flipped);
    const __m128i backslash = _mm_cmpeq_epi8(block, _mm_set1_epi8('\\'));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(controlOrQuote, backslash)));
}

inline __m128i load16(const unsigned char* in) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
}

// Writes the escaped bytes and returns the new cursor. The output must have room for six bytes
// per input byte plus 16: whole blocks are stored before it is known how much of them is kept.
// The input is read only inside [in, end), except that a text of 16 bytes or more is read in
// whole blocks, the last one ending at end.
char* writeEscaped(const unsigned char* in, const unsigned char* end, char* out) {
    const unsigned char* const begin = in;
    // The input from here on went out byte for byte, at a fixed distance from the output.
    const unsigned char* verbatimFrom = begin;
    while (end - in >= 16) {
        const __m128i block = load16(in);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block);
        const unsigned mask = specialBytes(block);
        if (mask == 0) {
            in += 16;
            out += 16;
            continue;
        }
        const unsigned plain = static_cast<unsigned>(__builtin_ctz(mask));
        in += plain;
        out += plain;
        out = writeEscape(out, *in++);
        verbatimFrom = in;
    }
    if (in != end && end - begin >= 16) {
        // The tail as the end of one block that overlaps bytes already read.
        const auto rest = static_cast<unsigned>(end - in);
        const __m128i last = load16(end - 16);
        const unsigned mask = specialBytes(last) >> (16 - rest);
        if (mask == 0) {
            if (end - 16 >= verbatimFrom) {
                // The overlapped bytes went out unchanged just before: the whole block is
                // stored again over them, without a call.
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + rest - 16), last);
            } else {
                std::memcpy(out, in, rest);
            }
            return out + rest;
        }
    }
    for (; in != end; ++in) {
        if (kEscape[*in] == 0) {
            *out++ = static_cast<char>(*in);
        } else {
            out = writeEscape(out, *in);
        }
    }
    return out;
}

// The room that the quoted form of a text of that length may need.
constexpr size_t quotedBound(size_t length) { return length * 6 + 18; }
// The room for a member of an inline name and an inline text, with the colon and the comma.
constexpr size_t kInlinePairBound = 2 * quotedBound(DynamicString::kInlineCapacity) + 2;

// Makes room for count bytes at out, whose room ends at limit; both are moved when the buffer
// grows (out is committed first).
[[gnu::always_inline]] inline void ensureRoom(TextArea& buffer, char*& out, char*& limit,
                                              size_t count) {
    if (static_cast<size_t>(limit - out) >= count) return;
    buffer.commit(out);
    out = buffer.reserve(count);
    limit = buffer.limit();
}

// Writes the quoted, escaped form of the string's bytes to out, which has quotedBound room.
[[gnu::always_inline]] inline char* writeQuoted(const Dynamic::String& text, char* out) {
    const size_t length = text.length();
    *out++ = '"';
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    if (text.isInline()) {
        // An inline text lies in a block of 16 bytes with the NUL that ends every text, a control
        // byte: the first byte to escape is that NUL exactly when the text itself has none.
        const __m128i block = load16(in);
        if (static_cast<size_t>(__builtin_ctz(specialBytes(block))) == length) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block);
            out += length;
        } else {
            out = writeEscaped(in, in + length, out);
        }
    } else {
        out = writeEscaped(in, in + length, out);
    }
    *out++ = '"';
    return out;
}

void writeString(const Dynamic::String& text, TextArea& buffer) {
    buffer.commit(writeQuoted(text, buffer.reserve(quotedBound(text.length()))));
}

// A date-time as its quoted text, formatted straight into the buffer; one without a text form
// (invalid, or its day outside the calendar) as the empty text.
void writeDateTime(const DateTime& time, TextArea& buffer) {
    char* out = buffer.reserve(DateTime::kTextCapacity + 2);
    const size_t length = time.writeCalendarText(out + 1);
    out[0] = '"';
    out[length + 1] = '"';
    buffer.commit(out + length + 2);
}

void writeLiteral(const char* text, size_t length, TextArea& buffer) {
    buffer.append(text, length);
}

void writeNumber(int64_t number, TextArea& buffer) {
    // A sign and up to 19 digits. The digits are made from the end of a scratch area twice as
    // long, so that a fixed 20 bytes are copied from their first one (one or two moves).
    char* out = buffer.reserve(21);
    uint64_t rest = static_cast<uint64_t>(number);
    if (number < 0) {
        *out++ = '-';
        rest = 0 - rest;
    }
    char digits[40];
    char* first = digits + 20;
    while (rest >= 100) {
        first -= 2;
        std::memcpy(first, kDigitPairs + 2 * (rest % 100), 2);
        rest /= 100;
    }
    if (rest >= 10) {
        first -= 2;
        std::memcpy(first, kDigitPairs + 2 * rest, 2);
    } else {
        *--first = static_cast<char>('0' + rest);
    }
    std::memcpy(out, first, 20);
    buffer.commit(out + (digits + 20 - first));
}

void writeDouble(double number, TextArea& buffer) {
    // NaN and infinities have no JSON form: null keeps the text valid.
    if (!std::isfinite(number)) return writeLiteral("null", 4, buffer);
    // Grisu2 digits in the layout of the compact SAX writer (up to 25 bytes).
    char* out = buffer.reserve(32);
    buffer.commit(rapidjson::internal::dtoa(number, out));
}

[[gnu::always_inline]] inline void writeCompact(const Dynamic& value, TextArea& buffer);

void writeCompactObject(const Dynamic::Dictionary& dictionary, TextArea& buffer) {
    if (dictionary.empty()) return writeLiteral("{}", 2, buffer);
    buffer.put('{');
    // The cursor and the end of the room are kept in locals from member to member: to the
    // compiler a byte stored through the cursor might change the buffer's own fields, which it
    // would then load again after every store.
    char* out = buffer.cursor();
    char* limit = buffer.limit();
    // Chain by chain over the buckets in use, as the dictionary's mask gives them.
    const Dynamic::Dictionary::Table& table = *dictionary.table();
    for (uint64_t rest = table.occupied; rest != 0; rest &= rest - 1) {
        const auto b = static_cast<unsigned>(__builtin_ctzll(rest));
        for (const Dynamic::Dictionary::Node* node = table.heads[b]; node != nullptr;
             node = node->next) {
            const Dynamic& value = node->value;
            if (value.kind() == Dynamic::STRING) {
                // Name and text, the most common member, with one reservation; for two inline
                // texts (nearly always) one that covers any of them.
                const Dynamic::String& text = value.asString();
                ensureRoom(buffer, out, limit,
                           node->key.isInline() && text.isInline()
                               ? kInlinePairBound
                               : quotedBound(node->key.length()) + quotedBound(text.length()) + 2);
                out = writeQuoted(node->key, out);
                *out++ = ':';
                out = writeQuoted(text, out);
                *out++ = ',';
                continue;
            }
            ensureRoom(buffer, out, limit, quotedBound(node->key.length()) + 1);
            out = writeQuoted(node->key, out);
            *out++ = ':';
            buffer.commit(out);
            // A nested object, common in structured events, without the dispatch of a call more.
            if (value.kind() == Dynamic::DICTIONARY) {
                writeCompactObject(value.asDictionary(), buffer);
            } else {
                writeCompact(value, buffer);
            }
            out = buffer.reserve(1);
            limit = buffer.limit();
            *out++ = ',';
        }
    }
    out[-1] = '}';
    buffer.commit(out);
}

void writeCompactArray(const Dynamic::List& list, TextArea& buffer) {
    if (list.empty()) return writeLiteral("[]", 2, buffer);
    buffer.put('[');
    // The cursor and the end of the room in locals, as in writeCompactObject.
    char* out = buffer.cursor();
    char* limit = buffer.limit();
    for (const Dynamic& element : list) {
        if (element.kind() == Dynamic::STRING) {
            // A text and its comma with one reservation, the most common element.
            const Dynamic::String& text = element.asString();
            ensureRoom(buffer, out, limit, quotedBound(text.length()) + 1);
            out = writeQuoted(text, out);
            *out++ = ',';
            continue;
        }
        buffer.commit(out);
        if (element.kind() == Dynamic::DICTIONARY) {
            writeCompactObject(element.asDictionary(), buffer);
        } else {
            writeCompact(element, buffer);
        }
        out = buffer.reserve(1);
        limit = buffer.limit();
        *out++ = ',';
    }
    out[-1] = ']';
    buffer.commit(out);
}

[[gnu::always_inline]] inline void writeCompact(const Dynamic& value, TextArea& buffer) {
    switch (value.kind()) {
        case Dynamic::BOOL:
            if (value.asBool()) return writeLiteral("true", 4, buffer);
            return writeLiteral("false", 5, buffer);
        case Dynamic::NUMBER:
            return writeNumber(value.asNumber(), buffer);
        case Dynamic::FLOAT:
            return writeDouble(value.asFloat(), buffer);
        case Dynamic::STRING:
            return writeString(value.asString(), buffer);
        case Dynamic::DICTIONARY:
            return writeCompactObject(value.asDictionary(), buffer);
        case Dynamic::LIST:
            return writeCompactArray(value.asList(), buffer);
        case Dynamic::DATETIME:
            return writeDateTime(value.asDateTime(), buffer);
        case Dynamic::NIL:
        case Dynamic::SLICE:
            return writeLiteral("null", 4, buffer);
    }
    // A value holds one of the nine kinds; a release build writes anything else as null.
    assert(!"Dynamic of none of the nine kinds");
    writeLiteral("null", 4, buffer);
}

// ---- Indented writing -------------------------------------------------------------------------

template <class Writer>
void writeJson(const Dynamic& value, Writer& writer);

template <class Writer>
void writeObject(const Dynamic::Dictionary& dictionary, Writer& writer) {
    writer.StartObject();
    for (const auto& node : dictionary) {
        writer.Key(node.key.data(), sizeOf(node.key));
        writeJson(node.value, writer);
    }
    writer.EndObject();
}

template <class Writer>
void writeArray(const Dynamic::List& list, Writer& writer) {
    writer.StartArray();
    for (const Dynamic& element : list) writeJson(element, writer);
    writer.EndArray();
}

// Strings and names go with their lengths, so NUL bytes inside them come out as \u0000.
template <class Writer>
void writeJson(const Dynamic& value, Writer& writer) {
    switch (value.kind()) {
        case Dynamic::BOOL:
            writer.Bool(value.asBool());
            return;
        case Dynamic::NUMBER:
            writer.Int64(value.asNumber());
            return;
        case Dynamic::FLOAT: {
            // The writer refuses NaN and infinities after writing the separator; JSON has no
            // form for them, so they become null.
            const double number = value.asFloat();
            if (std::isfinite(number)) {
                writer.Double(number);
            } else {
                writer.Null();
            }
            return;
        }
        case Dynamic::STRING: {
            const Dynamic::String& text = value.asString();
            writer.String(text.data(), sizeOf(text));
            return;
        }
        case Dynamic::DICTIONARY:
            writeObject(value.asDictionary(), writer);
            return;
        case Dynamic::LIST:
            writeArray(value.asList(), writer);
            return;
        case Dynamic::DATETIME: {
            const Dynamic::String text = dateTimeText(value.asDateTime());
            writer.String(text.data(), sizeOf(text));
            return;
        }
        case Dynamic::NIL:
        case Dynamic::SLICE:
            writer.Null();
            return;
    }
    // A value holds one of the nine kinds; a release build writes anything else as null.
    assert(!"Dynamic of none of the nine kinds");
    writer.Null();
}

}  // namespace

void writeCompactJson(const Dynamic& value, std::string& out) {
    CompactBuffer buffer;
    writeCompact(value, buffer);
    out.append(buffer.data(), buffer.size());
}

void writeCompactJson(const Dynamic::Dictionary& dictionary, std::string& out) {
    CompactBuffer buffer;
    writeCompactObject(dictionary, buffer);
    out.append(buffer.data(), buffer.size());
}

void writeCompactJson(const Dynamic::Dictionary& dictionary, TextArea& out) {
    writeCompactObject(dictionary, out);
}

void writeCompactJson(const Dynamic::List& list, std::string& out) {
    CompactBuffer buffer;
    writeCompactArray(list, buffer);
    out.append(buffer.data(), buffer.size());
}

Dynamic::String toCompactJson(const Dynamic& value) {
    CompactBuffer buffer;
    writeCompact(value, buffer);
    return Dynamic::String(buffer.data(), buffer.size());
}

std::ostream& printJsonObject(std::ostream& out, const Dynamic::Dictionary& dictionary) {
    // The whole object is made before anything is written, so an error halfway (memory
    // exhausted) leaves no partial line on the stream.
    CompactBuffer buffer;
    writeCompactObject(dictionary, buffer);
    out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    out.flush();
    return out;
}

std::string toPrettyJson(const Dynamic& value) {
    if (value.kind() != Dynamic::DICTIONARY && value.kind() != Dynamic::LIST) return {};
    rapidjson::CrtAllocator allocator;
    rapidjson::StringBuffer buffer(&allocator);
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer, &allocator);
    writer.SetIndent(' ', 4);
    writer.SetFormatOptions(rapidjson::kFormatDefault);
    writeJson(value, writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace zv::siem::utils
