#include "platform/desktop/web_fonts.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/temporary_directory.h"

// fontconfig has no frame pointers: without a full unwind, a block it allocates shows no caller,
// and a suppression naming one of its functions (tests/sanitizer/lsan.supp) could not match.
extern "C" const char* __asan_default_options() {
  return "fast_unwind_on_malloc=0";
}

namespace quorvane::desktop {
namespace {

namespace fs = std::filesystem;
using testing_support::TemporaryDirectory;
using testing_support::write_file_bytes;

struct ConfigDeleter {
  void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
using Config = std::unique_ptr<FcConfig, ConfigDeleter>;
struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

Config load_configuration(const std::filesystem::path& file) {
  Config config(FcConfigCreate());
  if (!FcConfigParseAndLoad(config.get(), reinterpret_cast<const FcChar8*>(file.c_str()), FcTrue)) {
    return nullptr;
  }
  FcConfigBuildFonts(config.get());
  return config;
}

// "system-ui" at this weight after the configuration's substitutions, as WebKit asks for it.
Pattern system_ui_pattern(FcConfig* config, int weight) {
  Pattern pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("system-ui"));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, weight);
  FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  return pattern;
}

// The family names the pattern binds strongly: the only ones WebKit's font manager accepts.
std::vector<std::string> strong_families(const FcPattern* pattern) {
  std::vector<std::string> families;
  FcValue value;
  FcValueBinding binding;
  for (int index = 0;
       FcPatternGetWithBinding(pattern, FC_FAMILY, index, &value, &binding) == FcResultMatch;
       ++index) {
    if (binding == FcValueBindingStrong && value.type == FcTypeString) {
      families.emplace_back(reinterpret_cast<const char*>(value.u.s));
    }
  }
  return families;
}

std::string matched_file(FcConfig* config, FcPattern* pattern) {
  FcResult result;
  Pattern match(FcFontMatch(config, pattern, &result));
  FcChar8* file = nullptr;
  if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return "";
  return reinterpret_cast<const char*>(file);
}

// The included file and the family are XML text: names with markup characters arrive intact,
// and "system-ui" comes out as that one family, strongly bound, after the base's own rules.
TEST(WebFontConfiguration, IncludesTheBaseAndBindsTheFamilyStrongly) {
  TemporaryDirectory directory;
  const auto base = directory.path() / "base & <'odd'> \"name\".conf";
  write_file_bytes(base,
                   "<?xml version=\"1.0\"?>\n<fontconfig><match target=\"pattern\">"
                   "<edit name=\"family\" mode=\"append_last\"><string>Base Family</string></edit>"
                   "<edit name=\"style\" mode=\"assign\"><string>Base Marker</string></edit>"
                   "</match></fontconfig>\n");
  const std::string family = "Odd & <Sans> \"UI\" 'x' é";
  const auto file = directory.path() / "web-fonts.conf";
  write_file_bytes(file, web_font_configuration(base.string(), family));

  const Config config = load_configuration(file);
  ASSERT_TRUE(config);
  const Pattern pattern = system_ui_pattern(config.get(), FC_WEIGHT_REGULAR);
  EXPECT_EQ(strong_families(pattern.get()), std::vector<std::string>{family});
  FcChar8* second = nullptr;
  EXPECT_NE(FcPatternGetString(pattern.get(), FC_FAMILY, 1, &second), FcResultMatch)
      << "a family beside it: " << reinterpret_cast<const char*>(second);
  FcChar8* style = nullptr;
  ASSERT_EQ(FcPatternGetString(pattern.get(), FC_STYLE, 0, &style), FcResultMatch)
      << "the base was not included";
  EXPECT_STREQ(reinterpret_cast<const char*>(style), "Base Marker");

  // Other names are the base's business alone.
  Pattern other(FcPatternCreate());
  FcPatternAddString(other.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("Segoe UI"));
  FcConfigSubstitute(config.get(), other.get(), FcMatchPattern);
  EXPECT_TRUE(strong_families(other.get()) == std::vector<std::string>{"Segoe UI"});
}

// On this machine's own fonts: with the configuration, "system-ui" is bound strongly to a family,
// and every weight still resolves to the font it resolved to without it.
TEST(WebFontConfiguration, SystemUiResolvesToTheSameFontAtTheFirstLookup) {
  const std::optional<std::string> family = system_ui_family();
  ASSERT_TRUE(family) << "no fonts on this machine";
  std::unique_ptr<FcChar8, decltype(&FcStrFree)> base(FcConfigFilename(nullptr), &FcStrFree);
  ASSERT_TRUE(base);
  TemporaryDirectory directory;
  const auto file = directory.path() / "web-fonts.conf";
  write_file_bytes(file,
                   web_font_configuration(reinterpret_cast<const char*>(base.get()), *family));
  const Config configured = load_configuration(file);
  ASSERT_TRUE(configured);
  const Config system = load_configuration(reinterpret_cast<const char*>(base.get()));
  ASSERT_TRUE(system);

  for (const int weight : {FC_WEIGHT_REGULAR, FC_WEIGHT_SEMIBOLD, FC_WEIGHT_BOLD}) {
    SCOPED_TRACE(weight);
    const Pattern with = system_ui_pattern(configured.get(), weight);
    const std::vector<std::string> strong = strong_families(with.get());
    EXPECT_NE(std::find(strong.begin(), strong.end(), *family), strong.end());
    const Pattern without = system_ui_pattern(system.get(), weight);
    EXPECT_EQ(matched_file(configured.get(), with.get()),
              matched_file(system.get(), without.get()));
  }
}

// The file is private, and FONTCONFIG_FILE names it from then on; the configuration the process
// would have loaded before is the one it includes.
TEST(WebFontConfiguration, PrepareWritesTheFileAndPointsFontconfigAtIt) {
  std::unique_ptr<FcChar8, decltype(&FcStrFree)> system(FcConfigFilename(nullptr), &FcStrFree);
  ASSERT_TRUE(system);
  TemporaryDirectory directory;
  const auto user_file = directory.path() / "users.conf";
  write_file_bytes(user_file, std::string("<?xml version=\"1.0\"?>\n<fontconfig><include>") +
                                  reinterpret_cast<const char*>(system.get()) +
                                  "</include></fontconfig>\n");
  setenv("FONTCONFIG_FILE", user_file.c_str(), 1);
  TemporaryDirectory runtime;
  const auto file = runtime.path() / "io.quorvane.app" / "web-fonts.conf";
  EXPECT_EQ(web_fonts_file(runtime.path()), file);

  ASSERT_TRUE(prepare_web_fonts(runtime.path()).ok());
  EXPECT_STREQ(getenv("FONTCONFIG_FILE"), file.c_str());
  EXPECT_EQ(testing_support::file_mode(file.parent_path()), 0700u);
  EXPECT_EQ(testing_support::file_mode(file), 0600u);
  const std::string text = testing_support::read_file_bytes(file);
  EXPECT_NE(text.find("<include>" + user_file.string() + "</include>"), std::string::npos) << text;
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1)
      << "no temporary file is left behind";

