#include "values/json_reader.h"

#include <rapidjson/allocators.h>
#include <rapidjson/reader.h>
#include <rapidjson/stream.h>

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstdint>
#include <system_error>
#include <utility>

namespace zv::siem::utils {
namespace {

// The reader's input: a byte range that reads as 0 past its end, so the reader sees the text end
// at the given length or at the first NUL byte, whichever comes first.
class BoundedInputStream {
  public:
    using Ch = char;

    BoundedInputStream(const char* data, size_t length) noexcept
        : current_(data), start_(data), end_(data + length) {}

    Ch Peek() const noexcept { return current_ < end_ ? *current_ : '\0'; }
    Ch Take() noexcept { return current_ < end_ ? *current_++ : '\0'; }
    size_t Tell() const noexcept { return static_cast<size_t>(current_ - start_); }
    // The unread bytes. While the reader reads a number from its local copy of the stream, the
    // stream itself still begins at the number's first byte.
    const char* position() const noexcept { return current_; }
    const char* end() const noexcept { return end_; }

    // The write side belongs to in-situ parsing, which is never asked for.
    Ch* PutBegin() {
        assert(false);
        return nullptr;
    }
    void Put(Ch) { assert(false); }
    void Flush() { assert(false); }
    size_t PutEnd(Ch*) {
        assert(false);
        return 0;
    }

  private:
    const char* current_;
    const char* start_;
    const char* end_;
};

}  // namespace
}  // namespace zv::siem::utils

// Three pointers copy cheaply: let the reader keep the stream in locals. The handler relies on it
// to find the text of the number being read (BoundedInputStream::position).
template <>
struct rapidjson::StreamTraits<zv::siem::utils::BoundedInputStream> {
    enum { copyOptimization = 1 };
};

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

using ReaderStackPool = rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator>;
constexpr size_t kReaderStackBuffer = 4096;
constexpr size_t kReaderStackInitial = 1024;
constexpr size_t kReaderStackChunk = 16384;

// Builds the value in place from the reader's events: each value is created in the container that
// is open when it arrives, before its own contents are read.
class JsonToDynamicHandler {
  public:
    JsonToDynamicHandler(Dynamic& seed, bool trim, const BoundedInputStream& stream)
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
        const char* text = stream.position();
        const char* end = text;
        while (end != stream.end() && isNumberByte(*end)) ++end;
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

    bool Key(const char* text, rapidjson::SizeType length, bool) {
        memberName.assign(text, length);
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
        open.asDictionary().insert(ArgRef<Dynamic::String>::move(memberName),
                                   ArgRef<Dynamic>::move(value));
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
        auto position = open.asDictionary().insert(ArgRef<Dynamic::String>::move(memberName),
                                                   ArgRef<Dynamic>::move(fresh));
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
            auto position = root.asDictionary().insert(ArgRef<Dynamic::String>::move(memberName),
                                                       ArgRef<Dynamic>::move(fresh));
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
    const BoundedInputStream& stream;
    Dynamic::String memberName;
    bool started = false;
    bool trim;
    size_t depth = 0;
};

}  // namespace

Dynamic parseJson(const char* data, size_t length, Dynamic& seed, bool trim) {
    BoundedInputStream stream(data, length);
    JsonToDynamicHandler handler(seed, trim, stream);
    // The reader's stack (it holds the string being decoded) starts in a local buffer, so most
    // texts cost it no allocation; longer strings spill into heap chunks freed with the pool.
    alignas(16) char stackBuffer[kReaderStackBuffer];
    rapidjson::CrtAllocator heap;
    ReaderStackPool pool(stackBuffer, sizeof stackBuffer, kReaderStackChunk, &heap);
    rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, ReaderStackPool> reader(
        &pool, kReaderStackInitial);
    // The handler refuses nesting past kMaxJsonDepth on the "{" or "[" that would exceed it, which
    // stops the reader's recursion there.
    constexpr unsigned kFlags = rapidjson::kParseDefaultFlags;
    if (reader.Parse<kFlags>(stream, handler).IsError()) return Dynamic();
    return Dynamic(std::move(handler.root));
}

Dynamic parseJson(const Dynamic::String& text, Dynamic& seed, bool trim) {
    return parseJson(text.data(), text.length(), seed, trim);
}

}  // namespace zv::siem::utils
