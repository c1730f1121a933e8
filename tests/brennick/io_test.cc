// The line loop's input and output: lines cut from block reads (refills, lines longer than a block,
// the hook before each read, memory given back after a long line) and output gathered into whole
// lines that reach the descriptor in batches (a pipe's in pieces of at most PIPE_BUF bytes), in
// order with a linked buffer, with failures named.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "brennick/src/line_reader.h"
#include "brennick/src/output_buffer.h"
#include "values/text_area.h"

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

TEST(LineReaderHookTest, RunsBeforeEveryReadAndCanEndTheInput) {
    const int fd = descriptorWith("ab\ncd\nef");
    int calls = 0;
    // The second read would bring "d\nef": the hook ends the input before it, and the "c" read
    // so far is not a line.
    LineReader reader(fd, 4, [&calls] { return ++calls < 2; });
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.next(line)) lines.emplace_back(line);
    EXPECT_FALSE(reader.next(line));
    EXPECT_EQ(lines, std::vector<std::string>{"ab"});
    EXPECT_EQ(calls, 2);
    ::close(fd);
}

TEST(LineReaderHookTest, GivesBackTheRoomOfALongLine) {
    const std::string longLine(1000, 'x');
    const int fd = descriptorWith(longLine + "\nab\ncd\n");
    LineReader reader(fd, 4);
    std::string_view line;
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(line, longLine);
    EXPECT_GE(reader.capacity(), longLine.size());
    std::vector<std::string> rest;
    while (reader.next(line)) rest.emplace_back(line);
    EXPECT_EQ(rest, (std::vector<std::string>{"ab", "cd"}));
    EXPECT_EQ(reader.capacity(), 4u);
    ::close(fd);
}

TEST(OutputBufferTest, WritesWholeLinesInBatchesAndTheRestOnlyAtTheEnd) {
    const int fd = descriptorWith("");
    OutputBuffer buffer(fd, "test output");
    buffer.append("first\n");
    buffer.commit();
    buffer.append("half");
    EXPECT_EQ(contentOf(fd), "");
    buffer.writeOut();
    EXPECT_EQ(contentOf(fd), "first\n");
    buffer.append(" line\n");
    buffer.commit();
    // Lines of 1,000 bytes: the one that brings the whole lines held to 64 KiB sends them all.
    const std::string line = std::string(999, 'l') + "\n";
    std::string held = "half line\n";
    while (held.size() + line.size() < OutputBuffer::kWriteOutSize) {
        buffer.append(line);
        buffer.commit();
        held += line;
    }
    EXPECT_EQ(contentOf(fd), "first\n");
    buffer.append(line);
    buffer.commit();
    EXPECT_EQ(contentOf(fd), "first\n" + held + line);
    buffer.append("unterminated");
    buffer.writeOut();
    EXPECT_EQ(contentOf(fd), "first\n" + held + line);
    buffer.writeOutAll();
    EXPECT_EQ(contentOf(fd), "first\n" + held + line + "unterminated");
    ::close(fd);
}

// A line written in place is whole with its line feed; one whose writer throws leaves the bytes
// held as they were, even when it made the buffer grow first.
TEST(OutputBufferTest, LinesWrittenInPlaceAreWholeOrNotThereAtAll) {
    const int fd = descriptorWith("");
    OutputBuffer buffer(fd, "test output");
    const auto writeText = [](std::string_view text) {
        return [text](utils::TextArea& area) {
            char* out = area.reserve(text.size());
            text.copy(out, text.size());
            area.commit(out + text.size());
        };
    };
    buffer.writeLine(writeText("first"));
    buffer.append("half");
    const std::string large(2 * buffer.capacity(), 'x');
    EXPECT_THROW(buffer.writeLine([&](utils::TextArea& area) {
        writeText(large)(area);
        throw std::runtime_error("writer");
    }),
                 std::runtime_error);
    EXPECT_EQ(buffer.text(), "first\nhalf");
    buffer.append(" ");
    buffer.writeLine(writeText(large));
    buffer.writeOut();
    EXPECT_EQ(contentOf(fd), "first\nhalf " + large + "\n");
    EXPECT_EQ(buffer.text(), "");
    ::close(fd);
}

