#include "brennick/src/descriptors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zv::siem::brennick {
namespace {

bool sameFile(const struct stat& first, const struct stat& second) {
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

bool openNullOnClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is taken, which is this one since the lower ones are open.
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened != fd) {
            if (opened >= 0) ::close(opened);
            return false;
        }
    }
    return true;
}

std::string notNormFileClash(const std::string& path, const std::string& rulesFile) {
    struct stat target;
    if (::stat(path.c_str(), &target) != 0 || S_ISCHR(target.st_mode)) return "";
    struct stat other;
    if (::stat(rulesFile.c_str(), &other) == 0 && sameFile(target, other)) {
        return "the normalization rules file";
    }
    if (::fstat(STDIN_FILENO, &other) == 0 && sameFile(target, other)) return "the standard input";
    // Writing the same file through a second descriptor overwrites one stream with the other; a
    // pipe or socket shared with standard output keeps both whole.
    if (S_ISREG(target.st_mode)) {
        if (::fstat(STDOUT_FILENO, &other) == 0 && sameFile(target, other)) {
            return "the standard output";
        }
        if (::fstat(STDERR_FILENO, &other) == 0 && sameFile(target, other)) {
            return "the standard error";
        }
    }
    return "";
}

}  // namespace zv::siem::brennick
