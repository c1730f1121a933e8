#include "brennick/src/raw_message.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace zv::siem::brennick {
namespace {

// Counts the identifiers made in this process; the first one ends in 1.
uint64_t messageCounter = 1;

constexpr std::string_view kUuidPrefix = "00000000-0000-0000-0000-";
constexpr int kUuidDigits = 12;
constexpr char kZeroUuid[] = "00000000-0000-0000-0000-000000000000";
constexpr char kZeroTime[] = "1970-01-01T00:00:00Z";

// Writes the identifier into out (room for at least 44 bytes) and returns its length.
size_t formatMessageUuid(char* out) {
    char digits[20];
    int count = 0;
    uint64_t value = messageCounter++;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    char* at = std::copy(kUuidPrefix.begin(), kUuidPrefix.end(), out);
    for (int pad = count; pad < kUuidDigits; ++pad) *at++ = '0';
    while (count > 0) *at++ = digits[--count];
    return static_cast<size_t>(at - out);
}

void appendMessageUuid(std::string& out) {
    char uuid[64];
    out.append(uuid, formatMessageUuid(uuid));
}

// The escapes of the JSON writer: the quote, the backslash and every byte below 0x20, the five
// with a short form by letter and the others as \u00XX with upper-case digits. 0 is no escape.
constexpr std::array<char, 256> makeEscapes() {
    std::array<char, 256> escapes{};
    for (int byte = 0; byte < 0x20; ++byte) escapes[byte] = 'u';
    escapes['\b'] = 'b';
    escapes['\f'] = 'f';
    escapes['\n'] = 'n';
    escapes['\r'] = 'r';
    escapes['\t'] = 't';
    escapes['"'] = '"';
    escapes['\\'] = '\\';
    return escapes;
}
constexpr std::array<char, 256> kEscapes = makeEscapes();

// True when one of the eight bytes needs an escape: below 0x20, a quote or a backslash.
bool needsEscape(uint64_t bytes) {
    constexpr uint64_t kOnes = 0x0101010101010101;
    constexpr uint64_t kHighs = 0x8080808080808080;
    const uint64_t quotes = bytes ^ (kOnes * '"');
    const uint64_t backslashes = bytes ^ (kOnes * '\\');
    // A byte below n (n <= 128) borrows into its high bit only when its own high bit is clear.
    const uint64_t controls = (bytes - kOnes * 0x20) & ~bytes;
    const uint64_t zeroQuotes = (quotes - kOnes) & ~quotes;
    const uint64_t zeroBackslashes = (backslashes - kOnes) & ~backslashes;
    return ((controls | zeroQuotes | zeroBackslashes) & kHighs) != 0;
}

// Copies each run of bytes that needs no escape in one step, skipping eight bytes at a time.
void appendJsonString(std::string& out, std::string_view text) {
    constexpr char kHex[] = "0123456789ABCDEF";
    out.push_back('"');
    const char* run = text.data();
    const char* const end = run + text.size();
    for (const char* p = run; p != end; ++p) {
        while (end - p >= 8) {
            uint64_t bytes;
            std::memcpy(&bytes, p, 8);
            if (needsEscape(bytes)) break;
            p += 8;
        }
        if (p == end) break;
        const auto byte = static_cast<unsigned char>(*p);
        const char escape = kEscapes[byte];
        if (escape == 0) continue;
        out.append(run, p);
        const char sequence[] = {'\\', escape, '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
        out.append(sequence, escape == 'u' ? 6 : 2);
        run = p + 1;
    }
    out.append(run, end);
    out.push_back('"');
}

std::string_view beforeNul(std::string_view text) { return text.substr(0, text.find('\0')); }

// The message members stand in the iteration order of a dictionary holding these ten keys
// (bucket by bucket), which is how the message object would be written as JSON.
constexpr std::string_view kMimeKey = R"({"mime":)";
constexpr std::string_view kTagKey = R"(,"tag":)";
constexpr std::string_view kUuidKey =
    R"(,"input_id":"00000000-0000-0000-0000-000000000000","recv_time":"1970-01-01T00:00:00Z")"
    R"(,"uuid":")";
constexpr std::string_view kBodyKey = R"(","body":)";
constexpr std::string_view kTail =
    R"(,"type":"raw","recv_ipv4":"0.0.0.0","task_id":"00000000-0000-0000-0000-000000000000")"
    R"(,"normalized":false})";

}  // namespace

