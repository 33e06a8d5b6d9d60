#include "src/shell/private_state_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/base/text.h"

namespace quorvane {

std::mutex settings_file_lock;

namespace {

constexpr std::string_view kEnabled = "enabled\n";
constexpr std::string_view kDisabled = "disabled\n";

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// "dir/name/" names "dir/name": drop trailing separators so the parent and name come out right.
std::filesystem::path without_trailing_separators(const std::filesystem::path& target) {
  std::string text = target.native();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// The steps shared by every private write; `temporary_name` picks the name beside the target.
Status write_through_temporary(const std::filesystem::path& raw_target, std::string_view contents,
                               std::string_view failure_sentence,
                               std::string (*temporary_name)(const std::filesystem::path&)) {
  const Status failed = Failure{std::string(failure_sentence)};
  const std::filesystem::path target = without_trailing_separators(raw_target);
  if (!target.has_relative_path()) return failed;  // "/" or "": no parent
  const std::filesystem::path directory = target.parent_path();
  if (directory.empty()) return failed;

  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error || !std::filesystem::is_directory(directory, error)) return failed;
  ::chmod(directory.c_str(), 0700);  // best effort: a wider directory still works

  const std::filesystem::path temporary = directory / temporary_name(target);
  // Created owner-only from the start so the content is never readable by others, and never
  // through a link someone left in its place.
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return failed;
  bool written = write_all(fd, contents);
  ::fchmod(fd, 0600);  // best effort, for a leftover file created wider
  // Flushed before the rename so that a crash of the machine cannot leave an empty target.
  written = written && ::fsync(fd) == 0;
  written = ::close(fd) == 0 && written;
  if (!written) return failed;

  if (::rename(temporary.c_str(), target.c_str()) != 0) return failed;
  return {};
}

std::string hidden_temporary_name(const std::filesystem::path& target) {
  std::string name = target.filename().native();
  if (name.empty() || !is_valid_utf8(name)) name = "quorvane";
  return "." + name + ".tmp";
}

std::string automatic_sign_in_temporary_name(const std::filesystem::path&) {
  return std::string(kAutomaticSignInFileName) + ".tmp";
}

std::optional<std::string_view> trimmed(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return trim_white_space(*text);
}

}  // namespace

Status write_private_file(const std::filesystem::path& target, std::string_view contents,
                          std::string_view failure_sentence) {
  return write_through_temporary(target, contents, failure_sentence, hidden_temporary_name);
}

Status write_automatic_sign_in(const std::filesystem::path& target, bool enabled) {
  return write_through_temporary(target, enabled ? kEnabled : kDisabled, kAutomaticSignInNotSaved,
                                 automatic_sign_in_temporary_name);
}

Status write_background_running(const std::filesystem::path& app_data_dir, bool enabled) {
  std::lock_guard<std::mutex> hold(settings_file_lock);
  return write_private_file(app_data_dir / kBackgroundRunningFileName,
                            enabled ? kEnabled : kDisabled, kBackgroundRunningNotSaved);
}

std::optional<std::string> read_utf8_file(const std::filesystem::path& path) {
  // Only regular files: a pipe or a device in the file's place would hold start-up forever
  // (the non-blocking open keeps a pipe without writer from blocking before the check).
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  if (!is_valid_utf8(text)) return std::nullopt;
  return text;
}

bool automatic_sign_in_from_marker(const std::optional<std::string>& text) {
  return trimmed(text) == "enabled";
}

bool background_running_from_marker(const std::optional<std::string>& text) {
  return trimmed(text) != "disabled";
}

bool read_automatic_sign_in(const std::filesystem::path& automatic_sign_in_path) {
  return automatic_sign_in_from_marker(read_utf8_file(automatic_sign_in_path));
}

bool read_background_running(const std::filesystem::path& app_data_dir) {
  std::optional<std::string> text;
  {
    std::lock_guard<std::mutex> hold(settings_file_lock);
    text = read_utf8_file(app_data_dir / kBackgroundRunningFileName);
  }
  return background_running_from_marker(text);
}

}  // namespace quorvane
