// MessageType: what a message's body is, named by its "mime" text. Every message type has a name
// and a MIME type, written once in BRENNICK_MESSAGE_TYPES: the normalizer reads a message's type
// from either, and the tool's --mime option accepts either and gives raw lines the MIME type.
// Names and MIME types match in any ASCII letter case; the text is taken exactly as given (no
// trimming, no parameters cut off).
#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>

#include "values/dynamic_string.h"

namespace zv::siem::normalizer {

// One row per message type, in the order the tool's help lists them: X(type, number, name, MIME
// type).
// clang-format off
#define BRENNICK_MESSAGE_TYPES(X)                                   \
    X(Text,     1, "TEXT",     "text/plain")                        \
    X(Json,     2, "JSON",     "application/json")                  \
    X(EventLog, 4, "EVENTLOG", "application/x-zv-eventlog")         \
    X(Tabular,  5, "TABULAR",  "text/csv")                          \
    X(Xml,      3, "XML",      "text/xml")
// clang-format on

enum class MessageType : int32_t {
    Unknown = 0,
#define BRENNICK_MESSAGE_TYPE_ENUM(type, number, name, mime) type = number,
    BRENNICK_MESSAGE_TYPES(BRENNICK_MESSAGE_TYPE_ENUM)
#undef BRENNICK_MESSAGE_TYPE_ENUM
};

struct MessageTypeRow {
    MessageType type;
    std::string_view name;
    std::string_view mime;
};

inline constexpr MessageTypeRow kMessageTypes[] = {
#define BRENNICK_MESSAGE_TYPE_ROW(type, number, name, mime) {MessageType::type, name, mime},
    BRENNICK_MESSAGE_TYPES(BRENNICK_MESSAGE_TYPE_ROW)
#undef BRENNICK_MESSAGE_TYPE_ROW
};
static_assert(std::size(kMessageTypes) == 5, "five message types");

// The row whose name or MIME type the text is; null when none is.
const MessageTypeRow* findMessageType(std::string_view text);

// The type the text names; Unknown when it names none. Never fails.
MessageType messageTypeFromMime(const utils::DynamicString& mime);

}  // namespace zv::siem::normalizer
