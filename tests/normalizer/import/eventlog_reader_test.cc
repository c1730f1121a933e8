// The streaming EVENTLOG reader against the reader of whole bodies: a body it takes must leave
// the record exactly as importEventLogValue leaves it (same fields, values and order), a body it
// refuses must be one that reader refuses too, and a refused or unusual body leaves the record
// as it was. Hand-picked bodies around every rule, then many generated ones.
#include "normalizer/import/eventlog_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "normalizer/import/field_import.h"
#include "values/json_reader.h"
#include "values/json_writer.h"

namespace zv::siem::normalizer {
namespace {

using utils::Dynamic;

// What the record holds before the import: fields of the message, none with a "$".
constexpr std::string_view kRecord = R"({"uuid":"u-1","mime":"EVENTLOG","n":1})";

Dynamic::Dictionary startRecord() {
    Dynamic seed;
    Dynamic value = utils::parseJson(kRecord.data(), kRecord.size(), seed, false);
    return std::move(value.asDictionary());
}

// The record as it can show: its other fields in their order, then the "$" fields by name. The
// order among the "$" fields (the order they were added in) shows nowhere: they are dropped
// before the event is written.
std::string shown(const Dynamic::Dictionary& record) {
    std::string out;
    std::vector<std::string> fields;
    for (const auto& entry : record) {
        const Dynamic::String json = utils::toCompactJson(entry.value);
        std::string field = std::string(entry.key.data(), entry.key.length()) + "=" +
                            std::string(json.data(), json.length()) + "\n";
        if (!entry.key.empty() && entry.key[0] == '$') {
            fields.push_back(std::move(field));
        } else {
            out += field;
        }
    }
    std::sort(fields.begin(), fields.end());
    for (const std::string& field : fields) out += field;
    return out;
}

// Reads the body both ways; returns what the streaming reader made of it.
EventLogRead readBothWays(const std::string& body) {
    Dynamic::Dictionary streamed = startRecord();
    const std::string before = shown(streamed);
    const EventLogRead read = readEventLogInto(Dynamic::String(body), streamed);
    Dynamic::Dictionary whole = startRecord();
    const bool wholeRead = importEventLogValue(Dynamic::String(body), whole);
    switch (read) {
        case EventLogRead::Imported:
            EXPECT_TRUE(wholeRead) << body;
            EXPECT_EQ(shown(streamed), shown(whole)) << body;
            break;
        case EventLogRead::Refused:
            EXPECT_FALSE(wholeRead) << body;
            EXPECT_EQ(shown(streamed), before) << body;
            break;
        case EventLogRead::Unusual:
            EXPECT_EQ(shown(streamed), before) << body;
            break;
    }
    return read;
}

TEST(EventLogReaderTest, TakesWhatTheWholeBodyReaderTakes) {
    const struct {
        const char* body;
        EventLogRead expected;
    } cases[] = {
        // The usual shape, with nested System members, named items and a trimmed "Name".
        {R"({"Event":{"System":{"Provider":{"Name":"P","Guid":"{1}"},"EventID":4624,
            "TimeCreated":{"SystemTime":" 2025-11-05T20:37:39Z "},"Security":{}},
            "EventData":{"Data":[{"Name":"User","text":"bob"},{"Name":" Port ","text":"-"},
            {"Name":"User","text":"second"}]}}})",
         EventLogRead::Imported},
        // Members around the followed ones are read and dropped, in any order.
        {R"({"x":[1,{"y":2}],"Event":{"EventData":{"z":1,"Data":[]},"System":{"a":1},"w":null},
            "v":{}})",
         EventLogRead::Imported},
        // Items without names give a list: non-objects as they are, an object without "text" as
        // null, a "text" whose "Name" is no string as the text.
        {R"({"Event":{"EventData":{"Data":[5,"s",[1,[2]],{},{"text":{"a":[1]}},
            {"Name":7,"text":"t"},{"Name":null,"text":null,"other":1}]}}})",
         EventLogRead::Imported},
        // Each item is an object of its own: its other members meet nothing of other items.
        {R"({"Event":{"EventData":{"Data":[{"o":1,"text":1},{"o":{"p":2},"Name":"n","text":2}]}}})",
         EventLogRead::Imported},
        // A "text" before its "Name"; escaped names (an escaped NUL among them) as they read.
        {R"({"Event":{"EventData":{"Data":[{"text":"1","Name":"a\"b"},{"Name":"n\u0000m","text":2},
            {"Name":"n","text":3},{"text":4,"Name":" n\u0000m"},{"Name":"","text":5}]}}})",
         EventLogRead::Imported},
        // Named and unnamed items together: the named ones win.
        {R"({"Event":{"EventData":{"Data":[1,{"Name":"a","text":2},{"text":3}]}}})",
         EventLogRead::Imported},
        // A System member "Data" keeps its place against "$Data"; "UserData" replaces one.
        {R"({"Event":{"UserData":{"L":{"S":"u"}},"EventData":{"Data":[{"Name":"a","text":1}]},
            "System":{"Data":"sys","UserData":"sys"}}})",
         EventLogRead::Imported},
        // Repeated names inside System merge as in a dictionary of System alone.
        {R"({"Event":{"System":{"P":{"a":1},"P":{"b":2},"e":1,"e":2,"l":[1],"l":[2]}}})",
         EventLogRead::Imported},
        // Escaped names are the names they spell.
        {R"({"\u0045vent":{"Syst\u0065m":{"k\"q":"v"}}})", EventLogRead::Imported},
        {R"({})", EventLogRead::Imported},
        {R"({"Other":1})", EventLogRead::Imported},
        {R"({"Event":{}})", EventLogRead::Imported},
        // Bodies that are no JSON object, or that a read refuses anywhere.
        {R"([{"Event":{}}])", EventLogRead::Refused},
        {R"("Event")", EventLogRead::Refused},
        {R"()", EventLogRead::Refused},
        {R"({"Event":{"System":{"a":1}}} x)", EventLogRead::Refused},
        {R"({"Event":{"System":{"a":1,"a":{"b":2}}}})", EventLogRead::Refused},
        {R"({"x":1,"x":{"b":2},"Event":{"System":{"a":1}}})", EventLogRead::Refused},
        {R"({"Event":{"EventData":{"Data":[{"Name":"a","text":1,"o":1,"o":[2]}]}}})",
         EventLogRead::Refused},
        {R"({"Event":{"System":{"a":1e999}}})", EventLogRead::Refused},
        {R"({"Event":{"System":{"a":1,}}})", EventLogRead::Refused},
        // Shapes left to the reader of whole bodies.
        {R"({"Event":{"System":{"a":1}},"Event":{"System":{"b":2}}})", EventLogRead::Unusual},
        {R"({"Event":{"System":{"a":1},"System":{"b":2}}})", EventLogRead::Unusual},
        {R"({"Event":5})", EventLogRead::Unusual},
        {R"({"Event":[{"System":{}}]})", EventLogRead::Unusual},
        {R"({"Event":{"System":"s"}})", EventLogRead::Unusual},
        {R"({"Event":{"EventData":{"Data":{"Name":"a","text":1}}}})", EventLogRead::Unusual},
        {R"({"Event":{"EventData":{"Data":"d"}}})", EventLogRead::Unusual},
        {R"({"Event":{"EventData":{"Data":[],"Data":[]}}})", EventLogRead::Unusual},
        {R"({"Event":{"UserData":1,"UserData":2}})", EventLogRead::Unusual},
        {R"({"Event":{"EventData":{"Data":[{"Name":"a","Name":"b","text":1}]}}})",
         EventLogRead::Unusual},
        {R"({"Event":{"EventData":{"Data":[{"text":1,"text":2}]}}})", EventLogRead::Unusual},
    };
    for (const auto& c : cases) EXPECT_EQ(readBothWays(c.body), c.expected) << c.body;
}

