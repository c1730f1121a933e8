// MessageType: what a message's body is, named by its "mime" text. messageTypeFromMime accepts
// the upper-case type names and the MIME types in any ASCII letter case; the text is taken
// exactly as given (no trimming, no parameters cut off). Never fails.
#pragma once

#include <cstdint>

#include "values/dynamic_string.h"

namespace zv::siem::normalizer {

enum class MessageType : int32_t {
    Unknown = 0,
    Text = 1,
    Json = 2,
    Xml = 3,
    EventLog = 4,
    Tabular = 5,
};

MessageType messageTypeFromMime(const utils::DynamicString& mime);

}  // namespace zv::siem::normalizer