  // A process started with it set up already keeps it as it is instead of including itself.
  ASSERT_TRUE(prepare_web_fonts(runtime.path()).ok());
  EXPECT_EQ(testing_support::read_file_bytes(file), text);
  unsetenv("FONTCONFIG_FILE");
}

// Whoever may write into the runtime directory, or change where its path leads, would choose the
// page's fonts: helper processes resolve FONTCONFIG_FILE again later. A runtime directory that is
// not this user's alone, or whose path others could turn elsewhere, is not used: nothing is made
// or changed through it, and FONTCONFIG_FILE is left as it was. Links are never followed.
TEST(WebFontConfiguration, AnUntrustedRuntimeDirectoryIsNotUsed) {
  constexpr uid_t kNobody = 65534;
  const bool can_give_away = ::geteuid() == 0;  // only root can make a directory someone else's
  const auto private_directory = [](const fs::path& path) {
    fs::create_directories(path);
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace);
  };
  struct Case {
    const char* name;
    std::function<fs::path(const fs::path& scratch, const fs::path& victim)> arrange;
    const char* why;  // in the failure
    bool needs_root = false;
    // The mode of someone else's directory that a planted link names: it must keep it.
    fs::perms victim_mode = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec;
  } cases[] = {
      {"open to everyone",
       [](const fs::path& scratch, const fs::path&) {
         fs::create_directory(scratch / "run");
         fs::permissions(scratch / "run", fs::perms::all);
         return scratch / "run";
       },
       "its mode is 0777"},
      {"another user's",
       [&](const fs::path& scratch, const fs::path&) {
         private_directory(scratch / "run");
         EXPECT_EQ(::chown((scratch / "run").c_str(), kNobody, kNobody), 0);
         return scratch / "run";
       },
       "another user owns it", true},
      {"private, in a directory others may write to",
       [&](const fs::path& scratch, const fs::path&) {
         private_directory(scratch / "shared" / "run");
         fs::permissions(scratch / "shared", fs::perms::all, fs::perm_options::replace);
         return scratch / "shared" / "run";
       },
       "shared may be written by other users"},
      {"private, in another user's directory",
       [&](const fs::path& scratch, const fs::path&) {
         private_directory(scratch / "theirs" / "run");
         EXPECT_EQ(::chown((scratch / "theirs").c_str(), kNobody, kNobody), 0);
         return scratch / "theirs" / "run";
       },
       "theirs belongs to another user", true},
      {"a link to a private directory",
       [](const fs::path& scratch, const fs::path& victim) {
         fs::create_directory_symlink(victim, scratch / "run");
         return scratch / "run";
       },
       "run is a symbolic link", false, fs::perms::owner_all},
      {"a link to a private directory, named with a trailing /.",
       [](const fs::path& scratch, const fs::path& victim) {
         fs::create_directory_symlink(victim, scratch / "run");
         return scratch / "run" / ".";
       },
       "run is a symbolic link", false, fs::perms::owner_all},
      {"private, reached through a link on the way",
       [&](const fs::path& scratch, const fs::path&) {
         private_directory(scratch / "real" / "run");
         fs::create_directory_symlink(scratch / "real", scratch / "via");
         return scratch / "via" / "run";
       },
       "via is a symbolic link"},
      {"relative", [](const fs::path&, const fs::path&) { return fs::path("run"); },
       "the runtime directory \"run\" is relative"},
      {"the program's folder a link to another directory",
       [&](const fs::path& scratch, const fs::path& victim) {
         private_directory(scratch / "run");
         fs::create_directory_symlink(victim, scratch / "run" / "io.quorvane.app");
         return scratch / "run";
       },
       "io.quorvane.app cannot be opened"},
      {"the program's folder another user's",
       [&](const fs::path& scratch, const fs::path&) {
         private_directory(scratch / "run");
         private_directory(scratch / "run" / "io.quorvane.app");
         EXPECT_EQ(::chown((scratch / "run" / "io.quorvane.app").c_str(), kNobody, kNobody), 0);
         return scratch / "run";
       },
       "io.quorvane.app belongs to another user", true},
  };
  for (const auto& c : cases) {
    if (c.needs_root && !can_give_away) continue;
    SCOPED_TRACE(c.name);
    TemporaryDirectory scratch;
    const fs::path victim = scratch.path() / "victim";
    fs::create_directory(victim);
    fs::permissions(victim, c.victim_mode, fs::perm_options::replace);
    const fs::path runtime = c.arrange(scratch.path(), victim);
    unsetenv("FONTCONFIG_FILE");

    const Status prepared = prepare_web_fonts(runtime);
    ASSERT_FALSE(prepared.ok());
    EXPECT_NE(prepared.error().find(c.why), std::string::npos) << prepared.error();
    EXPECT_EQ(getenv("FONTCONFIG_FILE"), nullptr);
    EXPECT_EQ(fs::status(victim).permissions(), c.victim_mode);
    EXPECT_TRUE(fs::is_empty(victim));
    std::error_code ignored;
    EXPECT_FALSE(fs::exists(web_fonts_file(runtime), ignored));
  }
}

