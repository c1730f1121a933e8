// The brennick executable: parses the command line, answers help and version requests, refuses
// incomplete command lines and a not-normalized file that is one of the tool's own files, loads
// the rules, and runs the line loop over standard input: every line becomes a message (a raw line
// is wrapped straight into one, a JSON line is read into one), the message is normalized, and the
// outcome goes to the aspects. Output goes out in batches of whole lines: events, trace and
// benchmark lines, notices and not-normalized records are gathered per destination and written
// before every read of standard input (so a producer waiting for an answer gets it), when a batch
// reaches 64 KiB, before the other standard stream's lines (so the two keep their order on one
// terminal), at the end, on the way out of an error, and in a benchmark as MeasureEpsAspect says
// (at once after a long measurement). A failed write ends the run like any other error. SIGTERM
// and SIGINT, unless ignored at start, end the loop after the current line; the output is written
// out and the process then ends by the signal, or at once by a second one of either kind. Exit
// status 0 at the end of input, 1 for a command-line error or any error raised on the way, which
// one handler at the top reports.
#include <malloc.h>
#include <unistd.h>

#include <ctime>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "brennick/src/aspects.h"
#include "brennick/src/descriptors.h"
#include "brennick/src/line_reader.h"
#include "brennick/src/options.h"
#include "brennick/src/output_buffer.h"
#include "brennick/src/raw_message.h"
#include "brennick/src/stop_signals.h"
#include "normalizer/normalizer_runner.h"
#include "normalizer/rules/load_rules.h"
#include "values/json_reader.h"

namespace zv::siem::brennick {

using utils::Dynamic;

namespace {

constexpr char kCommandLineError[] = "Error in command line: ";
constexpr char kInvalidInput[] = "Invalid input message type, check the -r option.";
// A line at least this long is an unusually large message. The memory that its members took is
// given back once a line of ordinary size follows, not after each: a stream of large messages
// reuses it from one to the next, as ordinary ones do. It is also given back when no input has
// come for kQuietSpell while large messages hold it, so that a tool left waiting does not hold it
// all the while; a producer that is only slower than the tool refills the pipe well within that.
constexpr size_t kLargeMessageBytes = LineReader::kBlockSize;
constexpr timespec kQuietSpell = {0, 250'000'000};

// Where the tool writes: standard output (events, trace and benchmark lines, help and version),
// standard error (notices, statistics and errors; std::cerr writes through it while this object
// lives) and, when asked, the not-normalized file. The two standard ones keep each other's order.
class ToolOutputs {
  public:
    ToolOutputs()
        : standardOutput(STDOUT_FILENO, "standard output"),
          standardError(STDERR_FILENO, "standard error"),
          out(standardOutput),
          errStreamBuf_(standardError) {
        standardOutput.keepOrderWith(standardError);
        standardError.keepOrderWith(standardOutput);
        previousErr_ = std::cerr.rdbuf(&errStreamBuf_);
        previousTie_ = std::cerr.tie(nullptr);
    }

    ~ToolOutputs() {
        std::cerr.flush();
        std::cerr.rdbuf(previousErr_);
        std::cerr.tie(previousTie_);
        out.flush();
    }

    ToolOutputs(const ToolOutputs&) = delete;
    ToolOutputs& operator=(const ToolOutputs&) = delete;

    OutputBuffer& openNotNormFile(const std::string& path) {
        notNormFile_ = openOutputFile(path);
        return *notNormFile_;
    }

    // The whole lines gathered so far.
    void writeOut() {
        out.flush();
        standardOutput.writeOut();
        if (notNormFile_) notNormFile_->writeOut();
        standardError.writeOut();
    }

    // Everything, at the end of a run; the not-normalized file is closed.
    void writeOutAll() {
        out.flush();
        std::cerr.flush();
        standardOutput.writeOutAll();
        if (notNormFile_) notNormFile_->close();
        standardError.writeOutAll();
    }

