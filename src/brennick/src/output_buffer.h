// OutputBuffer: the bytes bound for one file descriptor (standard output, standard error or the
// not-normalized file), handed to it in whole lines. Callers append bytes, or write a line in place
// (writeLine: an event written straight into the buffer, without a copy), and mark where whole
// lines end; the whole lines are written out when they reach kWriteOutSize, when the owner asks
// (the tool asks before every read of its input and at the end), and before a linked buffer
// commits lines of its own, so that two buffers on one terminal keep the order their lines were
// made in. A pipe or FIFO gets the lines in pieces of whole lines of at most PIPE_BUF bytes, which
// the system never interleaves with the writes of another process on the same pipe (a longer line
// goes alone, in as few writes as it takes); any other destination gets each write-out in one
// write. A write waits while the descriptor would block and goes on after interruptions; any
// other failure throws OutputError naming the destination, and from then on the buffer drops what
// it is given and throws the same error at every write-out. Single-threaded.
#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>

#include "values/text_area.h"

namespace zv::siem::brennick {

// A write to an output failed: "can't write to <name>: <the system's error text>".
class OutputError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class OutputBuffer : private utils::TextArea {
  public:
    static constexpr size_t kWriteOutSize = 64 * 1024;

    // `name` completes "can't write to " in error texts ("standard output", "file <path>"). With
    // `ownsFd` the buffer closes the descriptor.
    OutputBuffer(int fd, std::string name, bool ownsFd = false);
    // Writes out what is still held, errors ignored, and closes an owned descriptor.
    ~OutputBuffer();

    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    // The bytes held: whole lines not written out yet, then those after the last commit.
    std::string_view text() const { return {data_.get(), size()}; }
    void append(std::string_view bytes) {
        if (!bytes.empty()) TextArea::append(bytes.data(), bytes.size());
    }
    // Writes one line in place: write(area) puts its bytes at the area's cursor (through reserve
    // and commit), a line feed follows and the line is whole. When write throws, the bytes held
    // are what they were before.
    template <class Write>
    void writeLine(Write&& write) {
        const size_t start = size();
        try {
            write(static_cast<utils::TextArea&>(*this));
            put('\n');
        } catch (...) {
            cursor_ = data_.get() + start;
            throw;
        }
        commit();
    }
    // Everything appended so far ends at a line end.
    void commit() { committed(size()); }
    // The bytes up to the last line feed appended are whole lines.
    void commitLines();

    // Writes the whole lines out.
    void writeOut();
    // Writes everything out, an unterminated last piece included.
    void writeOutAll();
    // Writes everything out and closes an owned descriptor, reporting a failed close.
    void close();

    // Whole lines of `peer` are written out before this buffer commits lines of its own.
    void keepOrderWith(OutputBuffer& peer) { peer_ = &peer; }

    bool failed() const { return !failure_.empty(); }
    size_t capacity() const { return static_cast<size_t>(limit_ - data_.get()); }

  private:
    size_t size() const { return static_cast<size_t>(cursor_ - data_.get()); }
    // Room for count bytes after the held ones, in a larger block.
    void makeRoom(size_t count) override;
    // Moves the held bytes into a block of that capacity (at least their size).
    void reallocate(size_t capacity);
    // Drops the held bytes (and, with release, their block).
    void clear(bool release);
    void committed(size_t end);
    // Writes the first `count` bytes of the text and drops them; throws after a failure.
    void write(size_t count);
    // Writes the first `count` bytes to the pipe in pieces of whole lines; 0 or an error number.
    int writeToPipe(size_t count) const;
    [[noreturn]] void fail(int error);

    int fd_;
    std::string name_;
    bool ownsFd_;
    bool pipe_;  // the descriptor is a pipe or FIFO
    // The held bytes end at the area's cursor, the block at its limit.
    std::unique_ptr<char[]> data_;
    size_t whole_ = 0;  // leading bytes held that are whole lines
    OutputBuffer* peer_ = nullptr;
    std::string failure_;  // the error text once a write failed
};

// An output stream over an OutputBuffer: a flush marks the lines written so far as whole. A write
// that fails on the way is kept by the buffer, which throws it at its next write-out, and never
// reaches the stream (a stream would turn it into a bad state, and throwing from the flush of a
// stream's sentry ends the process).
class OutputStreamBuf : public std::streambuf {
  public:
    explicit OutputStreamBuf(OutputBuffer& buffer);

    OutputStreamBuf(const OutputStreamBuf&) = delete;
    OutputStreamBuf& operator=(const OutputStreamBuf&) = delete;

  protected:
    int_type overflow(int_type byte) override;
    int sync() override;

  private:
    // Moves the put area's bytes to the buffer.
    void drain();

    OutputBuffer* buffer_;
    char area_[1024];
};

class OutputStream : public std::ostream {
  public:
    explicit OutputStream(OutputBuffer& buffer) : std::ostream(nullptr), streamBuf_(buffer) {
        rdbuf(&streamBuf_);
    }
    ~OutputStream() override { flush(); }

  private:
    OutputStreamBuf streamBuf_;
};

// Writes all bytes to the descriptor, going on after partial writes and interruptions and waiting
// while it would block; 0, or the error number of the write that failed.
int writeAll(int fd, const char* bytes, size_t count);

}  // namespace zv::siem::brennick
