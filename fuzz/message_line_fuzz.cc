// The whole per-line path as the tool runs it, over the rules in fuzz/rules/: the input's first
// line is the command line's options (split at blanks; the rules file is given by the target),
// the rest is standard input. The options are parsed by the tool's own parser, lines are read by
// its line reader, wrapped (raw mode) or read as JSON, normalized by the basic or tracing runner
// and handed to the aspects that the options ask for, through output buffers as the tool's.
// Standard output and the not-normalized file are in-memory files, never a path from the input.
// Every event, benchmark and not-normalized line must read back as one JSON object, and the
// statistics must count exactly the lines written. The run's messages are then handed to the
// aspects again, as the run handed them, with standard output and the not-normalized file sharing
// one pipe, whose writes hold whole lines: what comes out of the pipe must be the same lines, each
// whole.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "brennick/src/aspects.h"
#include "brennick/src/line_reader.h"
#include "brennick/src/options.h"
#include "brennick/src/output_buffer.h"
#include "brennick/src/raw_message.h"
#include "fuzz_check.h"
#include "normalizer/normalizer_runner.h"
#include "normalizer/rules/load_rules.h"
#include "values/json_reader.h"

namespace brennick = zv::siem::brennick;
namespace normalizer = zv::siem::normalizer;
using zv::siem::utils::Dynamic;

namespace {

// Benchmark mode normalizes every message this many more times at most, whatever it is asked.
constexpr uint64_t kMaxIterations = 2;
// Small blocks, so that lines cross the reader's block boundaries and its buffer grows.
constexpr size_t kLineReaderBlock = 16;

// An anonymous in-memory file: the standard input or output of one run, or the not-normalized
// file.
class MemoryFile {
  public:
    explicit MemoryFile(const char* name) : fd_(memfd_create(name, 0)) {
        if (fd_ < 0) {
            std::perror("memfd_create");
            std::abort();
        }
    }

    int fd() const { return fd_; }
    std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

    // Replaces the content with the bytes and rewinds.
    void hold(std::string_view bytes) {
        if (ftruncate(fd_, 0) != 0 || lseek(fd_, 0, SEEK_SET) != 0) std::abort();
        size_t written = 0;
        while (written < bytes.size()) {
            const ssize_t n = write(fd_, bytes.data() + written, bytes.size() - written);
            if (n <= 0) std::abort();
            written += static_cast<size_t>(n);
        }
        if (lseek(fd_, 0, SEEK_SET) != 0) std::abort();
    }

    std::string content() const {
        std::string bytes;
        char block[4096];
        for (off_t offset = 0;;) {
            const ssize_t n = pread(fd_, block, sizeof block, offset);
            if (n < 0) std::abort();
            if (n == 0) return bytes;
            bytes.append(block, static_cast<size_t>(n));
            offset += n;
        }
    }

  private:
    int fd_;
};

// A thread kept for the whole fuzzing run that drains one pipe at a time, each to its end. It is
// started once because under the sanitizers a new thread costs more than an input's two runs (its
// stack and the stack's shadow are mapped, cleared and unmapped each time).
class PipeReader {
  public:
    PipeReader() : thread_([this] { serve(); }) {}
    ~PipeReader() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;

    // Calls write(fd) with the write end of a new pipe and returns every byte that came out of the
    // pipe. The pipe ends when its last write end closes: write must close any descriptor it opens
    // on the pipe before it returns.
    template <class Write>
    std::string collect(Write&& write) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) std::abort();
        std::string bytes;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            fd_ = fds[0];
            bytes_ = &bytes;
        }
        changed_.notify_all();
        write(fds[1]);
        close(fds[1]);
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return fd_ < 0; });
        }
        close(fds[0]);
        return bytes;
    }

  private:
    void serve() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return stopping_ || fd_ >= 0; });
            if (fd_ < 0) return;
            const int fd = fd_;
            std::string& bytes = *bytes_;
            lock.unlock();
            char block[4096];
            for (ssize_t n; (n = read(fd, block, sizeof block)) > 0;) {
                bytes.append(block, static_cast<size_t>(n));
            }
            lock.lock();
            fd_ = -1;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    int fd_ = -1;  // the read end being drained, or -1 between pipes
    std::string* bytes_ = nullptr;
    bool stopping_ = false;
    std::thread thread_;  // last: starts once the members above are made
};

