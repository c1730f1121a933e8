/*
 * Gathers bytes written to a stream in a growable vector and hands them to a file descriptor at
 * each sync. overflow and xsputn only append, growing the vector when full. sync writes the
 * gathered bytes through writeAll and resets the put area. The destructor syncs, so gathered bytes
 * go out then.
 */
#include "brennick/src/fd_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zv::siem::brennick {
namespace {

constexpr size_t kInitialCapacity = 64 * 1024;

}  // namespace

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A partial write leaves its rest in the view for the next round, and an interrupted call
        // is retried.
        bytes.remove_prefix(static_cast<size_t>(count));
    }
    return true;
}

FdStreamBuf::FdStreamBuf(int fd) : fd_(fd), buffer_(kInitialCapacity) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

FdStreamBuf::~FdStreamBuf() { sync(); }

void FdStreamBuf::reserve(size_t extra) {
    const size_t used = pptr() - pbase();
    if (buffer_.size() - used >= extra) return;
    size_t capacity = buffer_.size() * 2;
    while (capacity - used < extra) capacity *= 2;
    buffer_.resize(capacity);
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    // setp puts the put pointer at the start of the resized vector, and pbump moves it back past
    // the bytes already gathered.
    pbump(static_cast<int>(used));
}

FdStreamBuf::int_type FdStreamBuf::overflow(int_type byte) {
    if (traits_type::eq_int_type(byte, traits_type::eof())) return traits_type::not_eof(byte);
    reserve(1);
    *pptr() = traits_type::to_char_type(byte);
    pbump(1);
    return byte;
}

std::streamsize FdStreamBuf::xsputn(const char* bytes, std::streamsize count) {
    reserve(static_cast<size_t>(count));
    std::memcpy(pptr(), bytes, static_cast<size_t>(count));
    pbump(static_cast<int>(count));
    return count;
}

int FdStreamBuf::sync() {
    const size_t used = pptr() - pbase();
    if (used == 0) return 0;
    // The gathered bytes go whether or not the descriptor takes them: a failed write is not
    // reported and does not stop the writes of later lines.
    writeAll(fd_, std::string_view(pbase(), used));
    // Resetting the put area reuses the whole vector at its grown size for the next line.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return 0;
}

}  // namespace zv::siem::brennick
