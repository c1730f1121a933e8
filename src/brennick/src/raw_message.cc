#include "brennick/src/raw_message.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

#include "values/json_writer.h"

namespace zv::siem::brennick {
namespace {

using utils::ArgRef;
using utils::DictionaryKey;
using utils::Dynamic;

// Counts the identifiers made in this process; the first one ends in 1.
uint64_t messageCounter = 1;

constexpr std::string_view kUuidPrefix = "00000000-0000-0000-0000-";
constexpr int kUuidDigits = 12;
constexpr char kZeroUuid[] = "00000000-0000-0000-0000-000000000000";
constexpr char kZeroTime[] = "1970-01-01T00:00:00Z";

// The decimal digits of the last number formatted, at the end of digits, with '0' in front: the
// next number, one more, is nearly always formatted by carrying in this text instead of dividing
// digit by digit.
struct CounterText {
    char digits[20];
    int count = 0;
    uint64_t value = 0;
};
CounterText counterText;

void setCounterText(uint64_t value) {
    CounterText& t = counterText;
    if (t.count != 0 && value == t.value + 1) {
        int i = 19;
        while (i >= 20 - t.count && t.digits[i] == '9') t.digits[i--] = '0';
        if (i < 20 - t.count) {
            t.digits[i] = '1';
            ++t.count;
        } else {
            ++t.digits[i];
        }
    } else {
        std::memset(t.digits, '0', sizeof t.digits);
        t.count = 0;
        uint64_t rest = value;
        do {
            t.digits[19 - t.count++] = static_cast<char>('0' + rest % 10);
            rest /= 10;
        } while (rest != 0);
    }
    t.value = value;
}

// Writes the identifier into out (room for at least 44 bytes) and returns its length.
size_t formatMessageUuid(char* out) {
    setCounterText(messageCounter++);
    const int count = counterText.count;
    if (count <= kUuidDigits) {
        // The prefix and the last 12 digits, leading zeros included: two copies of fixed sizes.
        std::memcpy(out, kUuidPrefix.data(), kUuidPrefix.size());
        std::memcpy(out + kUuidPrefix.size(), counterText.digits + 20 - kUuidDigits, kUuidDigits);
        return kUuidPrefix.size() + kUuidDigits;
    }
    char* at = std::copy(kUuidPrefix.begin(), kUuidPrefix.end(), out);
    for (int pad = count; pad < kUuidDigits; ++pad) *at++ = '0';
    at = std::copy(counterText.digits + 20 - count, counterText.digits + 20, at);
    return static_cast<size_t>(at - out);
}

std::string_view beforeNul(std::string_view text) { return text.substr(0, text.find('\0')); }

Dynamic text(std::string_view value) {
    value = beforeNul(value);
    return Dynamic(Dynamic::String(value.data(), value.size()));
}

bool isTrimmed(char byte) { return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n'; }

// Parsing the wrapped text trims every string value of these four blank bytes.
Dynamic trimmedText(std::string_view value) {
    value = beforeNul(value);
    const char* begin = value.data();
    const char* end = begin + value.size();
    while (begin != end && isTrimmed(*begin)) ++begin;
    while (end != begin && isTrimmed(end[-1])) --end;
    return Dynamic(Dynamic::String(begin, static_cast<size_t>(end - begin)));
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

// Constants: every line's copies share their texts.
const Dynamic kZeroUuidValue{Dynamic::String::constant(kZeroUuid, sizeof kZeroUuid - 1)};
const Dynamic kZeroTimeValue{Dynamic::String::constant(kZeroTime, sizeof kZeroTime - 1)};
const Dynamic kRawValue{Dynamic::String(Dynamic::String::InlineLiteral{}, "raw")};
const Dynamic kZeroAddressValue{Dynamic::String(Dynamic::String::InlineLiteral{}, "0.0.0.0")};
const Dynamic kFalseValue{false};
const Dynamic kEmptyValue{Dynamic::String()};

// The members of a wrapped line in the order of the wrapped text, as its parse inserts them, so
// that the record iterates exactly as the parsed one would; the identifier and the body empty.
Dynamic::Dictionary wrappedMembers(const Dynamic& mime, const Dynamic& tag, bool withBody) {
    Dynamic::Dictionary members;
    members.insertMissing(kMimeMember, ArgRef<Dynamic>::copy(mime));
    members.insertMissing(kTagMember, ArgRef<Dynamic>::copy(tag));
    members.insertMissing(kInputIdMember, ArgRef<Dynamic>::copy(kZeroUuidValue));
    members.insertMissing(kRecvTimeMember, ArgRef<Dynamic>::copy(kZeroTimeValue));
    members.insertMissing(kUuidMember, ArgRef<Dynamic>::copy(kEmptyValue));
    if (withBody) members.insertMissing(kBodyMember, ArgRef<Dynamic>::copy(kEmptyValue));
    members.insertMissing(kTypeMember, ArgRef<Dynamic>::copy(kRawValue));
    members.insertMissing(kRecvIpv4Member, ArgRef<Dynamic>::copy(kZeroAddressValue));
    members.insertMissing(kTaskIdMember, ArgRef<Dynamic>::copy(kZeroUuidValue));
    members.insertMissing(kNormalizedMember, ArgRef<Dynamic>::copy(kFalseValue));
    return members;
}

}  // namespace

RawMessageWrapper::RawMessageWrapper(std::string_view mime, std::string_view tag)
    : withBody_(wrappedMembers(trimmedText(mime), trimmedText(tag), true)),
      withoutBody_(wrappedMembers(trimmedText(mime), trimmedText(tag), false)) {}

void RawMessageWrapper::wrap(std::string_view line, Dynamic::Dictionary& record) const {
    fill(line, record, nullptr);
}

Dynamic::String RawMessageWrapper::wrapApart(std::string_view line,
                                             Dynamic::Dictionary& record) const {
    Dynamic::String body;
    fill(line, record, &body);
    return body;
}

void RawMessageWrapper::fill(std::string_view line, Dynamic::Dictionary& record,
                             Dynamic::String* bodyOut) const {
    char uuid[64];
    Dynamic::String uuidText(uuid, formatMessageUuid(uuid));
    Dynamic body = trimmedText(line);
    // A copy of the prepared members: every node is taken and filled in one pass, without the
    // lookups and the checks of single inserts.
    assert(record.empty());
    if (bodyOut == nullptr) {
        record = withBody_;
        record.findValue(kBodyMember)->asString() = std::move(body.asString());
    } else {
        record = withoutBody_;
        *bodyOut = std::move(body.asString());
    }
    record.findValue(kUuidMember)->asString() = std::move(uuidText);
}

utils::Dynamic::Dictionary wrapRawMessageObject(std::string_view line, std::string_view mime,
                                                std::string_view tag) {
    Dynamic::Dictionary record;
    RawMessageWrapper(mime, tag).wrap(line, record);
    return record;
}

std::string wrapRawMessage(std::string line, const std::string& mime, const std::string& tag) {
    // Inserted in this order, the members iterate, and are written, as mime, tag, input_id,
    // recv_time, uuid, body, type, recv_ipv4, task_id, normalized.
    char uuid[64];
    Dynamic uuidValue{Dynamic::String(uuid, formatMessageUuid(uuid))};
    Dynamic body = text(line);
    Dynamic mimeValue = text(mime);
    Dynamic tagValue = text(tag);
    Dynamic::Dictionary message;
    message.insert(kUuidMember, ArgRef<Dynamic>::move(uuidValue));
    message.insert(kInputIdMember, ArgRef<Dynamic>::copy(kZeroUuidValue));
    message.insert(kTaskIdMember, ArgRef<Dynamic>::copy(kZeroUuidValue));
    message.insert(kNormalizedMember, ArgRef<Dynamic>::copy(kFalseValue));
    message.insert(kRecvTimeMember, ArgRef<Dynamic>::copy(kZeroTimeValue));
    message.insert(kRecvIpv4Member, ArgRef<Dynamic>::copy(kZeroAddressValue));
    message.insert(kTypeMember, ArgRef<Dynamic>::copy(kRawValue));
    message.insert(kBodyMember, ArgRef<Dynamic>::move(body));
    message.insert(kMimeMember, ArgRef<Dynamic>::move(mimeValue));
    message.insert(kTagMember, ArgRef<Dynamic>::move(tagValue));
    std::string out;
    utils::writeCompactJson(message, out);
    return out;
}

utils::Dynamic::String generateMessageUuid() {
    char uuid[64];
    return utils::Dynamic::String(uuid, formatMessageUuid(uuid));
}

}  // namespace zv::siem::brennick
