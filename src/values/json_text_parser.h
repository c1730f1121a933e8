// The JSON text reader under parseJson and its relatives, for readers that build other shapes
// from the same events: ReaderText holds the text as the parser wants it, TextParser turns it
// into events (Key, String, Number, Null, Bool, Start/End Object/Array) for a handler, and
// JsonToDynamicHandler builds Dynamic values from them under the repeated-name rules of
// json_reader.h.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cassert>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <utility>

#include "values/dynamic.h"
#include "values/json_reader.h"

namespace zv::siem::utils::json_text {

// The text as the parser reads it: a writable copy, ended by a NUL at the given length, so the
// text ends there or at its own first NUL, whichever comes first. Strings are decoded in place,
// and names and values point into the copy until the parse ends. Zero bytes follow the NUL: the
// string scan loads 16 bytes at a time and stops at the NUL, so a load may reach 15 bytes past
// it. Most texts fit the local buffer.
class ReaderText {
  public:
    ReaderText(const char* data, size_t length) {
        const size_t size = length + 1 + kPadding;
        if (size > sizeof local_) {
            heap_ = std::make_unique_for_overwrite<char[]>(size);
            text_ = heap_.get();
        }
        if (length != 0) std::memcpy(text_, data, length);
        std::memset(text_ + length, 0, 1 + kPadding);
    }
    ReaderText(const ReaderText&) = delete;
    ReaderText& operator=(const ReaderText&) = delete;

    char* text() noexcept { return text_; }

  private:
    static constexpr size_t kPadding = 16;
    static constexpr size_t kLocalBytes = 4096;

    alignas(16) char local_[kLocalBytes];
    std::unique_ptr<char[]> heap_;
    char* text_ = local_;
};

// The open containers, innermost on top. Popped entries wait on a free list for reuse; the first
// few entries live inside the stack itself, so ordinary documents allocate none.
class ContainerStack {
  public:
    struct Entry {
        Entry* next;
        Dynamic* container;
        // Opened by "[": its values come without member names.
        bool inArray;
        bool onHeap;
    };

    explicit ContainerStack(Dynamic* bottom) { push(bottom, false); }
    ContainerStack(const ContainerStack&) = delete;
    ContainerStack& operator=(const ContainerStack&) = delete;
    ~ContainerStack() {
        if (!anyOnHeap_) return;
        release(top_);
        release(free_);
    }

    Entry& top() noexcept { return *top_; }

    void push(Dynamic* container, bool inArray) {
        Entry* entry = free_;
        if (entry != nullptr) {
            free_ = entry->next;
        } else if (localTaken_ < kLocalEntries) {
            // The inline entries are taken in turn when first needed: most documents nest only
            // a level or two.
            entry = &local_[localTaken_++];
            entry->onHeap = false;
        } else {
            entry = new Entry{nullptr, nullptr, false, true};
            anyOnHeap_ = true;
        }
        entry->next = top_;
        entry->container = container;
        entry->inArray = inArray;
        top_ = entry;
    }

    void pop() noexcept {
        Entry* entry = top_;
        top_ = entry->next;
        entry->next = free_;
        free_ = entry;
    }

  private:
    static constexpr size_t kLocalEntries = 8;

    static void release(Entry* entry) noexcept {
        while (entry != nullptr) {
            Entry* next = entry->next;
            if (entry->onHeap) delete entry;
            entry = next;
        }
    }