// The messages of a run in the order the aspects were handed them, and where the run wrote out the
// whole lines gathered: enough for a second run to make the same writes without reading or
// normalizing again.
struct RunRecord {
    struct Message {
        Dynamic::Dictionary input;  // as read; the event itself when the run did not keep the input
        Dynamic::Dictionary event;  // the normalized copy when the run kept the input
        bool normalized = false;
    };
    std::vector<Message> messages;
    std::vector<size_t> writeOuts;  // for each write-out, the number of messages handed before it
};

struct Runners {
    normalizer::LoadedRules rules = normalizer::loadNormalizationRules(BRENNICK_FUZZ_LINE_RULES);
    normalizer::NormalizerRunner basic = normalizer::makeBasicRunner(rules);
    std::ostringstream traceOut;
    normalizer::NormalizerRunner tracing = normalizer::makeTracingRunner(rules, traceOut);
};

// The options line split at blanks, behind the executable's name and the rules file.
std::vector<std::string> arguments(std::string_view optionsLine) {
    std::vector<std::string> args = {"brennick", BRENNICK_FUZZ_LINE_RULES};
    size_t at = 0;
    while (at < optionsLine.size()) {
        const size_t blank = std::min(optionsLine.find(' ', at), optionsLine.size());
        if (blank > at) args.emplace_back(optionsLine.substr(at, blank - at));
        at = blank + 1;
    }
    return args;
}

// What the tool would refuse or answer without reading input ends the input here too.
bool parseOptions(std::string_view optionsLine, brennick::CliOptions& options) {
    const std::vector<std::string> args = arguments(optionsLine);
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    const brennick::Parser parser = brennick::makeCommandLineParser(options);
    try {
        if (!parser.parse(static_cast<int>(argv.size()), argv.data())) return false;
    } catch (const std::exception&) {
        return false;  // an option value refused by its handler ("Unknown mime type: ...")
    }
    if (options.help || options.version || options.verboseVersion) return false;
    return !(options.raw && options.mime.empty());
}

// An aspect reads the input message after the event is made from it: the event is a copy.
bool keepsInput(const brennick::CliOptions& options) {
    return !options.notNormFile.empty() || options.mode == brennick::RunMode::Benchmark;
}

void writeOut(brennick::OutputBuffer& standardOutput, brennick::OutputBuffer* notNormalizedFile) {
    standardOutput.writeOut();
    if (notNormalizedFile != nullptr) notNormalizedFile->writeOut();
}

// The tool's line loop: every line wrapped or read, a copy normalized when an aspect reads the
// input message afterwards, and the outcome handed to the aspects. The whole lines gathered go
// out before every read of the input. The messages and write-outs are kept in `record`.
void runLines(const brennick::CliOptions& options, normalizer::NormalizerRunner& runner,
              brennick::AspectList& aspects, int inputFd, brennick::OutputBuffer& standardOutput,
              brennick::OutputBuffer* notNormalizedFile, RunRecord& record) {
    const bool keepInput = keepsInput(options);
    brennick::LineReader reader(inputFd, kLineReaderBlock, [&] {
        writeOut(standardOutput, notNormalizedFile);
        // Of write-outs with no message handed between them only the first writes anything.
        if (record.writeOuts.empty() || record.writeOuts.back() != record.messages.size()) {
            record.writeOuts.push_back(record.messages.size());
        }
        return true;
    });
    std::string_view line;
    while (reader.next(line)) {
        Dynamic message;
        if (options.raw) {
            message = Dynamic(brennick::wrapRawMessageObject(line, options.mime, options.tag));
        } else {
            Dynamic seed;
            message = zv::siem::utils::parseJson(line.data(), line.size(), seed, true);
        }
        if (message.kind() != Dynamic::DICTIONARY) continue;
        Dynamic::Dictionary& input = message.asDictionary();
        if (!keepInput) {
            const bool normalized =
                runner.normalize(input) == normalizer::NormalizationStatus::Normalized;
            if (normalized) {
                brennick::notifyAspectsNormalized(aspects, input, input);
            } else {
                brennick::notifyAspectsNotNormalized(aspects, input);
            }
            record.messages.push_back({std::move(input), Dynamic::Dictionary(), normalized});
            continue;
        }
        Dynamic::Dictionary event = input;
        const bool normalized =
            runner.normalize(event) == normalizer::NormalizationStatus::Normalized;
        if (normalized) {
            brennick::notifyAspectsNormalized(aspects, input, event);
        } else {
            brennick::notifyAspectsNotNormalized(aspects, input);
        }
        record.messages.push_back({std::move(input), std::move(event), normalized});
    }
}

