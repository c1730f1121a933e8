// LineReader: the lines of a file descriptor (standard input in the tool), read in large blocks
// with read(2) instead of through synchronised stdio. A line is the bytes up to the next line
// feed, which is consumed and not kept; nothing else is removed (a carriage return stays). A last
// line without a line feed is still a line; input that ends with a line feed yields no extra empty
// line. The reader does not own the descriptor. Single-threaded.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace zv::siem::brennick {

class LineReader {
public:
    static constexpr size_t kBlockSize = 256 * 1024;

    explicit LineReader(int fd, size_t blockSize = kBlockSize);

    // The next line, valid until the following call; false at end of input or on a read error
    // (a line begun before the error is still returned first).
    bool next(std::string_view& line);

private:
    // Moves the unread bytes to the front, grows the buffer when they fill it, and reads one block
    // behind them. False when the read yields nothing more.
    bool fill();

    int fd_;
    size_t blockSize_;
    std::vector<char> buffer_;
    size_t begin_ = 0;  // first unread byte
    size_t end_ = 0;    // one past the last byte read
    size_t scanned_ = 0;  // bytes from begin_ known to hold no line feed
    bool finished_ = false;
};

}  // namespace zv::siem::brennick
