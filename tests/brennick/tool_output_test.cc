// The executable's output under hard conditions: descriptors that would block, closed standard
// descriptors, writes that fail, a not-normalized file that is one of the tool's own files, stop
// signals, benchmark lines that take long to make, a producer waiting for each answer, notices and
// events sharing one descriptor, and several processes writing into one pipe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tool_run.h"

namespace zv::siem::brennick::testing {
namespace {

const std::string kTerminated = "Terminated due to exception, what(): ";
const std::string kNotice = "Invalid input message type, check the -r option.\n";

std::string rules() { return examplePath("rules.json"); }

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

// The seven example messages give six events; the seventh is not normalized.
const std::string& messages() {
    static const std::string text = readFile(examplePath("messages.jsonl"));
    return text;
}
const std::string& events() {
    static const std::string text = readFile(examplePath("events.jsonl"));
    return text;
}
// The record of the seventh message in the not-normalized file, as a plain run writes it.
const std::string& notNormalizedRecord() {
    static const std::string record = [] {
        const TempFile dumpTemp("dump.jsonl");
        const std::string& dump = dumpTemp.path();
        runTool({"-u", dump, examplePath("rules.json")}, linesOf(messages())[6] + "\n");
        const std::string text = readFile(dump);
        return text;
    }();
    return record;
}

int openPath(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
    if (fd < 0) ADD_FAILURE() << "cannot open " << path;
    return fd;
}

struct Pipe {
    Pipe() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) ADD_FAILURE() << "cannot make a pipe";
        read = fds[0];
        write = fds[1];
    }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    void closeRead() {
        if (read >= 0) ::close(read);
        read = -1;
    }
    void closeWrite() {
        if (write >= 0) ::close(write);
        write = -1;
    }
    int read = -1;
    int write = -1;
};

// Everything until the writers close the pipe.
std::string readAll(int fd) {
    std::string bytes;
    char block[4096];
    for (ssize_t count; (count = ::read(fd, block, sizeof block)) != 0;) {
        if (count < 0) {
            if (errno == EINTR) continue;
            break;
        }
        bytes.append(block, static_cast<size_t>(count));
    }
    return bytes;
}

// One line, read byte by byte so that nothing after it is taken. A tool that held its answer back
// would leave this waiting for ever; after a minute the test gives up instead of hanging.
std::string readLine(int fd) {
    std::string line;
    for (char byte = 0; byte != '\n';) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 60000) != 1) {
            ADD_FAILURE() << "no whole line came; got \"" << line << "\"";
            return line;
        }
        if (::read(fd, &byte, 1) != 1) return line;
        line.push_back(byte);
    }
    return line;
}

