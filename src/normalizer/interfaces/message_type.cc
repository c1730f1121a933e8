/*
 * Finds a message type by scanning kMessageTypes in order and returning the first row whose name
 * or MIME type equals the text in any ASCII letter case; messageTypeFromMime turns a miss into
 * Unknown.
 */
#include "normalizer/interfaces/message_type.h"

#include "values/ascii.h"

namespace zv::siem::normalizer {

const MessageTypeRow* findMessageType(std::string_view text) {
    for (const MessageTypeRow& row : kMessageTypes) {
        if (utils::equalsIgnoringAsciiCase(text, row.name) ||
            utils::equalsIgnoringAsciiCase(text, row.mime)) {
            return &row;
        }
    }
    return nullptr;
}

MessageType messageTypeFromMime(const utils::DynamicString& mime) {
    const MessageTypeRow* row = findMessageType(mime.view());
    return row == nullptr ? MessageType::Unknown : row->type;
}

}  // namespace zv::siem::normalizer
