#include "values/json_reader.h"

// The reader's vector scans of whitespace and of string runs without escapes; they need the text
// NUL-terminated with room for whole aligned 16-byte blocks after it, which ReaderText provides.
#if defined(__SSE2__) && !defined(RAPIDJSON_SSE2) && !defined(RAPIDJSON_SSE42)
#define RAPIDJSON_SSE2
#endif

#include <rapidjson/allocators.h>
#include <rapidjson/reader.h>
#include <rapidjson/stream.h>

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <system_error>
#include <utility>

namespace zv::siem::utils {
namespace {

// The text as the reader parses it: a writable copy, ended by a NUL at the given length, so the
// text ends there or at its own first NUL, whichever comes first. The reader decodes strings in
// place (no byte goes through its stack) and hands out names and values that point into the
// copy. Zero bytes follow the NUL: the vector scans load whole aligned 16-byte blocks, and the
// block that holds the NUL may reach 15 bytes past it. Most texts fit the local buffer.
class ReaderText {
  public:
    ReaderText(const char* data, size_t length) {
        const size_t size = length + 1 + kPadding;
        if (size > sizeof local_) {
            heap_ = std::make_unique_for_overwrite<char[]>(size);
            text_ = heap_.get();
        }
        std::memcpy(text_, data, length);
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

using TextStream = rapidjson::InsituStringStream;

}  // namespace
}  // namespace zv::siem::utils

namespace zv::siem::utils {
namespace {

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

    explicit ContainerStack(Dynamic* bottom) {
        for (Entry& entry : local_) {
            entry.next = free_;
            entry.onHeap = false;
            free_ = &entry;
        }
        push(bottom, false);
    }
    ContainerStack(const ContainerStack&) = delete;
    ContainerStack& operator=(const ContainerStack&) = delete;
    ~ContainerStack() {
        release(top_);
        release(free_);
    }

    Entry& top() noexcept { return *top_; }