void writeText(int fd, const std::string& text) {
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// The lines, each whole, are the first lines of `expected`, in order.
void expectWholeLinesPrefix(const std::string& got, const std::string& expected) {
    ASSERT_LE(got.size(), expected.size());
    EXPECT_EQ(got, expected.substr(0, got.size()));
    EXPECT_TRUE(got.empty() || got.back() == '\n') << "ends in a half line";
}

// A run with standard output and standard error in files (or devices), standard input from a file.
struct FileRun {
    std::string out;
    std::string err;
    ToolEnd end;
};

// Paths for the three standard descriptors; an empty one is a temporary file, removed after.
struct Paths {
    std::string in;
    std::string out;
    std::string err;
};

FileRun runWithFiles(ToolSetup setup, const std::string& input, const Paths& paths = {}) {
    const TempFile inTemp("in");
    const TempFile outTemp("out");
    const TempFile errTemp("err");
    const std::string& inFile = paths.in.empty() ? inTemp.path() : paths.in;
    const std::string& outFile = paths.out.empty() ? outTemp.path() : paths.out;
    const std::string& errFile = paths.err.empty() ? errTemp.path() : paths.err;
    writeFile(inFile, input);
    setup.in = openPath(inFile, O_RDONLY);
    setup.out = openPath(outFile, O_WRONLY | O_CREAT | O_TRUNC);
    setup.err = openPath(errFile, O_WRONLY | O_CREAT | O_TRUNC);
    FileRun run;
    run.end = waitTool(startTool(setup));
    ::close(setup.in);
    ::close(setup.out);
    ::close(setup.err);
    // A device such as /dev/full is not read back.
    if (outFile.rfind("/dev/", 0) != 0) run.out = readFile(outFile);
    if (errFile.rfind("/dev/", 0) != 0) run.err = readFile(errFile);
    return run;
}

struct FailureCase {
    const char* name;
    std::vector<std::string> args;
    std::string outPath;  // empty: a temporary file
    std::string errPath;
    rlim_t fileSizeLimit;
    std::string err;    // empty: standard error cannot be read
    bool allEventsOut;  // the events made before the failure are all on standard output
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class ToolWriteFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ToolWriteFailureTest, EndsTheRunWithTheErrorAndNoStatistics) {
    const FailureCase& c = GetParam();
    ToolSetup setup;
    setup.args = c.args;
    setup.fileSizeLimit = c.fileSizeLimit;
    // A parent may hand these over ignored: the write must then fail visibly.
    setup.ignoredSignals = {SIGXFSZ, SIGPIPE};
    const FileRun run = runWithFiles(setup, repeated(messages(), 3), {"", c.outPath, c.errPath});
    EXPECT_EQ(run.end.status, 1);
    if (!c.err.empty()) {
        EXPECT_EQ(run.err, c.err);
    }
    if (c.allEventsOut) {
        EXPECT_EQ(run.out, repeated(events(), 3));
    }
}

const FailureCase kFailures[] = {
    {"StandardOutputOnAFullDevice",
     {"-s", rules()},
     "/dev/full",
     "",
     RLIM_INFINITY,
     kTerminated + "can't write to standard output: No space left on device\n",
     false},
    {"NotNormalizedFileOnAFullDevice",
     {"-s", "-u", "/dev/full", rules()},
     "",
     "",
     RLIM_INFINITY,
     kTerminated + "can't write to file /dev/full: No space left on device\n",
     true},
    {"FileSizeLimit",
     {"-s", rules()},
     "",
     "",
     1000,
     kTerminated + "can't write to standard output: File too large\n",
     false},
    {"StandardErrorOnAFullDevice", {"-s", rules()}, "", "/dev/full", RLIM_INFINITY, "", true},
};
INSTANTIATE_TEST_SUITE_P(Outputs, ToolWriteFailureTest, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ToolWriteFailureTest, BrokenPipeEndsTheRunWhenSigpipeIsIgnoredAndByTheSignalOtherwise) {
    for (const bool ignored : {true, false}) {
        Pipe out;
        Pipe err;
        out.closeRead();
        const TempFile inTemp("in");
        const std::string& inFile = inTemp.path();
        writeFile(inFile, messages());
        ToolSetup setup;
        setup.args = {"-s", rules()};
        setup.in = openPath(inFile, O_RDONLY);
        setup.out = out.write;
        setup.err = err.write;
        if (ignored) setup.ignoredSignals = {SIGPIPE};
        const pid_t pid = startTool(setup);
        ::close(setup.in);
        err.closeWrite();
        const std::string errText = readAll(err.read);
        const ToolEnd end = waitTool(pid);
        if (ignored) {
            EXPECT_EQ(end.status, 1);
            EXPECT_EQ(errText, kTerminated + "can't write to standard output: Broken pipe\n");
        } else {
            EXPECT_EQ(end.signal, SIGPIPE);
            EXPECT_EQ(errText, "");
        }
    }
}

TEST(ToolDescriptorTest, NonBlockingOutputsWithASlowReaderGetEveryLineWhole) {
    // 3,000 events on standard output, or 3,000 notices on standard error, into a pipe that the
    // parent handed over non-blocking and reads only after it has filled up.
    for (const bool notices : {false, true}) {
        Pipe pipe;
        ::fcntl(pipe.write, F_SETFL, ::fcntl(pipe.write, F_GETFL) | O_NONBLOCK);
        const std::string input =
            notices ? repeated("not json\n", 3000) : repeated(messages(), 500);
        const TempFile inTemp("in");
        const std::string& inFile = inTemp.path();
        const TempFile otherTemp("other");
        const std::string& otherFile = otherTemp.path();
        writeFile(inFile, input);
        ToolSetup setup;
        setup.args = {rules()};
        setup.in = openPath(inFile, O_RDONLY);
        const int other = openPath(otherFile, O_WRONLY | O_CREAT | O_TRUNC);
        setup.out = notices ? other : pipe.write;
        setup.err = notices ? pipe.write : other;
        const pid_t pid = startTool(setup);
        ::close(setup.in);
        ::close(other);
        pipe.closeWrite();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::string got = readAll(pipe.read);
        const ToolEnd end = waitTool(pid);
        EXPECT_EQ(end.status, 0);
        EXPECT_EQ(got, notices ? repeated(kNotice, 3000) : repeated(events(), 500));
        EXPECT_EQ(readFile(otherFile), "");
    }
}

// runWithFiles opens all three; these cases close some of them in the child instead.
FileRun runWithClosed(const std::vector<int>& closed, const std::vector<std::string>& args,
                      const std::string& input) {
    ToolSetup setup;
    setup.args = args;
    const TempFile files[3] = {TempFile("in"), TempFile("out"), TempFile("err")};
    writeFile(files[0].path(), input);
    int* fds[3] = {&setup.in, &setup.out, &setup.err};
    for (int fd = 0; fd < 3; ++fd) {
        bool isClosed = false;
        for (const int number : closed) isClosed = isClosed || number == fd;
        if (!isClosed) {
            *fds[fd] = openPath(files[fd].path(), fd == 0 ? O_RDONLY : O_WRONLY | O_CREAT);
        }
    }
    FileRun run;
    run.end = waitTool(startTool(setup));
    for (int* fd : fds) {
        if (*fd >= 0) ::close(*fd);
    }
    run.out = readFile(files[1].path());
    run.err = readFile(files[2].path());
    return run;
}

TEST(ToolClosedDescriptorTest, ClosedStandardDescriptorsActAsNullDevices) {
    struct Case {
        std::vector<int> closed;
        std::string input;
        std::string dump;
    };
    const Case cases[] = {
        {{1}, messages(), notNormalizedRecord()},
        {{2}, "not json\n" + messages(), notNormalizedRecord()},
        {{1, 2}, "not json\n" + messages(), notNormalizedRecord()},
        // Without standard input the run sees no message at all.
        {{0}, messages(), ""},
    };
    for (const Case& c : cases) {
        const TempFile dumpTemp("dump.jsonl");
        const std::string& dump = dumpTemp.path();
        const FileRun run = runWithClosed(c.closed, {"-s", "-u", dump, rules()}, c.input);
        EXPECT_EQ(run.end.status, 0);
        EXPECT_EQ(readFile(dump), c.dump) << "closed " << c.closed.front();
    }
}

TEST(ToolNotNormFileTest, RefusesAPathThatIsOneOfTheToolsOwnFiles) {
    const std::string prefix = "Error in command line: : -u (--not-norm) file can't be ";
    const TempFile rulesCopyTemp("rules.json");
    const std::string& rulesCopy = rulesCopyTemp.path();
    const TempFile rulesLinkTemp("rules-link.json");
    const std::string& rulesLink = rulesLinkTemp.path();
    const TempFile inTemp("in");
    const std::string& inFile = inTemp.path();
    const TempFile outTemp("out");
    const std::string& outFile = outTemp.path();
    writeFile(rulesCopy, readFile(rules()));
    ASSERT_EQ(::link(rulesCopy.c_str(), rulesLink.c_str()), 0);
    struct Case {
        std::string dump;
        std::string what;
    };
    const Case cases[] = {
        {rulesCopy, "the normalization rules file"},
        {rulesLink, "the normalization rules file"},
        {inFile, "the standard input"},
        {outFile, "the standard output"},
    };
    for (const Case& c : cases) {
        ToolSetup setup;
        setup.args = {"-s", "-u", c.dump, rulesCopy};
        const FileRun run = runWithFiles(setup, messages(), {inFile, outFile, ""});
        EXPECT_EQ(run.end.status, 1);
        EXPECT_EQ(run.err, prefix + c.what + ": " + c.dump + "\n");
        // Nothing was emptied.
        EXPECT_EQ(readFile(rulesCopy), readFile(rules()));
        if (c.dump == inFile) {
            EXPECT_EQ(readFile(inFile), messages());
        }
    }
}

TEST(ToolNotNormFileTest, CharacterDevicesStayAllowed) {
    // /dev/null is also the standard input here.
    ToolSetup setup;
    setup.args = {"-s", "-u", "/dev/null", rules()};
    setup.in = openPath("/dev/null", O_RDONLY);
    Pipe err;
    setup.err = err.write;
    const pid_t pid = startTool(setup);
    ::close(setup.in);
    err.closeWrite();
    EXPECT_EQ(readAll(err.read),
              "Normalized:     0 (0.00%)\nNot normalized: 0 (0.00%)\nTotal:          0\n");
    EXPECT_EQ(waitTool(pid).status, 0);
}

// A tool reading a file, its standard output a pipe that the test reads or leaves full.
struct FileFedTool {
    FileFedTool(const std::vector<std::string>& args, const std::string& inFile,
                std::vector<int> ignoredSignals = {}) {
        ToolSetup setup;
        setup.args = args;
        setup.ignoredSignals = std::move(ignoredSignals);
        setup.in = openPath(inFile, O_RDONLY);
        setup.out = out.write;
        pid = startTool(setup);
        ::close(setup.in);
        out.closeWrite();
    }
    Pipe out;
    pid_t pid = -1;
};

TEST(ToolStopSignalTest, EndsByTheSignalLeavingOnlyWholeLines) {
    // The tool blocks writing to a reader that waits; the signal comes while it writes or
    // normalizes. What it leaves is whole lines, in order, and it then ends by the signal.
    for (const int signal : {SIGTERM, SIGINT}) {
        const TempFile inTemp("in");
        const std::string& inFile = inTemp.path();
        const TempFile dumpTemp("dump.jsonl");
        const std::string& dump = dumpTemp.path();
        writeFile(inFile, repeated(messages(), 2000));
        FileFedTool tool({"-u", dump, rules()}, inFile);
        // Its first line shows the tool in its loop; then the pipe fills while nobody reads.
        const std::string first = readLine(tool.out.read);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(tool.pid, signal);
        const std::string got = first + readAll(tool.out.read);
        const ToolEnd end = waitTool(tool.pid);
        EXPECT_EQ(end.signal, signal);
        expectWholeLinesPrefix(got, repeated(events(), 2000));
        expectWholeLinesPrefix(readFile(dump), repeated(notNormalizedRecord(), 2000));
    }
}

// A tool reading a pipe that its producer keeps open, as a service would run it.
struct PipedTool {
    explicit PipedTool(const std::vector<std::string>& args, std::vector<int> ignoredSignals = {}) {
        ToolSetup setup;
        setup.args = args;
        setup.ignoredSignals = std::move(ignoredSignals);
        setup.in = in.read;
        setup.out = out.write;
        setup.err = err.write;
        pid = startTool(setup);
        in.closeRead();
        out.closeWrite();
        err.closeWrite();
    }
    Pipe in;
    Pipe out;
    Pipe err;
    pid_t pid = -1;
};

TEST(ToolProducerTest, AnswersEachLineBeforeWaitingForTheNext) {
    const std::vector<std::string> lines = linesOf(messages());
    const std::vector<std::string> eventLines = linesOf(events());
    PipedTool tool({"-s", rules()});
    for (size_t i = 0; i < 3; ++i) {
        writeText(tool.in.write, lines[i] + "\n");
        EXPECT_EQ(readLine(tool.out.read), eventLines[i] + "\n");
    }
    // A notice is answered at once too.
    writeText(tool.in.write, "not json\n");
    EXPECT_EQ(readLine(tool.err.read), kNotice);
    tool.in.closeWrite();
    EXPECT_EQ(readAll(tool.out.read), "");
    EXPECT_EQ(readAll(tool.err.read),
              "Normalized:     3 (100.00%)\nNot normalized: 0 (0.00%)\nTotal:          3\n");
    EXPECT_EQ(waitTool(tool.pid).status, 0);
}

// Exactly `size` bytes of the tool's answer; fewer when none come for a minute.
std::string readBytes(int fd, size_t size) {
    std::string bytes(size, '\0');
    size_t got = 0;
    while (got < size) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 60000) != 1) break;
        const ssize_t count = ::read(fd, bytes.data() + got, size - got);
        if (count <= 0) break;
        got += static_cast<size_t>(count);
    }
    EXPECT_EQ(got, size) << "the answer did not come whole";
    bytes.resize(got);
    return bytes;
}

