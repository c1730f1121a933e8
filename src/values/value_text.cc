#include "values/value_text.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <utility>

#include "values/json_writer.h"

namespace zv::siem::utils {

Dynamic::String numberToString(int64_t number) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, number);
    return Dynamic::String(digits, static_cast<size_t>(result.ptr - digits));
}

Dynamic::String floatToString(double number) {
    // Fixed notation without a fraction prints every digit of the rounded value: up to 309
    // digits and a sign for the largest doubles. to_chars gives the same text as a classic-locale
    // stream set to fixed with precision 0, without the stream.
    char digits[400];
    const auto result = std::to_chars(digits, digits + sizeof digits, std::round(number),
                                      std::chars_format::fixed, 0);
    return Dynamic::String(digits, static_cast<size_t>(result.ptr - digits));
}

Dynamic::String toText(const Dynamic& value) {
    switch (value.kind()) {
        case Dynamic::NIL:
            return Dynamic::String("null");
        case Dynamic::BOOL:
            return Dynamic::String(value.asBool() ? "true" : "false");
        case Dynamic::NUMBER:
            return numberToString(value.asNumber());
        case Dynamic::FLOAT:
            return floatToString(value.asFloat());
        case Dynamic::STRING:
            return value.asString();
        case Dynamic::SLICE:
            // The viewed bytes may be gone; only the marker is written.
            return Dynamic::String("\"<slice>\"");
        case Dynamic::DICTIONARY:
        case Dynamic::LIST:
            return toCompactJson(value);
        case Dynamic::DATETIME:
            return dateTimeText(value.asDateTime());
    }
    // A value holds one of the nine kinds; a release build gives anything else the empty text.
    assert(!"Dynamic of none of the nine kinds");
    return Dynamic::String();
}

Dynamic::String valueToString(const Dynamic& value) { return toText(value); }

std::string valueToStdString(const Dynamic& value) {
    switch (value.kind()) {
        case Dynamic::STRING:
            return value.asString().toStdString();
        case Dynamic::DICTIONARY:
            return toStdString(value.asDictionary());
        case Dynamic::LIST:
            return toStdString(value.asList());
        case Dynamic::NIL:
        case Dynamic::BOOL:
        case Dynamic::NUMBER:
        case Dynamic::FLOAT:
        case Dynamic::SLICE:
        case Dynamic::DATETIME:
            break;
    }
    // toText asserts on a kind outside the nine.
    return toText(value).toStdString();
}

std::string toStdString(int64_t number) { return numberToString(number).toStdString(); }

// The compact JSON escapes every NUL, so no text is cut short here.
std::string toStdString(const Dynamic::List& list) {
    std::string text;
    writeCompactJson(list, text);
    return text;
}

std::string toStdString(const Dynamic::Dictionary& dictionary) {
    std::string text;
    writeCompactJson(dictionary, text);
    return text;
}

std::string toStdString(const Dynamic::String& string) { return string.toStdString(); }

Dynamic::String toString(int64_t number) { return numberToString(number); }
Dynamic::String toString(double number) { return floatToString(number); }
Dynamic::String toString(Dynamic::String string) { return string; }

}  // namespace zv::siem::utils