    // Writes out what can be and then the line that ends a failed run; a destination that fails
    // now is let be, the first error is the one reported.
    void endWithError(const std::string& text) {
        out.flush();
        ignoreFailure([this] { standardOutput.writeOutAll(); });
        if (notNormFile_) ignoreFailure([this] { notNormFile_->close(); });
        std::cerr.clear();
        std::cerr << text << std::endl;
        ignoreFailure([this] { standardError.writeOutAll(); });
    }

    OutputBuffer standardOutput;
    OutputBuffer standardError;
    OutputStream out;  // over standardOutput, for the trace lines and the help text

  private:
    template <typename Write>
    static void ignoreFailure(Write write) {
        try {
            write();
        } catch (const OutputError&) {
        }
    }

    OutputStreamBuf errStreamBuf_;
    std::unique_ptr<OutputBuffer> notNormFile_;
    std::streambuf* previousErr_ = nullptr;
    std::ostream* previousTie_ = nullptr;
};

// Tells the aspects of a record that the runner turned into its own event, or did not.
void notifyAspects(AspectList& aspects, normalizer::NormalizationStatus status,
                   const Dynamic::Dictionary& record) {
    if (status == normalizer::NormalizationStatus::Normalized) {
        notifyAspectsNormalized(aspects, record, record);
    } else {
        notifyAspectsNotNormalized(aspects, record);
    }
}

// After unusually large messages the record and the event hold a node for each of their members
// on their free lists, and the allocator keeps the pages of everything freed: both go back.
void giveBackMemory(Dynamic::Dictionary& input, Dynamic::Dictionary& event) {
    Dynamic::Dictionary().swap(input);
    Dynamic::Dictionary().swap(event);
    malloc_trim(0);
}

// Reads standard input to its end, or to a stop signal, and hands every message to the runner
// and the aspects.
void runLineLoop(const CliOptions& options, normalizer::NormalizerRunner& runner,
                 AspectList& aspects, ToolOutputs& outputs) {
    // Only the not-normalized file and the benchmark read the input message after the runner; the
    // others see the event alone, so without them the message needs no copy.
    const bool keepInput = !options.notNormFile.empty() || options.mode == RunMode::Benchmark;
    const RawMessageWrapper wrapper(options.mime, options.tag);
    // One input record and one event for the whole run: their bucket tables and nodes serve line
    // after line instead of being built and torn down for each.
    Dynamic::Dictionary input;
    Dynamic::Dictionary event;
    // The lines from this length on are looked at after they are handled: the large ones, and,
    // while large ones have left their memory held, every line (0).
    size_t lookAtFrom = kLargeMessageBytes;
    LineReader reader(STDIN_FILENO, LineReader::kBlockSize, [&] {
        // Everything made so far goes out before the tool may wait for input.
        outputs.writeOut();
        if (lookAtFrom == 0) {
            // Large messages hold memory: it goes back unless input comes within the spell.
            const InputWait wait = waitForInput(STDIN_FILENO, &kQuietSpell);
            if (wait != InputWait::TimedOut) return wait == InputWait::Ready;
            // Between two lines (or within one being read): the record and the event are free.
            giveBackMemory(input, event);
            lookAtFrom = kLargeMessageBytes;
        }
        return waitForInput(STDIN_FILENO) == InputWait::Ready;
    });
    std::string_view line;
    // Turns the line into a message, normalizes it and tells the aspects.
    const auto handleLine = [&] {
        input.clear();
        if (options.raw && !keepInput) {
            // No aspect reads the input message, and the runner would take the body out of the
            // record first: the record never gets it.
            Dynamic::String body = wrapper.wrapApart(line, input);
            notifyAspects(aspects, runner.normalize(input, body), input);
            return;
        }
        if (options.raw) {
            // The message that wrapping the line and parsing the text would give, made directly.
            wrapper.wrap(line, input);
        } else if (!utils::parseJsonObject(line.data(), line.size(), input, true)) {
            std::cerr << kInvalidInput << std::endl;
            return;
        }
        if (!keepInput) {
            // No aspect reads the input message: the runner may turn it into the event itself.
            notifyAspects(aspects, runner.normalize(input), input);
            return;
        }
        event = input;
        if (runner.normalize(event) == normalizer::NormalizationStatus::Normalized) {
            notifyAspectsNormalized(aspects, input, event);
        } else {
            notifyAspectsNotNormalized(aspects, input);
        }
    };
    while (stopSignal() == 0 && reader.next(line)) {
        handleLine();
        if (line.size() >= lookAtFrom) [[unlikely]] {
            if (line.size() >= kLargeMessageBytes) {
                lookAtFrom = 0;
            } else {
                giveBackMemory(input, event);
                lookAtFrom = kLargeMessageBytes;
            }
        }
    }
}

int run(int argc, const char* const* argv, ToolOutputs& outputs) {
    CliOptions options;
    const Parser parser = makeCommandLineParser(options);
    const ParseResult parsed = parser.parse(argc, argv);
    if (!parsed) {
        std::cerr << kCommandLineError << parsed.errorMessage() << std::endl;
        return 1;
    }
    if (options.help) {
        writeHelp(outputs.out, parser);
        return 0;
    }
    if (options.version) {
        writeVersion(outputs.out, options);
        return 0;
    }
    if (options.verboseVersion) {
        writeVerboseVersion(outputs.out, options);
        return 0;
    }
    if (options.raw && options.mime.empty()) {
        std::cerr << kCommandLineError << ": -r (--raw) option requires specifying --mime option"
                  << std::endl;
        return 1;
    }
    if (options.rulesFile.empty()) {
        std::cerr << kCommandLineError << ": Please specify <normalization-rules-file>\n"
                  << std::endl;
        parser.writeUsage(outputs.out);
        outputs.out << "\n" << std::flush;
        return 1;
    }
    // Creating the not-normalized file empties it: it must not be a file the tool reads or
    // writes already.
    if (!options.notNormFile.empty()) {
        const std::string clash = notNormFileClash(options.notNormFile, options.rulesFile);
        if (!clash.empty()) {
            std::cerr << kCommandLineError << ": -u (--not-norm) file can't be " << clash << ": "
                      << options.notNormFile << std::endl;
            return 1;
        }
    }

    const normalizer::LoadedRules rules = normalizer::loadNormalizationRules(options.rulesFile);
    normalizer::NormalizerRunner runner = options.mode == RunMode::Trace
                                              ? normalizer::makeTracingRunner(rules, outputs.out)
                                              : normalizer::makeBasicRunner(rules);
    AspectList aspects;
    if (options.stat) addAspect(aspects, CollectStatisticsAspect(std::cerr));
    if (!options.notNormFile.empty()) {
        addAspect(aspects,
                  DumpNotNormalizedMsgsAspect(outputs.openNotNormFile(options.notNormFile)));
    }
    if (options.mode == RunMode::Normal) {
        addAspect(aspects, PrintAllNormalizedMsgsAspect(outputs.standardOutput));
    } else if (options.mode == RunMode::Benchmark) {
        addAspect(aspects, MeasureEpsAspect(runner, options.iterations, outputs.standardOutput,
                                            [&outputs] { outputs.writeOut(); }));
    }

    installStopSignalHandlers();
    runLineLoop(options, runner, aspects, outputs);
    // A stopped run has not seen the end of its input: no statistics.
    if (stopSignal() == 0) notifyAspectsFinish(aspects);
    return 0;
}

}  // namespace
}  // namespace zv::siem::brennick

int main(int argc, char** argv) {
    using namespace zv::siem::brennick;
    // Before anything is opened, so that no file takes the number of a closed standard stream.
    if (!openNullOnClosedStandardDescriptors()) return 1;
    int status = 1;
    {
        ToolOutputs outputs;
        try {
            status = run(argc, argv, outputs);
            outputs.writeOutAll();
        } catch (const std::exception& error) {
            status = 1;
            outputs.endWithError(std::string("Terminated due to exception, what(): ") +
                                 error.what());
        } catch (...) {
            status = 1;
            outputs.endWithError("Terminated due to unknown exception");
        }
    }
    if (status == 0 && stopSignal() != 0) raiseWithDefaultAction(stopSignal());
    return status;
}
