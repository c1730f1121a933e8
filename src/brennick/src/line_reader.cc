#include "brennick/src/line_reader.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace zv::siem::brennick {
namespace {

// A buffer that a long line made larger than this many blocks goes back to one block once the
// line is consumed, so that one huge line does not keep its memory for the rest of the run.
constexpr size_t kKeptBlocks = 8;

}  // namespace

LineReader::LineReader(int fd, size_t blockSize, BeforeRead beforeRead)
    : fd_(fd), blockSize_(blockSize), beforeRead_(std::move(beforeRead)), buffer_(blockSize) {}

bool LineReader::next(std::string_view& line) {
    for (;;) {
        if (stopped_) return false;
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
        switch (fill()) {
            case Fill::Read:
                break;
            case Fill::Finished:
                finished_ = true;
                break;
            case Fill::Stopped:
                stopped_ = true;
                break;
        }
    }
}

LineReader::Fill LineReader::fill() {
    const size_t unread = end_ - begin_;
    if (buffer_.size() > kKeptBlocks * blockSize_ && unread < blockSize_ / 2) {
        std::vector<char> smaller(blockSize_);
        std::memcpy(smaller.data(), buffer_.data() + begin_, unread);
        buffer_.swap(smaller);
        begin_ = 0;
        end_ = unread;
    } else if (begin_ != 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, unread);
        begin_ = 0;
        end_ = unread;
    }
    // A line longer than the buffer makes it grow, so that every line fits whole.
    if (buffer_.size() - end_ < blockSize_ / 2) buffer_.resize(buffer_.size() * 2);
    for (;;) {
        if (beforeRead_ && !beforeRead_()) return Fill::Stopped;
        const ssize_t count = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
        if (count > 0) {
            end_ += static_cast<size_t>(count);
            return Fill::Read;
        }
        if (count == 0) return Fill::Finished;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return Fill::Finished;
        // A non-blocking descriptor without input yet is not its end: wait for more.
        pollfd ready{fd_, POLLIN, 0};
        ::poll(&ready, 1, -1);
    }
}

}  // namespace zv::siem::brennick
