// OutputBuffer: the bytes bound for one file descriptor (standard output, standard error or the
// not-normalized file), handed to it in whole lines. Callers append to text() and mark where whole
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
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string>

namespace zv::siem::brennick {

// A write to an output failed: "can't write to <name>: <the system's error text>".
class OutputError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class OutputBuffer {
  public:
    static constexpr size_t kWriteOutSize = 64 * 1024;

    // `name` completes "can't write to " in error texts ("standard output", "file <path>"). With
    // `ownsFd` the buffer closes the descriptor.
    OutputBuffer(int fd, std::string name, bool ownsFd = false);
    // Writes out what is still held, errors ignored, and closes an owned descriptor.
    ~OutputBuffer();

    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    // Where the bytes are appended; the bytes after the last commit are not whole lines yet.
    std::string& text() { return text_; }
    // Everything appended so far ends at a line end.
    void commit() { committed(text_.size()); }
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
    size_t capacity() const { return text_.capacity(); }

  private:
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
    std::string text_;
    size_t whole_ = 0;  // leading bytes of text_ that are whole lines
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
