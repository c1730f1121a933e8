#include "brennick/src/line_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zv::siem::brennick {

LineReader::LineReader(int fd, size_t blockSize)
    : fd_(fd), blockSize_(blockSize), buffer_(blockSize) {}

bool LineReader::next(std::string_view& line) {
    for (;;) {
        const char* const first = buffer_.data() + begin_;
        const size_t available = end_ - begin_;
        if (const void* feed = std::memchr(first + scanned_, '\n', available - scanned_)) {
            const size_t length = static_cast<const char*>(feed) - first;
            line = std::string_view(first, length);
            begin_ += length + 1;
            scanned_ = 0;
            return true;
        }
        scanned_ = available;
        if (finished_) {
            if (available == 0) return false;
            // The last line has no line feed of its own.
            line = std::string_view(first, available);
            begin_ = end_;
            scanned_ = 0;
            return true;
        }
        // The refill may move the unread bytes; the next round looks at them afresh.
        if (!fill()) finished_ = true;
    }
}

bool LineReader::fill() {
    const size_t unread = end_ - begin_;
    if (begin_ != 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, unread);
        begin_ = 0;
        end_ = unread;
    }
    // A line longer than the buffer makes it grow, so that every line fits whole.
    if (buffer_.size() - end_ < blockSize_ / 2) buffer_.resize(buffer_.size() * 2);
    for (;;) {
        const ssize_t count = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
        if (count > 0) {
            end_ += static_cast<size_t>(count);
            return true;
        }
        if (count < 0 && errno == EINTR) continue;
        return false;
    }
}

}  // namespace zv::siem::brennick