// An example message with `count` members of its own added: past 256 KiB from 20,000 on.
std::string withMembers(const std::string& message, int count) {
    std::string members = "{";
    for (int i = 0; i < count; ++i) members += "\"k" + std::to_string(i) + "\":\"v\",";
    return members + message.substr(1);
}

TEST(ToolProducerTest, GivingBackTheMemoryOfLargeMessagesWhileWaitingKeepsEveryLine) {
    // The tool gives back what large messages took once no input has come for a while: here
    // after a large message, within a large line whose producer pauses, and after a large
    // message that is not normalized. Every line still gives what it gives alone.
    const std::vector<std::string> lines = linesOf(messages());
    const std::string first = withMembers(lines[0], 24000);
    const std::string cut = withMembers(lines[2], 24000);
    const std::string notNormalized = withMembers(lines[6], 24000);
    const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(600)); };
    for (const bool dumped : {false, true}) {
        SCOPED_TRACE(dumped ? "with the not-normalized file" : "events only");
        const TempFile dumpTemp("dump.jsonl");
        const std::string& dump = dumpTemp.path();
        const std::vector<std::string> args = rulesArgs(rules(), dumped ? dump : "");
        const auto alone = [&](const std::string& line) { return runTool(args, line + "\n"); };
        const std::string firstEvent = alone(first).out;
        const std::string cutEvent = alone(cut).out;
        ASSERT_EQ(alone(notNormalized).out, "");
        const std::string dumpAlone = dumped ? readFile(dump) : "";
        const std::string lastEvent = alone(lines[1]).out;

        PipedTool tool(args);
        writeText(tool.in.write, first + "\n");
        EXPECT_EQ(readBytes(tool.out.read, firstEvent.size()), firstEvent);
        writeText(tool.in.write, cut.substr(0, cut.size() / 2));
        pause();
        writeText(tool.in.write, cut.substr(cut.size() / 2) + "\n");
        EXPECT_EQ(readBytes(tool.out.read, cutEvent.size()), cutEvent);
        pause();
        writeText(tool.in.write, notNormalized + "\n");
        pause();
        writeText(tool.in.write, lines[1] + "\n");
        EXPECT_EQ(readBytes(tool.out.read, lastEvent.size()), lastEvent);
        tool.in.closeWrite();
        EXPECT_EQ(readAll(tool.out.read), "");
        EXPECT_EQ(readAll(tool.err.read), "");
        EXPECT_EQ(waitTool(tool.pid).status, 0);
        if (dumped) {
            EXPECT_EQ(readFile(dump), dumpAlone);
        }
    }
}

