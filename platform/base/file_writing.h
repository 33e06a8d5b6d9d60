#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/base/result.h"

namespace quorvane {

// Writes all of `bytes` to the descriptor, going on after interruptions; false on a failure.
bool write_all(int fd, std::string_view bytes);

// Replaces the target's content atomically and privately: the directory is created if needed and
// narrowed to 0700, the content goes to `temporary_name` beside the target (mode 0600, flushed)
// and is renamed over it. A reader sees the old or the new content, never a mixture. Any failure
// gives `failure_sentence` unchanged and leaves the target as it was. Takes no lock.
Status write_private_file_through(const std::filesystem::path& target, std::string_view contents,
                                  std::string_view temporary_name,
                                  std::string_view failure_sentence);

// The same through ".<name>.tmp" beside the target (".quorvane.tmp" for a name that is not
// UTF-8).
Status write_private_file(const std::filesystem::path& target, std::string_view contents,
                          std::string_view failure_sentence);

// Creates `path` as a new file (mode 0666 before the umask) and writes `bytes` into it. Fails
// when any entry of that name exists by then, a symbolic link included, so nothing that exists
// is opened, followed or replaced. A file cut short by a failed write is removed again.
Status write_new_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace quorvane
