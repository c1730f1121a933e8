#include "qzinterpreter/vm/case_conversion.h"

#include <unicode/ucasemap.h>
#include <unicode/utypes.h>

#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace zv::siem::qzinterpreter {
namespace {

using utils::Dynamic;

struct CaseMapCloser {
    void operator()(UCaseMap* map) const noexcept { ucasemap_close(map); }
};

using CaseConversion = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t,
                                   UErrorCode*);

// Whether the case map turns ASCII text into ASCII by the plain A-Z rule: in every language but
// Turkish and Azerbaijani, whose dotted and dotless i map I and i out of ASCII.
bool asciiMapsPlainly() {
    static const bool plain = [] {
        const std::string_view language = ucasemap_getLocale(caseMap());
        const auto is = [&](std::string_view code) {
            return language.substr(0, 2) == code && (language.size() == 2 || language[2] == '_');
        };
        return !is("tr") && !is("az");
    }();
    return plain;
}

// The plain mapping of ASCII text, as the case map gives it; false, with nothing made, when a
// byte is not ASCII.
template <char From, char To>
bool mapAscii(const Dynamic::String& text, Dynamic& result) {
    const char* in = text.data();
    const uint64_t length = text.length();
    for (uint64_t i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(in[i]) >= 0x80) return false;
    }
    Dynamic::String mapped(in, length);
    char* out = mapped.data();
    for (uint64_t i = 0; i < length; ++i) {
        if (out[i] >= From && out[i] <= static_cast<char>(From + 25)) {
            out[i] = static_cast<char>(out[i] - From + To);
        }
    }
    result = Dynamic(std::move(mapped));
    return true;
}

Dynamic convertCase(const Dynamic::String& text, CaseConversion convert) {
    if (text.length() >= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return {};
    // Most texts are ASCII, and the library's call costs many times the mapping itself.
    Dynamic ascii;
    if (asciiMapsPlainly()) {
        if (convert == ucasemap_utf8ToLower && mapAscii<'A', 'a'>(text, ascii)) return ascii;
        if (convert == ucasemap_utf8ToUpper && mapAscii<'a', 'A'>(text, ascii)) return ascii;
    }
    if (!isValidUtf8(text.data(), text.length())) return {};
    UCaseMap* map = caseMap();
    const auto length = static_cast<int32_t>(text.length());
    std::vector<char> buffer(text.length() + 1, '\0');
    UErrorCode error = U_ZERO_ERROR;
    int32_t converted = convert(map, buffer.data(), static_cast<int32_t>(buffer.size()),
                                text.data(), length, &error);
    if (error == U_BUFFER_OVERFLOW_ERROR) {
        error = U_ZERO_ERROR;
        buffer.assign(static_cast<size_t>(converted) + 1, '\0');
        converted = convert(map, buffer.data(), static_cast<int32_t>(buffer.size()), text.data(),
                            length, &error);
    }
    if (U_FAILURE(error)) return {};
    return Dynamic(Dynamic::String(buffer.data(), static_cast<size_t>(converted)));
}

}  // namespace

UCaseMap* createCaseMap() {
    UErrorCode error = U_ZERO_ERROR;
    UCaseMap* map = ucasemap_open(nullptr, 0, &error);
    if (map == nullptr) throw std::runtime_error("Failed to create icu::UCaseMap.");
    return map;
}

UCaseMap* caseMap() {
    // A static initialised by a throwing call stays uninitialised, so a failed creation is retried.
    static const std::unique_ptr<UCaseMap, CaseMapCloser> map(createCaseMap());
    return map.get();
}

bool isValidUtf8(const char* data, uint64_t length) noexcept {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    uint64_t i = 0;
    while (i < length) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        uint64_t trail;
        unsigned char low = 0x80, high = 0xBF;  // the bounds of the first trail byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            trail = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            trail = 2;
            if (lead == 0xE0) low = 0xA0;   // overlong
            if (lead == 0xED) high = 0x9F;  // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            trail = 3;
            if (lead == 0xF0) low = 0x90;   // overlong
            if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
        } else {
            return false;
        }
        if (length - i <= trail) return false;
        if (bytes[i + 1] < low || bytes[i + 1] > high) return false;
        for (uint64_t k = 2; k <= trail; ++k) {
            if (bytes[i + k] < 0x80 || bytes[i + k] > 0xBF) return false;
        }
        i += trail + 1;
    }
    return true;
}

Dynamic toUpperUtf8(const Dynamic::String& text) { return convertCase(text, ucasemap_utf8ToUpper); }

Dynamic toLowerUtf8(const Dynamic::String& text) { return convertCase(text, ucasemap_utf8ToLower); }

}  // namespace zv::siem::qzinterpreter