TEST(EventLogReaderTest, RefusesNestingPastTheLimitWhereverItIs) {
    const std::string deep =
        std::string(utils::kMaxJsonDepth, '[') + std::string(utils::kMaxJsonDepth, ']');
    EXPECT_EQ(readBothWays(R"({"Event":{"System":{"a":)" + deep + "}}}"), EventLogRead::Refused);
    EXPECT_EQ(readBothWays(R"({"x":)" + deep + "}"), EventLogRead::Refused);
    const std::string fits =
        std::string(utils::kMaxJsonDepth - 4, '[') + std::string(utils::kMaxJsonDepth - 4, ']');
    EXPECT_EQ(readBothWays(R"({"Event":{"EventData":{"Data":)" + fits + "}}}"),
              EventLogRead::Imported);
}

// Random bodies of about the usual shape: each level's followed names now and then missing,
// repeated or holding something unexpected, other members around them, values of every kind,
// repeated names inside values, "System" members that meet "$Data" and "$UserData", and now and
// then a fault in the text.
class BodyGenerator {
  public:
    explicit BodyGenerator(uint32_t seed) : random_(seed) {}

    std::string body() {
        std::string out = object(Shape::Root, 0);
        if (pick(20) == 0) out.insert(pick(static_cast<uint32_t>(out.size())), 1, ',');
        return out;
    }