// The recorded messages handed to the aspects again, with the whole lines written out where the
// recorded run wrote them out.
void replayLines(const brennick::CliOptions& options, const RunRecord& record,
                 brennick::AspectList& aspects, brennick::OutputBuffer& standardOutput,
                 brennick::OutputBuffer* notNormalizedFile) {
    const bool keepInput = keepsInput(options);
    size_t nextWriteOut = 0;
    for (size_t handed = 0;; ++handed) {
        while (nextWriteOut < record.writeOuts.size() && record.writeOuts[nextWriteOut] == handed) {
            writeOut(standardOutput, notNormalizedFile);
            ++nextWriteOut;
        }
        if (handed == record.messages.size()) return;
        const RunRecord::Message& message = record.messages[handed];
        if (message.normalized) {
            brennick::notifyAspectsNormalized(aspects, message.input,
                                              keepInput ? message.event : message.input);
        } else {
            brennick::notifyAspectsNotNormalized(aspects, message.input);
        }
    }
}

// Every line of the text reads as one JSON object; returns their number.
uint64_t checkObjectLines(const std::string& text, const char* what) {
    uint64_t count = 0;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos) zv::siem::fuzz::failCheck(what, "an unterminated line", text);
        Dynamic seed;
        const Dynamic value = zv::siem::utils::parseJson(text.data() + at, end - at, seed, false);
        if (value.kind() != Dynamic::DICTIONARY) {
            zv::siem::fuzz::failCheck(what, "a line that is no JSON object",
                                      std::string_view(text).substr(at, end - at));
        }
        ++count;
        at = end + 1;
    }
    return count;
}

// The lines of the text, sorted: the lines two writers left in one pipe, in whatever order their
// writes came, compare with those they left in files of their own.
std::vector<std::string_view> sortedLines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The count after the label in the statistics text.
uint64_t statistic(const std::string& statistics, const char* label) {
    const size_t at = statistics.find(label);
    if (at == std::string::npos)
        zv::siem::fuzz::failCheck("statistics lack a line", label, statistics);
    return std::strtoull(statistics.c_str() + at + std::string_view(label).size(), nullptr, 10);
}

// One run with the aspects that the options ask for: standard output to `outputFd`, the
// not-normalized file (when the options ask for one) opened at `notNormalizedPath`, the statistics
// (when asked) into `statistics`. handLines(runner, aspects, standardOutput, notNormalizedFile)
// hands the messages to the aspects.
template <class HandLines>
void runOnce(const brennick::CliOptions& options, Runners& runners, int outputFd,
             const std::string& notNormalizedPath, std::ostringstream& statistics,
             HandLines&& handLines) {
    runners.traceOut.str(std::string());
    normalizer::NormalizerRunner& runner =
        options.mode == brennick::RunMode::Trace ? runners.tracing : runners.basic;
    brennick::OutputBuffer standardOutput(outputFd, "standard output");
    std::unique_ptr<brennick::OutputBuffer> notNormalizedFile;
    brennick::AspectList aspects;
    if (options.stat) brennick::addAspect(aspects, brennick::CollectStatisticsAspect(statistics));
    if (!options.notNormFile.empty()) {
        notNormalizedFile = brennick::openOutputFile(notNormalizedPath);
        brennick::addAspect(aspects, brennick::DumpNotNormalizedMsgsAspect(*notNormalizedFile));
    }
    if (options.mode == brennick::RunMode::Normal) {
        brennick::addAspect(aspects, brennick::PrintAllNormalizedMsgsAspect(standardOutput));
    } else if (options.mode == brennick::RunMode::Benchmark) {
        brennick::addAspect(
            aspects, brennick::MeasureEpsAspect(runner, options.iterations, standardOutput, [&] {
                writeOut(standardOutput, notNormalizedFile.get());
            }));
    }
    handLines(runner, aspects, standardOutput, notNormalizedFile.get());
    brennick::notifyAspectsFinish(aspects);
    standardOutput.writeOutAll();
    if (notNormalizedFile != nullptr) notNormalizedFile->close();
}

