/*
 * Checks the three ways of wrapping a raw line into a message: wrapRawMessage writes JSON text,
 * wrapRawMessageObject builds a dictionary, and RawMessageWrapper fills a record the caller
 * reuses. Every wrap draws the next number from the identifier counter that generateMessageUuid
 * also advances. Tests compare exact text with the identifier's digits spliced in and read the
 * text back. They also compare the object form against the parsed text once the differing "uuid"
 * is removed, and check that the numbers step by one.
 */
#include "brennick/src/raw_message.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "values/json_reader.h"
#include "values/value_text.h"

namespace zv::siem::brennick {
namespace {

using namespace std::string_literals;
using utils::Dynamic;

// Every test in this file reads messages back with the same call and flag. The seed is passed by
// reference to parseJson.
Dynamic readMessage(const std::string& text) {
    Dynamic seed;
    return utils::parseJson(text.data(), text.size(), seed, true);
}

std::string uuidOf(const std::string& text) {
    return readMessage(text).asDictionary().findValue("uuid")->asString().toStdString();
}

struct ExactWrapCase {
    std::string line;
    std::string mime;
    std::string tag;
    // An identifier is 36 characters, a 24-character prefix followed by 12 digits. The single "#"
    // is replaced by the last 12 characters, those from position 24 on.
    std::string expected;  // with "#" in place of the identifier's 12 digits
};

const ExactWrapCase kExactCases[] = {
    {"sshd[24200]: Accepted password for \"root\" from 10.0.0.7\\x\tport 22", "text/plain", "ssh",
     R"({"mime":"text/plain","tag":"ssh","input_id":"00000000-0000-0000-0000-000000000000",)"
     R"("recv_time":"1970-01-01T00:00:00Z","uuid":"00000000-0000-0000-0000-#",)"
     R"("body":"sshd[24200]: Accepted password for \"root\" from 10.0.0.7\\x\tport 22",)"
     R"("type":"raw","recv_ipv4":"0.0.0.0","task_id":"00000000-0000-0000-0000-000000000000",)"
     R"("normalized":false})"},
    {"", "application/json", "",
     R"({"mime":"application/json","tag":"","input_id":"00000000-0000-0000-0000-000000000000",)"
     R"("recv_time":"1970-01-01T00:00:00Z","uuid":"00000000-0000-0000-0000-#","body":"",)"
     R"("type":"raw","recv_ipv4":"0.0.0.0","task_id":"00000000-0000-0000-0000-000000000000",)"
     R"("normalized":false})"},
    // Control bytes, DEL and UTF-8; the line, MIME type and tag end at their first NUL.
    {"a\x01\x1F\b\f\n\r\x7F\xC3\xA9/\0hidden"s, "text/\"x\"\0y"s, "t\\g\0z"s,
     R"({"mime":"text/\"x\"","tag":"t\\g","input_id":"00000000-0000-0000-0000-000000000000",)"
     R"("recv_time":"1970-01-01T00:00:00Z","uuid":"00000000-0000-0000-0000-#",)"
     "\"body\":\"a\\u0001\\u001F\\b\\f\\n\\r\x7F\xC3\xA9/\","
     R"("type":"raw","recv_ipv4":"0.0.0.0","task_id":"00000000-0000-0000-0000-000000000000",)"
     R"("normalized":false})"},
};

TEST(RawMessageTest, WritesTheExactMessageText) {
    for (const ExactWrapCase& c : kExactCases) {
        const std::string text = wrapRawMessage(c.line, c.mime, c.tag);
        std::string expected = c.expected;
        const std::string uuid = uuidOf(text);
        ASSERT_EQ(uuid.size(), 36u) << text;
        // Only the first "#" is replaced; each case has exactly one.
        expected.replace(expected.find('#'), 1, uuid.substr(24));
        EXPECT_EQ(text, expected);
    }
}

// Once read back, the body, MIME type and tag lose their surrounding whitespace, "\r" and "\n"
// included, while the inner tab, quotes and backslash remain.
TEST(RawMessageTest, ParsesBackToTheMessageWithTrimmedTexts) {
    const std::string text =
        wrapRawMessage(" \tsay \"hi\"\\\tthere\r", " text/plain ", "\tmytag\n");
    const Dynamic message = readMessage(text);
    ASSERT_EQ(message.kind(), Dynamic::DICTIONARY) << text;
    const Dynamic::Dictionary& members = message.asDictionary();
    EXPECT_EQ(members.count(), 10u);
    EXPECT_EQ(members.findValue("body")->asString(), "say \"hi\"\\\tthere");
    EXPECT_EQ(members.findValue("mime")->asString(), "text/plain");
    EXPECT_EQ(members.findValue("tag")->asString(), "mytag");
    EXPECT_EQ(*members.findValue("normalized"), Dynamic(false));
    EXPECT_EQ(members.findValue("recv_time")->kind(), Dynamic::STRING);
}

