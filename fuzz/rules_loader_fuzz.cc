// The rules loader with the compiler: arbitrary bytes as the rules file, loaded and built into the
// normalizer set at both trace levels (every graph checked, every token tree built, every formula
// compiled). The loader only takes a path, so the bytes go to an anonymous in-memory file that
// is opened through /proc; no path comes from the input. Refusals are the documented errors;
// anything else escapes and is a finding.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "fuzz_check.h"
#include "normalizer/rules/load_rules.h"
#include "normalizer/rules/normalizer_set.h"

namespace {

// The in-memory file, made once per process, and the path that opens it.
class MemoryFile {
  public:
    MemoryFile() : fd_(memfd_create("brennick-fuzz-rules", 0)) {
        if (fd_ < 0) {
            std::perror("memfd_create");
            std::abort();
        }
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }

    // Replaces the file's content with the bytes.
    const std::string& hold(std::string_view bytes) {
        if (ftruncate(fd_, 0) != 0) std::abort();
        size_t written = 0;
        while (written < bytes.size()) {
            const ssize_t n = pwrite(fd_, bytes.data() + written, bytes.size() - written,
                                     static_cast<off_t>(written));
            if (n <= 0) std::abort();
            written += static_cast<size_t>(n);
        }
        return path_;
    }

  private:
    int fd_;
    std::string path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MemoryFile file;
    const std::string& path = file.hold(zv::siem::fuzz::bytesOf(data, size));
    try {
        const zv::siem::normalizer::LoadedRules rules =
            zv::siem::normalizer::loadNormalizationRules(path);
        const zv::siem::normalizer::NormalizerSet plain(rules.rules, 0);
        const zv::siem::normalizer::NormalizerSet traced(rules.rules, 1);
    } catch (const std::runtime_error&) {
    } catch (const std::out_of_range&) {
        // A graph without vertices, as the builders document.
    }
    return 0;
}
