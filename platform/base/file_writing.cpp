#include "platform/base/file_writing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/base/text.h"
#include "platform/base/unique_fd.h"

namespace quorvane {

namespace {

// "dir/name/" names "dir/name": drop trailing separators so the parent and name come out right.
std::filesystem::path without_trailing_separators(const std::filesystem::path& target) {
  std::string text = target.native();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

Status write_private_file_through(const std::filesystem::path& raw_target,
                                  std::string_view contents, std::string_view temporary_name,
                                  std::string_view failure_sentence) {
  const Status failed = Failure{std::string(failure_sentence)};
  const std::filesystem::path target = without_trailing_separators(raw_target);
  if (!target.has_relative_path()) return failed;  // "/" or "": no parent
  const std::filesystem::path directory = target.parent_path();
  if (directory.empty()) return failed;

  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error || !std::filesystem::is_directory(directory, error)) return failed;
  ::chmod(directory.c_str(), 0700);  // best effort: a wider directory still works

  const std::filesystem::path temporary = directory / temporary_name;
  // Created owner-only from the start so the content is never readable by others, and never
  // through a link someone left in its place.
  UniqueFd file(
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!file.valid()) return failed;
  bool written = write_all(file.get(), contents);
  ::fchmod(file.get(), 0600);  // best effort, for a leftover file created wider
  // Flushed before the rename so that a crash of the machine cannot leave an empty target.
  written = written && ::fsync(file.get()) == 0;
  written = ::close(file.release()) == 0 && written;
  if (!written) return failed;

  if (::rename(temporary.c_str(), target.c_str()) != 0) return failed;
  return {};
}

Status write_private_file(const std::filesystem::path& target, std::string_view contents,
                          std::string_view failure_sentence) {
  std::string name = without_trailing_separators(target).filename().native();
  if (name.empty() || !is_valid_utf8(name)) name = "quorvane";
  return write_private_file_through(target, contents, "." + name + ".tmp", failure_sentence);
}

Status write_new_file(const std::filesystem::path& path, std::string_view bytes) {
  // O_EXCL fails on any entry of that name by now, a symbolic link included, so nothing that
  // exists is opened, followed or overwritten.
  UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!file.valid()) return Failure{"the file could not be created"};
  const bool written = write_all(file.get(), bytes);
  const bool closed = ::close(file.release()) == 0;
  if (!written || !closed) {
    // A cut-short file would look like the whole one; the name is ours (created exclusively).
    ::unlink(path.c_str());
    return Failure{"the file could not be written"};
  }
  return {};
}

}  // namespace quorvane
