// How an EVENTLOG body's members become fields: the rules that both the reader of whole bodies
// (importEventLogValue, field_import.h) and the streaming reader (eventlog_reader.h) follow, so
// that the two leave the same record. Of the body (a JSON object) only these members of its
// "Event" object are kept:
//   "System"             each member under "$" + its name (a name the record holds keeps its
//                        value);
//   "EventData"/"Data"   the items (a "Data" that is no list is one item), gathered by
//                        EventDataItems into "$Data" (a "$Data" that the record holds, a System
//                        member "Data" among them, keeps its value);
//   "UserData"           the value as "$UserData", which replaces any the record holds;
// added in that order (addEventLogDataFields after the System members).
#pragma once

#include <new>
#include <string_view>
#include <utility>

#include "values/dictionary_key.h"
#include "values/dynamic.h"

namespace zv::siem::normalizer {

// The member names read, as they stand in the body.
inline constexpr char kEventLogEvent[] = "Event";
inline constexpr char kEventLogSystem[] = "System";
inline constexpr char kEventLogEventData[] = "EventData";
inline constexpr char kEventLogData[] = "Data";
inline constexpr char kEventLogUserData[] = "UserData";
// The members of an item of "Data".
inline constexpr char kEventLogItemName[] = "Name";
inline constexpr char kEventLogItemText[] = "text";

// The items of "Data", gathered in their order: an object item's "text" goes under its "Name"
// when that is a STRING (the first item of a name wins), any other object item's "text" (NIL when
// it has none) and any item that is no object to the unnamed ones. The field is the named items
// as a dictionary when there are any, the unnamed ones as a list otherwise.
class EventDataItems {
  public:
    // An item read as a value, which is moved from.
    void addItem(utils::Dynamic& item);

    // An item that is an object, given its "Name" and its "text" (each null when it has none);
    // the text is moved from.
    void addObject(const utils::Dynamic* name, utils::Dynamic* text) {
        if (text == nullptr) {
            unnamed_.asList().emplace_back();
        } else if (name != nullptr && name->kind() == utils::Dynamic::STRING) {
            addNamed(std::string_view(name->asString().data(), name->asString().length()), *text);
        } else {
            unnamed_.asList().push_back(std::move(*text));
        }
    }
    // An object item with a "text" (moved from) and a STRING "Name" of these bytes.
    void addNamed(const std::string_view& name, utils::Dynamic& text) {
        const auto [slot, added] = named_.findOrAdd(
            name.data(), name.size(), utils::Dynamic::Dictionary::hash(name.data(), name.size()));
        // A new entry holds a NIL, which owns nothing: the text is moved in over it.
        if (added) ::new (static_cast<void*>(slot)) utils::Dynamic(std::move(text));
    }
    // The LIST that an item which is no object is appended to, for a reader that builds such an
    // item in place.
    utils::Dynamic& unnamed() noexcept { return unnamed_; }

    // The field's value; the items are moved out.
    utils::Dynamic take() {
        return named_.empty() ? utils::Dynamic(std::move(unnamed_.asList()))
                              : utils::Dynamic(std::move(named_));
    }

  private:
    utils::Dynamic::Dictionary named_;
    utils::Dynamic unnamed_{utils::Dynamic::List()};
};

inline const utils::DictionaryKey kEventLogDataField("$Data");
inline const utils::DictionaryKey kEventLogUserDataField("$UserData");

// Adds "$Data" from the items when the body has "Data" (null otherwise), then "$UserData" when it
// has "UserData" (null otherwise; the value is moved from).
inline void addEventLogDataFields(utils::Dynamic::Dictionary& record, EventDataItems* data,
                                  utils::Dynamic* userData) {
    if (data != nullptr) {
        utils::Dynamic collected = data->take();
        record.insert(kEventLogDataField, utils::ArgRef<utils::Dynamic>::move(collected));
    }
    if (userData != nullptr) {
        record.insertOrAssign(kEventLogUserDataField,
                              utils::ArgRef<utils::Dynamic>::move(*userData));
    }
}

}  // namespace zv::siem::normalizer
