#include "platform/base/private_directory.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/base/file_writing.h"

namespace quorvane {

namespace {

Failure<std::string> failed(std::string what) {
  return Failure{std::move(what) + ": " + std::strerror(errno)};
}

// Why the open directory is not this user's alone; none when it is.
std::optional<std::string> not_private(int directory) {
  struct stat info {};
  if (::fstat(directory, &info) != 0) return std::string("it cannot be looked at");
  if (!S_ISDIR(info.st_mode)) return std::string("it is not a directory");
  if (info.st_uid != ::geteuid()) return std::string("another user owns it");
  if ((info.st_mode & 07777) != 0700) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", info.st_mode & 07777);
    return std::string("its mode is ") + mode + ", not 0700";
  }
  return std::nullopt;
}

// Why a directory on the way to a private one would let someone else change where the way leads
// (rename or replace what it holds); none when it would not. Root's sticky directories (/tmp)
// let each user change only their own entries.
std::optional<std::string> not_trusted_on_the_way(int directory) {
  struct stat info {};
  if (::fstat(directory, &info) != 0) return std::string("cannot be looked at");
  if (info.st_uid != ::geteuid() && info.st_uid != 0) return std::string("belongs to another user");
  const bool others_write = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  if (others_write && !(info.st_uid == 0 && (info.st_mode & S_ISVTX))) {
    return std::string("may be written by other users");
  }
  return std::nullopt;
}

// The directory `name` in the open directory `parent`, opened without following a link.
Result<UniqueFd> open_step(int parent, const std::string& name, const std::string& shown,
                           int flags) {
  UniqueFd step(::openat(parent, name.c_str(), flags | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (step.valid()) return step;
  const int error = errno;
  struct stat info {};
  if (::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode)) {
    return Failure{shown + " is a symbolic link"};
  }
  return Failure{shown + " cannot be opened as a directory: " + std::strerror(error)};
}

std::string random_suffix() {
  std::uint64_t value = 0;
  if (::getrandom(&value, sizeof value, 0) != sizeof value) value = 0;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace

Result<UniqueFd> open_private_directory(const std::filesystem::path& path) {
  const std::string& text = path.native();
  // A relative path means something else from every working directory.
  if (text.empty() || text.front() != '/') {
    return Failure{"\"" + text + "\" is not an absolute path"};
  }
  // Taken one name at a time from the root, each directory opened through the one checked before
  // it and no link followed: what is checked is what is opened, and the path goes on naming it for
  // as long as nobody else may change a directory on the way.
  UniqueFd directory(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!directory.valid()) return failed("/ cannot be opened");
  std::string shown = "/";
  std::size_t start = 0;
  for (;;) {
    while (start < text.size() && text[start] == '/') ++start;
    if (start == text.size()) break;
    const std::size_t end = std::min(text.find('/', start), text.size());
    const std::string name = text.substr(start, end - start);
    if (auto why = not_trusted_on_the_way(directory.get())) {
      return Failure{path.string() + " is not private to this user: " + shown + " " + *why};
    }
    const bool last = text.find_first_not_of('/', end) == std::string::npos;
    if (shown.back() != '/') shown += '/';
    shown += name;
    auto next = open_step(directory.get(), name, shown, last ? O_RDONLY : O_PATH);
    if (!next) return Failure{path.string() + " is not private to this user: " + next.error()};
    directory = std::move(*next);
    start = end;
  }
  if (auto why = not_private(directory.get())) {
    return Failure{path.string() + " is not private to this user: " + *why};
  }
  return directory;
}

Result<UniqueFd> open_private_subdirectory(int parent, const std::string& name) {
  if (::mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST) {
    return failed(name + " cannot be made");
  }
  UniqueFd directory(
      ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!directory.valid()) return failed(name + " cannot be opened as a directory");
  struct stat info {};
  if (::fstat(directory.get(), &info) != 0) return failed(name + " cannot be looked at");
  if (info.st_uid != ::geteuid()) return Failure{name + " belongs to another user"};
  // Through the open descriptor: the directory checked is the one narrowed.
  if ((info.st_mode & 07777) != 0700 && ::fchmod(directory.get(), 0700) != 0) {
    return failed(name + " cannot be made private");
  }
  return directory;
}

Status write_private_file_at(int directory, const std::string& name, std::string_view contents) {
  std::string temporary;
  UniqueFd file;
  for (int attempt = 0; attempt < 8 && !file.valid(); ++attempt) {
    temporary = "." + name + "." + random_suffix() + ".tmp";
    file.reset(::openat(directory, temporary.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.valid() && errno != EEXIST) break;
  }
  if (!file.valid()) return failed("a temporary file for " + name + " cannot be made");
  // Flushed before the rename so that a crash of the machine cannot leave an empty file.
  bool written = write_all(file.get(), contents) && ::fsync(file.get()) == 0;
  written = ::close(file.release()) == 0 && written;
  if (!written || ::renameat(directory, temporary.c_str(), directory, name.c_str()) != 0) {
    const Status failure = failed(name + " cannot be written");
    ::unlinkat(directory, temporary.c_str(), 0);
    return failure;
  }
  return {};
}

}  // namespace quorvane
