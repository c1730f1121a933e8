// Dynamic: the one value type of the system. A tagged value holding exactly one of nine kinds:
// NIL, BOOL, NUMBER (int64), FLOAT (double), STRING, SLICE, DICTIONARY, LIST, DATETIME.
// A Dynamic owns its payload outright; copies are deep and moves never allocate. The one exception
// is a shared LIST (sharedList): its copies share the elements until one of them is changed.
// Reading a value as a kind it does not hold throws "Can't cast from X to Y" (asBool of NIL gives
// false). A moved-from STRING or DICTIONARY value may only be destroyed or assigned to.
#pragma once

#include <concepts>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "values/arg_ref.h"
#include "values/date_time.h"
#include "values/dictionary.h"
#include "values/dictionary_key.h"
#include "values/dynamic_string.h"
#include "values/slice.h"

namespace zv::siem::utils {

struct SharedList;

class Dynamic {
  public:
    enum Kind : int32_t {
        NIL = 0,
        BOOL = 1,
        NUMBER = 2,
        FLOAT = 3,
        STRING = 4,
        SLICE = 5,
        DICTIONARY = 6,
        LIST = 7,
        DATETIME = 8,
    };

    using String = DynamicString;
    using Dictionary = DynamicDictionary;
    using List = std::vector<Dynamic>;

    constexpr Dynamic() noexcept : kind_(NIL), shared_(false) {}
    Dynamic(bool value) noexcept : kind_(BOOL) { payload_.boolean = value ? 1 : 0; }
    Dynamic(int64_t value) noexcept : kind_(NUMBER) { payload_.number = value; }
    // Any other integer type is a NUMBER too (never a BOOL or FLOAT by accident).
    // clang-format off
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, int64_t>)
    Dynamic(T value) noexcept : Dynamic(static_cast<int64_t>(value)) {}
    // clang-format on
    Dynamic(double value) noexcept : kind_(FLOAT) { payload_.floating = value; }
    Dynamic(const String& value) : kind_(STRING) { ::new (&payload_.string) String(value); }
    Dynamic(String&& value) noexcept : kind_(STRING) {
        ::new (&payload_.string) String(std::move(value));
    }
    // A STRING of the NUL-terminated text (never a BOOL through the pointer).
    Dynamic(const char* text);
    Dynamic(Slice value) noexcept : kind_(SLICE) { payload_.slice = value; }
    Dynamic(const Dictionary& value);
    Dynamic(Dictionary&& value) noexcept : kind_(DICTIONARY) {
        ::new (&payload_.dictionary) Dictionary(std::move(value));
    }
    Dynamic(const List& value);
    Dynamic(List&& value) noexcept;
    Dynamic(DateTime value) noexcept : kind_(DATETIME) { payload_.dateTime = value; }
    // A LIST whose copies share its elements, counted, instead of copying them: for constant
    // lists that formulas store on every message. The elements are never changed in place: the
    // changing accessor (asList) first gives the value elements of its own, and the other holders
    // keep the shared ones (a const view of them stays valid while one holder is left; a program
    // holds its constants as long as it lives).
    static Dynamic sharedList(List&& elements);

