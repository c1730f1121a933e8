// LineReader: the lines of a file descriptor (standard input in the tool), read in large blocks
// with read(2) instead of through synchronised stdio. A line is the bytes up to the next line
// feed, which is consumed and not kept; nothing else is removed (a carriage return stays). A last
// line without a line feed is still a line; input that ends with a line feed yields no extra empty
// line. Before every read(2) the reader calls its hook, which may write out pending output and wait
// for input, and which ends the input by returning false. A descriptor that would block is waited
// for. The buffer grows to hold the longest line and shrinks back after it. The reader does not
// own the descriptor. Single-threaded.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace zv::siem::brennick {

class LineReader {
  public:
    static constexpr size_t kBlockSize = 256 * 1024;
    // Called before every read; false ends the input at once.
    using BeforeRead = std::function<bool()>;

    explicit LineReader(int fd, size_t blockSize = kBlockSize, BeforeRead beforeRead = nullptr);

    // The next line, valid until the following call; false at end of input or on a read error
    // (a line begun before the error is still returned first), and once the hook has ended the
    // input (then an unterminated rest is not returned).
    bool next(std::string_view& line);

    size_t capacity() const { return buffer_.size(); }

  private:
    enum class Fill { Read, Finished, Stopped };
    // Moves the unread bytes to the front, makes the buffer fit them, and reads one block behind
    // them.
    Fill fill();

    int fd_;
    size_t blockSize_;
    BeforeRead beforeRead_;
    std::vector<char> buffer_;
    size_t begin_ = 0;    // first unread byte
    size_t end_ = 0;      // one past the last byte read
    size_t scanned_ = 0;  // bytes from begin_ known to hold no line feed
    bool finished_ = false;
    bool stopped_ = false;
};

}  // namespace zv::siem::brennick
