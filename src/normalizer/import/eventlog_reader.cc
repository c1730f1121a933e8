#include "normalizer/import/eventlog_reader.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "normalizer/import/eventlog_fields.h"
#include "values/json_text_parser.h"

namespace zv::siem::normalizer {

using utils::Dynamic;

namespace {

// Whether the name read is the given one: a length test and a compare of known length, which
// the compiler does in place.
template <size_t N>
bool isName(std::string_view read, const char (&name)[N]) noexcept {
    return read.size() == N - 1 && std::memcmp(read.data(), name, N - 1) == 0;
}

// Routes the parser's events: the containers on the way to the fields (eventlog_fields.h: "Event",
// "System", "EventData", "Data" and its items) are followed here, and every other value is handed
// to a JsonToDynamicHandler, so that it is built (or refused) exactly as in a read of the whole
// body. Values that are dropped afterwards are built too, into scratch dictionaries: a repeated
// name among them can still fail the read. The members of "System" are built straight into the
// record, under the handler's "$" prefix.
class EventLogHandler {
  public:
    explicit EventLogHandler(Dynamic& record) : record_(record), builder_(true) {
        builder_.setPrefix("$", &record.asDictionary());
    }

    bool Null() {
        return scalar([this] { return builder_.Null(); });
    }
    bool Bool(bool value) {
        return scalar([this, value] { return builder_.Bool(value); });
    }
    bool Number(Dynamic&& value) {
        return scalar([this, &value] { return builder_.Number(std::move(value)); });
    }
    bool String(const char* text, size_t length, bool) {
        // The usual "Name" and "text" of an item: the name is kept as the bytes it has in the
        // text, which stay there until the read ends, and the text goes straight to its list.
        if (handedOver_ == 0 && level_ == Level::Item && route_ == Route::Build &&
            target_->kind() == Dynamic::LIST) {
            if (target_ == &itemName_) {
                itemNameBytes_ = builder_.stringBytes(text, length);
                hasItemNameBytes_ = true;
                return true;
            }
            target_->asList().push_back(builder_.stringValue(text, length));
            return true;
        }
        return scalar([this, text, length] { return builder_.String(text, length, false); });
    }

    bool Key(const char* text, size_t length, bool) {
        if (handedOver_ > 0) return builder_.Key(text, length, false);
        name_ = std::string_view(text, length);
        switch (level_) {
            case Level::Root:
                if (isName(name_, kEventLogEvent)) return expect(Route::Event, eventSeen_);
                return build(rootRest_);
            case Level::Event:
                if (isName(name_, kEventLogSystem)) return expect(Route::System, systemSeen_);
                if (isName(name_, kEventLogEventData)) {
                    return expect(Route::EventData, eventDataSeen_);
                }
                if (isName(name_, kEventLogUserData)) {
                    return expect(Route::Build, userDataSeen_, &userData_);
                }
                return build(eventRest_);
            case Level::EventData:
                if (isName(name_, kEventLogData)) return expect(Route::Data, dataSeen_);
                return build(eventDataRest_);
            case Level::Item:
                if (isName(name_, kEventLogItemName)) {
                    return expect(Route::Build, itemNameSeen_, &itemName_);
                }
                if (isName(name_, kEventLogItemText)) {
                    return expect(Route::Build, itemTextSeen_, &itemText_);
                }
                return build(itemRest_);
            default:
                return false;  // the parser gives names inside objects only
        }
    }

    bool StartObject() { return start(false); }
    bool StartArray() { return start(true); }
    bool EndObject() { return end(); }
    bool EndArray() { return end(); }

    // Whether the read stopped at something left to the reader of whole bodies.
    bool unusual() const noexcept { return unusual_; }

    // After a complete read: "$Data" and "$UserData" join the "System" members.
    void finish() {
        Dynamic::List& userData = userData_.asList();
        addEventLogDataFields(record_.asDictionary(), dataSeen_ ? &items_ : nullptr,
                              userData.empty() ? nullptr : &userData[0]);
    }

  private:
    enum class Level : uint8_t { Top, Root, Event, EventData, Data, Item, Done };
    // What the value after the current name (or the next element of "Data") is.
    enum class Route : uint8_t { Refuse, Build, Event, System, EventData, Data };

    bool stopUnusual() {
        unusual_ = true;
        return false;
    }

    // The value of a name followed here; a repeated one is left to the reader of whole bodies,
    // which merges it into the first.
    bool expect(Route route, bool& seen, Dynamic* target = nullptr) {
        if (seen) return stopUnusual();
        seen = true;
        route_ = route;
        target_ = target;
        return true;
    }

    bool build(Dynamic& target) {
        route_ = Route::Build;
        target_ = &target;
        return true;
    }

    // Hands the value that starts now to the builder, inside the target container.
    void handOver() {
        builder_.enter(*target_);
        if (target_->kind() == Dynamic::DICTIONARY) builder_.Key(name_.data(), name_.size(), false);
    }

    template <class Give>
    bool scalar(Give give) {
        if (handedOver_ > 0) return give();
        if (level_ == Level::Data)
            target_ = &items_.unnamed();
        else if (route_ != Route::Build)
            return route_ == Route::Refuse ? false : stopUnusual();
        handOver();
        const bool added = give();
        builder_.leave();
        return added;
    }

