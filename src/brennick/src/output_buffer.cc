#include "brennick/src/output_buffer.h"

#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace zv::siem::brennick {
namespace {

// Room for a full batch and the line that completes it.
constexpr size_t kInitialCapacity = OutputBuffer::kWriteOutSize + 16 * 1024;
// A buffer that an unusually long line made larger than this is given back once written out.
constexpr size_t kKeptCapacity = 16 * OutputBuffer::kWriteOutSize;

bool isPipe(int fd) {
    struct stat status;
    return ::fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode);
}

}  // namespace

int writeAll(int fd, const char* bytes, size_t count) {
    while (count != 0) {
        const ssize_t written = ::write(fd, bytes, count);
        if (written >= 0) {
            bytes += written;
            count -= static_cast<size_t>(written);
            continue;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
        // A non-blocking descriptor that is full: wait until it takes bytes again, so that the
        // rest of the line follows its beginning.
        pollfd ready{fd, POLLOUT, 0};
        while (::poll(&ready, 1, -1) < 0 && errno == EINTR) {
        }
    }
    return 0;
}

OutputBuffer::OutputBuffer(int fd, std::string name, bool ownsFd)
    : fd_(fd), name_(std::move(name)), ownsFd_(ownsFd), pipe_(isPipe(fd)) {
    reallocate(kInitialCapacity);
}

OutputBuffer::~OutputBuffer() {
    try {
        writeOutAll();
    } catch (const OutputError&) {
        // Only reached on the way out of a failed run, which reports its first error itself.
    }
    if (ownsFd_) ::close(fd_);
}

void OutputBuffer::makeRoom(size_t count) {
    // Doubling, as a growing string would: appends stay amortized constant.
    const size_t needed = size() + count;
    reallocate(needed > 2 * capacity() ? needed : 2 * capacity());
}

void OutputBuffer::reallocate(size_t capacity) {
    const size_t held = size();
    // Not value-initialised: only the held bytes are copied, the rest is written before read.
    std::unique_ptr<char[]> block(new char[capacity]);
    if (held != 0) std::memcpy(block.get(), data_.get(), held);
    data_ = std::move(block);
    cursor_ = data_.get() + held;
    limit_ = data_.get() + capacity;
}

void OutputBuffer::clear(bool release) {
    if (release) {
        data_.reset();
        limit_ = nullptr;
    }
    cursor_ = data_.get();
    whole_ = 0;
}

void OutputBuffer::commitLines() {
    if (size() == whole_) return;  // nothing new (and no block at all after a failure)
    const void* feed = memrchr(data_.get() + whole_, '\n', size() - whole_);
    if (feed != nullptr) {
        committed(static_cast<size_t>(static_cast<const char*>(feed) - data_.get()) + 1);
    }
}

void OutputBuffer::committed(size_t end) {
    if (failed()) {
        clear(false);
        throw OutputError(failure_);
    }
    if (end == whole_) return;
    // The peer's lines were made before these: they go first.
    if (peer_ != nullptr && peer_->whole_ != 0) peer_->writeOut();
    whole_ = end;
    if (whole_ >= kWriteOutSize) write(whole_);
}

void OutputBuffer::writeOut() { write(whole_); }

void OutputBuffer::writeOutAll() { write(size()); }

void OutputBuffer::close() {
    writeOutAll();
    if (!ownsFd_) return;
    ownsFd_ = false;
    if (::close(fd_) != 0 && errno != EINTR) fail(errno);
}

void OutputBuffer::write(size_t count) {
    if (failed()) {
        clear(false);
        throw OutputError(failure_);
    }
    if (count == 0) return;
    if (const int error = pipe_ ? writeToPipe(count) : writeAll(fd_, data_.get(), count)) {
        fail(error);
    }
    const size_t rest = size() - count;
    std::memmove(data_.get(), data_.get() + count, rest);
    cursor_ = data_.get() + rest;
    whole_ = whole_ > count ? whole_ - count : 0;
    if (capacity() > kKeptCapacity && rest < kInitialCapacity) reallocate(kInitialCapacity);
}

int OutputBuffer::writeToPipe(size_t count) const {
    // A write of at most PIPE_BUF bytes reaches a pipe whole, never split by the writes of other
    // processes that share it; a larger one may be. So each piece ends at the last line end within
    // PIPE_BUF bytes, and a line longer than that is written alone.
    const char* piece = data_.get();
    const char* const end = piece + count;
    while (piece != end) {
        size_t size = static_cast<size_t>(end - piece);
        if (size > PIPE_BUF) {
            if (const void* feed = memrchr(piece, '\n', PIPE_BUF)) {
                size = static_cast<size_t>(static_cast<const char*>(feed) - piece) + 1;
            } else if (const void* feed = std::memchr(piece + PIPE_BUF, '\n', size - PIPE_BUF)) {
                size = static_cast<size_t>(static_cast<const char*>(feed) - piece) + 1;
            }
        }
        if (const int error = writeAll(fd_, piece, size)) return error;
        piece += size;
    }
    return 0;
}

void OutputBuffer::fail(int error) {
    failure_ = "can't write to " + name_ + ": " + std::strerror(error);
    // What was not written is lost with the run; later bytes are dropped.
    clear(true);
    throw OutputError(failure_);
}

OutputStreamBuf::OutputStreamBuf(OutputBuffer& buffer) : buffer_(&buffer) {
    setp(area_, area_ + sizeof area_);
}

void OutputStreamBuf::drain() {
    buffer_->append(std::string_view(pbase(), static_cast<size_t>(pptr() - pbase())));
    setp(area_, area_ + sizeof area_);
}

OutputStreamBuf::int_type OutputStreamBuf::overflow(int_type byte) {
    drain();
    if (!traits_type::eq_int_type(byte, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(byte);
        pbump(1);
    }
    return traits_type::not_eof(byte);
}

int OutputStreamBuf::sync() {
    drain();
    try {
        buffer_->commitLines();
    } catch (const OutputError&) {
        // The buffer keeps the failure and throws it at the owner's next write-out.
    }
    return 0;
}

}  // namespace zv::siem::brennick