// The resident memory of a process in MB, from /proc.
double residentMegabytes(pid_t pid) {
    std::istringstream status(readFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
    }
    return 0;
}

TEST(ToolProducerTest, ALargeMessageLeavesNoMemoryHeldWhileTheToolWaits) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps freed memory whatever the tool gives back";
#endif
    const std::string large = withMembers(linesOf(messages())[0], 160000);
    for (const bool dumped : {false, true}) {
        SCOPED_TRACE(dumped ? "with the not-normalized file" : "events only");
        const TempFile dumpTemp("dump.jsonl");
        const std::vector<std::string> args = rulesArgs(rules(), dumped ? dumpTemp.path() : "");
        const std::string event = runTool(args, large + "\n").out;
        PipedTool tool(args);
        writeText(tool.in.write, large + "\n");
        EXPECT_EQ(readBytes(tool.out.read, event.size()), event);
        // The producer keeps its end open and sends nothing more.
        double resident = residentMegabytes(tool.pid);
        for (int wait = 0; wait < 100 && resident >= 16; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            resident = residentMegabytes(tool.pid);
        }
        EXPECT_LT(resident, 16);
        tool.in.closeWrite();
        EXPECT_EQ(waitTool(tool.pid).status, 0);
    }
}

TEST(ToolStopSignalTest, StopsAToolWaitingForInput) {
    for (const int signal : {SIGTERM, SIGINT}) {
        PipedTool tool({"-s", rules()});
        writeText(tool.in.write, linesOf(messages())[0] + "\n");
        EXPECT_EQ(readLine(tool.out.read), linesOf(events())[0] + "\n");
        // The tool is waiting in its read now; the producer keeps the pipe open.
        ::kill(tool.pid, signal);
        EXPECT_EQ(waitTool(tool.pid).signal, signal);
        EXPECT_EQ(readAll(tool.out.read), "");
        EXPECT_EQ(readAll(tool.err.read), "");
    }
}