  private:
    enum class Shape { Root, Event, System, EventData, Item, Other };

    uint32_t pick(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(random_); }

    std::string object(Shape shape, int depth) {
        static const char* const kAnyName[] = {"Event", "System", "EventData", "Data", "UserData",
                                               "Name",  "text",   "a",         "b"};
        std::vector<std::pair<std::string, std::string>> members;
        const auto followed = [&](const char* name, std::string value) {
            if (pick(4) != 0) members.emplace_back(name, std::move(value));
        };
        switch (shape) {
            case Shape::Root:
                followed("Event", pick(8) != 0 ? object(Shape::Event, depth + 1) : value(depth));
                break;
            case Shape::Event:
                followed("System", pick(8) != 0 ? object(Shape::System, depth + 1) : value(depth));
                followed("EventData",
                         pick(8) != 0 ? object(Shape::EventData, depth + 1) : value(depth));
                followed("UserData", value(depth));
                break;
            case Shape::EventData:
                followed("Data", pick(8) != 0 ? items(depth + 1) : value(depth));
                break;
            case Shape::Item:
                followed("Name", pick(4) != 0 ? scalar() : value(depth));
                followed("text", pick(4) != 0 ? scalar() : value(depth));
                break;
            default:
                break;
        }
        const uint32_t others = shape == Shape::System ? 2 + pick(4) : pick(3);
        for (uint32_t i = 0; i < others; ++i) {
            static const char* const kOtherName[] = {"a", "b"};
            const bool any = pick(10) == 0 || (shape == Shape::System && pick(3) == 0);
            members.emplace_back(any ? kAnyName[pick(9)] : kOtherName[pick(2)], value(depth));
        }
        std::shuffle(members.begin(), members.end(), random_);
        std::string out = "{";
        for (const auto& [name, text] : members) {
            if (out.size() > 1) out += ',';
            out += '"' + name + "\":" + text;
        }
        return out + '}';
    }

    std::string items(int depth) {
        std::string out = "[";
        for (uint32_t i = 0, n = pick(6); i < n; ++i) {
            if (i != 0) out += ',';
            out += pick(5) != 0 ? object(Shape::Item, depth + 1) : value(depth);
        }
        return out + ']';
    }

    std::string scalar() {
        static const char* const kScalars[] = {"1",       "-2.5",  "true", "null",
                                               "\" t \"", "\"x\"", "\"y\""};
        return kScalars[pick(7)];
    }

    std::string value(int depth) {
        const uint32_t kind = depth >= 6 ? 2 : pick(6);
        if (kind == 0) return object(Shape::Other, depth + 1);
        if (kind == 1) {
            std::string out = "[";
            for (uint32_t i = 0, n = pick(3); i < n; ++i) {
                if (i != 0) out += ',';
                out += value(depth + 1);
            }
            return out + ']';
        }
        return scalar();
    }

    std::mt19937 random_;
};

TEST(EventLogReaderTest, GeneratedBodiesReadAlikeBothWays) {
    BodyGenerator generator(20261214);
    int imported = 0;
    constexpr int kBodies = 4000;
    for (int i = 0; i < kBodies; ++i) {
        const std::string body = generator.body();
        if (readBothWays(body) == EventLogRead::Imported) ++imported;
        if (HasFailure()) return;
    }
    // The generator must reach the streaming path often enough for the comparison to mean much.
    EXPECT_GT(imported, kBodies / 4);
}

}  // namespace
}  // namespace zv::siem::normalizer
