// Runs the built brennick executable as a child process: arguments, standard input from a text,
// and its standard output, standard error and exit status captured whole; or started with the
// descriptors, limits and ignored signals a test chooses, and waited for.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_file.h"

namespace zv::siem::brennick::testing {

// Temporary files of the tool tests, removed when they go out of scope.
using siem::testing::TempFile;

struct ToolRun {
    std::string out;
    std::string err;
    int status = -1;  // the exit status, or -1 when the process did not exit normally
};

// The program arguments after the executable's name; with `noProgramName` the child gets no
// program arguments at all, not even its own name.
ToolRun runTool(const std::vector<std::string>& args, const std::string& input = "",
                bool noProgramName = false);

// How to start the tool: the descriptors that become its standard input, output and error (-1
// leaves that number closed), a file-size limit, and signals it starts with ignored. The
// caller's descriptors stay open in the caller; the child gets no others.
struct ToolSetup {
    std::vector<std::string> args;
    int in = -1;
    int out = -1;
    int err = -1;
    rlim_t fileSizeLimit = RLIM_INFINITY;
    std::vector<int> ignoredSignals;
};

pid_t startTool(const ToolSetup& setup);

// How a started tool ended: its exit status, or the signal that ended it.
struct ToolEnd {
    int status = -1;  // -1 when it ended by a signal
    int signal = 0;
};
ToolEnd waitTool(pid_t pid);
// The same, or nothing when the tool is still running after the deadline; it is then killed.
std::optional<ToolEnd> waitToolFor(pid_t pid, std::chrono::seconds deadline);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& contents);

// The example rules file and inputs in the repository.
std::string examplePath(const std::string& name);
// The arguments of a run with the rules file, and with the not-normalized file `dump` unless it
// is empty.
std::vector<std::string> rulesArgs(const std::string& rules, const std::string& dump);
// The path of the built executable.
std::string toolPath();

}  // namespace zv::siem::brennick::testing
