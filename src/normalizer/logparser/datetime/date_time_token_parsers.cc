#include "normalizer/logparser/datetime/date_time_token_parsers.h"

namespace zv::siem::normalizer::logparser::core {

// peek gives 0 at the end of the text, which belongs to no class, so no step reads past it.

bool DateTimeScanner::digits(int n) {
    for (int i = 0; i < n; ++i) {
        if (!isDigit(peek())) return false;
        ++cursor_;
    }
    return true;
}

bool DateTimeScanner::oneOrTwoDigits() {
    if (!isDigit(peek())) return false;
    ++cursor_;
    if (isDigit(peek())) ++cursor_;
    return true;
}

bool DateTimeScanner::letters(int n) {
    for (int i = 0; i < n; ++i) {
        if (!isLetter(peek())) return false;
        ++cursor_;
    }
    return true;
}

bool DateTimeScanner::spaces() {
    if (!isSpace(peek())) return false;
    while (isSpace(peek())) ++cursor_;
    return true;
}

bool DateTimeScanner::byte(char c) {
    if (peek() != c) return false;
    ++cursor_;
    return true;
}

bool DateTimeScanner::shortTime() {
    return oneOrTwoDigits() && byte(':') && oneOrTwoDigits() && byte(':') && oneOrTwoDigits();
}

bool DateTimeSapTokenParser::exec() {
    if (!digits(14)) return false;
    // Three more digits (milliseconds) or none: a fifteenth digit alone is left.
    pushMark();
    if (!digits(3)) popMark();
    return true;
}

bool DateTimeSyslogNexusTokenParser::exec() {
    if (!digits(4) || isDigit(peek()) || isLetter(peek())) return false;
    if (!spaces() || !letters(3) || isLetter(peek()) || isDigit(peek())) return false;
    if (!spaces() || !oneOrTwoDigits() || isDigit(peek())) return false;
    if (!spaces() || !shortTime()) return false;
    // Recognized from here; the optional parts only decide how far the text reaches.
    pushMark();
    if (byte('.') && !digits(3)) {
        // A "." without three digits ends the text after the seconds, zone or not.
        popMark();
        return true;
    }
    // The zone, from P: blanks and 2 to 4 capitals, or an offset right at P.
    pushMark2();
    if (spaces()) {
        const char* const letters = cursor_;
        while (isUpper(peek()) && cursor_ - letters < 5) ++cursor_;
        const auto count = cursor_ - letters;
        const char next = peek();
        if (count >= 2 && count <= 4 && !isLetter(next) && !isDigit(next) && next != '-') {
            return true;
        }
    } else if ((byte('+') || byte('-')) && digits(2) && byte(':') && digits(2)) {
        return true;
    }
    popMark2();
    return true;
}

bool DateTimeSyslogHuaweiTokenParser::exec() {
    const char* const month = cursor_;
    while (isLetter(peek()) && cursor_ - month < 4) ++cursor_;
    const auto monthLetters = cursor_ - month;
    if (monthLetters < 1 || monthLetters > 3 || isDigit(peek())) return false;
    if (!spaces() || !oneOrTwoDigits() || isDigit(peek())) return false;
    if (!spaces() || !shortTime() || isDigit(peek())) return false;
    if (byte(':') || byte('.') || byte(',')) {
        if (!digits(3) || isDigit(peek())) return false;
    }
    return spaces() && digits(4);
}

bool DateTimeCheckpointOpsecTokenParser::exec() {
    if (!oneOrTwoDigits() || !letters(3) || !digits(4) || isDigit(peek())) return false;
    return spaces() && shortTime();
}

}  // namespace zv::siem::normalizer::logparser::core
