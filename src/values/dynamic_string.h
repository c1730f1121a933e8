// Dynamic::String: the byte string of the value system. Holds any bytes (NUL included) with an
// explicit length and always keeps a NUL after the last byte. Up to 15 bytes live inline; longer
// texts live in one heap block sized exactly length + 1 (range construction grows by half). A
// constant (DynamicString::constant) borrows bytes that outlive the run instead: its copies share
// them, and a copy gets a block of its own at its first change, so it behaves as any other value.
// A moved-from string may only be destroyed or assigned to.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>

#include "values/slice.h"

namespace zv::siem::utils {

class DynamicString {
  public:
    static constexpr uint64_t npos = ~uint64_t{0};
    static constexpr uint64_t kInlineCapacity = 15;

    constexpr DynamicString() noexcept : length_(0), inline_(true), storage_{} {}
    DynamicString(const char* text);
    // Tag of the compile-time constructor below.
    struct InlineLiteral {
        explicit InlineLiteral() = default;
    };
    // A literal that fits the inline storage, built at compile time, so that global tables of
    // such strings are constant-initialised: no start-up code and no heap. Like
    // DynamicString(const char*), the text ends at its first NUL.
    // clang-format off
    template <size_t N>
        requires(N <= kInlineCapacity + 1)
    constexpr DynamicString(InlineLiteral, const char (&text)[N]) noexcept
        : length_(0), inline_(true), storage_{} {
        while (length_ < N && text[length_] != '\0') {
            storage_.inlineBuffer[length_] = text[length_];
            ++length_;
        }
    }
    // clang-format on
    // A short text, built all the time, is copied inline without a call; a longer one takes a
    // block (initLong).
    DynamicString(const char* data, size_t size) : length_(size), inline_(true) {
        if (size > kInlineCapacity) [[unlikely]] {
            length_ = 0;
            initLong(data, size);
            return;
        }
        copyShort(storage_.inlineBuffer, data, size);
        storage_.inlineBuffer[size] = '\0';
    }
    // A string over bytes that stay unchanged for the rest of the run (a literal) and end in a
    // NUL at data[size]: the per-run constants that every message gets are copied without
    // copying their text.
    static DynamicString constant(const char* data, size_t size) noexcept;
    DynamicString(size_t count, char c);
    // Reads the range one character at a time, growing the block by half each time it fills.
    // clang-format off
    template <class It>
        requires(!std::is_integral_v<It>)
    DynamicString(It first, It last);
    // clang-format on
    // Through the standard string's NUL-terminated text: stops at its first NUL.
    DynamicString(const std::string& text);
    // An inline text is copied with the object's own bytes; only a heap text takes a call.
    DynamicString(const DynamicString& other) {
        if (other.inline_) {
            length_ = other.length_;
            inline_ = true;
            storage_ = other.storage_;
        } else {
            copyHeap(other);
        }
    }
    // Moves and destruction are inline: values move strings around on every insert and rebuild.
    DynamicString(DynamicString&& other) noexcept
        : length_(other.length_), inline_(other.inline_), storage_(other.storage_) {
        // The source gives up its block and is left empty; an inline source keeps its text.
        if (!other.inline_) {
            other.inline_ = true;
            other.length_ = 0;
            other.storage_.inlineBuffer[0] = '\0';
        }
    }
    // A constant's borrowed bytes, like inline ones, need no call to let go of.
    ~DynamicString() {
        if (ownsBlock()) releaseBlock();
    }

    DynamicString& operator=(const DynamicString& other);
    DynamicString& operator=(DynamicString&& other) noexcept;
    // The bytes must not lie inside this string's own storage.
    void assign(const char* data, size_t size);
    void swap(DynamicString& other) noexcept;

    // Appended bytes must not lie inside this string's own storage, except for
    // append(const DynamicString&) with the string itself, which is handled.
    void append(const char* data, size_t size);
    void append(const DynamicString& other);
    void append(char c);
    void append(const char* text);
    void append(const char* first, const char* last);

    uint64_t length() const noexcept { return length_; }
    uint64_t size() const noexcept { return length_; }
    bool empty() const noexcept { return length_ == 0; }
    bool isInline() const noexcept { return inline_; }
    // Whether the text lies in a heap block of its own: not inline and not a constant's borrowed
    // bytes. A string without one is copied by copying its bytes.
    bool ownsBlock() const noexcept { return !inline_ && storage_.heap.capacity != 0; }
    // Bytes of the current block, the NUL's byte included (16 for inline storage, 0 for the
    // borrowed bytes of a constant).
    uint64_t capacity() const noexcept {
        return inline_ ? kInlineCapacity + 1 : storage_.heap.capacity;
    }

    const char* data() const noexcept {
        return inline_ ? storage_.inlineBuffer : storage_.heap.pointer;
    }
    // Writable bytes: a constant first takes a block of its own.
    char* data() {
        if (!inline_ && storage_.heap.capacity == 0) [[unlikely]]
            ownBorrowedText();
        return inline_ ? storage_.inlineBuffer : storage_.heap.pointer;
    }
    const char* end() const noexcept { return data() + length_; }
    // No bounds check: the caller keeps i below length().
    const char& operator[](uint64_t i) const noexcept { return data()[i]; }
    char& operator[](uint64_t i) { return data()[i]; }
    std::string_view view() const noexcept { return {data(), length_}; }

