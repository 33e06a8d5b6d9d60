#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/base/result.h"
#include "platform/base/unique_fd.h"

namespace quorvane {

// A directory that this user alone may use, as the base-directory convention asks of the runtime
// directory: owned by this process's user, mode exactly 0700. The path is one that others cannot
// turn elsewhere, for as long as it is used: absolute, with no symbolic link anywhere on it, and
// every directory on the way owned by this user or root and writable by nobody else (save root's
// sticky directories, such as /tmp). Opened, so that what is checked is what is used. The failure
// says why not.
Result<UniqueFd> open_private_directory(const std::filesystem::path& path);

// The directory `name` inside the open directory `parent`, made with mode 0700 when missing. An
// existing entry must be this user's own directory, not a link to one; it is narrowed to 0700.
Result<UniqueFd> open_private_subdirectory(int parent, const std::string& name);

// Replaces `name` in the open directory `directory` atomically and privately: the contents go to
// a temporary file of an unused random name, created exclusively with mode 0600 (so nothing that
// exists, a planted link included, is opened), flushed and renamed over `name`. A link standing
// at `name` is replaced, never followed.
Status write_private_file_at(int directory, const std::string& name, std::string_view contents);

}  // namespace quorvane
