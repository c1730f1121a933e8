// The JSON reader over arbitrary text, in every way the system calls it: into a new value and
// into a seeded dictionary, with and without trimming. A text that reads must write back as JSON
// that reads again into an equal value.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "values/json_reader.h"
#include "values/json_writer.h"

using zv::siem::utils::Dynamic;

namespace {

// A dictionary seed whose members meet the later containers, scalars and arrays of the input.
Dynamic makeSeed() {
    Dynamic::Dictionary inner;
    inner.insert(Dynamic::String("b"), Dynamic(int64_t{1}));
    Dynamic::Dictionary seed;
    seed.insert(Dynamic::String("a"), Dynamic(std::move(inner)));
    seed.insert(Dynamic::String("l"), Dynamic(Dynamic::List{Dynamic(int64_t{1})}));
    seed.insert(Dynamic::String("s"), Dynamic("x"));
    seed.insert(Dynamic::String(), Dynamic(Dynamic::List{}));
    return Dynamic(std::move(seed));
}

void checkRoundTrip(const Dynamic& value, bool trim) {
    std::string written;
    zv::siem::utils::writeCompactJson(value, written);
    Dynamic seed;
    const Dynamic reread = zv::siem::utils::parseJson(written.data(), written.size(), seed, trim);
    if (!(reread == value)) {
        std::string rewritten;
        zv::siem::utils::writeCompactJson(reread, rewritten);
        zv::siem::fuzz::failCheck("written JSON does not read back equal", written, rewritten);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(zv::siem::fuzz::bytesOf(data, size));
    for (const bool trim : {false, true}) {
        Dynamic seed;
        const Dynamic value = zv::siem::utils::parseJson(text.data(), text.size(), seed, trim);
        if (value.kind() != Dynamic::NIL) checkRoundTrip(value, trim);

        Dynamic dictionarySeed = makeSeed();
        const Dynamic merged =
            zv::siem::utils::parseJson(text.data(), text.size(), dictionarySeed, trim);
        if (merged.kind() != Dynamic::NIL) checkRoundTrip(merged, trim);
    }
    return 0;
}