    Entry* top_ = nullptr;
    Entry* free_ = nullptr;
    bool anyOnHeap_ = false;
    size_t localTaken_ = 0;
    Entry local_[kLocalEntries];
};

// What the bottom entry refers to until the document's first "{" or "[": a value that accepts
// nothing, so a scalar at the top level fails the parse. Only its kind is ever read.
inline Dynamic* sharedNil() {
    static const Dynamic nil;
    return const_cast<Dynamic*>(&nil);
}

inline bool isTrimmed(char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Builds the value in place from the parser's events: each value is created in the container that
// is open when it arrives, before its own contents are read.
class JsonToDynamicHandler {
  public:
    JsonToDynamicHandler(Dynamic& seed, bool trim)
        : root(std::move(seed)), containers(sharedNil()), trim(trim) {}
    // For a reader that routes the outer containers itself and hands over the values inside
    // them: nothing is open until it enters a container, and the root stays NIL.
    explicit JsonToDynamicHandler(bool trim) : containers(sharedNil()), started(true), trim(trim) {}

    // Makes the container (a DICTIONARY or a LIST, not opened by "[") the open one, as if the
    // events had just opened it; leave() returns to the one open before.
    void enter(Dynamic& container) { containers.push(&container, false); }
    void leave() noexcept { containers.pop(); }

    bool Null() {
        return add([] { return Dynamic(); });
    }
    bool Bool(bool value) {
        return add([value] { return Dynamic(value); });
    }
    bool Number(Dynamic&& value) {
        return add([&value] { return Dynamic(std::move(value)); });
    }
    bool String(const char* text, size_t length, bool) {
        return add([this, text, length] { return stringValue(text, length); });
    }

    // The bytes of a string value as String adds it (trimmed when asked for).
    std::string_view stringBytes(const char* text, size_t length) const noexcept {
        const char* first = text;
        const char* last = text + length;
        if (trim) {
            while (last != first && isTrimmed(last[-1])) --last;
            while (first != last && isTrimmed(*first)) ++first;
        }
        return {first, static_cast<size_t>(last - first)};
    }

    // A string value as String adds it.
    Dynamic stringValue(const char* text, size_t length) const {
        const std::string_view bytes = stringBytes(text, length);
        return Dynamic(Dynamic::String(bytes.data(), bytes.size()));
    }

    // The name stays in the reader's text (a ReaderText) until the parse ends; it is copied once,
    // into the entry.
    bool Key(const char* text, size_t length, bool) {
        memberName = text;
        memberNameLength = length;
        return true;
    }

    bool StartObject() { return start(false); }
    bool EndObject() { return end(); }
    bool StartArray() { return start(true); }
    bool EndArray() { return end(); }

    // Puts the text before the names of the dictionary's own members (empty: nothing).
    void setPrefix(std::string_view text, const Dynamic::Dictionary* dictionary) noexcept {
        prefix = text;
        prefixed = dictionary;
        if (text.size() <= kLocalNameBytes) std::memcpy(prefixedName, text.data(), text.size());
    }

    Dynamic root;

  private:
    // Adds the value that make() builds to the open container. Under a name already present
    // nothing is built: the first value stays.
    template <class Make>
    bool add(Make make) {
        ContainerStack::Entry& top = containers.top();
        Dynamic& open = *top.container;
        if (open.kind() == Dynamic::LIST) {
            open.asList().push_back(make());
            return true;
        }
        // A dictionary opened by "[" (a later array under a repeated name whose first value is an
        // object) has no member name for the value: fail rather than reuse a stale one.
        if (open.kind() != Dynamic::DICTIONARY || top.inArray) return false;
        const auto [slot, added] = member(open.asDictionary());
        if (added) fill(*slot, make);
        return true;
    }

    // Opens an object or an array. A name already present gives its existing value as the open
    // value for the new contents instead of a new container.
    bool start(bool array) {
        if (++depth > kMaxJsonDepth) return false;
        if (!started) return startRoot(array);
        ContainerStack::Entry& top = containers.top();
        Dynamic& open = *top.container;
        if (open.kind() == Dynamic::LIST) {
            Dynamic::List& list = open.asList();
            list.push_back(newContainer(array));
            containers.push(&list.back(), array);
            return true;
        }
        if (open.kind() != Dynamic::DICTIONARY || top.inArray) return false;
        const auto [slot, added] = member(open.asDictionary());
        if (added) fill(*slot, [array] { return newContainer(array); });
        containers.push(slot, array);
        return true;
    }

    // The document's first "{" or "[": the seed decides where its contents go.
    bool startRoot(bool array) {
        started = true;
        ContainerStack::Entry& bottom = containers.top();
        bottom.container = &root;
        bottom.inArray = array;
        if (root.kind() == Dynamic::DICTIONARY) {
            if (!array) return true;
            // An array read into a dictionary seed is stored under the (still empty) name.
            bottom.inArray = false;
            const auto [slot, added] = member(root.asDictionary());
            if (added) fill(*slot, [] { return Dynamic(Dynamic::List()); });
            containers.push(slot, true);
            return true;
        }
        if (root.kind() == Dynamic::LIST) {
            if (array) return true;
            bottom.inArray = true;
            Dynamic::List& list = root.asList();
            list.push_back(Dynamic(Dynamic::Dictionary()));
            containers.push(&list.back(), false);
            return true;
        }
        root = newContainer(array);
        return true;
    }

    // The entry of the current member name: the present one, or a new one holding NIL. A name of
    // the prefixed dictionary's own members gets the prefix first.
    std::pair<Dynamic*, bool> member(Dynamic::Dictionary& dictionary) {
        if (!prefix.empty() && &dictionary == prefixed) return prefixedMember(dictionary);
        return dictionary.findOrAdd(memberName, memberNameLength,
                                    Dynamic::Dictionary::hash(memberName, memberNameLength));
    }

    std::pair<Dynamic*, bool> prefixedMember(Dynamic::Dictionary& dictionary) {
        const size_t length = prefix.size() + memberNameLength;
        if (length > kLocalNameBytes) {
            Dynamic::String name(prefix.data(), prefix.size());
            name.append(memberName, memberNameLength);
            return dictionary.findOrAdd(name.data(), length,
                                        Dynamic::Dictionary::hash(name.data(), length));
        }
        // The prefix is in place. A name of up to 16 bytes is copied as one 16-byte block: names
        // lie in a ReaderText, whose padding lets such a load run past the text's end.
        char* name = prefixedName + prefix.size();
        if (memberNameLength <= 16) {
            std::memcpy(name, memberName, 16);
        } else {
            std::memcpy(name, memberName, memberNameLength);
        }
        return dictionary.findOrAdd(prefixedName, length,
                                    Dynamic::Dictionary::hash(prefixedName, length));
    }

    // Puts the value into an entry that member() has just added. The entry holds a NIL, which
    // owns nothing, so the value is built over it: a value that make() returns is built there
    // directly. Should building it throw, the NIL stays.
    template <class Make>
    static void fill(Dynamic& slot, Make make) {
        ::new (static_cast<void*>(&slot)) Dynamic(make());
    }

    bool end() {
        --depth;
        containers.pop();
        return true;
    }

    static Dynamic newContainer(bool array) {
        if (array) return Dynamic(Dynamic::List());
        return Dynamic(Dynamic::Dictionary());
    }

    // Prefixed names up to this length are put together on the stack.
    static constexpr size_t kLocalNameBytes = 256;

    ContainerStack containers;
    std::string_view prefix;
    const Dynamic::Dictionary* prefixed = nullptr;
    // The prefix followed by the current name, when they fit (with room for a 16-byte copy).
    char prefixedName[kLocalNameBytes + 16];
    // The current name; before the first, the empty name, in 16 bytes for the block copy.
    static constexpr char kNoName[16] = {};
    const char* memberName = kNoName;
    size_t memberNameLength = 0;
    bool started = false;
    bool trim;
    size_t depth = 0;
};

// JSON's four whitespace bytes, as a table: most texts have none between tokens, and one load
// answers for every other byte.
inline constexpr auto kWhitespace = [] {
    struct Table {
        bool bytes[256];
    } table{};
    table.bytes[static_cast<unsigned char>(' ')] = true;
    table.bytes[static_cast<unsigned char>('\n')] = true;
    table.bytes[static_cast<unsigned char>('\r')] = true;
    table.bytes[static_cast<unsigned char>('\t')] = true;
    return table;
}();

inline bool isWhitespace(char c) noexcept {
    return kWhitespace.bytes[static_cast<unsigned char>(c)];
}

// What an escape letter stands for; 0 for letters that are no simple escape.
constexpr char simpleEscape(char c) noexcept {
    // clang-format off
    switch (c) {
        case '"': return '"';
        case '\\': return '\\';
        case '/': return '/';
        case 'b': return '\b';
        case 'f': return '\f';
        case 'n': return '\n';
        case 'r': return '\r';
        case 't': return '\t';
        default: return 0;
    }
    // clang-format on
}

// The first byte at or after p that ends a run of plain string bytes: the closing quote, an
// escape, or a control byte. The text's NUL ends every run, and its padding covers the 16-byte
// loads of the block that holds it.
inline char* findStringRunEnd(char* p) noexcept {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i lastControl = _mm_set1_epi8(0x1F);
    for (;; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // A byte is a control byte when it is its own unsigned minimum with 0x1F.
        const __m128i hits = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
            _mm_cmpeq_epi8(_mm_min_epu8(bytes, lastControl), bytes));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        if (mask != 0) return p + __builtin_ctz(mask);
    }
#else
    while (*p != '"' && *p != '\\' && static_cast<unsigned char>(*p) >= 0x20) ++p;
    return p;
#endif
}

// Four hex digits as a code unit; false (p unchanged) unless all four are there.
inline bool readHex4(char*& p, unsigned& unit) noexcept {
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = p[i];
        value <<= 4;
        if (c >= '0' && c <= '9') {
            value += static_cast<unsigned>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            value += static_cast<unsigned>(c - 'A' + 10);
        } else if (c >= 'a' && c <= 'f') {
            value += static_cast<unsigned>(c - 'a' + 10);
        } else {
            return false;
        }
    }
    p += 4;
    unit = value;
    return true;
}

