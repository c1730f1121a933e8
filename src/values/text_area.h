// TextArea: bytes that a writer puts in place at the end of its owner's text, so that what it
// writes needs no copy afterwards. The writer reserves room, writes through the cursor and commits
// the new cursor; the owner grows the area on demand (the bytes before the cursor keep their
// content and may move). What becomes of the bytes written is the owner's affair.
#pragma once

#include <cstddef>
#include <cstring>

namespace zv::siem::utils {

class TextArea {
  public:
    TextArea(const TextArea&) = delete;
    TextArea& operator=(const TextArea&) = delete;

    // Room for count bytes at the returned cursor.
    char* reserve(size_t count) {
        if (static_cast<size_t>(limit_ - cursor_) < count) makeRoom(count);
        return cursor_;
    }
    // The bytes up to cursor, which lies in the room last reserved, are written.
    void commit(char* cursor) { cursor_ = cursor; }
    char* cursor() const { return cursor_; }
    // The end of the room: the bytes from the cursor up to here may be written.
    char* limit() const { return limit_; }
    void put(char c) {
        *reserve(1) = c;
        ++cursor_;
    }
    void append(const char* data, size_t size) {
        std::memcpy(reserve(size), data, size);
        cursor_ += size;
    }

  protected:
    TextArea() = default;
    ~TextArea() = default;

    // Makes room for count bytes after the cursor, setting cursor and limit anew.
    virtual void makeRoom(size_t count) = 0;

    char* cursor_ = nullptr;
    char* limit_ = nullptr;
};

}  // namespace zv::siem::utils
