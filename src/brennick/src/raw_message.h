// Raw-line wrapping: with the raw option every input line is a bare body, and wrapping turns it
// into the JSON text of a complete message object (the line as "body", the MIME type and tag of
// the command line, a numbered "uuid", fixed values for the other members), with the members in
// the order a message dictionary iterates them. Body, MIME type and tag end before their first
// NUL byte. Each wrap takes the next message identifier. Single-threaded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "values/dynamic.h"

namespace zv::siem::brennick {

// The message of the line written as compact JSON, its texts untrimmed.
std::string wrapRawMessage(std::string line, const std::string& mime, const std::string& tag);

// Makes the message that parsing the wrapped text with string values trimmed gives, directly:
// the same members, values and iteration order, and the same identifier taken. The line loop uses
// it in place of wrapping and parsing. The keys and the values that do not change from line to
// line are made once, for the run.
class RawMessageWrapper {
  public:
    RawMessageWrapper(std::string_view mime, std::string_view tag);

    // Fills the empty record with the message of the line.
    void wrap(std::string_view line, utils::Dynamic::Dictionary& record) const;
    // The same without the "body" member, whose text it returns: for a runner that would only
    // take it out again.
    utils::Dynamic::String wrapApart(std::string_view line,
                                     utils::Dynamic::Dictionary& record) const;

  private:
    // Fills the record; the body goes into it when body is null, else into *body.
    void fill(std::string_view line, utils::Dynamic::Dictionary& record,
              utils::Dynamic::String* body) const;

    // The members of every wrapped line, built once in the order that decides the iteration, the
    // identifier and the body empty: a line's record is a copy with those two filled in. The
    // second one has no "body".
    utils::Dynamic::Dictionary withBody_;
    utils::Dynamic::Dictionary withoutBody_;
};

// The message of one line in a dictionary of its own.
utils::Dynamic::Dictionary wrapRawMessageObject(std::string_view line, std::string_view mime,
                                                std::string_view tag);

// "00000000-0000-0000-0000-" and the message counter in decimal, at least 12 digits with
// leading zeros; the counter starts at 1 and every call (and every wrap) advances it.
utils::Dynamic::String generateMessageUuid();

}  // namespace zv::siem::brennick