    // Copies, moves and destruction of the kinds that own no memory, and of short strings, are
    // inline: values are copied, moved and dropped on every store and rebuild. Always inline: in
    // the large reader and store functions the compiler otherwise makes some of them calls.
    [[gnu::always_inline]] Dynamic(const Dynamic& other) : kind_(other.kind_) {
        if (!ownsMemory(kind_)) {
            copyPlain(other);
        } else if (kind_ == STRING) {
            ::new (&payload_.string) String(other.payload_.string);
        } else {
            copyPayload(other);
        }
    }
    [[gnu::always_inline]] Dynamic(Dynamic&& other) noexcept : kind_(other.kind_) {
        if (!ownsMemory(kind_)) {
            copyPlain(other);
        } else if (kind_ == STRING) {
            ::new (&payload_.string) String(std::move(other.payload_.string));
        } else {
            movePayload(other);
        }
    }
    // Source and target must be distinct objects. Between kinds that own no memory (a date-time
    // or number stored over another) the bytes are copied inline.
    [[gnu::always_inline]] Dynamic& operator=(Dynamic&& other) noexcept {
        if (ownsMemory(kind_) || ownsMemory(other.kind_)) return moveAssign(other);
        kind_ = other.kind_;
        copyPlain(other);
        return *this;
    }
    // Assigning a value to itself changes nothing; a failed copy leaves the target unchanged.
    [[gnu::always_inline]] Dynamic& operator=(const Dynamic& other) {
        if (ownsMemory(kind_) || ownsMemory(other.kind_)) return copyAssign(other);
        kind_ = other.kind_;
        copyPlain(other);
        return *this;
    }
    void swap(Dynamic& other) noexcept;
    [[gnu::always_inline]] ~Dynamic() {
        if (kind_ == STRING) {
            payload_.string.~String();
        } else if (kind_ == DICTIONARY) {
            payload_.dictionary.~Dictionary();
        } else if (kind_ == LIST) {
            destroyPayload();
        }
    }

    Kind kind() const noexcept { return kind_; }
    // Whether a copy of this value is a copy of its bytes: a kind that owns no memory, or a string
    // without a heap block of its own. The STRING, the usual value, is tested first: one compare
    // of the kind then decides which of the two tests follows.
    bool copiesAsBytes() const noexcept {
        if (kind_ == STRING) return !payload_.string.ownsBlock();
        return !ownsMemory(kind_);
    }

    // Typed access; each throws std::runtime_error(castErrorText(kind(), asked)) on another kind.
    // Inline but for the throw: values are read on every store and write.
    bool asBool() const;
    int64_t& asNumber() { return checked(NUMBER, payload_.number); }
    const int64_t& asNumber() const { return checked(NUMBER, payload_.number); }
    double& asFloat() { return checked(FLOAT, payload_.floating); }
    const double& asFloat() const { return checked(FLOAT, payload_.floating); }
    String& asString() { return checked(STRING, payload_.string); }
    const String& asString() const { return checked(STRING, payload_.string); }
    Dictionary& asDictionary() { return checked(DICTIONARY, payload_.dictionary); }
    const Dictionary& asDictionary() const { return checked(DICTIONARY, payload_.dictionary); }
    List& asList() {
        if (kind_ != LIST || shared_) [[unlikely]]
            return ownList();
        return payload_.list;
    }
    const List& asList() const {
        checked(LIST, payload_);
        if (shared_) [[unlikely]]
            return sharedElements();
        return payload_.list;
    }
    DateTime& asDateTime() { return checked(DATETIME, payload_.dateTime); }
    const DateTime& asDateTime() const { return checked(DATETIME, payload_.dateTime); }

    // A copy of the text when this is a STRING, else a copy of the fallback.
    String stringOr(const String& fallback) const;

    // Kind-blind payload access for code that has already tested the kind.
    const Slice& slicePayload() const noexcept { return payload_.slice; }

    // Equality of values: kinds must match; DATETIME compares instants, SLICE position and
    // length, DICTIONARY entries in any order.
    bool operator==(const Dynamic& other) const;
    bool operator!=(const Dynamic& other) const { return !(*this == other); }

  private:
    // The bytes of every kind that owns no memory (the largest are SLICE and DATETIME).
    struct Plain {
        uint64_t words[2];
    };
    static constexpr bool ownsMemory(Kind kind) noexcept {
        return kind == STRING || kind == DICTIONARY || kind == LIST;
    }
    void copyPlain(const Dynamic& other) noexcept {
        std::memcpy(static_cast<void*>(&payload_), &other.payload_, sizeof(Plain));
    }

    union Payload {
        constexpr Payload() noexcept : nil(0) {}
        ~Payload() {}
        char nil;
        Plain plain;
        uint8_t boolean;
        int64_t number;
        double floating;
        String string;
        Slice slice;
        Dictionary dictionary;
        List list;
        SharedList* shared;  // a LIST when shared_ is set
        DateTime dateTime;
    };