    // Throws std::out_of_range("Dynamic::String::slice") when position > length.
    Slice slice(uint64_t position, uint64_t count = npos) const;
    // Throws std::out_of_range("Dynamic::String::erase") when position > length.
    void erase(uint64_t position, uint64_t count = npos);

    uint64_t find(const DynamicString& needle, uint64_t position = 0) const noexcept;
    uint64_t find(char c, uint64_t position = 0) const noexcept;
    // The set is NUL-terminated; a null pointer is the empty set.
    uint64_t findFirstNotOf(const char* set, uint64_t position = 0) const noexcept;
    uint64_t findLastNotOf(const char* set, uint64_t position = npos) const noexcept;

    // Full length and bytes, NULs included.
    bool operator==(const DynamicString& other) const noexcept;
    bool operator!=(const DynamicString& other) const noexcept { return !(*this == other); }
    // Compares this string only up to its first NUL with the NUL-terminated text.
    bool operator==(const char* text) const noexcept;
    bool operator!=(const char* text) const noexcept { return !(*this == text); }
    bool operator!=(const Slice& other) const noexcept;
    // Unsigned bytes up to the first NUL of either side; keys the compiler's ordered maps.
    bool operator<(const DynamicString& other) const noexcept;
    // Signed bytes over both full lengths; a prefix orders first.
    bool operator<(const Slice& other) const noexcept;

    // The text up to the first NUL.
    std::string toStdString() const;
    // The standard string-to-number conversions over the text up to the first NUL; they throw
    // std::invalid_argument("invalid stod argument" / "invalid stoll argument") and
    // std::out_of_range("stod argument out of range" / "stoll argument out of range").
    double toDouble() const;
    int64_t toInt64(int base = 10) const;
    // The same conversions without exceptions: false, and the result unchanged, where they throw.
    bool tryToDouble(double& result) const noexcept;
    bool tryToInt64(int64_t& result, int base = 10) const noexcept;

  private:
    struct Heap {
        char* pointer;
        uint64_t capacity;
    };
    union Storage {
        char inlineBuffer[kInlineCapacity + 1];
        Heap heap;
    };

    // Copies up to 15 bytes with two overlapping fixed-size moves (or bytes for the shortest):
    // names and short values are built all the time, and a library call with a variable length
    // costs more than the copy itself.
    static void copyShort(char* out, const char* in, size_t size) noexcept {
        if (size >= 8) {
            uint64_t head;
            uint64_t tail;
            std::memcpy(&head, in, 8);
            std::memcpy(&tail, in + size - 8, 8);
            std::memcpy(out, &head, 8);
            std::memcpy(out + size - 8, &tail, 8);
        } else if (size >= 4) {
            uint32_t head;
            uint32_t tail;
            std::memcpy(&head, in, 4);
            std::memcpy(&tail, in + size - 4, 4);
            std::memcpy(out, &head, 4);
            std::memcpy(out + size - 4, &tail, 4);
        } else if (size != 0) {
            // One to three bytes: first, middle and last cover them all.
            const char first = in[0];
            const char middle = in[size / 2];
            const char last = in[size - 1];
            out[0] = first;
            out[size / 2] = middle;
            out[size - 1] = last;
        }
    }
    // DynamicString(data, size) for more than kInlineCapacity bytes.
    void initLong(const char* data, size_t size);
    // Chooses the storage for a known length (inline up to 15 bytes, else a block of exactly
    // size + 1), sets the length, writes the NUL and returns where the text goes.
    char* initStorage(uint64_t size);
    // Range construction with the length known in advance: the block that growing one character
    // at a time would end with, set up at once.
    char* prepareRange(uint64_t count);
    void appendRangeChar(char c);  // one step of range construction
    // Frees the heap block; a constant's borrowed bytes are left alone.
    void releaseBlock() noexcept;
    void copyHeap(const DynamicString& other);
    void ownBorrowedText();
    // data() for the paths that have just made or checked the storage (never a constant's).
    char* ownedData() noexcept { return inline_ ? storage_.inlineBuffer : storage_.heap.pointer; }
    void finishRange();

    uint64_t length_;
    bool inline_;
    Storage storage_;
};

DynamicString makeString();
DynamicString makeString(const char* text);
// The prefix followed by the whole name, for the "$" and "@" field names.
DynamicString withPrefix(const char* prefix, const DynamicString& name);

// Writes the text up to the first NUL.
std::ostream& operator<<(std::ostream& out, const DynamicString& text);

// clang-format off
template <class It>
    requires(!std::is_integral_v<It>)
DynamicString::DynamicString(It first, It last) : DynamicString() {
    // Delegating makes this object complete before anything is allocated, so the destructor
    // frees the block when an allocation or the range itself throws midway.
    if constexpr (std::random_access_iterator<It>) {
        char* out = prepareRange(static_cast<uint64_t>(last - first));
        if constexpr (std::is_same_v<std::iter_value_t<It>, char>) {
            std::copy(first, last, out);
        } else {
            for (; first != last; ++first) *out++ = static_cast<char>(*first);
        }
    } else {
        for (; first != last; ++first) appendRangeChar(static_cast<char>(*first));
        finishRange();
    }
}
// clang-format on

}  // namespace zv::siem::utils
