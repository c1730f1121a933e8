#include "values/dynamic_string.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <stdexcept>

#include "values/block_cache.h"

namespace zv::siem::utils {

namespace {

constexpr uint64_t kInlineBlock = DynamicString::kInlineCapacity + 1;

char* allocateBlock(uint64_t size) { return static_cast<char*>(takeBlock(size)); }
void freeBlock(char* block, uint64_t size) noexcept { giveBlock(block, size); }

// The block that range construction grows to from `length` characters: the length times 1.5 in
// double precision, truncated.
uint64_t grownBlockSize(uint64_t length) {
    const double grown = static_cast<double>(length) * 1.5;
    // 2^64 itself does not fit the integer either, so it is refused with everything above it.
    if (grown >= 18446744073709551616.0) {
        throw std::runtime_error("the size of input sequence exceeds the available limit");
    }
    return static_cast<uint64_t>(grown);
}

// Up to 64 set bytes as a 256-bit table; the NUL is never a member.
struct ByteSet {
    uint64_t bits[4] = {0, 0, 0, 0};

    explicit ByteSet(const char* set) noexcept {
        if (set == nullptr) return;
        for (; *set != '\0'; ++set) {
            const auto b = static_cast<unsigned char>(*set);
            bits[b >> 6] |= uint64_t{1} << (b & 63);
        }
    }
    bool contains(char c) const noexcept {
        const auto b = static_cast<unsigned char>(c);
        return (bits[b >> 6] >> (b & 63)) & 1;
    }
};

// How a standard string-to-number conversion ended.
enum class Conversion { Done, Invalid, OutOfRange };

// The standard conversions' grammar: the result, and whether a number was read and whether it
// was in range. errno is kept as the caller had it unless the conversion set it.
template <class T, class Convert>
Conversion convertNumber(const char* text, Convert convert, T& result) {
    const int savedErrno = errno;
    errno = 0;
    char* end = nullptr;
    result = convert(text, &end);
    const int convertErrno = errno;
    if (convertErrno == 0) errno = savedErrno;
    if (end == text) return Conversion::Invalid;
    if (convertErrno == ERANGE) return Conversion::OutOfRange;
    return Conversion::Done;
}

// The standard conversions' errors, with the full error texts (the library's own stoll only says
// "stoll").
template <class T>
T resultOrThrow(Conversion conversion, T result, const char* invalidText, const char* rangeText) {
    if (conversion == Conversion::Invalid) throw std::invalid_argument(invalidText);
    if (conversion == Conversion::OutOfRange) throw std::out_of_range(rangeText);
    return result;
}

Conversion readDouble(const char* text, double& result) {
    return convertNumber<double>(
        text, [](const char* t, char** end) { return std::strtod(t, end); }, result);
}

// Formulas convert captured decimal numbers on every message. A sign and up to 18 digits, the
// common text, cannot overflow and is read here as strtoll would read it (which stops at the
// first byte after the digits); anything else goes to strtoll.
Conversion readInt64(const char* text, int base, int64_t& result) {
    if (base == 10) {
        const char* p = text;
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        const char* const digits = p;
        int64_t value = 0;
        while (p - digits < 18 && static_cast<unsigned>(*p - '0') < 10) {
            value = value * 10 + (*p++ - '0');
        }
        if (p != digits && static_cast<unsigned>(*p - '0') >= 10) {
            result = negative ? -value : value;
            return Conversion::Done;
        }
    }
    return convertNumber<int64_t>(
        text, [base](const char* t, char** end) { return std::strtoll(t, end, base); }, result);
}

// A sign and up to 7 digits of an inline text (at most 15 bytes and its NUL, so the 8 bytes after
// a sign lie in the 16-byte buffer), read in one word: formulas convert short captured numbers
// (ports, process ids) on every message. The result and the end of the digits are those of
// readInt64; false, nothing read, when no digit follows the sign or 8 do (the word may not hold
// them all). Inline in its callers: the call cost a third of the reading.
[[gnu::always_inline]] inline bool readShortDecimal(const char* buffer, int64_t& result) noexcept {
    const uint64_t sign = (buffer[0] == '-' || buffer[0] == '+') ? 1 : 0;
    uint64_t word;
    std::memcpy(&word, buffer + sign, 8);
    // A byte is a digit when its high half is 3 and adding 6 keeps it so. A carry out of a byte
    // that is no digit only changes later bytes, which the first non-digit already ends.
    constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ULL;
    constexpr uint64_t kThrees = 0x3030303030303030ULL;
    uint64_t nonDigit =
        ((word & kHigh) ^ kThrees) | (((word + 0x0606060606060606ULL) & kHigh) ^ kThrees);
    if (nonDigit == 0) return false;  // the text's NUL ends the digits when it is in the word
    const unsigned count = static_cast<unsigned>(__builtin_ctzll(nonDigit)) / 8;
    if (count == 0) return false;
    // The digits' values moved to the last bytes of the word, zero bytes before them as leading
    // zeros (the first byte is the most significant digit); then pairs, fours and the eight are
    // joined by multiplication.
    uint64_t digits = (word & 0x0F0F0F0F0F0F0F0FULL) << (8 * (8 - count));
    digits = (digits * 10 + (digits >> 8)) & 0x00FF00FF00FF00FFULL;
    digits = ((digits * (100 * (1ULL << 16) + 1)) >> 16) & 0x0000FFFF0000FFFFULL;
    digits = (digits * (10000 * (1ULL << 32) + 1)) >> 32;
    const auto value = static_cast<int64_t>(digits);
    result = buffer[0] == '-' ? -value : value;
    return true;
}

}  // namespace

char* DynamicString::initStorage(uint64_t size) {
    if (size <= kInlineCapacity) {
        inline_ = true;
    } else {
        storage_.heap.pointer = allocateBlock(size + 1);
        storage_.heap.capacity = size + 1;
        inline_ = false;
    }
    length_ = size;
    char* text = ownedData();
    text[size] = '\0';
    return text;
}

char* DynamicString::prepareRange(uint64_t count) {
    uint64_t block = kInlineBlock;
    // The one-character-at-a-time growth: a block is replaced when a character arrives while the
    // text fills it but for the NUL's byte.
    while (count >= block) block = grownBlockSize(block - 1);
    if (block != kInlineBlock) {
        storage_.heap.pointer = allocateBlock(block);
        storage_.heap.capacity = block;
        inline_ = false;
    }
    length_ = count;
    char* text = ownedData();
    text[count] = '\0';
    return text;
}

void DynamicString::appendRangeChar(char c) {
    if (length_ + 1 == capacity()) {
        const uint64_t block = grownBlockSize(length_);
        char* grown = allocateBlock(block);
        std::memcpy(grown, ownedData(), length_);
        if (!inline_) freeBlock(storage_.heap.pointer, storage_.heap.capacity);
        storage_.heap.pointer = grown;
        storage_.heap.capacity = block;
        inline_ = false;
    }
    ownedData()[length_++] = c;
}

void DynamicString::finishRange() { ownedData()[length_] = '\0'; }

DynamicString::DynamicString(const char* text) : DynamicString(text, std::strlen(text)) {}

void DynamicString::initLong(const char* data, size_t size) {
    std::memcpy(initStorage(size), data, size);
}

DynamicString::DynamicString(size_t count, char c) : length_(0), inline_(true) {
    std::memset(initStorage(count), c, count);
}

DynamicString::DynamicString(const std::string& text) : DynamicString(text.c_str()) {}

DynamicString DynamicString::constant(const char* data, size_t size) noexcept {
    DynamicString text;
    text.inline_ = false;
    text.length_ = size;
    text.storage_.heap.pointer = const_cast<char*>(data);  // never written: capacity 0
    text.storage_.heap.capacity = 0;
    return text;
}

void DynamicString::ownBorrowedText() {
    char* block = allocateBlock(length_ + 1);
    std::memcpy(block, storage_.heap.pointer, length_ + 1);
    storage_.heap.pointer = block;
    storage_.heap.capacity = length_ + 1;
}

void DynamicString::copyHeap(const DynamicString& other) {
    if (other.storage_.heap.capacity == 0) {
        // A constant: the copy borrows the same bytes.
        inline_ = false;
        length_ = other.length_;
        storage_.heap = other.storage_.heap;
        return;
    }
    // A heap string whose length has dropped to 15 bytes or less copies into inline storage.
    inline_ = true;
    length_ = 0;
    std::memcpy(initStorage(other.length_), other.data(), other.length_);
}

void DynamicString::releaseBlock() noexcept {
    if (storage_.heap.capacity != 0) freeBlock(storage_.heap.pointer, storage_.heap.capacity);
}

DynamicString& DynamicString::operator=(DynamicString&& other) noexcept {
    if (this == &other) return *this;
    length_ = other.length_;
    if (inline_) {
        inline_ = other.inline_;
        storage_ = other.storage_;
    } else if (other.inline_ && storage_.heap.capacity != 0) {
        // A heap string keeps its block: the inline text (at most 15 bytes and the NUL) fits
        // every heap block, which is never smaller than 17 bytes.
        std::memcpy(storage_.heap.pointer, other.storage_.inlineBuffer, kInlineBlock);
        return *this;
    } else {
        releaseBlock();
        inline_ = other.inline_;
        storage_ = other.storage_;
    }
    if (!other.inline_) {
        other.inline_ = true;
        other.length_ = 0;
        other.storage_.inlineBuffer[0] = '\0';
    }
    return *this;
}

DynamicString& DynamicString::operator=(const DynamicString& other) {
    if (this == &other) return *this;
    if (inline_ && other.inline_) {
        length_ = other.length_;
        storage_ = other.storage_;
        return *this;
    }
    if (!other.inline_ && other.storage_.heap.capacity == 0) {
        if (!inline_) releaseBlock();
        inline_ = false;
        length_ = other.length_;
        storage_.heap = other.storage_.heap;
        return *this;
    }
    assign(other.data(), other.length_);
    return *this;
}

void DynamicString::assign(const char* data, size_t size) {
    if (inline_) {
        if (size <= kInlineCapacity) {
            std::memmove(storage_.inlineBuffer, data, size);
        } else {
            char* block = allocateBlock(size + 1);
            std::memcpy(block, data, size);
            storage_.heap.pointer = block;
            storage_.heap.capacity = size + 1;
            inline_ = false;
        }
    } else if (storage_.heap.capacity >= size + 1) {
        std::memmove(storage_.heap.pointer, data, size);
    } else {
        char* block = allocateBlock(size + 1);
        std::memcpy(block, data, size);
        releaseBlock();
        storage_.heap.pointer = block;
        storage_.heap.capacity = size + 1;
    }
    length_ = size;
    ownedData()[size] = '\0';
}

void DynamicString::swap(DynamicString& other) noexcept {
    if (this == &other) return;
    std::swap(length_, other.length_);
    std::swap(inline_, other.inline_);
    std::swap(storage_, other.storage_);
}

void DynamicString::append(const char* bytes, size_t size) {
    const uint64_t oldLength = length_;
    const uint64_t newLength = oldLength + size;
    // Every path copies the new bytes before an old block is released, so bytes taken from this
    // string itself (append of the string to itself) stay readable.
    if (inline_) {
        if (newLength <= kInlineCapacity) {
            std::memmove(storage_.inlineBuffer + oldLength, bytes, size);
        } else {
            char* block = allocateBlock(newLength + 1);
            std::memcpy(block, storage_.inlineBuffer, oldLength);
            std::memcpy(block + oldLength, bytes, size);
            storage_.heap.pointer = block;
            storage_.heap.capacity = newLength + 1;
            inline_ = false;
        }
    } else if (storage_.heap.capacity < newLength + 1) {
        char* block = allocateBlock(newLength + 1);
        std::memcpy(block, storage_.heap.pointer, oldLength);
        std::memcpy(block + oldLength, bytes, size);
        releaseBlock();
        storage_.heap.pointer = block;
        storage_.heap.capacity = newLength + 1;
    } else {
        std::memmove(storage_.heap.pointer + oldLength, bytes, size);
    }
    length_ = newLength;
    ownedData()[newLength] = '\0';
}

void DynamicString::append(const DynamicString& other) { append(other.data(), other.length_); }

void DynamicString::append(char c) {
    if (length_ + 1 < capacity()) {
        char* text = ownedData();
        text[length_] = c;
        text[++length_] = '\0';
        return;
    }
    append(&c, 1);
}

void DynamicString::append(const char* text) { append(text, std::strlen(text)); }

void DynamicString::append(const char* first, const char* last) {
    append(first, static_cast<size_t>(last - first));
}

Slice DynamicString::slice(uint64_t position, uint64_t count) const {
    if (position > length_) throw std::out_of_range("Dynamic::String::slice");
    return Slice(data() + position, std::min(count, length_ - position));
}

void DynamicString::erase(uint64_t position, uint64_t count) {
    if (position > length_) throw std::out_of_range("Dynamic::String::erase");
    const uint64_t removed = std::min(count, length_ - position);
    if (removed == 0) return;
    char* text = data();
    std::memmove(text + position, text + position + removed, length_ - position - removed);
    length_ -= removed;
    text[length_] = '\0';
}

uint64_t DynamicString::find(const DynamicString& needle, uint64_t position) const noexcept {
    if (position >= length_) return npos;
    const size_t found = view().find(needle.view(), position);
    return found == std::string_view::npos ? npos : found;
}

uint64_t DynamicString::find(char c, uint64_t position) const noexcept {
    if (position >= length_) return npos;
    const char* text = data();
    const void* found = std::memchr(text + position, c, length_ - position);
    return found == nullptr ? npos : static_cast<uint64_t>(static_cast<const char*>(found) - text);
}

uint64_t DynamicString::findFirstNotOf(const char* set, uint64_t position) const noexcept {
    if (position >= length_) return npos;
    const ByteSet members(set);
    const char* text = data();
    for (uint64_t i = position; i < length_; ++i) {
        if (!members.contains(text[i])) return i;
    }
    return npos;
}

uint64_t DynamicString::findLastNotOf(const char* set, uint64_t position) const noexcept {
    if (length_ == 0) return npos;
    const ByteSet members(set);
    const char* text = data();
    for (uint64_t i = position >= length_ ? length_ - 1 : position;; --i) {
        if (!members.contains(text[i])) return i;
        if (i == 0) return npos;
    }
}

bool DynamicString::operator==(const DynamicString& other) const noexcept {
    return length_ == other.length_ && std::memcmp(data(), other.data(), length_) == 0;
}

bool DynamicString::operator==(const char* text) const noexcept {
    return std::strcmp(data(), text) == 0;
}

bool DynamicString::operator!=(const Slice& other) const noexcept {
    return length_ != other.size() || std::memcmp(data(), other.data(), length_) != 0;
}

bool DynamicString::operator<(const DynamicString& other) const noexcept {
    // strcmp compares as unsigned char and stops at the first NUL of either side.
    return std::strcmp(data(), other.data()) < 0;
}

bool DynamicString::operator<(const Slice& other) const noexcept {
    const char* mine = data();
    const uint64_t common = std::min(length_, other.size());
    for (uint64_t i = 0; i < common; ++i) {
        const auto a = static_cast<signed char>(mine[i]);
        const auto b = static_cast<signed char>(other[i]);
        if (a != b) return a < b;
    }
    return length_ < other.size();
}

std::string DynamicString::toStdString() const { return std::string(data()); }

double DynamicString::toDouble() const {
    double result = 0;
    const Conversion conversion = readDouble(data(), result);
    return resultOrThrow(conversion, result, "invalid stod argument", "stod argument out of range");
}

int64_t DynamicString::toInt64(int base) const {
    int64_t result = 0;
    if (base == 10 && inline_ && readShortDecimal(storage_.inlineBuffer, result)) {
        return result;
    }
    const Conversion conversion = readInt64(data(), base, result);
    return resultOrThrow(conversion, result, "invalid stoll argument",
                         "stoll argument out of range");
}

bool DynamicString::tryToDouble(double& result) const noexcept {
    double value = 0;
    if (readDouble(data(), value) != Conversion::Done) return false;
    result = value;
    return true;
}

bool DynamicString::tryToInt64(int64_t& result, int base) const noexcept {
    if (base == 10 && inline_ && readShortDecimal(storage_.inlineBuffer, result)) {
        return true;
    }
    int64_t value = 0;
    if (readInt64(data(), base, value) != Conversion::Done) return false;
    result = value;
    return true;
}

DynamicString makeString() { return DynamicString(); }

DynamicString makeString(const char* text) { return DynamicString(text); }

DynamicString withPrefix(const char* prefix, const DynamicString& name) {
    // The prefixes in use are short, so the prefix starts inline and the one append makes the
    // only heap block, sized exactly.
    DynamicString result(prefix);
    result.append(name);
    return result;
}

std::ostream& operator<<(std::ostream& out, const DynamicString& text) {
    return out << text.data();
}

}  // namespace zv::siem::utils