TEST(RawMessageTest, ObjectMadeDirectlyEqualsTheParsedText) {
    // Same members, values and iteration order as the wrapped text read back with trimming, and
    // the identifier that follows the text's.
    std::vector<std::string> lines = {
        "", " \t x \r", "\r\n", "plain line", "a\0b"s, std::string(5000, 'q'), "ab\xFF\xFE cd"};
    // Every byte from 1 to 255, each placed at both ends of a line. Byte 0 is left out because it
    // would cut the line short.
    for (int byte = 1; byte < 256; ++byte) {
        lines.push_back(std::string(1, static_cast<char>(byte)) + "x" +
                        std::string(1, static_cast<char>(byte)));
    }
    const std::pair<std::string, std::string> mimesAndTags[] = {
        {"text/plain", ""}, {" text/csv\t", "\ttag \"q\" \\ \x01 "}, {"x\0y"s, "t\0z"s}};
    for (const std::string& line : lines) {
        for (const auto& [mime, tag] : mimesAndTags) {
            Dynamic parsed = readMessage(wrapRawMessage(line, mime, tag));
            ASSERT_EQ(parsed.kind(), Dynamic::DICTIONARY);
            // The object is made after the text, so its identifier is one higher. That is why
            // "uuid" is checked by number and then erased before the two are compared as text.
            Dynamic made(wrapRawMessageObject(line, mime, tag));
            const uint64_t parsedNumber = std::stoull(
                parsed.asDictionary().findValue("uuid")->asString().toStdString().substr(24));
            const uint64_t madeNumber = std::stoull(
                made.asDictionary().findValue("uuid")->asString().toStdString().substr(24));
            EXPECT_EQ(madeNumber, parsedNumber + 1);
            parsed.asDictionary().erase(Dynamic::String("uuid"));
            made.asDictionary().erase(Dynamic::String("uuid"));
            EXPECT_EQ(utils::toText(made).toStdString(), utils::toText(parsed).toStdString());
        }
    }
}

// Round 0 uses wrap, which puts the body into the record. Round 1 uses wrapApart, which returns
// the body and leaves it out of the record. Both are checked against wrapRawMessageObject, which
// is called after them and so takes the next identifier.
TEST(RawMessageTest, OneWrapperFillsAReusedRecordLineAfterLine) {
    // The wrapper copies members it prepared once: a record changed after one line, its texts
    // included, must not reach the next line's, with or without the body in the record.
    const RawMessageWrapper wrapper(" text/plain ", "a-tag-longer-than-fifteen-bytes");
    Dynamic::Dictionary record;
    const std::string lines[] = {"first line", std::string(40, 'b'), "", " third \"q\" "};
    for (int round = 0; round < 2; ++round) {
        for (const std::string& line : lines) {
            // The same record is cleared and refilled for every line, so any member left over from
            // a previous line would show in the comparison.
            record.clear();
            Dynamic::String body;
            if (round == 0) {
                wrapper.wrap(line, record);
            } else {
                body = wrapper.wrapApart(line, record);
            }
            Dynamic made(record);
            Dynamic expected(
                wrapRawMessageObject(line, " text/plain ", "a-tag-longer-than-fifteen-bytes"));
            const auto number = [](const Dynamic& message) {
                return std::stoull(
                    message.asDictionary().findValue("uuid")->asString().toStdString().substr(24));
            };
            // expected was made after the record was filled, hence the one-higher number.
            EXPECT_EQ(number(expected), number(made) + 1);
            made.asDictionary().erase(Dynamic::String("uuid"));
            expected.asDictionary().erase(Dynamic::String("uuid"));
            if (round == 1) {
                // The body is given apart and the record never holds it.
                EXPECT_EQ(body, expected.asDictionary().findValue("body")->asString());
                EXPECT_EQ(record.findValue("body"), nullptr);
                expected.asDictionary().erase(Dynamic::String("body"));
            }
            EXPECT_EQ(utils::toText(made).toStdString(), utils::toText(expected).toStdString());
            // Change every text of the record in place before the next line.
            for (auto& member : record) {
                if (member.value.kind() == Dynamic::STRING) member.value.asString().append("!");
            }
        }
    }
}

// Direct calls and wraps draw from one counter, so four identifiers in a row step by one whatever
// number came first.
TEST(RawMessageTest, EveryIdentifierTakesTheNextNumber) {
    auto number = [](const std::string& uuid) {
        EXPECT_EQ(uuid.substr(0, 24), "00000000-0000-0000-0000-");
        EXPECT_EQ(uuid.size(), 36u);
        // Everything after the prefix must be digits; stoull would otherwise accept a partial
        // number.
        EXPECT_EQ(uuid.find_first_not_of("0123456789", 24), std::string::npos) << uuid;
        return std::stoull(uuid.substr(24));
    };
    const uint64_t first = number(generateMessageUuid().toStdString());
    EXPECT_EQ(number(uuidOf(wrapRawMessage("x", "text/plain", ""))), first + 1);
    EXPECT_EQ(number(uuidOf(wrapRawMessage("y", "text/plain", ""))), first + 2);
    EXPECT_EQ(number(generateMessageUuid().toStdString()), first + 3);
}

}  // namespace
}  // namespace zv::siem::brennick