    void push(Dynamic* container, bool inArray) {
        Entry* entry = free_;
        if (entry != nullptr) {
            free_ = entry->next;
        } else {
            entry = new Entry{nullptr, nullptr, false, true};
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
    Entry local_[kLocalEntries];
};

// What the bottom entry refers to until the document's first "{" or "[": a value that accepts
// nothing, so a scalar at the top level fails the parse. Only its kind is ever read.
Dynamic* sharedNil() {
    static const Dynamic nil;
    return const_cast<Dynamic*>(&nil);
}

bool isTrimmed(char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }

bool isNumberByte(char c) noexcept {
    return isDigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// The integer through the nearest double, truncated; doubles of 2^63 and more saturate.
int64_t integerValue(uint64_t value) noexcept {
    const double rounded = static_cast<double>(value);
    if (rounded >= 9223372036854775808.0) return INT64_MAX;
    return static_cast<int64_t>(rounded);
}

int64_t integerValue(int64_t value) noexcept {
    return static_cast<int64_t>(static_cast<double>(value));
}

// Whether a number text's magnitude is 1 or more: told by the power of ten of its first
// significant digit. Only asked of texts out of a double's range, which are never zero.
bool atLeastOne(const char* text, const char* end) noexcept {
    const char* c = text + (*text == '-');
    int64_t power = -1;  // of the first significant digit, before the exponent
    for (; c != end && isDigit(*c); ++c) {
        if (power >= 0 || *c != '0') ++power;
    }
    if (power < 0 && c != end && *c == '.') {
        for (++c; c != end && *c == '0'; ++c) --power;
    }
    while (c != end && *c != 'e' && *c != 'E') ++c;
    int64_t exponent = 0;
    if (c != end) {
        ++c;
        const bool negative = *c == '-';
        if (*c == '-' || *c == '+') ++c;
        // Past a million digits the sign of the exponent alone decides.
        for (; c != end; ++c) exponent = std::min<int64_t>(exponent * 10 + (*c - '0'), 1000000);
        if (negative) exponent = -exponent;
    }
    return power + exponent >= 0;
}

// In-situ parsing leaves the reader's stack unused; a pool of its own (allocating only if ever
// pushed to) also keeps this reader's instantiation apart from any other user of RapidJSON.
using ReaderStackPool = rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator>;
constexpr size_t kReaderStackInitial = 256;
constexpr size_t kReaderStackChunk = 4096;

// Builds the value in place from the reader's events: each value is created in the container that
// is open when it arrives, before its own contents are read.
class JsonToDynamicHandler {
  public:
    JsonToDynamicHandler(Dynamic& seed, bool trim, const TextStream& stream)
        : root(std::move(seed)), containers(sharedNil()), stream(stream), trim(trim) {}

    bool Null() { return add(Dynamic()); }
    bool Bool(bool value) { return add(Dynamic(value)); }
    bool Int(int value) { return add(Dynamic(int64_t{value})); }
    bool Uint(unsigned value) { return add(Dynamic(int64_t{value})); }
    bool Int64(int64_t value) { return add(Dynamic(integerValue(value))); }
    bool Uint64(uint64_t value) { return add(Dynamic(integerValue(value))); }
    // The reader's own value is off by a unit in the last place for some texts, and its exact
    // mode crashes on some numbers beyond the largest double. So the number's text, already
    // checked by the reader, is read again here as its nearest double (every written FLOAT then
    // reads back unchanged); a text whose nearest double overflows fails the parse.
    bool Double(double) {
        // While the reader reads a number from its local copy of the stream, the stream itself
        // still begins at the number's first byte. The text's NUL ends the scan.
        const char* text = stream.src_;
        const char* end = text;
        while (isNumberByte(*end)) ++end;
        double number = 0;
        const auto [stop, error] = std::from_chars(text, end, number);
        if (error == std::errc::result_out_of_range) {
            // Below the smallest double is a zero of its sign.
            if (atLeastOne(text, end)) return false;
            number = *text == '-' ? -0.0 : 0.0;
        } else if (error != std::errc() || stop != end) {
            return false;
        }
        return add(Dynamic(number));
    }
    // Numbers are never delivered as text under the flags used.
    bool RawNumber(const char*, rapidjson::SizeType, bool) { return false; }

    bool String(const char* text, rapidjson::SizeType length, bool) {
        const char* first = text;
        const char* last = text + length;
        if (trim) {
            while (last != first && isTrimmed(last[-1])) --last;
            while (first != last && isTrimmed(*first)) ++first;
        }
        return add(Dynamic(Dynamic::String(first, static_cast<size_t>(last - first))));
    }

    // The name stays in the reader's text until the parse ends; it is copied once, into the entry.
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        memberName = text;
        memberNameLength = length;
        return true;
    }

    bool StartObject() { return start(false); }
    bool EndObject(rapidjson::SizeType) { return end(); }
    bool StartArray() { return start(true); }
    bool EndArray(rapidjson::SizeType) { return end(); }

    Dynamic root;

  private:
    bool add(Dynamic&& value) {
        ContainerStack::Entry& top = containers.top();
        Dynamic& open = *top.container;
        if (open.kind() == Dynamic::LIST) {
            open.asList().push_back(std::move(value));
            return true;
        }
        // A dictionary opened by "[" (a later array under a repeated name whose first value is an
        // object) has no member name for the value: fail rather than reuse a stale one.
        if (open.kind() != Dynamic::DICTIONARY || top.inArray) return false;
        insertMember(open.asDictionary(), value);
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
        Dynamic fresh = newContainer(array);
        auto position = insertMember(open.asDictionary(), fresh);
        containers.push(&position.first->value, array);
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
            Dynamic fresh{Dynamic::List()};
            auto position = insertMember(root.asDictionary(), fresh);
            containers.push(&position.first->value, true);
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

    // Stores the value under the current member name unless the name is already present.
    std::pair<Dynamic::Dictionary::iterator, bool> insertMember(Dynamic::Dictionary& dictionary,
                                                                Dynamic& value) {
        Dynamic::String name(memberName, memberNameLength);
        return dictionary.insert(ArgRef<Dynamic::String>::move(name), ArgRef<Dynamic>::move(value));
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

    ContainerStack containers;
    const TextStream& stream;
    const char* memberName = "";
    size_t memberNameLength = 0;
    bool started = false;
    bool trim;
    size_t depth = 0;
};

}  // namespace

Dynamic parseJson(const char* data, size_t length, Dynamic& seed, bool trim) {
    ReaderText text(data, length);
    TextStream stream(text.text());
    JsonToDynamicHandler handler(seed, trim, stream);
    ReaderStackPool pool(kReaderStackChunk);
    rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, ReaderStackPool> reader(
        &pool, kReaderStackInitial);
    // The handler refuses nesting past kMaxJsonDepth on the "{" or "[" that would exceed it, which
    // stops the reader's recursion there.
    constexpr unsigned kFlags = rapidjson::kParseInsituFlag;
    if (reader.Parse<kFlags>(stream, handler).IsError()) return Dynamic();
    return Dynamic(std::move(handler.root));
}

Dynamic parseJson(const Dynamic::String& text, Dynamic& seed, bool trim) {
    return parseJson(text.data(), text.length(), seed, trim);
}

}  // namespace zv::siem::utils
