// Slice: a non-owning view of bytes that live elsewhere (pointer and length).
// Whoever makes a Slice keeps the bytes alive while it, or a SLICE value holding it, is used.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zv::siem::utils {

class Slice {
  public:
    constexpr Slice() noexcept = default;
    constexpr Slice(const char* data, uint64_t size) noexcept : data_(data), size_(size) {}

    constexpr const char* data() const noexcept { return data_; }
    constexpr uint64_t size() const noexcept { return size_; }
    constexpr const char* end() const noexcept { return data_ + size_; }
    // No bounds check: the caller keeps i below size().
    constexpr const char& operator[](uint64_t i) const noexcept { return data_[i]; }

    // True when the NUL-terminated text holds exactly these bytes and ends right after them.
    bool operator==(const char* text) const noexcept;

  private:
    const char* data_ = nullptr;
    uint64_t size_ = 0;
};

}  // namespace zv::siem::utils
