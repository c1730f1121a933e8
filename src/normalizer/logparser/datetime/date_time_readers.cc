/*
 * The readers walk one cursor over the text [begin, end) inside a DateTimeReaderState. Small
 * helpers each consume one element (digits, a byte, blanks, a fraction, an offset or a zone) and
 * report whether they found it. Each public reader chains them in its layout's order. It starts
 * with begin, and only on success ends with finish, which records the bytes covered. Fields are
 * written as they are read, so a failed read can leave some of them set. The result enums tell
 * which optional parts were found.
 */
#include "normalizer/logparser/datetime/date_time_readers.h"

#include <cstring>

#include "values/ascii.h"

namespace zv::siem::normalizer::logparser::core {

namespace {

using State = DateTimeReaderState;

// Each name is compared on its first 3 bytes only, and its index (0 for "Jan") becomes the SYSLOG
// month.
constexpr const char kMonthNames[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

using utils::isAsciiDigit;
using utils::isAsciiLetter;
using utils::isAsciiUpper;
// The readers' white space includes VT and FF.
using utils::isAsciiSpace;

bool atEnd(const State& s) { return s.cursor == s.end; }
bool nextIs(const State& s, char c) { return s.cursor != s.end && *s.cursor == c; }
bool nextIsDigit(const State& s) { return s.cursor != s.end && isAsciiDigit(*s.cursor); }

// Exactly n digits into field.
bool readDigits(State& s, int n, int32_t& field) {
    // The length check comes first, so no byte at or past end is read. With 3 bytes left and n =
    // 4, the read fails with the cursor and the field untouched.
    if (s.end - s.cursor < n) return false;
    s.scratch = 0;
    for (int i = 0; i < n; ++i) {
        const char c = s.cursor[i];
        if (!isAsciiDigit(c)) return false;
        // Reads take at most 6 digits, so scratch stays at or below 999999. A non-digit returns
        // before the cursor or the field change.
        s.scratch = s.scratch * 10 + (c - '0');
    }
    s.cursor += n;
    field = s.scratch;
    return true;
}

// One digit, and a second one when the next byte is a digit.
bool readOneOrTwoDigits(State& s, int32_t& field) {
    if (!nextIsDigit(s)) return false;
    // "7:" gives 7 and "12" gives 12. For "123" it gives 12 and leaves the "3" for the next step.
    s.scratch = *s.cursor++ - '0';
    if (nextIsDigit(s)) s.scratch = s.scratch * 10 + (*s.cursor++ - '0');
    field = s.scratch;
    return true;
}

bool skipByte(State& s, char c) {
    if (!nextIs(s, c)) return false;
    ++s.cursor;
    return true;
}

bool skipAnyByte(State& s) {
    if (atEnd(s)) return false;
    ++s.cursor;
    return true;
}

bool skipSpaces(State& s) {
    const char* const from = s.cursor;
    while (s.cursor != s.end && isAsciiSpace(*s.cursor)) ++s.cursor;
    // True only when at least one blank was skipped; callers use this to require a separator.
    return s.cursor != from;
}

// Digits are only skipped, never accumulated, so no run of them can overflow the scratch value.
void skipDigits(State& s) {
    while (nextIsDigit(s)) ++s.cursor;
}

// "." and 2 to 6 digits; a "." with fewer digits is left, digits after the sixth too.
void skipShortFraction(State& s) {
    // ".1" and a lone "." are left whole because two digits are required.
    if (s.end - s.cursor < 3 || s.cursor[0] != '.' || !isAsciiDigit(s.cursor[1]) ||
        !isAsciiDigit(s.cursor[2])) {
        return;
    }
    s.cursor += 3;
    // i counts the digits taken, starting after the first two, so at most 6 go in all. ".1234567"
    // skips ".123456" and leaves "7".
    for (int i = 2; i < 6 && nextIsDigit(s); ++i) ++s.cursor;
}

// "+" or "-", 2 hour digits, an optional or required ":", 2 minute digits. Leaves the cursor
// where it was when the offset is incomplete.
enum class Colon { Required, Optional, Absent };

bool readSignedOffset(State& s, Colon colon) {
    // Kept so that an incomplete offset can put the cursor back on its sign.
    const char* const from = s.cursor;
    if (atEnd(s) || (*s.cursor != '+' && *s.cursor != '-')) return false;
    const bool negative = *s.cursor++ == '-';
    int32_t hours = 0;
    int32_t minutes = 0;
    bool ok = readDigits(s, 2, hours);
    if (ok && colon == Colon::Required) ok = skipByte(s, ':');
    // With Optional, both "+0300" and "+03:00" are read.
    if (ok && colon == Colon::Optional) skipByte(s, ':');
    ok = ok && readDigits(s, 2, minutes);
    if (!ok) {
        s.cursor = from;
        return false;
    }
    // "-05:30" gives -(5 * 60 + 30) = -330.
    s.offsetMinutes = negative ? -(hours * 60 + minutes) : hours * 60 + minutes;
    return true;
}

enum class Zone { None, Letters, Offset };

// The zone after a syslog-like time, from the cursor P: blanks then 2 to 4 capitals not followed
// by "-", "_", a letter or a digit; or, right at P, a "+hh:mm" offset. Anything else leaves the
// cursor at P.
Zone readZone(State& s) {
    const char* const p = s.cursor;
    // Letters need blanks before them, and once blanks are found no offset is tried. A numeric
    // offset is accepted only right at P.
    if (skipSpaces(s)) {
        const char* const letters = s.cursor;
        while (s.cursor != s.end && s.cursor - letters < 5 && isAsciiUpper(*s.cursor)) ++s.cursor;
        const auto count = s.cursor - letters;
        // " UTC1", " MSKx" and " EST-5" are rejected because of the byte after the capitals.
        const bool endsWell = atEnd(s) || !(isAsciiLetter(*s.cursor) || isAsciiDigit(*s.cursor) ||
                                            *s.cursor == '-' || *s.cursor == '_');
        if (count >= 2 && count <= 4 && endsWell) {
            s.zoneBegin = letters;
            s.zoneEnd = s.cursor;
            return Zone::Letters;
        }
        // Returning to P keeps trailing blanks out of the covered length.
        s.cursor = p;
        return Zone::None;
    }
    return readSignedOffset(s, Colon::Required) ? Zone::Offset : Zone::None;
}

// Hour, minute and second of one or two digits each, separated by ":".
bool readShortTime(State& s) {
    return readOneOrTwoDigits(s, s.hour) && skipByte(s, ':') && readOneOrTwoDigits(s, s.minute) &&
           skipByte(s, ':') && readOneOrTwoDigits(s, s.second);
}

// Two-digit hour, minute and second with any byte between them.
bool readFixedTime(State& s) {
    // Each separator can be any single byte, so "10:11:12", "10-11-12" and "10.11.12" all read
    // alike.
    return readDigits(s, 2, s.hour) && skipAnyByte(s) && readDigits(s, 2, s.minute) &&
           skipAnyByte(s) && readDigits(s, 2, s.second);
}

void begin(State& s, const char* begin, const char* end) {
    s.cursor = begin;
    s.end = end;
}

// The length is measured from the reader's start, so it includes a zone that was read.
void finish(State& s, const char* begin) { s.length = static_cast<int32_t>(s.cursor - begin); }

}  // namespace

SyslogReadResult parseSyslogDateTime(State& s, const char* from, const char* end) {
    begin(s, from, end);
    // Needed before memcmp, which reads 3 bytes without checking end.
    if (end - from < 3) return SyslogReadResult::NotRecognized;
    int month = 0;
    while (month < 12 && std::memcmp(from, kMonthNames[month], 3) != 0) ++month;
    if (month == 12) return SyslogReadResult::NotRecognized;
    s.month = month;
    s.cursor += 3;
    // Blanks are required on both sides of the day, and any number of them is accepted, as in "Mar
    // 5".
    if (!skipSpaces(s) || !readOneOrTwoDigits(s, s.day) || !skipSpaces(s)) {
        return SyslogReadResult::NotRecognized;
    }
    // Four digits are a year and must be followed by white space; they are never an hour.
    const bool hasYear = readDigits(s, 4, s.year);
    // In "Mar 12 10:11:12", the 4-digit read stops at ":" without moving, and the time is read
    // from "10".
    if (hasYear && !skipSpaces(s)) return SyslogReadResult::NotRecognized;
    if (!readShortTime(s)) return SyslogReadResult::NotRecognized;
    // Any number of fraction digits is skipped, but at least one is required. A lone "." stays,
    // and then readZone finds no zone.
    if (s.end - s.cursor >= 2 && s.cursor[0] == '.' && isAsciiDigit(s.cursor[1])) {
        ++s.cursor;
        skipDigits(s);
    }
    const Zone zone = readZone(s);
    // Called after readZone, so the covered length includes the zone letters or offset.
    finish(s, from);
    switch (zone) {
        case Zone::Letters:
            return hasYear ? SyslogReadResult::YearZoneLetters
                           : SyslogReadResult::NoYearZoneLetters;
        case Zone::Offset:
            return hasYear ? SyslogReadResult::YearNumericOffset
                           : SyslogReadResult::NoYearNumericOffset;
        case Zone::None:
            break;
    }
    return hasYear ? SyslogReadResult::YearNoZone : SyslogReadResult::NoYearNoZone;
}

bool parseWindowsCimDateTime(State& s, const char* from, const char* end) {
    begin(s, from, end);
    int32_t microseconds = 0;
    int32_t offset = 0;
    // The fixed part is 4 + 2 * 5 + 1 + 6 = 21 bytes. With the sign and 3 digits this makes 25.
    if (!(readDigits(s, 4, s.year) && readDigits(s, 2, s.month) && readDigits(s, 2, s.day) &&
          readDigits(s, 2, s.hour) && readDigits(s, 2, s.minute) && readDigits(s, 2, s.second) &&
          skipByte(s, '.') && readDigits(s, 6, microseconds))) {
        return false;
    }
    if (atEnd(s) || (*s.cursor != '+' && *s.cursor != '-')) return false;
    const bool negative = *s.cursor++ == '-';
    // The three digits are already minutes: "+180" gives 180 and "-300" gives -300.
    if (!readDigits(s, 3, offset)) return false;
    s.offsetMinutes = negative ? -offset : offset;
    finish(s, from);
    return true;
}

Iso8601ReadResult parseIso8601DateTime(State& s, const char* from, const char* end) {
    begin(s, from, end);
    if (!readDigits(s, 4, s.year)) return Iso8601ReadResult::NotRecognized;
    bool ok;
    // The byte after the year selects the extended or basic form for the whole text. A mix such as
    // "2019-0312" fails.
    if (skipByte(s, '-')) {
        ok = readDigits(s, 2, s.month) && skipByte(s, '-') && readDigits(s, 2, s.day) &&
             skipByte(s, 'T') && readDigits(s, 2, s.hour) && skipByte(s, ':') &&
             readDigits(s, 2, s.minute) && skipByte(s, ':') && readDigits(s, 2, s.second);
    } else {
        ok = readDigits(s, 2, s.month) && readDigits(s, 2, s.day) && skipByte(s, 'T') &&
             readDigits(s, 2, s.hour) && readDigits(s, 2, s.minute) && readDigits(s, 2, s.second);
    }
    if (!ok) return Iso8601ReadResult::NotRecognized;
    // The "." goes with the fraction even when no digit follows it.
    if (skipByte(s, '.')) skipDigits(s);
    Iso8601ReadResult result = Iso8601ReadResult::NoZone;
    if (skipByte(s, 'Z')) {
        result = Iso8601ReadResult::Utc;
    } else if (readSignedOffset(s, Colon::Optional)) {
        result = Iso8601ReadResult::NumericOffset;
    }
    finish(s, from);
    return result;
}

MmDdYyyyReadResult parseMmDdYyyyDateTime(State& s, const char* from, const char* end) {
    begin(s, from, end);
    // Each separator is any single byte, for example "03/12/2019 10:11:12" or
    // "03-12-2019_10:11:12".
    if (!(readDigits(s, 2, s.month) && skipAnyByte(s) && readDigits(s, 2, s.day) &&
          skipAnyByte(s) && readDigits(s, 4, s.year) && skipAnyByte(s) && readFixedTime(s))) {
        return MmDdYyyyReadResult::NotRecognized;
    }
    skipShortFraction(s);
    const Zone zone = readZone(s);
    finish(s, from);
    switch (zone) {
        case Zone::Letters:
            return MmDdYyyyReadResult::ZoneLetters;
        case Zone::Offset:
            return MmDdYyyyReadResult::NumericOffset;
        case Zone::None:
            break;
    }
    return MmDdYyyyReadResult::NoZone;
}

bool parseYyyyMmDdDateTime(State& s, const char* from, const char* end) {
    begin(s, from, end);
    if (!(readDigits(s, 4, s.year) && skipAnyByte(s) && readDigits(s, 2, s.month) &&
          skipAnyByte(s) && readDigits(s, 2, s.day))) {
        return false;
    }
    // Any byte separates date and time except "T", which belongs to ISO 8601.
    if (atEnd(s) || *s.cursor == 'T') return false;
    // Consumes the date-time separator that was just checked.
    ++s.cursor;
    if (!readFixedTime(s)) return false;
    // Nothing after the fraction is read, so a zone is never part of this layout.
    skipShortFraction(s);
    finish(s, from);
    return true;
}

bool parseDdMmYyyyDateTime(State& s, const char* from, const char* end) {
    begin(s, from, end);
    if (!(readDigits(s, 2, s.day) && skipAnyByte(s) && readDigits(s, 2, s.month) &&
          skipAnyByte(s) && readDigits(s, 4, s.year) && skipAnyByte(s) && readFixedTime(s))) {
        return false;
    }
    skipShortFraction(s);
    finish(s, from);
    return true;
}

bool parseSapPoDateTime(State& s, const char* from, const char* end) {
    begin(s, from, end);
    int32_t milliseconds = 0;
    // The bytes add up to 4+1+2+1+2+1+2+1+2+1+2+1+3+1+5 = 29. The milliseconds are checked and
    // then dropped.
    if (!(readDigits(s, 4, s.year) && skipByte(s, ' ') && readDigits(s, 2, s.month) &&
          skipByte(s, ' ') && readDigits(s, 2, s.day) && skipByte(s, ' ') &&
          readDigits(s, 2, s.hour) && skipByte(s, ':') && readDigits(s, 2, s.minute) &&
          skipByte(s, ':') && readDigits(s, 2, s.second) && skipByte(s, ':') &&
          readDigits(s, 3, milliseconds) && skipByte(s, '#') &&
          readSignedOffset(s, Colon::Absent))) {
        return false;
    }
    finish(s, from);
    return true;
}

}  // namespace zv::siem::normalizer::logparser::core