TEST(ToolStopSignalTest, EndsABenchmarkBetweenTwoRepetitions) {
    // A count that keeps one message busy for hours. The notice made before the message goes
    // out; the measurement the signal cuts short gives no line.
    for (const int signal : {SIGTERM, SIGINT}) {
        PipedTool tool({"-b", "100000000", rules()});
        writeText(tool.in.write, "not json\n");
        // The notice shows the tool in its loop, its handlers installed.
        EXPECT_EQ(readLine(tool.err.read), kNotice);
        writeText(tool.in.write, linesOf(messages())[0] + "\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(tool.pid, signal);
        const std::optional<ToolEnd> end = waitToolFor(tool.pid, std::chrono::seconds(30));
        ASSERT_TRUE(end) << "the benchmark went on after the signal";
        EXPECT_EQ(end->signal, signal);
        EXPECT_EQ(readAll(tool.out.read), "");
        EXPECT_EQ(readAll(tool.err.read), "");
    }
}

TEST(ToolStopSignalTest, ASecondSignalOfEitherKindEndsARunBlockedOnAFullPipe) {
    // Nobody reads the output after its first line: the pipe fills and the tool blocks in a
    // write. The first signal leaves it waiting to write what it gathered; a second one of the
    // other kind ends it, by that second signal, in normal and benchmark runs alike.
    const TempFile inTemp("in");
    writeFile(inTemp.path(), repeated(messages(), 2000));
    const std::vector<std::string> normal = {rules()};
    const std::vector<std::string> benchmark = {"-b", "1", rules()};
    for (const std::vector<std::string>* args : {&normal, &benchmark}) {
        for (const auto& [first, second] : {std::pair{SIGINT, SIGTERM}, {SIGTERM, SIGINT}}) {
            SCOPED_TRACE((args == &normal ? "normal run, " : "benchmark, ") +
                         std::string(strsignal(first)) + " then " + strsignal(second));
            FileFedTool tool(*args, inTemp.path());
            readLine(tool.out.read);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ::kill(tool.pid, first);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ::kill(tool.pid, second);
            const std::optional<ToolEnd> end = waitToolFor(tool.pid, std::chrono::seconds(30));
            ASSERT_TRUE(end) << "the tool stayed blocked after the second signal";
            EXPECT_EQ(end->signal, second);
        }
    }
}

TEST(ToolStopSignalTest, ASignalIgnoredAtStartStaysIgnored) {
    // A shell starts a background job with SIGINT ignored, so that a Ctrl-C meant for the
    // foreground passes it by. Such a signal leaves the tool going, also once the other one has
    // come; the other one ends it as ever.
    const TempFile inTemp("in");
    writeFile(inTemp.path(), repeated(messages(), 2000));
    const std::vector<std::string> lines = linesOf(messages());
    const std::vector<std::string> eventLines = linesOf(events());
    for (const auto& [ignored, stop] : {std::pair{SIGINT, SIGTERM}, {SIGTERM, SIGINT}}) {
        SCOPED_TRACE(std::string(strsignal(ignored)) + " ignored");
        {
            // Waiting for input, the tool takes the ignored signal and answers the next line.
            PipedTool tool({rules()}, {ignored});
            writeText(tool.in.write, lines[0] + "\n");
            EXPECT_EQ(readLine(tool.out.read), eventLines[0] + "\n");
            ::kill(tool.pid, ignored);
            writeText(tool.in.write, lines[1] + "\n");
            EXPECT_EQ(readLine(tool.out.read), eventLines[1] + "\n");
            ::kill(tool.pid, stop);
            const std::optional<ToolEnd> end = waitToolFor(tool.pid, std::chrono::seconds(30));
            ASSERT_TRUE(end) << "the other signal did not end the tool";
            EXPECT_EQ(end->signal, stop);
        }
        // Blocked on a full pipe after the stop signal, the tool takes the ignored one too, and
        // ends by the first once what it gathered is read.
        FileFedTool tool({rules()}, inTemp.path(), {ignored});
        const std::string first = readLine(tool.out.read);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(tool.pid, stop);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(tool.pid, ignored);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        int waitStatus = 0;
        EXPECT_EQ(::waitpid(tool.pid, &waitStatus, WNOHANG), 0)
            << "the ignored signal ended the tool";
        expectWholeLinesPrefix(first + readAll(tool.out.read), repeated(events(), 2000));
        const std::optional<ToolEnd> end = waitToolFor(tool.pid, std::chrono::seconds(30));
        ASSERT_TRUE(end);
        EXPECT_EQ(end->signal, stop);
    }
}

// Rules whose every line takes long to normalize: a date, then a REST that the formula runs
// "replace" over `replaces` times; a line with "skip" after its date is not normalized.
std::string slowRules(int replaces) {
    const std::string replace =
        R"({"type":"StAssign","lvalue":"$t","rvalue":{"type":"Builtin","name":"replace","args":[)"
        R"({"type":"Variable","name":"$text"},{"type":"String","value":"q"},)"
        R"({"type":"String","value":"?"},{"type":"Number","value":0}]}})";
    std::string statements = replace;
    for (int i = 1; i < replaces; ++i) statements += "," + replace;
    const auto end = [&](int id, const std::string& last) {
        return R"({"id":)" + std::to_string(id) +
               R"(,"token":"END","formula":{"type":"StatementList","substatements":[)" +
               statements + last + "]}}";
    };
    return R"({"_build_info":{"version":"1.0.0","taxonomy_version":"1.0"},"vertices":[)"
           R"({"id":1,"token":"BEGIN"},{"id":2,"token":"FORMAT","value":"TEXT"},)"
           R"({"id":3,"token":"DATETIME_ISO8601","reference":"time"},)"
           R"({"id":4,"token":"WORD","value":"skip"},)"
           R"({"id":5,"token":"REST","reference":"$text"},)" +
           end(6, "") + R"(,{"id":7,"token":"REST","reference":"$text"},)" +
           end(8, R"(,{"type":"StUnknown"})") +
           R"(],"adjacency_list":[{"vertex_id":1,"adjacent_vertices":[2]},)"
           R"({"vertex_id":2,"adjacent_vertices":[3]},{"vertex_id":3,"adjacent_vertices":[4,5]},)"
           R"({"vertex_id":4,"adjacent_vertices":[7]},{"vertex_id":5,"adjacent_vertices":[6]},)"
           R"({"vertex_id":7,"adjacent_vertices":[8]}],"root_vertex":1})";
}

TEST(ToolBenchmarkTest, TheLineOfALongMeasurementGoesOutBeforeTheNextMessageIsNormalized) {
    // Raw lines from a file, all in the tool's first read, each normalized in about half a
    // second here (about a second under the sanitizers). The first line goes out as soon as its
    // message is measured, before the second message is normalized: the second's not-normalized
    // record, made after that normalization, is not out yet when the line is. SIGHUP, which ends
    // the tool at once, keeps the line.
    const TempFile rulesTemp("rules.json");
    writeFile(rulesTemp.path(), slowRules(100));
    const std::string text(30000, 'a');
    const TempFile inTemp("in");
    writeFile(inTemp.path(), "2026-12-15T10:00:00Z " + text + "\n2026-12-15T10:00:01Z skip " +
                                 text + "\n2026-12-15T10:00:02Z " + text + "\n");
    const TempFile dumpTemp("dump.jsonl");
    FileFedTool tool({"-r", "--mime", "TEXT", "-b", "1", "-u", dumpTemp.path(), rulesTemp.path()},
                     inTemp.path());
    const std::string first = readLine(tool.out.read);
    const std::string recordsThen = readFile(dumpTemp.path());
    ::kill(tool.pid, SIGHUP);
    const std::optional<ToolEnd> end = waitToolFor(tool.pid, std::chrono::seconds(30));
    ASSERT_TRUE(end);
    EXPECT_EQ(end->signal, SIGHUP);
    EXPECT_TRUE(recordsThen.empty()) << "the second message's record came with the first line";
    const std::string got = first + readAll(tool.out.read);
    EXPECT_EQ(got.rfind("{\"eps\":", 0), 0u) << got.substr(0, 100);
    EXPECT_NE(got.find(",\"normalized\":{"), std::string::npos);
    EXPECT_NE(got.find("\"time\":\"2026-12-15T10:00:00Z\""), std::string::npos);
    EXPECT_EQ(got.find('\n'), got.size() - 1) << "not exactly one whole line";
}

TEST(ToolBenchmarkTest, WhatCameBeforeGoesOutDuringALongMeasurement) {
    // Five messages from a file, all in the tool's first read: the first is measured in a second
    // or so, each of the others, of 5,000 members, would take many minutes. The first line goes
    // out, and within a tenth of a second of the second message's measurement so does that
    // message's not-normalized record, made before it. SIGHUP, which ends the tool at once,
    // leaves both.
    const TempFile inTemp("in");
    const TempFile dumpTemp("dump.jsonl");
    const std::vector<std::string> lines = linesOf(messages());
    const std::string notNormalized = withMembers(lines[6], 5000);
    writeFile(inTemp.path(),
              "{}\n" + notNormalized + "\n" + repeated(withMembers(lines[0], 5000) + "\n", 3));
    FileFedTool tool({"-b", "1000000", "-u", dumpTemp.path(), rules()}, inTemp.path());
    pollfd ready{tool.out.read, POLLIN, 0};
    const bool lineCame = ::poll(&ready, 1, 60000) == 1;
    EXPECT_TRUE(lineCame) << "no line came within a minute";
    const TempFile aloneTemp("alone.jsonl");
    runTool({"-u", aloneTemp.path(), rules()}, notNormalized + "\n");
    const std::string records = "{}\n" + readFile(aloneTemp.path());
    // Without its first line the tool is not waited for, but ended all the same.
    for (int wait = 0; lineCame && wait < 600 && readFile(dumpTemp.path()) != records; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(tool.pid, SIGHUP);
    const std::optional<ToolEnd> end = waitToolFor(tool.pid, std::chrono::seconds(30));
    ASSERT_TRUE(end);
    EXPECT_EQ(end->signal, SIGHUP);
    const std::string got = readAll(tool.out.read);
    const size_t rate = got.find(',');
    ASSERT_NE(rate, std::string::npos) << got;
    EXPECT_EQ(got.substr(0, 7) + "N" + got.substr(rate), "{\"eps\":N,\"raw\":{}}\n");
    EXPECT_EQ(readFile(dumpTemp.path()), records);
}

// What a run writes with standard output and standard error on one file, as `2>&1` would give.
std::string runOnOneDescriptor(const std::vector<std::string>& args, const std::string& input) {
    const TempFile sharedTemp("shared");
    const std::string& shared = sharedTemp.path();
    const TempFile inTemp("in");
    const std::string& inFile = inTemp.path();
    writeFile(inFile, input);
    ToolSetup setup;
    setup.args = args;
    setup.in = openPath(inFile, O_RDONLY);
    setup.out = openPath(shared, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND);
    setup.err = setup.out;
    EXPECT_EQ(waitTool(startTool(setup)).status, 0);
    ::close(setup.in);
    ::close(setup.out);
    const std::string text = readFile(shared);
    return text;
}

TEST(ToolDescriptorTest, NoticesEventsAndStatisticsKeepTheirOrderOnOneDescriptor) {
    const std::vector<std::string> lines = linesOf(messages());
    const std::vector<std::string> eventLines = linesOf(events());
    EXPECT_EQ(runOnOneDescriptor({"-s", rules()}, lines[0] + "\nnot json\n" + lines[1] + "\n[]\n"),
              eventLines[0] + "\n" + kNotice + eventLines[1] + "\n" + kNotice +
                  "Normalized:     2 (100.00%)\nNot normalized: 0 (0.00%)\n"
                  "Total:          2\n");
}

TEST(ToolDescriptorTest, TheXmlLibrarysReportsKeepTheirPlaceAmongTheEvents) {
    // A broken XML body between two good ones: the library's lines stand between the two events
    // when both streams share one file, worded as when standard error is a file of its own.
    const std::string good = linesOf(readFile(examplePath("xml/messages.jsonl")))[0] + "\n";
    const std::string event = linesOf(readFile(examplePath("xml/events.jsonl")))[0] + "\n";
    const std::string input = good +
                              R"({"mime":"text/xml","body":"<a><b></a>"})"
                              "\n" +
                              good;
    ToolSetup setup;
    setup.args = {examplePath("xml/rules.json")};
    const FileRun apart = runWithFiles(setup, input);
    EXPECT_EQ(apart.out, event + event);
    EXPECT_EQ(apart.err,
              "Entity: line 1: parser error : Opening and ending tag mismatch: b line 1 and a\n"
              "<a><b></a>\n"
              "          ^\n");
    EXPECT_EQ(runOnOneDescriptor(setup.args, input), event + apart.err + event);
}

// The example messages, `count` of them, each with its own "uuid" and a "pad" member that reaches
// its event: mostly short, some of a few kilobytes, and every twentieth longer than PIPE_BUF.
std::string paddedMessages(const std::string& name, int count) {
    const std::vector<std::string> lines = linesOf(messages());
    std::string text;
    for (int i = 0; i < count; ++i) {
        const size_t pad = i % 20 == 0  ? PIPE_BUF + 1000 + i % 3000
                           : i % 20 < 4 ? 1000 + i % 2500
                                        : i % 300;
        text += "{\"uuid\":\"" + name + "-" + std::to_string(i) + "\",\"pad\":\"" +
                std::string(pad, 'v') + "\"," + lines[i % lines.size()].substr(1) + "\n";
    }
    return text;
}

TEST(ToolSharedPipeTest, EveryLineOfAtMostPipeBufStaysWholeAmongFourWriters) {
    // Four processes write their events into one pipe, as producers into a log shipper's FIFO.
    // A write of at most PIPE_BUF bytes is never split by another writer's, so every such event
    // arrives whole, once; a longer one may be split by the others' writes, which then stand
    // inside it: the event that follows its first part on that line is still whole.
    constexpr int kWriters = 4;
    Pipe pipe;
    std::vector<pid_t> pids;
    std::vector<TempFile> inFiles;
    std::map<std::string, int> shortEvents;  // each event of at most PIPE_BUF bytes: 1
    size_t expectedBytes = 0;
    for (int writer = 0; writer < kWriters; ++writer) {
        const std::string input = paddedMessages("w" + std::to_string(writer), 8000);
        ToolSetup alone;
        alone.args = {rules()};
        const std::string events = runWithFiles(alone, input).out;
        expectedBytes += events.size();
        for (const std::string& event : linesOf(events)) {
            if (event.size() + 1 <= PIPE_BUF) shortEvents[event] = 0;
        }
        inFiles.emplace_back("in" + std::to_string(writer));
        writeFile(inFiles.back().path(), input);
        ToolSetup setup;
        setup.args = {rules()};
        setup.in = openPath(inFiles.back().path(), O_RDONLY);
        setup.out = pipe.write;
        pids.push_back(startTool(setup));
        ::close(setup.in);
    }
    ASSERT_GT(shortEvents.size(), 20000u);
    pipe.closeWrite();
    const std::string got = readAll(pipe.read);
    for (const pid_t pid : pids) EXPECT_EQ(waitTool(pid).status, 0);

    EXPECT_EQ(got.size(), expectedBytes);
    for (const std::string& line : linesOf(got)) {
        // A whole event, or the end of a line that begins inside a split long one.
        for (size_t begin = line.find('{'); begin != std::string::npos;
             begin = line.find('{', begin + 1)) {
            const auto found = shortEvents.find(line.substr(begin));
            if (found != shortEvents.end()) {
                ++found->second;
                break;
            }
        }
    }
    size_t notOnce = 0;
    for (const auto& [event, seen] : shortEvents) notOnce += seen != 1;
    EXPECT_EQ(notOnce, 0u) << "of " << shortEvents.size() << " events";
}

}  // namespace
}  // namespace zv::siem::brennick::testing
