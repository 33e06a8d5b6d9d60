/*
 * Saves base64 content sent by the page as a new file in the user's Downloads folder. The command
 * checks its two arguments and hands them to save_download, which decodes the content before it
 * touches the disk, reduces the suggested name to a plain one and looks for a free variant of it.
 * Failures while saving share a single sentence, and success answers with the path.
 */
#include "src/shell/downloads.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "platform/base/file_writing.h"
#include "platform/base/home_directory.h"
#include "platform/base/text.h"
#include "platform/desktop/bridge/command_arguments.h"
#include "platform/encoding/base64.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kLongestName = 80;
constexpr int kCandidates = 100;
constexpr const char* kFallbackName = "quorvane-download";

bool entry_exists(const fs::path& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) == 0) return true;
  // Anything but "no such entry" (a dangling link included) is left to the exclusive creation.
  return errno != ENOENT;
}

}  // namespace

std::string clean_download_name(std::string_view suggested) {
  const std::size_t separator = suggested.find_last_of("/\\");
  if (separator != std::string_view::npos) suggested.remove_prefix(separator + 1);
  std::string name;
  for (const char c : suggested) {
    // Counts kept characters only; dropped ones use up no room. "docs/my plan?.pdf" becomes
    // "myplan.pdf".
    if (name.size() == kLongestName) break;
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '.' || c == '_';
    if (kept) name += c;
  }
  if (name.empty() || name.front() == '.') return kFallbackName;
  return name;
}

Result<std::string> save_download(std::string_view filename, std::string_view body_base64) {
  if (!is_valid_utf8(body_base64)) return Failure{kDownloadFailed};
  // The limit applies to the decoded bytes. Content that decodes to nothing is refused just below,
  // so no empty file is created.
  auto content = decode_base64_strict(trim_white_space(body_base64), kLargestDownload);
  if (!content || content->empty()) return Failure{kDownloadFailed};

  // The answer is the saved file's path as text: a home that is not UTF-8 cannot be answered.
  const std::optional<std::string> home = home_directory();
  if (!home || !is_valid_utf8(*home)) return Failure{kDownloadFailed};
  const fs::path folder = fs::path(*home) / "Downloads";
  std::error_code error;
  fs::create_directories(folder, error);
  if (error || !fs::is_directory(folder, error)) return Failure{kDownloadFailed};

  const std::string name = clean_download_name(filename);
  const std::size_t dot = name.rfind('.');
  // The last dot splits the name, and a trailing dot is no extension: "a.tar.gz" gives "a.tar" and
  // ".gz", while "report." stays whole.
  const bool has_extension = dot != std::string::npos && dot != 0 && dot + 1 != name.size();
  const std::string stem = has_extension ? name.substr(0, dot) : name;
  const std::string extension = has_extension ? name.substr(dot) : std::string();

  std::optional<fs::path> chosen;
  // Tries the plain name, then the suffixes -1 to -99 before the extension, as in "plan-1.pdf".
  // With all 100 taken, the download fails.
  for (int n = 0; n < kCandidates && !chosen; ++n) {
    const std::string candidate = (n == 0 ? stem : stem + "-" + std::to_string(n)) + extension;
    if (!entry_exists(folder / candidate)) chosen = folder / candidate;
  }
  if (!chosen) return Failure{kDownloadFailed};

  // The search above only picks a name. If another process takes it in between, creation fails and
  // so does the download; no further candidate is tried.
  if (!write_new_file(*chosen, *content).ok()) return Failure{kDownloadFailed};
  return chosen->string();
}

void save_download_command(CommandCall call) {
  auto filename = call.read_text("filename");
  if (!filename) return call.reject(filename.error());
  // Read in place: the base64 text can be 43 MiB, not worth a copy.
  auto body = call.read("bodyBase64");
  if (!body) return call.reject(body.error());
  // get_ref throws on a value that is not a string, so the type is settled first and the page gets
  // an error naming the argument.
  if (!(*body)->is_string()) {
    return call.reject(desktop::argument_error("save_download", "bodyBase64",
                                               desktop::type_complaint("a string", **body)));
  }
  auto saved = save_download(*filename, (*body)->get_ref<const std::string&>());
  if (!saved) return call.reject(saved.error());
  call.resolve(*saved);
}

}  // namespace quorvane