inline char* encodeUtf8(char* out, unsigned codePoint) noexcept {
    if (codePoint <= 0x7F) {
        *out++ = static_cast<char>(codePoint);
    } else if (codePoint <= 0x7FF) {
        *out++ = static_cast<char>(0xC0 | (codePoint >> 6));
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint <= 0xFFFF) {
        *out++ = static_cast<char>(0xE0 | (codePoint >> 12));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (codePoint >> 18));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return out;
}

// Reads the number that starts at p (RapidJSON's grammar) as the value parseJson stores for it
// and moves p past it; false for text that is no number or a number beyond the largest double.
bool readJsonNumber(char*& p, Dynamic& value);

// Reads the text (a ReaderText) and gives the handler RapidJSON's events, accepting and refusing
// exactly what RapidJSON's reader does without flags (no comments, no trailing commas, bytes of
// 0x80 and up taken as they are, a lone low surrogate escape encoded like any code point). Strings
// and names are decoded in place; numbers are handed to RapidJSON itself, one at a time. Nesting
// is bounded by the handler, which refuses the "{" or "[" past kMaxJsonDepth; the parse loop keeps
// its own stack, so deep text costs no recursion.
template <class Handler>
class TextParser {
  public:
    TextParser(char* text, Handler& handler) noexcept : p_(text), handler_(handler) {}

