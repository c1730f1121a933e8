// Runs the built brennick executable as a child process: arguments, standard input from a text,
// and its standard output, standard error and exit status captured whole.
#pragma once

#include <string>
#include <vector>

namespace zv::siem::brennick::testing {

struct ToolRun {
    std::string out;
    std::string err;
    int status = -1;  // the exit status, or -1 when the process did not exit normally
};

// The program arguments after the executable's name; with `noProgramName` the child gets no
// program arguments at all, not even its own name.
ToolRun runTool(const std::vector<std::string>& args, const std::string& input = "",
                bool noProgramName = false);

// A path under the test temporary directory, unique within the process.
std::string tempPath(const std::string& name);
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& contents);

// The example rules file and inputs in the repository.
std::string examplePath(const std::string& name);
// The path of the built executable.
std::string toolPath();

}  // namespace zv::siem::brennick::testing
