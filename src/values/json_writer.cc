#include "values/json_writer.h"

#include <rapidjson/allocators.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cassert>
#include <cmath>

namespace zv::siem::utils {
namespace {

rapidjson::SizeType sizeOf(const Dynamic::String& text) {
    return static_cast<rapidjson::SizeType>(text.length());
}

template <class Writer>
void writeJson(const Dynamic& value, Writer& writer);

template <class Writer>
void writeObject(const Dynamic::Dictionary& dictionary, Writer& writer) {
    writer.StartObject();
    for (const auto& node : dictionary) {
        writer.Key(node.key.data(), sizeOf(node.key));
        writeJson(node.value, writer);
    }
    writer.EndObject();
}

template <class Writer>
void writeArray(const Dynamic::List& list, Writer& writer) {
    writer.StartArray();
    for (const Dynamic& element : list) writeJson(element, writer);
    writer.EndArray();
}

// One walk for every writer. Strings and names go with their lengths, so NUL bytes inside them
// come out as \u0000.
template <class Writer>
void writeJson(const Dynamic& value, Writer& writer) {
    switch (value.kind()) {
        case Dynamic::BOOL:
            writer.Bool(value.asBool());
            return;
        case Dynamic::NUMBER:
            writer.Int64(value.asNumber());
            return;
        case Dynamic::FLOAT: {
            // The writer refuses NaN and infinities after writing the separator; JSON has no
            // form for them, so they become null.
            const double number = value.asFloat();
            if (std::isfinite(number)) {
                writer.Double(number);
            } else {
                writer.Null();
            }
            return;
        }
        case Dynamic::STRING: {
            const Dynamic::String& text = value.asString();
            writer.String(text.data(), sizeOf(text));
            return;
        }
        case Dynamic::DICTIONARY:
            writeObject(value.asDictionary(), writer);
            return;
        case Dynamic::LIST:
            writeArray(value.asList(), writer);
            return;
        case Dynamic::DATETIME: {
            // Throws for an invalid or out-of-calendar value; callers write into a buffer first.
            const Dynamic::String text = value.asDateTime().toString();
            writer.String(text.data(), sizeOf(text));
            return;
        }
        case Dynamic::NIL:
        case Dynamic::SLICE:
            writer.Null();
            return;
    }
    // A value holds one of the nine kinds; a release build writes anything else as null.
    assert(!"Dynamic of none of the nine kinds");
    writer.Null();
}

// One compact writer over a fresh buffer. A caller-owned allocator spares the buffer and the
// writer a heap-allocated allocator each.
class CompactBuffer {
  public:
    CompactBuffer() : buffer_(&allocator_), writer_(buffer_, &allocator_) {}

    rapidjson::Writer<rapidjson::StringBuffer>& writer() { return writer_; }
    const char* data() const { return buffer_.GetString(); }
    size_t size() const { return buffer_.GetSize(); }

  private:
    rapidjson::CrtAllocator allocator_;
    rapidjson::StringBuffer buffer_;
    rapidjson::Writer<rapidjson::StringBuffer> writer_;
};

}  // namespace

void writeCompactJson(const Dynamic& value, std::string& out) {
    CompactBuffer buffer;
    writeJson(value, buffer.writer());
    out.append(buffer.data(), buffer.size());
}

void writeCompactJson(const Dynamic::Dictionary& dictionary, std::string& out) {
    CompactBuffer buffer;
    writeObject(dictionary, buffer.writer());
    out.append(buffer.data(), buffer.size());
}

void writeCompactJson(const Dynamic::List& list, std::string& out) {
    CompactBuffer buffer;
    writeArray(list, buffer.writer());
    out.append(buffer.data(), buffer.size());
}

Dynamic::String toCompactJson(const Dynamic& value) {
    CompactBuffer buffer;
    writeJson(value, buffer.writer());
    return Dynamic::String(buffer.data(), buffer.size());
}

std::ostream& printJsonObject(std::ostream& out, const Dynamic::Dictionary& dictionary) {
    // The whole object is made before anything is written, so a DATETIME that throws halfway
    // leaves no partial line on the stream.
    CompactBuffer buffer;
    writeObject(dictionary, buffer.writer());
    out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    out.flush();
    return out;
}

std::string toPrettyJson(const Dynamic& value) {
    if (value.kind() != Dynamic::DICTIONARY && value.kind() != Dynamic::LIST) return {};
    rapidjson::CrtAllocator allocator;
    rapidjson::StringBuffer buffer(&allocator);
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer, &allocator);
    writer.SetIndent(' ', 4);
    writer.SetFormatOptions(rapidjson::kFormatDefault);
    writeJson(value, writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace zv::siem::utils
