#include "brennick/src/raw_message.h"

#include <algorithm>
#include <cassert>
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

std::string_view beforeNul(std::string_view text) { return text.substr(0, text.find('\0')); }

Dynamic text(std::string_view value) {
    value = beforeNul(value);
    return Dynamic(Dynamic::String(value.data(), value.size()));
}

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

// Constants: every line's copies share their texts.
const Dynamic kZeroUuidValue{Dynamic::String::constant(kZeroUuid, sizeof kZeroUuid - 1)};
const Dynamic kZeroTimeValue{Dynamic::String::constant(kZeroTime, sizeof kZeroTime - 1)};
const Dynamic kRawValue{Dynamic::String(Dynamic::String::InlineLiteral{}, "raw")};
const Dynamic kZeroAddressValue{Dynamic::String(Dynamic::String::InlineLiteral{}, "0.0.0.0")};
const Dynamic kFalseValue{false};

}  // namespace

RawMessageWrapper::RawMessageWrapper(std::string_view mime, std::string_view tag)
    : mime_(trimmedText(mime)), tag_(trimmedText(tag)) {}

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
    Dynamic uuidValue{Dynamic::String(uuid, formatMessageUuid(uuid))};
    Dynamic body = trimmedText(line);
    // The record is empty and the keys distinct: no lookups.
    assert(record.empty());
    record.insertMissing(kMimeMember, ArgRef<Dynamic>::copy(mime_));
    record.insertMissing(kTagMember, ArgRef<Dynamic>::copy(tag_));
    record.insertMissing(kInputIdMember, ArgRef<Dynamic>::copy(kZeroUuidValue));
    record.insertMissing(kRecvTimeMember, ArgRef<Dynamic>::copy(kZeroTimeValue));
    record.insertMissing(kUuidMember, ArgRef<Dynamic>::move(uuidValue));
    if (bodyOut == nullptr) {
        record.insertMissing(kBodyMember, ArgRef<Dynamic>::move(body));
    } else {
        *bodyOut = std::move(body.asString());
    }
    record.insertMissing(kTypeMember, ArgRef<Dynamic>::copy(kRawValue));
    record.insertMissing(kRecvIpv4Member, ArgRef<Dynamic>::copy(kZeroAddressValue));
    record.insertMissing(kTaskIdMember, ArgRef<Dynamic>::copy(kZeroUuidValue));
    record.insertMissing(kNormalizedMember, ArgRef<Dynamic>::copy(kFalseValue));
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