TEST(OutputBufferTest, APipeGetsWholeLinesInWritesOfAtMostPipeBuf) {
    // A pipe in packet mode hands every write to the reader as one read (a write longer than
    // PIPE_BUF as pieces of PIPE_BUF bytes), so the reads show how the buffer wrote.
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_DIRECT | O_CLOEXEC), 0);
    std::vector<std::string> lines;
    for (const size_t size : {1000, 1500, 2000, PIPE_BUF, 1, PIPE_BUF + 1, 9000, 10, 3000, 1200}) {
        lines.push_back(std::string(size - 1, static_cast<char>('a' + lines.size())) + "\n");
    }
    {
        OutputBuffer buffer(fds[1], "test pipe");
        for (const std::string& line : lines) {
            buffer.append(line);
            buffer.commit();
        }
        buffer.append("unterminated");
    }
    ::close(fds[1]);
    // Lines gathered greedily into writes of at most PIPE_BUF bytes; a longer line alone.
    std::vector<std::string> writes(1);
    for (const std::string& line : lines) {
        if (!writes.back().empty() && writes.back().size() + line.size() > PIPE_BUF) {
            writes.emplace_back();
        }
        writes.back() += line;
        if (writes.back().size() > PIPE_BUF) writes.emplace_back();
    }
    writes.back() += "unterminated";
    std::vector<std::string> expected;
    for (const std::string& write : writes) {
        for (size_t at = 0; at < write.size(); at += PIPE_BUF)
            expected.push_back(write.substr(at, PIPE_BUF));
    }
    std::vector<std::string> reads;
    char packet[PIPE_BUF];
    for (ssize_t count; (count = ::read(fds[0], packet, sizeof packet)) > 0;) {
        reads.emplace_back(packet, static_cast<size_t>(count));
    }
    ::close(fds[0]);
    EXPECT_EQ(reads, expected);
}

TEST(OutputBufferTest, LinkedBuffersKeepTheOrderTheirLinesWereMadeIn) {
    // Standard output and standard error on one terminal: the lines either one holds go out
    // before the other commits lines of its own.
    const int fd = descriptorWith("");
    OutputBuffer out(fd, "out");
    OutputBuffer err(fd, "err");
    out.keepOrderWith(err);
    err.keepOrderWith(out);
    for (const char* text : {"event 1\n", "event 2\n"}) {
        out.append(text);
        out.commit();
    }
    err.append("notice\n");
    err.commit();
    out.append("event 3\n");
    out.commit();
    out.writeOut();
    err.writeOut();
    EXPECT_EQ(contentOf(fd), "event 1\nevent 2\nnotice\nevent 3\n");
    ::close(fd);
}

TEST(OutputBufferTest, StreamLinesBecomeWholeAtAFlushAfterTheirLineFeed) {
    const int fd = descriptorWith("");
    const std::string longToken(5000, 't');
    {
        OutputBuffer buffer(fd, "test output");
        OutputStream stream(buffer);
        stream << "!2:0,3;" << 42 << std::flush;
        buffer.writeOut();
        EXPECT_EQ(contentOf(fd), "");
        stream << ';' << longToken << '\n' << "next" << std::flush;
        buffer.writeOut();
        EXPECT_EQ(contentOf(fd), "!2:0,3;42;" + longToken + "\n");
    }
    // What is still held goes out when the buffer goes.
    EXPECT_EQ(contentOf(fd), "!2:0,3;42;" + longToken + "\nnext");
    ::close(fd);
}

TEST(OutputBufferTest, AFailedWriteIsNamedAndStays) {
    const int fd = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    OutputBuffer buffer(fd, "standard output");
    OutputStream stream(buffer);
    const std::string error = "can't write to standard output: No space left on device";
    buffer.append("event\n");
    buffer.commit();
    try {
        buffer.writeOut();
        ADD_FAILURE() << "the write to /dev/full succeeded";
    } catch (const OutputError& failure) {
        EXPECT_EQ(failure.what(), error);
    }
    EXPECT_TRUE(buffer.failed());
    // Later lines are dropped and every later write-out throws the same error; a stream over the
    // buffer stays usable and leaves the error to the buffer.
    stream << "trace\n" << std::flush;
    EXPECT_TRUE(stream.good());
    buffer.append("later\n");
    EXPECT_THROW(buffer.commit(), OutputError);
    try {
        buffer.writeOutAll();
        ADD_FAILURE() << "no error after a failure";
    } catch (const OutputError& failure) {
        EXPECT_EQ(failure.what(), error);
    }
    EXPECT_EQ(buffer.text(), "");
    ::close(fd);
}

TEST(OutputBufferTest, GivesBackTheRoomOfAHugeLine) {
    const int fd = ::open("/dev/null", O_WRONLY);
    OutputBuffer buffer(fd, "test output");
    const size_t usual = buffer.capacity();
    buffer.append(std::string(4 << 20, 'x') + "\n");
    buffer.commit();
    EXPECT_EQ(buffer.text(), "");
    EXPECT_EQ(buffer.capacity(), usual);
    ::close(fd);
}

}  // namespace
}  // namespace zv::siem::brennick
