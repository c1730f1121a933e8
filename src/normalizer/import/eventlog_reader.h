// Reading an EVENTLOG body (a JSON object) straight into the record: the members of
// "Event"/"System" go in under "$" + their names as they are read, the named items of
// "Event"/"EventData"/"Data" are gathered into "$Data" without building a dictionary per item,
// "Event"/"UserData" becomes "$UserData", and nothing else of the body is kept. For the bodies it
// takes, the record ends as importEventLogValue (field_import.h) leaves it, which reads the whole
// body as one value first; a body of an unusual shape is left to that reader.
#pragma once

#include "values/dynamic.h"

namespace zv::siem::normalizer {

enum class EventLogRead {
    Imported,  // the fields are in the record
    Refused,   // no JSON object, or one a read refuses: the record is as it was
    Unusual,   // a repeated or unexpected "Event", "System", "EventData", "Data", "UserData",
               // "Name" or "text" member: the record is as it was, the body not read
};

// The record must hold no "$" fields (a field it holds would keep its value against the body's).
EventLogRead readEventLogInto(const utils::Dynamic::String& body,
                              utils::Dynamic::Dictionary& record);

}  // namespace zv::siem::normalizer