void wrapRawMessage(std::string_view line, std::string_view mime, std::string_view tag,
                    std::string& out) {
    line = beforeNul(line);
    mime = beforeNul(mime);
    tag = beforeNul(tag);
    out.clear();
    // Room for the text when nothing needs an escape.
    out.reserve(kMimeKey.size() + kTagKey.size() + kUuidKey.size() + kBodyKey.size() +
                kTail.size() + kUuidPrefix.size() + 20 + 6 + line.size() + mime.size() +
                tag.size());
    out.append(kMimeKey);
    appendJsonString(out, mime);
    out.append(kTagKey);
    appendJsonString(out, tag);
    out.append(kUuidKey);
    appendMessageUuid(out);
    out.append(kBodyKey);
    appendJsonString(out, line);
    out.append(kTail);
}

namespace {

using utils::ArgRef;
using utils::DictionaryKey;
using utils::Dynamic;

// Parsing the wrapped text trims every string value of these four blank bytes.
Dynamic trimmedText(std::string_view value) {
    value = beforeNul(value);
    const size_t first = value.find_first_not_of(" \t\r\n");
    value = first == std::string_view::npos
                ? value.substr(value.size())
                : value.substr(first, value.find_last_not_of(" \t\r\n") - first + 1);
    return Dynamic(Dynamic::String(value.data(), value.size()));
}

// The members of a wrapped line, in the order of the wrapped text, as its parse inserts them, so
// that the record iterates exactly as the parsed one would.
const DictionaryKey kMimeMember("mime");
const DictionaryKey kTagMember("tag");
const DictionaryKey kInputIdMember("input_id");
const DictionaryKey kRecvTimeMember("recv_time");
const DictionaryKey kUuidMember("uuid");
const DictionaryKey kBodyMember("body");
const DictionaryKey kTypeMember("type");
const DictionaryKey kRecvIpv4Member("recv_ipv4");
const DictionaryKey kTaskIdMember("task_id");
const DictionaryKey kNormalizedMember("normalized");

const Dynamic kZeroUuidValue{Dynamic::String(kZeroUuid, sizeof kZeroUuid - 1)};
const Dynamic kZeroTimeValue{Dynamic::String(kZeroTime, sizeof kZeroTime - 1)};
const Dynamic kRawValue{Dynamic::String(Dynamic::String::InlineLiteral{}, "raw")};
const Dynamic kZeroAddressValue{Dynamic::String(Dynamic::String::InlineLiteral{}, "0.0.0.0")};
const Dynamic kFalseValue{false};

}  // namespace

RawMessageWrapper::RawMessageWrapper(std::string_view mime, std::string_view tag)
    : mime_(trimmedText(mime)), tag_(trimmedText(tag)) {}

void RawMessageWrapper::wrap(std::string_view line, Dynamic::Dictionary& record) const {
    char uuid[64];
    Dynamic uuidValue{Dynamic::String(uuid, formatMessageUuid(uuid))};
    Dynamic body = trimmedText(line);
    record.insert(kMimeMember, ArgRef<Dynamic>::copy(mime_));
    record.insert(kTagMember, ArgRef<Dynamic>::copy(tag_));
    record.insert(kInputIdMember, ArgRef<Dynamic>::copy(kZeroUuidValue));
    record.insert(kRecvTimeMember, ArgRef<Dynamic>::copy(kZeroTimeValue));
    record.insert(kUuidMember, ArgRef<Dynamic>::move(uuidValue));
    record.insert(kBodyMember, ArgRef<Dynamic>::move(body));
    record.insert(kTypeMember, ArgRef<Dynamic>::copy(kRawValue));
    record.insert(kRecvIpv4Member, ArgRef<Dynamic>::copy(kZeroAddressValue));
    record.insert(kTaskIdMember, ArgRef<Dynamic>::copy(kZeroUuidValue));
    record.insert(kNormalizedMember, ArgRef<Dynamic>::copy(kFalseValue));
}

utils::Dynamic::Dictionary wrapRawMessageObject(std::string_view line, std::string_view mime,
                                                std::string_view tag) {
    Dynamic::Dictionary record;
    RawMessageWrapper(mime, tag).wrap(line, record);
    return record;
}

std::string wrapRawMessage(std::string line, const std::string& mime, const std::string& tag) {
    std::string out;
    wrapRawMessage(line, mime, tag, out);
    return out;
}

utils::Dynamic::String generateMessageUuid() {
    std::string text;
    appendMessageUuid(text);
    return utils::Dynamic::String(text.data(), text.size());
}

}  // namespace zv::siem::brennick
