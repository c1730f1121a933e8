/*
 * Checks that message identifiers count from 1 within a process. The first wrapped message takes
 * 1, eight direct calls take 2 to 9, the next wrapped message gets 10 and the next direct call 11.
 * This holds only while no other test in the binary takes an identifier first.
 */
#include <gtest/gtest.h>

#include <string>

#include "brennick/src/raw_message.h"
#include "values/json_reader.h"

namespace zv::siem::brennick {
namespace {

std::string uuidOf(const std::string& text) {
    utils::Dynamic seed;
    const utils::Dynamic message = utils::parseJson(text.data(), text.size(), seed, true);
    return message.asDictionary().findValue("uuid")->asString().toStdString();
}

// The only test of its binary: nothing has taken an identifier before it.
TEST(RawMessageCounterTest, NumbersTheIdentifiersOfARunFromOne) {
    EXPECT_EQ(uuidOf(wrapRawMessage("first", "text/plain", "")),
              "00000000-0000-0000-0000-000000000001");
    for (int i = 2; i <= 9; ++i) generateMessageUuid();
    EXPECT_EQ(uuidOf(wrapRawMessage("tenth", "text/plain", "")),
              "00000000-0000-0000-0000-000000000010");
    EXPECT_EQ(generateMessageUuid(), "00000000-0000-0000-0000-000000000011");
}

}  // namespace
}  // namespace zv::siem::brennick
