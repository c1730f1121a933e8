/*
 * Adds one "Data" item, read as a whole value, to the gathered items under EventDataItems' rules.
 */
#include "normalizer/import/eventlog_fields.h"

#include "values/dictionary_key.h"

namespace zv::siem::normalizer {

using utils::DictionaryKey;
using utils::Dynamic;

namespace {

const DictionaryKey kItemNameKey(kEventLogItemName);
const DictionaryKey kItemTextKey(kEventLogItemText);

}  // namespace

void EventDataItems::addItem(Dynamic& item) {
    if (item.kind() != Dynamic::DICTIONARY) {
        unnamed_.asList().push_back(std::move(item));
        return;
    }
    Dynamic::Dictionary& fields = item.asDictionary();
    // A missing "Name" or "text" arrives as null, so addObject lists a NIL or the unnamed text.
    addObject(fields.findValue(kItemNameKey), fields.findValue(kItemTextKey));
}

}  // namespace zv::siem::normalizer