// The recorded run made again with standard output and the not-normalized file writing into one
// pipe, which the reader drains: the same lines must come out, each whole. Benchmark lines carry a
// rate, so the second run times nothing and of its lines only the number is compared, each read
// as an object; lines equal to the files' are whole objects already.
void checkSharedPipe(const brennick::CliOptions& options, Runners& runners, PipeReader& reader,
                     const RunRecord& record, const std::string& lines) {
    brennick::CliOptions untimed = options;
    untimed.iterations = 0;
    const std::string got = reader.collect([&](int fd) {
        std::ostringstream statistics;
        runOnce(
            untimed, runners, fd, "/proc/self/fd/" + std::to_string(fd), statistics,
            [&](normalizer::NormalizerRunner&, brennick::AspectList& aspects,
                brennick::OutputBuffer& standardOutput, brennick::OutputBuffer* notNormalizedFile) {
                replayLines(untimed, record, aspects, standardOutput, notNormalizedFile);
            });
    });
    const std::vector<std::string_view> expected = sortedLines(lines);
    const std::vector<std::string_view> piped = sortedLines(got);
    if (options.mode == brennick::RunMode::Benchmark) {
        checkObjectLines(got, "the shared pipe");
        if (piped.size() == expected.size()) return;
    } else if (piped == expected) {
        return;
    }
    zv::siem::fuzz::failCheck("the shared pipe's lines differ from the files'", got, lines);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Runners runners;
    static MemoryFile input("brennick-fuzz-input");
    static MemoryFile output("brennick-fuzz-output");
    static MemoryFile notNormalized("brennick-fuzz-not-normalized");
    static PipeReader pipeReader;

    const std::string_view bytes = zv::siem::fuzz::bytesOf(data, size);
    const size_t lineEnd = std::min(bytes.find('\n'), bytes.size());
    brennick::CliOptions options;
    if (!parseOptions(bytes.substr(0, lineEnd), options)) return 0;
    options.iterations = std::min(options.iterations, kMaxIterations);
    input.hold(bytes.substr(std::min(lineEnd + 1, bytes.size())));

    output.hold(std::string_view());
    std::ostringstream statistics;
    RunRecord record;
    runOnce(options, runners, output.fd(), notNormalized.path(), statistics,
            [&](normalizer::NormalizerRunner& runner, brennick::AspectList& aspects,
                brennick::OutputBuffer& standardOutput, brennick::OutputBuffer* notNormalizedFile) {
                runLines(options, runner, aspects, input.fd(), standardOutput, notNormalizedFile,
                         record);
            });
    const std::string out = output.content();

    const uint64_t outLines = checkObjectLines(out, "standard output");
    const uint64_t notNormalizedLines =
        options.notNormFile.empty() ? 0 : checkObjectLines(notNormalized.content(), "the -u file");
    if (options.stat) {
        const uint64_t normalizedCount = statistic(statistics.str(), "Normalized:");
        const uint64_t total = statistic(statistics.str(), "Total:");
        if (options.mode == brennick::RunMode::Normal && normalizedCount != outLines) {
            zv::siem::fuzz::failCheck("events printed differ from the normalized count", out,
                                      statistics.str());
        }
        if (!options.notNormFile.empty() && total - normalizedCount != notNormalizedLines) {
            zv::siem::fuzz::failCheck("-u lines differ from the not-normalized count",
                                      notNormalized.content(), statistics.str());
        }
        if (options.mode == brennick::RunMode::Benchmark && outLines != total) {
            zv::siem::fuzz::failCheck("benchmark lines differ from the message count", out,
                                      statistics.str());
        }
        const std::string trace = runners.traceOut.str();
        if (options.mode == brennick::RunMode::Trace &&
            static_cast<uint64_t>(std::count(trace.begin(), trace.end(), '\n')) != total) {
            zv::siem::fuzz::failCheck("trace lines differ from the message count", trace,
                                      statistics.str());
        }
    }
    checkSharedPipe(options, runners, pipeReader, record,
                    options.notNormFile.empty() ? out : out + notNormalized.content());
    return 0;
}
