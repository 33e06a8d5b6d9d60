#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace quorvane::testing {

// While it lives, what this process writes to standard error goes to a file of its own (whatever
// thread writes it), which can be read meanwhile; at its end standard error is put back and the
// text written there too. Reading needs no new descriptor: it works where descriptors ran out.
class StandardErrorCapture {
 public:
  StandardErrorCapture() {
    std::string name = (std::filesystem::temp_directory_path() / "quorvane-stderr-XXXXXX").string();
    file_ = ::mkstemp(name.data());
    if (file_ < 0) return;
    ::unlink(name.c_str());
    std::fflush(stderr);
    original_ = ::dup(STDERR_FILENO);
    ::dup2(file_, STDERR_FILENO);
  }
  ~StandardErrorCapture() {
    if (original_ < 0) return;
    std::fflush(stderr);
    ::dup2(original_, STDERR_FILENO);
    ::close(original_);
    const std::string captured = text();
    (void)!::write(STDERR_FILENO, captured.data(), captured.size());
    ::close(file_);
  }
  StandardErrorCapture(const StandardErrorCapture&) = delete;
  StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

  // Everything written so far.
  std::string text() const {
    std::string all;
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::pread(file_, buffer, sizeof buffer, static_cast<off_t>(all.size()));
      if (n <= 0) return all;
      all.append(buffer, static_cast<std::size_t>(n));
    }
  }

 private:
  int file_ = -1;
  int original_ = -1;
};

}  // namespace quorvane::testing
