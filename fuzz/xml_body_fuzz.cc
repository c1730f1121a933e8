// The XML body reader over arbitrary bytes, trimmed and untrimmed, into an empty record and into
// one that already holds fields; the result must be a dictionary (the read ended) or NIL (an
// exception stopped it), and a dictionary must write as JSON.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "normalizer/import/xml_body_reader.h"
#include "values/json_writer.h"

using zv::siem::utils::Dynamic;

namespace {

void readInto(const Dynamic::String& body, Dynamic::Dictionary target, bool trim) {
    // Buffers that serve every input, as the runner's serve every message.
    static zv::siem::normalizer::PlainXmlBuffers buffers;
    const Dynamic result = zv::siem::normalizer::parseXml(body, target, trim, buffers);
    if (result.kind() == Dynamic::DICTIONARY) {
        std::string written;
        zv::siem::utils::writeCompactJson(result, written);
    } else if (result.kind() != Dynamic::NIL) {
        zv::siem::fuzz::failCheck("the XML reader returned neither a dictionary nor NIL",
                                  body.view(), zv::siem::utils::kindName(result.kind()));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = zv::siem::fuzz::bytesOf(data, size);
    const Dynamic::String body(bytes.data(), bytes.size());
    Dynamic::Dictionary filled;
    filled.insert(Dynamic::String("$root"), Dynamic("kept"));
    filled.insert(Dynamic::String("uuid"), Dynamic("msg-1"));
    for (const bool trim : {false, true}) {
        readInto(body, Dynamic::Dictionary(), trim);
        readInto(body, filled, trim);
    }
    return 0;
}
