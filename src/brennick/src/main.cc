// The brennick executable: parses the command line, answers help and version requests, refuses
// incomplete command lines, loads the rules, and runs the line loop over standard input: every
// line (wrapped first with the raw option) is parsed into a message, a copy of it is normalized,
// and the outcome goes to the aspects. Exit status 0 at the end of input, 1 for a command-line
// error or any error raised on the way, which one handler at the top reports.
#include <unistd.h>

#include <exception>
#include <iostream>
#include <string>
#include <string_view>

#include "brennick/src/aspects.h"
#include "brennick/src/fd_output.h"
#include "brennick/src/line_reader.h"
#include "brennick/src/options.h"
#include "brennick/src/raw_message.h"
#include "normalizer/normalizer_runner.h"
#include "normalizer/rules/load_rules.h"
#include "values/json_reader.h"

namespace zv::siem::brennick {
namespace {

constexpr char kCommandLineError[] = "Error in command line: ";
constexpr char kInvalidInput[] = "Invalid input message type, check the -r option.";

// Reads standard input to its end and hands every message to the runner and the aspects.
void runLineLoop(const CliOptions& options, normalizer::NormalizerRunner& runner,
                 AspectList& aspects) {
    // Only the not-normalized file and the benchmark read the input message after the runner; the
    // others see the event alone, so without them the message needs no copy.
    const bool keepInput = !options.notNormFile.empty() || options.mode == RunMode::Benchmark;
    LineReader reader(STDIN_FILENO);
    std::string_view line;
    while (reader.next(line)) {
        Dynamic message;
        if (options.raw) {
            // The message that wrapping the line and parsing the text would give, made directly.
            message = Dynamic(wrapRawMessageObject(line, options.mime, options.tag));
        } else {
            Dynamic seed;
            message = utils::parseJson(line.data(), line.size(), seed, true);
        }
        if (message.kind() != Dynamic::DICTIONARY) {
            std::cerr << kInvalidInput << std::endl;
            continue;
        }
        Dynamic::Dictionary& input = message.asDictionary();
        if (!keepInput) {
            // No aspect reads the input message: the runner may turn it into the event itself.
            if (runner.normalize(input) == normalizer::NormalizationStatus::Normalized) {
                notifyAspectsNormalized(aspects, input, input);
            } else {
                notifyAspectsNotNormalized(aspects, input);
            }
            continue;
        }
        Dynamic::Dictionary event = input;
        if (runner.normalize(event) == normalizer::NormalizationStatus::Normalized) {
            notifyAspectsNormalized(aspects, input, event);
        } else {
            notifyAspectsNotNormalized(aspects, input);
        }
    }
}

int run(int argc, const char* const* argv, std::ostream& out) {
    CliOptions options;
    const Parser parser = makeCommandLineParser(options);
    const ParseResult parsed = parser.parse(argc, argv);
    if (!parsed) {
        std::cerr << kCommandLineError << parsed.errorMessage() << std::endl;
        return 1;
    }
    if (options.help) {
        writeHelp(std::cout, parser);
        return 0;
    }
    if (options.version) {
        writeVersion(std::cout, options);
        return 0;
    }
    if (options.verboseVersion) {
        writeVerboseVersion(std::cout, options);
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
        parser.writeUsage(std::cout);
        std::cout << "\n";
        return 1;
    }

    const normalizer::LoadedRules rules = normalizer::loadNormalizationRules(options.rulesFile);
    normalizer::NormalizerRunner runner = options.mode == RunMode::Trace
                                              ? normalizer::makeTracingRunner(rules, out)
                                              : normalizer::makeBasicRunner(rules);
    AspectList aspects;
    if (options.stat) addAspect(aspects, CollectStatisticsAspect(std::cerr));
    if (!options.notNormFile.empty()) {
        addAspect(aspects, DumpNotNormalizedMsgsAspect(options.notNormFile));
    }
    if (options.mode == RunMode::Normal) {
        addAspect(aspects, PrintAllNormalizedMsgsAspect(out));
    } else if (options.mode == RunMode::Benchmark) {
        addAspect(aspects, MeasureEpsAspect(runner, options.iterations, out));
    }

    runLineLoop(options, runner, aspects);
    notifyAspectsFinish(aspects);
    return 0;
}

}  // namespace
}  // namespace zv::siem::brennick

int main(int argc, char** argv) {
    // Events, benchmark lines and trace lines leave through this stream, one write per line; it
    // outlives the handler below, so a line begun before an error still reaches standard output.
    zv::siem::brennick::FdOutputStream out(STDOUT_FILENO);
    try {
        return zv::siem::brennick::run(argc, argv, out);
    } catch (const std::exception& error) {
        std::cerr << "Terminated due to exception, what(): " << error.what() << std::endl;
    } catch (...) {
        std::cerr << "Terminated due to unknown exception" << std::endl;
    }
    return 1;
}
