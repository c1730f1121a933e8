// The line loop's input and output: lines cut from block reads (refills and lines longer than a
// block included) and output gathered until a flush hands it to the descriptor in one piece.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "brennick/src/fd_output.h"
#include "brennick/src/line_reader.h"

namespace zv::siem::brennick {
namespace {

// A descriptor reading the bytes from the start of an unnamed temporary file.
int descriptorWith(const std::string& bytes) {
    std::FILE* file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fflush(file);
    const int fd = ::dup(fileno(file));
    std::fclose(file);
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

std::string contentOf(int fd) {
    std::string bytes;
    ::lseek(fd, 0, SEEK_SET);
    char block[4096];
    for (ssize_t count; (count = ::read(fd, block, sizeof block)) > 0;) bytes.append(block, count);
    return bytes;
}

struct LinesCase {
    const char* name;
    std::string input;
    std::vector<std::string> lines;
};

// A failing row prints as its name, not as a dump of its bytes.
void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

class LineReaderTest : public ::testing::TestWithParam<LinesCase> {};

TEST_P(LineReaderTest, CutsTheLines) {
    // A block of four bytes makes every case refill and most of them grow the buffer.
    for (const size_t blockSize : {size_t{4}, LineReader::kBlockSize}) {
        const int fd = descriptorWith(GetParam().input);
        LineReader reader(fd, blockSize);
        std::vector<std::string> lines;
        std::string_view line;
        while (reader.next(line)) lines.emplace_back(line);
        EXPECT_FALSE(reader.next(line));
        ::close(fd);
        EXPECT_EQ(lines, GetParam().lines) << "block size " << blockSize;
    }
}

const LinesCase kLines[] = {
    {"NoInput", "", {}},
    {"OneLineWithoutFeed", "abc", {"abc"}},
    {"FinalFeedAddsNoEmptyLine", "abc\n", {"abc"}},
    {"EmptyLinesAreLines", "\n\na\n\n", {"", "", "a", ""}},
    {"CarriageReturnStays", "a\r\nb\r", {"a\r", "b\r"}},
    {"LineLongerThanTheBlock", std::string(37, 'x') + "\nyz", {std::string(37, 'x'), "yz"}},
    {"NulBytesStay", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
};
INSTANTIATE_TEST_SUITE_P(Inputs, LineReaderTest, ::testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FdOutputStreamTest, WritesOnlyAtAFlushAndKeepsLongLinesWhole) {
    const int fd = descriptorWith("");
    {
        FdOutputStream out(fd);
        out << "first" << ' ' << 42;
        EXPECT_EQ(contentOf(fd), "");
        out << "\n" << std::flush;
        EXPECT_EQ(contentOf(fd), "first 42\n");
        const std::string longLine(200000, 'q');
        out.write(longLine.data(), static_cast<std::streamsize>(longLine.size()));
        out.put('\n');
        out.flush();
        EXPECT_EQ(contentOf(fd), "first 42\n" + longLine + "\n");
        out << "pending";
    }
    // Destroying the stream writes what is pending.
    EXPECT_EQ(contentOf(fd).substr(200010), "pending");
    ::close(fd);
}

}  // namespace
}  // namespace zv::siem::brennick
