#include "values/dynamic.h"

#include <cassert>
#include <new>
#include <stdexcept>
#include <utility>

namespace zv::siem::utils {

namespace {

// Indexed by kind number.
constexpr const char* kKindNames[] = {
    "NIL", "BOOL", "NUMBER", "FLOAT", "STRING", "SLICE", "DICTIONARY", "LIST", "DATETIME",
};
static_assert(sizeof kKindNames / sizeof kKindNames[0] == Dynamic::DATETIME + 1);

// The UTC instant in milliseconds, wide enough that no pair of fields overflows.
__int128 instantOf(const DateTime& value) noexcept {
    return static_cast<__int128>(value.localMilliseconds) -
           static_cast<__int128>(value.offsetSeconds) * 1000;
}

bool sameInstant(const DateTime& a, const DateTime& b) noexcept {
    // The invalid state is one value of its own, not an instant.
    if (!a.isValid() || !b.isValid()) return a.isValid() == b.isValid();
    return instantOf(a) == instantOf(b);
}

}  // namespace

const char* kindName(int32_t kind) noexcept {
    if (kind < Dynamic::NIL || kind > Dynamic::DATETIME) return "UNKNOWN";
    return kKindNames[kind];
}

std::string castErrorText(int32_t held, int32_t asked) {
    std::string text = "Can't cast from ";
    text += kindName(held);
    text += " to ";
    text += kindName(asked);
    return text;
}

Dynamic::Dynamic(const char* text) : kind_(STRING) { ::new (&payload_.string) String(text); }

Dynamic::Dynamic(const Dictionary& value) : kind_(DICTIONARY) {
    ::new (&payload_.dictionary) Dictionary(value);
}

Dynamic::Dynamic(const List& value) : kind_(LIST), shared_(false) {
    ::new (&payload_.list) List(value);
}

Dynamic::Dynamic(List&& value) noexcept : kind_(LIST), shared_(false) {
    ::new (&payload_.list) List(std::move(value));
}

Dynamic Dynamic::sharedList(List&& elements) {
    Dynamic value;
    value.payload_.shared = new SharedList{1, std::move(elements)};
    value.kind_ = LIST;
    value.shared_ = true;
    return value;
}

Dynamic::List& Dynamic::ownList() {
    if (kind_ != LIST) throwCast(LIST);
    if (!shared_) return payload_.list;
    SharedList* shared = payload_.shared;
    List own(shared->elements);
    shared_ = false;
    ::new (&payload_.list) List(std::move(own));
    if (--shared->holders == 0) delete shared;
    return payload_.list;
}

// Apart from movePayload, which moves dictionaries and strings all the time: the shared case
// there would make every move pay for a stack frame.
[[gnu::noinline]] void Dynamic::takeShared(Dynamic& other) noexcept {
    // The source is left an empty list of its own, as a moved-from vector is.
    payload_.shared = other.payload_.shared;
    shared_ = true;
    other.shared_ = false;
    ::new (&other.payload_.list) List();
}

void Dynamic::releaseShared() noexcept {
    SharedList* shared = payload_.shared;
    shared_ = false;
    if (--shared->holders == 0) delete shared;
}

Dynamic& Dynamic::moveAssign(Dynamic& other) noexcept {
    // The source is moved out before the old payload goes, so a source that lives inside this
    // value (an element of its own list or dictionary), or this value itself, stays valid.
    Dynamic taken(std::move(other));
    destroyPayload();
    kind_ = taken.kind_;
    movePayload(taken);
    return *this;
}

Dynamic& Dynamic::copyAssign(const Dynamic& other) {
    if (this == &other) return *this;
    if (copiesAsBytes() && other.copiesAsBytes()) {
        // Nothing to give back here and nothing to take there (an inline or constant text over
        // another): the copy is the other's bytes.
        std::memcpy(static_cast<void*>(this), &other, sizeof(Dynamic));
        return *this;
    }
    Dynamic copy(other);  // a failed copy leaves this value as it was
    *this = std::move(copy);
    return *this;
}

void Dynamic::swap(Dynamic& other) noexcept {
    if (this == &other) return;
    Dynamic first(std::move(*this));
    *this = std::move(other);
    other = std::move(first);
}

void Dynamic::destroyPayload() noexcept {
    switch (kind_) {
        case STRING:
            payload_.string.~String();
            return;
        case DICTIONARY:
            payload_.dictionary.~Dictionary();
            return;
        case LIST:
            if (shared_) {
                releaseShared();
            } else {
                payload_.list.~List();
            }
            return;
        case NIL:
        case BOOL:
        case NUMBER:
        case FLOAT:
        case SLICE:
        case DATETIME:
            return;  // own nothing
    }
    // Every value holds one of the nine kinds; a release build frees nothing for another number.
    assert(!"Dynamic of none of the nine kinds");
}

void Dynamic::copyPayload(const Dynamic& other) {
    switch (other.kind_) {
        case NIL:
            return;  // no payload
        case BOOL:
            payload_.boolean = other.payload_.boolean;
            return;
        case NUMBER:
            payload_.number = other.payload_.number;
            return;
        case FLOAT:
            payload_.floating = other.payload_.floating;
            return;
        case STRING:
            ::new (&payload_.string) String(other.payload_.string);
            return;
        case SLICE:
            payload_.slice = other.payload_.slice;
            return;
        case DICTIONARY:
            ::new (&payload_.dictionary) Dictionary(other.payload_.dictionary);
            return;
        case LIST:
            if (other.shared_) {
                payload_.shared = other.payload_.shared;
                ++payload_.shared->holders;
                shared_ = true;
            } else {
                ::new (&payload_.list) List(other.payload_.list);
                shared_ = false;
            }
            return;
        case DATETIME:
            payload_.dateTime = other.payload_.dateTime;
            return;
    }
    // A release build copies nothing for a kind outside the nine, as for NIL.
    assert(!"Dynamic of none of the nine kinds");
}

void Dynamic::movePayload(Dynamic& other) noexcept {
    switch (other.kind_) {
        case STRING:
            ::new (&payload_.string) String(std::move(other.payload_.string));
            return;
        case DICTIONARY:
            ::new (&payload_.dictionary) Dictionary(std::move(other.payload_.dictionary));
            return;
        case LIST:
            if (other.shared_) [[unlikely]] {
                takeShared(other);
            } else {
                ::new (&payload_.list) List(std::move(other.payload_.list));
                shared_ = false;
            }
            return;
        case NIL:
        case BOOL:
        case NUMBER:
        case FLOAT:
        case SLICE:
        case DATETIME:
            copyPlain(other);  // plain data: moving is copying, and never allocates
            return;
    }
    // A release build moves nothing for a kind outside the nine, as for NIL.
    assert(!"Dynamic of none of the nine kinds");
}

void Dynamic::throwCast(Kind asked) const { throw std::runtime_error(castErrorText(kind_, asked)); }

bool Dynamic::asBool() const {
    if (kind_ == BOOL) return payload_.boolean != 0;
    if (kind_ == NIL) return false;
    throwCast(BOOL);
}

Dynamic::String Dynamic::stringOr(const String& fallback) const {
    return kind_ == STRING ? payload_.string : fallback;
}

bool Dynamic::operator==(const Dynamic& other) const {
    if (kind_ != other.kind_) return false;
    switch (kind_) {
        case NIL:
            return true;
        case BOOL:
            return payload_.boolean == other.payload_.boolean;
        case NUMBER:
            return payload_.number == other.payload_.number;
        case FLOAT:
            return payload_.floating == other.payload_.floating;
        case STRING:
            return payload_.string == other.payload_.string;
        case SLICE:
            return payload_.slice.data() == other.payload_.slice.data() &&
                   payload_.slice.size() == other.payload_.slice.size();
        case DICTIONARY:
            return payload_.dictionary == other.payload_.dictionary;
        case LIST:
            return listEquals(asList(), other.asList());
        case DATETIME:
            return sameInstant(payload_.dateTime, other.payload_.dateTime);
    }
    // A release build finds a kind outside the nine equal to nothing.
    assert(!"Dynamic of none of the nine kinds");
    return false;
}

Dynamic::String lookupStringOr(const Dynamic* value, const Dynamic::String& fallback) {
    return value == nullptr ? fallback : value->stringOr(fallback);
}

Dynamic lookupValueOr(const Dynamic* value, const Dynamic& fallback) {
    return value == nullptr ? fallback : *value;
}

void pushBack(Dynamic::List& list, ArgRef<Dynamic> value) {
    if (value.movable) {
        list.push_back(std::move(*value.object));
    } else {
        list.push_back(*value.object);
    }
}

bool listEquals(const Dynamic::List& a, const Dynamic::List& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!(a[i] == b[i])) return false;
    }
    return true;
}

}  // namespace zv::siem::utils
