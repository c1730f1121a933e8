/*
 * Splits a text of key-value pairs into a dictionary of trimmed STRING pairs, in one of two modes
 * chosen by the delimiter byte. splitNearest ends each value at the next external separator.
 * splitNextKey lets a plain value run to the last external separator before the next key, or reads
 * a delimited value in which a backslash escapes the next byte. Both modes add pairs through
 * addPair, which drops empty keys or values and keeps the first value of a repeated key.
 */
#include "normalizer/logparser/split_key_values.h"

#include "normalizer/logparser/blank_bytes.h"
#include "normalizer/logparser/text_search.h"

namespace zv::siem::normalizer::logparser::core {

using utils::Dynamic;

namespace {

struct Range {
    const char* begin;
    const char* end;
    bool empty() const { return begin == end; }
};

Range trimmed(const char* begin, const char* end) {
    begin = skipBlanks(begin, end);
    return {begin, trimBlanksBack(begin, end)};
}

void addPair(Dynamic::Dictionary& pairs, Range key, Range value) {
    if (key.empty() || value.empty()) return;
    // insert keeps the value of a key already present: the first pair of a key wins.
    pairs.insert(
        Dynamic::String(key.begin, static_cast<size_t>(key.end - key.begin)),
        Dynamic(Dynamic::String(value.begin, static_cast<size_t>(value.end - value.begin))));
}

void splitNearest(Dynamic::Dictionary& pairs, const char* begin, const char* end,
                  const Dynamic::String& external, const Dynamic::String& internal) {
    const char* pos = begin;
    while (pos != end) {
        const char* q = findText(pos, end, internal);
        if (q == end) break;
        // An internal separator at the current position means the key is empty.
        if (q == pos) {
            // A pair without key is skipped up to the next external separator.
            const char* e = findText(q + internal.length(), end, external);
            if (e == end) break;
            pos = e + external.length();
        } else {
            // The key's start is never blank: the caller and the skip below see to that.
            const Range key{pos, trimBlanksBack(pos, q)};
            const char* v = q + internal.length();
            const char* e = findText(v, end, external);
            // When no external separator follows, e is end and the value runs to the end of the
            // text.
            addPair(pairs, key, trimmed(v, e));
            pos = e == end ? end : e + external.length();
        }
        pos = skipBlanks(pos, end);
    }
}

void splitNextKey(Dynamic::Dictionary& pairs, const char* begin, const char* end,
                  const Dynamic::String& external, const Dynamic::String& internal,
                  uint8_t delimiter) {
    const char* p = findText(begin, end, internal);
    if (p == end) return;
    const char* k = begin;
    for (;;) {
        const Range key = trimmed(k, p);
        const char* v = p + internal.length();
        bool enclosed = false;
        // With a delimiter set, a value counts as enclosed only when its first non-blank byte is
        // the delimiter. Otherwise it is read as in the plain branch.
        if (delimiter != 0) {
            if (v == end) return;
            const char* c = skipBlanks(v, end);
            if (c != end && static_cast<uint8_t>(*c) == delimiter) {
                enclosed = true;
                v = c;
            }
        }
        if (v == end) return;

        const char* x;
        const char* nextP;
        Range value;
        if (enclosed) {
            const char* z = v + 1;
            bool closed = false;
            while (z < end) {
                if (static_cast<uint8_t>(*z) == delimiter) {
                    closed = true;
                    break;
                }
                // A backslash steps over the next byte, so an escaped delimiter does not close the
                // value. The escape bytes stay in the value: with delimiter '"', a="x\"y" gives
                // x\"y.
                if (*z == '\\') {
                    if (end - z < 2) break;  // a final backslash leaves the value open
                    z += 2;
                } else {
                    ++z;
                }
            }
            if (closed) {
                value = {v + 1, z};
                x = findText(z + 1, end, external);
                // Bytes after the closing delimiter, up to the next external separator, are
                // skipped and belong to no pair.
                nextP = x == end ? end : findText(x + external.length(), end, internal);
            } else {
                value = {v + 1, end};
                x = nextP = end;
            }
        } else {
            // With external ",", internal "=" and the text "a=1,2,b=3", y lands after the first
            // comma and nextP on the "=" of b. findLastText then picks the comma before b, so a
            // gets "1,2" and the next key starts at b.
            const char* y = findText(v, end, external);
            if (y != end) y += external.length();
            nextP = findText(y, end, internal);
            if (nextP != end) {
                // The value may hold external separators: it ends at the last one before the
                // next key.
                x = findLastText(v, nextP, external.view());
            } else {
                const char* r = trimBlanksBack(v, end);
                // A trailing external separator, after blanks are trimmed, is cut from the last
                // value, so "a=1," gives "1".
                x = endsWithText(v, r, external.view()) ? r - external.length() : end;
            }
            value = trimmed(v, x);
        }
        addPair(pairs, key, value);
        if (x == end) return;
        k = x + external.length();
        p = nextP;
        if (p == end) return;
    }
}

}  // namespace

Dynamic::Dictionary splitKeyValues(const char* begin, const char* end,
                                   const Dynamic::String& externalSeparator,
                                   const Dynamic::String& internalSeparator,
                                   uint8_t valueDelimiter) {
    Dynamic::Dictionary pairs;
    if (valueDelimiter == kNearestSeparatorMode) {
        splitNearest(pairs, begin, end, externalSeparator, internalSeparator);
    } else {
        splitNextKey(pairs, begin, end, externalSeparator, internalSeparator, valueDelimiter);
    }
    return pairs;
}

}  // namespace zv::siem::normalizer::logparser::core
