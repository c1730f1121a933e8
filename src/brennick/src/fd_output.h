// FdOutputStream: an output stream over a file descriptor (standard output in the tool) that
// gathers everything written since the last flush and hands it to the descriptor with one write
// system call at the flush, so that an event line and its line feed leave together. The gathering
// buffer grows to hold the longest line and is reused. Nothing is written before a flush or the
// stream's destruction; a failed write is not reported. The descriptor is not owned.
#pragma once

#include <ostream>
#include <streambuf>
#include <string_view>
#include <vector>

namespace zv::siem::brennick {

class FdStreamBuf : public std::streambuf {
public:
    explicit FdStreamBuf(int fd);
    ~FdStreamBuf() override;

    FdStreamBuf(const FdStreamBuf&) = delete;
    FdStreamBuf& operator=(const FdStreamBuf&) = delete;

protected:
    int_type overflow(int_type byte) override;
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;
    int sync() override;

private:
    // Makes room for at least `extra` more bytes, keeping what is gathered.
    void reserve(size_t extra);

    int fd_;
    std::vector<char> buffer_;
};

class FdOutputStream : public std::ostream {
public:
    explicit FdOutputStream(int fd) : std::ostream(nullptr), buffer_(fd) { rdbuf(&buffer_); }
    ~FdOutputStream() override { flush(); }

private:
    FdStreamBuf buffer_;
};

// Writes all bytes to the descriptor, going on after partial writes and interruptions; false when
// the descriptor refuses them.
bool writeAll(int fd, std::string_view bytes);

}  // namespace zv::siem::brennick
