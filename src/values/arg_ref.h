// ArgRef and ArgStorage: how the value containers take a value to store. An ArgRef points at the
// value and says whether the receiver may move from it (movable) or must copy it. An ArgStorage
// holds a temporary behind a movable ArgRef for the length of one call.
#pragma once

#include <new>
#include <utility>

namespace zv::siem::utils {

template <class T>
struct ArgRef {
    T* object;
    bool movable;

    static ArgRef move(T& value) noexcept { return {&value, true}; }
    static ArgRef copy(const T& value) noexcept { return {const_cast<T*>(&value), false}; }

    // Move-constructs from the object when movable, copy-constructs otherwise.
    T construct() const {
        if (movable) return T(std::move(*object));
        return T(static_cast<const T&>(*object));
    }
};

template <class T>
struct ArgStorage {
    bool constructed = false;
    union {
        T value;
    };

    ArgStorage() noexcept {}
    ArgStorage(const ArgStorage&) = delete;
    ArgStorage& operator=(const ArgStorage&) = delete;
    ~ArgStorage() {
        if (constructed) value.~T();
    }

    // Builds the value in place from the arguments and returns a movable reference to it.
    template <class... Args>
    ArgRef<T> emplace(Args&&... args) {
        new (&value) T(std::forward<Args>(args)...);
        constructed = true;
        return {&value, true};
    }

    // A value of kind DICTIONARY, LIST or STRING built by moving the container in.
    template <class Container>
    ArgRef<T> emplaceDictionary(Container&& dictionary) {
        return emplace(std::move(dictionary));
    }
    template <class Container>
    ArgRef<T> emplaceList(Container&& list) {
        return emplace(std::move(list));
    }
    template <class Container>
    ArgRef<T> emplaceString(Container&& string) {
        return emplace(std::move(string));
    }
};

}  // namespace zv::siem::utils
