/*
 * Runs the tool under test as a child process in one of two ways. runTool stages stdin in a file,
 * spawns the tool, waits for it and reads back stdout and stderr from files. startTool forks with
 * descriptors, a file-size limit and ignored signals chosen by the caller. A pid from startTool
 * must later be reaped with waitTool or waitToolFor. Path helpers build the tool and example
 * locations from build-time macros.
 */
#include "tool_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace zv::siem::brennick::testing {

std::string toolPath() { return BRENNICK_TOOL; }
std::string examplePath(const std::string& name) {
    return std::string(BRENNICK_EXAMPLES) + "/" + name;
}

std::vector<std::string> rulesArgs(const std::string& rules, const std::string& dump) {
    // With no dump path the tool gets only the rules file; otherwise "-u" and the dump path come
    // first, so ("r.txt", "d") gives -u d r.txt.
    if (dump.empty()) return {rules};
    return {"-u", dump, rules};
}

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // Reads the whole file byte for byte.
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
}

ToolRun runTool(const std::vector<std::string>& args, const std::string& input,
                bool noProgramName) {
    // Input and both outputs pass through files, and the outputs are read back only after the
    // child has ended.
    const TempFile inTemp("in");
    const TempFile outTemp("out");
    const TempFile errTemp("err");
    const std::string& inPath = inTemp.path();
    const std::string& outPath = outTemp.path();
    const std::string& errPath = errTemp.path();
    writeFile(inPath, input);

    const std::string exe = toolPath();
    std::vector<char*> argv;
    // With noProgramName the child gets an empty argv, without even its own name, and args are
    // ignored.
    if (!noProgramName) {
        argv.push_back(const_cast<char*>(exe.c_str()));
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    // The file actions open the three files on descriptors 0 to 2 in the child only, leaving the
    // test process's own streams untouched.
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + exe);

    int waitStatus = 0;
    ::waitpid(pid, &waitStatus, 0);
    ToolRun run;
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    // A child ended by a signal reports -1.
    run.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
    return run;
}

pid_t startTool(const ToolSetup& setup) {
    const std::string exe = toolPath();
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (const std::string& arg : setup.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("cannot fork");
    // The parent returns at once and owns reaping the pid.
    if (pid > 0) return pid;
    // The child: only calls that are safe after fork, up to the exec.
    const int wanted[3] = {setup.in, setup.out, setup.err};
    int moved[3];
    // First out of the way of the numbers 0 to 2, so that no wanted descriptor is overwritten.
    for (int fd = 0; fd < 3; ++fd)
        moved[fd] = wanted[fd] < 0 ? -1 : ::fcntl(wanted[fd], F_DUPFD, 10);
    // A negative wanted descriptor leaves that standard stream closed in the child.
    for (int fd = 0; fd < 3; ++fd) {
        if (moved[fd] < 0) {
            ::close(fd);
        } else {
            ::dup2(moved[fd], fd);
        }
    }
    ::close_range(3, ~0U, 0);
    // close_range also drops the copies made at 10 and up. Soft and hard file-size limits are
    // equal, so the tool cannot raise the limit.
    const rlimit limit{setup.fileSizeLimit, setup.fileSizeLimit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // Ignored dispositions survive execv. If exec fails, the child exits with 127.
    for (const int signal : setup.ignoredSignals) ::signal(signal, SIG_IGN);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
}

namespace {

ToolEnd endOf(int waitStatus) {
    ToolEnd end;
    if (WIFEXITED(waitStatus)) end.status = WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) end.signal = WTERMSIG(waitStatus);
    return end;
}

}  // namespace

ToolEnd waitTool(pid_t pid) {
    int waitStatus = 0;
    // Retries only when a signal interrupts the wait.
    while (::waitpid(pid, &waitStatus, 0) < 0 && errno == EINTR) {
    }
    return endOf(waitStatus);
}

std::optional<ToolEnd> waitToolFor(pid_t pid, std::chrono::seconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    int waitStatus = 0;
    // Polls without blocking every 10 ms, so a 2 s deadline allows about 200 checks.
    while (::waitpid(pid, &waitStatus, WNOHANG) == 0) {
        // On timeout the child is killed and reaped so no zombie remains, and nullopt marks the
        // timeout.
        if (std::chrono::steady_clock::now() > end) {
            ::kill(pid, SIGKILL);
            waitTool(pid);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return endOf(waitStatus);
}

}  // namespace zv::siem::brennick::testing