    bool parse() {
        // The position is a local, so that it stays in a register across the handler's calls.
        char* p = p_;
        skipWhitespace(p);
        if (*p == '\0') return false;
        size_t depth = 0;
        // Whether each open container is an object, outermost first.
        bool inObject[kMaxJsonDepth];
    value:
        switch (*p) {
            case '{':
                ++p;
                if (!handler_.StartObject()) return false;
                assert(depth < kMaxJsonDepth);
                skipWhitespace(p);
                if (*p == '}') {
                    ++p;
                    if (!handler_.EndObject()) return false;
                    goto next;
                }
                inObject[depth++] = true;
                goto member;
            case '[':
                ++p;
                if (!handler_.StartArray()) return false;
                assert(depth < kMaxJsonDepth);
                skipWhitespace(p);
                if (*p == ']') {
                    ++p;
                    if (!handler_.EndArray()) return false;
                    goto next;
                }
                inObject[depth++] = false;
                goto value;
            case '"': {
                ++p;
                const char* text;
                size_t length;
                if (!readString(p, text, length) || !handler_.String(text, length, false))
                    return false;
                goto next;
            }
            case 'n':
                if (!literal(p, "null") || !handler_.Null()) return false;
                goto next;
            case 't':
                if (!literal(p, "true") || !handler_.Bool(true)) return false;
                goto next;
            case 'f':
                if (!literal(p, "false") || !handler_.Bool(false)) return false;
                goto next;
            default: {
                // The number's reader gets a copy of the position: the position's own address
                // never escapes.
                Dynamic number;
                char* end = p;
                if (!readJsonNumber(end, number)) return false;
                p = end;
                if (!handler_.Number(std::move(number))) return false;
                goto next;
            }
        }
    member:
        if (*p != '"') return false;
        ++p;
        {
            const char* text;
            size_t length;
            if (!readString(p, text, length) || !handler_.Key(text, length, false)) return false;
        }
        skipWhitespace(p);
        if (*p != ':') return false;
        ++p;
        skipWhitespace(p);
        goto value;
    next:
        // A value is complete: what follows depends on the container it went into.
        skipWhitespace(p);
        if (depth == 0) return *p == '\0';
        if (*p == ',') {
            ++p;
            skipWhitespace(p);
            if (inObject[depth - 1]) goto member;
            goto value;
        }
        if (*p == (inObject[depth - 1] ? '}' : ']')) {
            ++p;
            const bool closesObject = inObject[--depth];
            if (!(closesObject ? handler_.EndObject() : handler_.EndArray())) return false;
            goto next;
        }
        return false;
    }