    bool start(bool array) {
        if (++depth_ > utils::kMaxJsonDepth) return false;
        if (handedOver_ > 0) {
            ++handedOver_;
            return array ? builder_.StartArray() : builder_.StartObject();
        }
        if (level_ == Level::Top) {
            if (array) return false;
            level_ = Level::Root;
            return true;
        }
        if (level_ == Level::Data) {
            if (!array) {
                level_ = Level::Item;
                return true;
            }
            target_ = &items_.unnamed();
        } else if (route_ == Route::Event || route_ == Route::EventData) {
            if (array) return stopUnusual();
            level_ = route_ == Route::Event ? Level::Event : Level::EventData;
            return true;
        } else if (route_ == Route::Data) {
            if (!array) return stopUnusual();
            level_ = Level::Data;
            return true;
        } else if (route_ == Route::System) {
            if (array) return stopUnusual();
            // The record is the open container until the closing brace: its members are the
            // members of "System".
            builder_.enter(record_);
            handedOver_ = 1;
            inSystem_ = true;
            return true;
        }
        handOver();
        handedOver_ = 1;
        return array ? builder_.StartArray() : builder_.StartObject();
    }

    bool end() {
        --depth_;
        if (handedOver_ > 0) {
            if (--handedOver_ > 0 || !inSystem_) builder_.EndObject();
            if (handedOver_ == 0) {
                builder_.leave();
                inSystem_ = false;
            }
            return true;
        }
        switch (level_) {
            case Level::Root:
                level_ = Level::Done;
                break;
            case Level::Event:
                level_ = Level::Root;
                break;
            case Level::EventData:
                level_ = Level::Event;
                break;
            case Level::Data:
                level_ = Level::EventData;
                break;
            case Level::Item:
                collectItem();
                level_ = Level::Data;
                break;
            default:
                break;
        }
        return true;
    }

    // The item's "Name" and "text" go to the gathered items, as a read of the whole body gives
    // them; a "Name" kept as bytes is a STRING.
    void collectItem() {
        Dynamic::List& names = itemName_.asList();
        Dynamic::List& texts = itemText_.asList();
        if (!texts.empty() && hasItemNameBytes_) {
            items_.addNamed(itemNameBytes_, texts[0]);
        } else {
            items_.addObject(names.empty() ? nullptr : &names[0],
                             texts.empty() ? nullptr : &texts[0]);
        }
        names.clear();
        texts.clear();
        itemRest_.asDictionary().clear();
        itemNameSeen_ = false;
        itemTextSeen_ = false;
        hasItemNameBytes_ = false;
    }

    Dynamic& record_;
    utils::json_text::JsonToDynamicHandler builder_;

    Level level_ = Level::Top;
    Route route_ = Route::Refuse;
    // Where a value handed to the builder goes (a dictionary: under name_; a list: at its end).
    Dynamic* target_ = nullptr;
    std::string_view name_;
    // The containers open inside the value handed to the builder (0: none is handed over).
    uint64_t handedOver_ = 0;
    bool inSystem_ = false;
    uint64_t depth_ = 0;
    bool unusual_ = false;

    bool eventSeen_ = false;
    bool systemSeen_ = false;
    bool eventDataSeen_ = false;
    bool dataSeen_ = false;
    bool userDataSeen_ = false;
    bool itemNameSeen_ = false;
    bool itemTextSeen_ = false;

    // The values of "UserData" and of the current item's "Name" and "text": lists of one.
    Dynamic userData_{Dynamic::List()};
    Dynamic itemName_{Dynamic::List()};
    Dynamic itemText_{Dynamic::List()};
    // A string "Name" of the current item, as read (its list then stays empty).
    std::string_view itemNameBytes_;
    bool hasItemNameBytes_ = false;
    EventDataItems items_;
    // What is read only to be dropped.
    Dynamic rootRest_{Dynamic::Dictionary()};
    Dynamic eventRest_{Dynamic::Dictionary()};
    Dynamic eventDataRest_{Dynamic::Dictionary()};
    Dynamic itemRest_{Dynamic::Dictionary()};
};

}  // namespace

EventLogRead readEventLogInto(const Dynamic::String& body, Dynamic::Dictionary& record) {
    utils::json_text::ReaderText text(body.data(), body.length());
    // The record sits in a value of its own while the body is read, so that the builder can hold
    // it as the open container; its nodes stay where they are.
    Dynamic recordValue{Dynamic::Dictionary()};
    recordValue.asDictionary().swap(record);
    struct SwapBack {
        Dynamic::Dictionary& a;
        Dynamic::Dictionary& b;
        ~SwapBack() { a.swap(b); }
    } swapBack{record, recordValue.asDictionary()};

    EventLogHandler handler(recordValue);
    if (utils::json_text::TextParser<EventLogHandler>(text.text(), handler).parse()) {
        handler.finish();
        return EventLogRead::Imported;
    }
    recordValue.asDictionary().eraseKeysStartingWith('$');
    return handler.unusual() ? EventLogRead::Unusual : EventLogRead::Refused;
}

}  // namespace zv::siem::normalizer
