/*
 * Checks messageTypeFromMime, which maps a short name or a full MIME type to a MessageType. A name
 * matches only as a whole, with letter case ignored. Surrounding blanks, parameters, extra or
 * trailing bytes, and names not in the table all give Unknown.
 */
#include "normalizer/interfaces/message_type.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zv::siem::normalizer {
namespace {

using utils::DynamicString;

struct Case {
    std::string text;
    MessageType type;
};

TEST(MessageTypeFromMime, EveryNameInAnyLetterCase) {
    // clang-format off
    const std::vector<Case> cases = {
        {"TEXT", MessageType::Text}, {"text", MessageType::Text},
        {"TEXT/PLAIN", MessageType::Text}, {"Text/Plain", MessageType::Text},
        {"json", MessageType::Json}, {"APPLICATION/Json", MessageType::Json},
        {"Tabular", MessageType::Tabular}, {"TEXT/CSV", MessageType::Tabular},
        {"xMl", MessageType::Xml}, {"Text/XML", MessageType::Xml},
        {"eventlog", MessageType::EventLog},
        {"application/X-ZV-EventLog", MessageType::EventLog},
        {"application/x-zv-eventlog", MessageType::EventLog},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Built from data and size, so that length alone decides the match and an embedded NUL
        // still counts as a byte.
        EXPECT_EQ(messageTypeFromMime(DynamicString(c.text.data(), c.text.size())), c.type)
            << c.text;
    }
}

TEST(MessageTypeFromMime, AnythingElseIsUnknown) {
    const std::vector<std::string> texts = {
        "",
        " TEXT",
        "TEXT ",
        "text/plain; charset=utf-8",
        "csv",
        "application/xml",
        "text/html",
        "TEXTS",
        std::string("TEX\xD4", 4),  // 'T' | 0x80: only A to Z fold
        std::string("JSON\0", 5),
        "application_json",
    };
    for (const std::string& text : texts) {
        // Each text must give Unknown, including the empty string and near misses of real names.
        EXPECT_EQ(messageTypeFromMime(DynamicString(text.data(), text.size())),
                  MessageType::Unknown)
            << text;
    }
}

}  // namespace
}  // namespace zv::siem::normalizer
