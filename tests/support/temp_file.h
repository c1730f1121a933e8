// TempFile: a path in the test temporary folder, unique within the process, whose file is removed
// when the object goes: at the end of its scope, and so also when an assertion leaves a case
// early or a call throws. Creating the file is the caller's business; a path that was never
// written to is let be.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <utility>

namespace zv::siem::testing {

class TempFile {
  public:
    // The name ends the file name, after "brennick_", the process id and a counter.
    explicit TempFile(const std::string& name) {
        static std::atomic<unsigned> counter{0};
        path_ = ::testing::TempDir() + "brennick_" + std::to_string(::getpid()) + "_" +
                std::to_string(counter++) + "_" + name;
    }
    ~TempFile() {
        if (!path_.empty()) std::remove(path_.c_str());
    }
    TempFile(TempFile&& other) noexcept : path_(std::exchange(other.path_, std::string())) {}
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    TempFile& operator=(TempFile&&) = delete;

    const std::string& path() const noexcept { return path_; }

  private:
    std::string path_;
};

}  // namespace zv::siem::testing