// In a private runtime directory, a link left where the file goes is replaced by the file, not
// written through, and a folder of the program's that is wider than it should be is narrowed.
TEST(WebFontConfiguration, LinksLeftInAPrivateRuntimeDirectoryAreNotFollowed) {
  TemporaryDirectory scratch;
  const fs::path target = scratch.path() / "someone's file";
  write_file_bytes(target, "theirs");
  TemporaryDirectory runtime;
  const fs::path folder = runtime.path() / "io.quorvane.app";
  fs::create_directory(folder);
  fs::permissions(folder, fs::perms::all, fs::perm_options::replace);
  fs::create_symlink(target, folder / "web-fonts.conf");
  fs::create_symlink(target, folder / ".web-fonts.conf.tmp");

  ASSERT_TRUE(prepare_web_fonts(runtime.path()).ok());
  unsetenv("FONTCONFIG_FILE");
  EXPECT_EQ(testing_support::read_file_bytes(target), "theirs");
  EXPECT_FALSE(fs::is_symlink(folder / "web-fonts.conf"));
  EXPECT_EQ(testing_support::file_mode(folder / "web-fonts.conf"), 0600u);
  EXPECT_EQ(testing_support::file_mode(folder), 0700u);
}

}  // namespace
}  // namespace quorvane::desktop