    Dynamic& moveAssign(Dynamic& other) noexcept;
    Dynamic& copyAssign(const Dynamic& other);
    void destroyPayload() noexcept;
    // Constructs this payload from other's by the other's kind (kind_ is already set).
    void copyPayload(const Dynamic& other);
    void movePayload(Dynamic& other) noexcept;
    [[noreturn]] void throwCast(Kind asked) const;
    const List& sharedElements() const noexcept;
    // The elements of a LIST, a copy of its own first when they are shared (the other holders
    // keep them); the cast error for any other kind.
    List& ownList();
    void releaseShared() noexcept;
    void takeShared(Dynamic& other) noexcept;
    // The payload member when this holds the kind, else the cast error.
    template <class T>
    T& checked(Kind asked, T& member) const {
        if (kind_ != asked) [[unlikely]]
            throwCast(asked);
        return member;
    }

    Payload payload_;
    Kind kind_;
    // Set only for a LIST made by sharedList and its copies; read only when the kind is LIST
    // (every LIST constructor sets it, and the constant default constructor), so that other
    // values do not pay for the store.
    bool shared_;
};

// The elements of a shared LIST and the number of values that hold them.
struct SharedList {
    uint64_t holders;
    Dynamic::List elements;
};

inline const Dynamic::List& Dynamic::sharedElements() const noexcept {
    return payload_.shared->elements;
}

static_assert(sizeof(Slice) <= 16 && sizeof(DateTime) <= 16, "plain kinds fit Dynamic::Plain");

struct DynamicDictionary::Node {
    constexpr Node() noexcept = default;
    // The members are built in place: braces around the aggregate would zero the node first.
    Node(const DynamicString& k, const Dynamic& v) : key(k), value(v) {}
    Node(ArgRef<DynamicString> k, ArgRef<Dynamic> v) : key(k.construct()), value(v.construct()) {}
    // A key of these bytes and a NIL value.
    Node(const char* keyBytes, size_t length) : key(keyBytes, length) {}
    // A copy of the key and a STRING of these bytes.
    Node(const DynamicString& k, const char* textBytes, size_t textLength)
        : key(k), value(DynamicString(textBytes, textLength)) {}

    Node* next = nullptr;
    DynamicString key;
    Dynamic value;
};

// The shared end position of every dictionary: key "", value NIL. Never changed.
extern DynamicDictionary::Node kDictionaryEndNode;

template <bool Const>
DynamicDictionary::BasicIterator<Const>&
DynamicDictionary::BasicIterator<Const>::operator++() noexcept {
    if (node_->next != nullptr) {
        node_ = node_->next;
        return *this;
    }
    const uint64_t later = table_->occupied & ~((uint64_t{2} << bucket_) - 1);
    if (later != 0) {
        bucket_ = static_cast<uint64_t>(__builtin_ctzll(later));
        node_ = table_->heads[bucket_];
    } else {
        bucket_ = kBucketCount;
        node_ = &kDictionaryEndNode;
    }
    return *this;
}

// "NIL", "BOOL", ... and "UNKNOWN" for any other number.
const char* kindName(int32_t kind) noexcept;
// "Can't cast from " + kindName(held) + " to " + kindName(asked).
std::string castErrorText(int32_t held, int32_t asked);

// A copy of the default when the pointer is null, else stringOr of the pointed-to value.
Dynamic::String lookupStringOr(const Dynamic* value, const Dynamic::String& fallback);
// A copy of the default when the pointer is null, else a deep copy of the value.
Dynamic lookupValueOr(const Dynamic* value, const Dynamic& fallback);

// Appends a value moved from the reference when movable, copied otherwise.
void pushBack(Dynamic::List& list, ArgRef<Dynamic> value);

bool listEquals(const Dynamic::List& a, const Dynamic::List& b);

}  // namespace zv::siem::utils