  private:
    static void skipWhitespace(char*& p) noexcept {
        while (isWhitespace(*p)) ++p;
    }

    // The rest of a literal whose first letter is current.
    static bool literal(char*& p, const char* word) noexcept {
        for (; *word != '\0'; ++word, ++p) {
            if (*p != *word) return false;
        }
        return true;
    }

    // Reads the string after its opening quote. Without escapes it stays where it is; escapes are
    // decoded in place, which never outgrows the text they came from.
    static bool readString(char*& p, const char*& text, size_t& length) noexcept {
        char* const start = p;
        char* q = findStringRunEnd(p);
        if (*q == '"') {
            text = start;
            length = static_cast<size_t>(q - start);
            p = q + 1;
            return true;
        }
        char* out = q;
        for (;;) {
            const char c = *q;
            if (c == '"') break;
            if (c == '\\') {
                const char escape = q[1];
                if (const char decoded = simpleEscape(escape)) {
                    *out++ = decoded;
                    q += 2;
                    continue;
                }
                if (escape != 'u') return false;
                q += 2;
                unsigned codePoint;
                if (!readHex4(q, codePoint)) return false;
                if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
                    // A high surrogate must be followed by an escaped low one.
                    if (q[0] != '\\' || q[1] != 'u') return false;
                    q += 2;
                    unsigned low;
                    if (!readHex4(q, low) || low < 0xDC00 || low > 0xDFFF) return false;
                    codePoint = (((codePoint - 0xD800) << 10) | (low - 0xDC00)) + 0x10000;
                }
                out = encodeUtf8(out, codePoint);
                continue;
            }
            if (static_cast<unsigned char>(c) < 0x20) return false;
            // A run of plain bytes up to the next quote, escape or control byte.
            char* runEnd = findStringRunEnd(q + 1);
            std::memmove(out, q, static_cast<size_t>(runEnd - q));
            out += runEnd - q;
            q = runEnd;
        }
        text = start;
        length = static_cast<size_t>(out - start);
        p = q + 1;
        return true;
    }

    char* p_;
    Handler& handler_;
};

}  // namespace zv::siem::utils::json_text
