#include "normalizer/interfaces/message_type.h"

#include <array>
#include <utility>

namespace zv::siem::normalizer {

namespace {

using utils::DynamicString;

// Lower-cases A to Z only, whatever the locale; every other byte is compared as it is.
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

bool equalsIgnoringAsciiCase(const DynamicString& a, const DynamicString& b) {
    if (a.size() != b.size()) return false;
    for (uint64_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a.data()[i]) != asciiLower(b.data()[i])) return false;
    }
    return true;
}

using MimeTable = std::array<std::pair<DynamicString, MessageType>, 10>;

const MimeTable& mimeTable() {
    // clang-format off
    static const MimeTable table = {{
        {"TEXT", MessageType::Text},
        {"text/plain", MessageType::Text},
        {"JSON", MessageType::Json},
        {"application/json", MessageType::Json},
        {"TABULAR", MessageType::Tabular},
        {"text/csv", MessageType::Tabular},
        {"XML", MessageType::Xml},
        {"text/xml", MessageType::Xml},
        {"EVENTLOG", MessageType::EventLog},
        {"application/x-zv-eventlog", MessageType::EventLog},
    }};
    // clang-format on
    return table;
}

}  // namespace

MessageType messageTypeFromMime(const DynamicString& mime) {
    for (const auto& [text, type] : mimeTable()) {
        if (equalsIgnoringAsciiCase(text, mime)) return type;
    }
    return MessageType::Unknown;
}

}  // namespace zv::siem::normalizer
