/*
 * Asks fontconfig which family it matches for "system-ui" and writes a small configuration that
 * includes the current one and ties the name to that family. prepare_web_fonts drives the work: it
 * checks the directory, finds the base file, opens the folder, asks for the family, writes the
 * file and sets FONTCONFIG_FILE last. The order matters, because the base file and the family must
 * both come from the configuration in force before the variable changes.
 */
#include "platform/desktop/web_fonts.h"

#include <fontconfig/fontconfig.h>

#include <memory>

#include "platform/base/private_directory.h"
#include "platform/base/process_environment.h"

namespace quorvane::desktop {

namespace {

struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

const std::string kFolder = "io.quorvane.app";
const std::string kFile = "web-fonts.conf";

struct StringDeleter {
  void operator()(FcChar8* text) const { FcStrFree(text); }
};

// Escapes the five characters that XML markup reserves, so a path or family name stays plain text
// inside its element: "A&B" becomes "A&amp;B".
std::string xml_text(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&apos;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

}  // namespace

std::optional<std::string> system_ui_family() {
  if (!FcInit()) return std::nullopt;
  Pattern pattern(FcPatternCreate());
  if (!pattern) return std::nullopt;
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("system-ui"));
  // FcFontMatch expects a pattern that has been through both substitutions: first the
  // configuration's rules, which expand "system-ui" into its preferred fonts, then the defaults
  // for properties still unset.
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
  FcChar8* family = nullptr;
  if (!match || FcPatternGetString(match.get(), FC_FAMILY, 0, &family) != FcResultMatch) {
    return std::nullopt;
  }
  // The family pointer belongs to the matched pattern, which is destroyed on return, so the text
  // is copied out here.
  return std::string(reinterpret_cast<const char*>(family));
}

std::string web_font_configuration(std::string_view base_configuration, std::string_view family) {
  return "<?xml version=\"1.0\"?>\n"
         "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
         "<fontconfig>\n"
         "  <include>" +
         xml_text(base_configuration) +
         "</include>\n"
         "  <match target=\"pattern\">\n"
         "    <test qual=\"any\" name=\"family\"><string>system-ui</string></test>\n"
         "    <edit name=\"family\" mode=\"assign_replace\" binding=\"strong\"><string>" +
         xml_text(family) +
         "</string></edit>\n"
         "  </match>\n"
         "</fontconfig>\n";
}

std::filesystem::path web_fonts_file(const std::filesystem::path& runtime_directory) {
  return runtime_directory / kFolder / kFile;
}

Status prepare_web_fonts(const std::filesystem::path& runtime_directory) {
  if (runtime_directory.empty()) return Failure{"the runtime directory is not set"};
  // Its meaning would change with the working directory of each process that reads the path.
  if (!runtime_directory.is_absolute()) {
    return Failure{"the runtime directory \"" + runtime_directory.string() +
                   "\" is relative, and only an absolute one is used"};
  }
  const std::filesystem::path path = web_fonts_file(runtime_directory);
  // The file fontconfig would load here: the user's FONTCONFIG_FILE or the system's.
  const std::unique_ptr<FcChar8, StringDeleter> base(FcConfigFilename(nullptr));
  if (!base) return Failure{"fontconfig names no configuration file"};
  const std::filesystem::path base_path(reinterpret_cast<const char*>(base.get()));
  // Started from a process that had set it up already: including it again would loop.
  if (base_path == path) return {};
  auto runtime = open_private_directory(runtime_directory);
  if (!runtime) return Failure{runtime.error()};
  auto folder = open_private_subdirectory(runtime->get(), kFolder);
  if (!folder) return Failure{"in " + runtime_directory.string() + ", " + folder.error()};
  const std::optional<std::string> family = system_ui_family();
  if (!family) return Failure{"fontconfig matches no font for system-ui"};
  // Both texts go through the escaping in web_font_configuration, so they are passed raw.
  if (Status written = write_private_file_at(folder->get(), kFile,
                                             web_font_configuration(base_path.string(), *family));
      !written.ok()) {
    return Failure{"the font configuration could not be written: " + written.error()};
  }
  // Reached only after the file is written, so a failure above leaves the variable as it was. A
  // FONTCONFIG_FILE set by the user may be replaced because the new file includes the one it
  // named.
  set_program_environment("FONTCONFIG_FILE", path.string(), /*keep_users_value=*/false);
  return {};
}

}  // namespace quorvane::desktop
