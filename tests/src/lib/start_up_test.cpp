/*
 * Checks how start_up turns built-in defaults, a configuration file and environment variables into
 * an AppState. The fixture clears the variables involved and points HOME at a temporary directory,
 * so a test sees just what it sets itself. A test then prepares its inputs, calls start_up with a
 * string stream for errors, and compares the state and the error text. The environment belongs to
 * the whole process, so the fixture has to put it back after each test. The parameterized table
 * holds the precedence and validation rules; the single tests cover file access, paths, services
 * and markers.
 */
#include "src/lib/start_up.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>

#include "platform/keychain/memory_keychain.h"
#include "platform/notify/fake_notification_service.h"
#include "platform/opener/recording_url_opener.h"
#include "src/lib/built_in_defaults.h"
#include "tests/support/temporary_directory.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

// The variables the fixture saves, clears and restores. One that a test sets but that is absent
// here would leak into the tests that run after it.
const char* const kVariables[] = {"QUORVANE_DESKTOP_CONFIG",
                                  "QUORVANE_API_BASE_URL",
                                  "QUORVANE_OAUTH_ISSUER",
                                  "QUORVANE_DESKTOP_OAUTH_CLIENT_ID",
                                  "HOME",
                                  "USERPROFILE"};

// Each test gets a clean environment and its own home, restored afterwards.
class StartUp : public testing::Test {
 protected:
  // Saves and clears the variables first and sets HOME last, because HOME is in the list and would
  // otherwise be cleared again.
  void SetUp() override {
    for (const char* name : kVariables) {
      // The value is copied into a string before unsetenv, since the pointer from getenv may not
      // stay valid once the environment changes. A variable that was not set gets no entry in
      // saved_.
      if (const char* value = std::getenv(name)) saved_[name] = value;
      ::unsetenv(name);
    }
    ::setenv("HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    // Clearing comes before restoring: a variable that was absent before the test has no saved
    // value, so only this step removes what the test gave it.
    for (const char* name : kVariables) ::unsetenv(name);
    for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
  }

  // Writes a configuration file and points QUORVANE_DESKTOP_CONFIG at it.
  void use_config_file(const std::string& text) {
    const fs::path path = home_ / "config.json";
    // The unnamed stream closes at the end of this statement, so the text is on disk before
    // start_up reads it. Binary mode keeps the bytes as given, which the case with invalid UTF-8
    // needs.
    std::ofstream(path, std::ios::binary) << text;
    ::setenv("QUORVANE_DESKTOP_CONFIG", path.c_str(), 1);
  }

  // The data directory expected for the temporary home. It is only computed here; a test that
  // needs it on disk creates it.
  fs::path app_dir() const { return home_ / "Library" / "Application Support" / "io.quorvane.app"; }

  // Must stay above home_, which takes its path from this member: members are initialised in the
  // order of their declaration.
  testing_support::TemporaryDirectory temporary_{"quorvane-start"};
  const fs::path home_ = temporary_.path();
  std::map<std::string, std::string> saved_;
};

// Fixed defaults with values that differ from those in the files and environments below, so a
// result shows which source it came from.
const BuiltInDefaults kDefaults{"https://api.default.test", "https://auth.default.test",
                                "default-client-1"};

TEST_F(StartUp, BuiltInDefaultsOfThisBuildPassTheirValidation) {
  const BuiltInDefaults defaults = built_in_defaults();
  // Pins the length of the built-in client id at 16 characters, so a shortened or padded value
  // fails here.
  EXPECT_EQ(defaults.oauth_client_id.size(), 16u);
  std::ostringstream errors;
  const std::shared_ptr<AppState> state = start_up(defaults, {}, errors);
  EXPECT_EQ(errors.str(), "");
  ASSERT_TRUE(state->api_base_url.has_value());
  // An empty error text is not enough to show valid sign-in defaults: a bad issuer or client id is
  // dropped without a message, as the table below shows, and leaves oauth null.
  ASSERT_NE(state->oauth, nullptr);
  EXPECT_EQ(state->oauth->client_id, defaults.oauth_client_id);
}

// One row of the table: the inputs first, then the expected state. A row without an issuer expects
// oauth to be null, and its client_id is then not compared.
struct ResolveCase {
  const char* name;
  std::optional<std::string> file;  // none: no QUORVANE_DESKTOP_CONFIG
  std::map<std::string, std::string> environment;
  std::optional<std::string> api_base;
  std::optional<std::string> issuer;  // none: sign-in not configured
  std::string client_id = "";
  std::string error_line = "";
};

// Joins the clean environment of StartUp with one ResolveCase per test, so the rows cannot
// influence each other through variables or files.
class Resolving : public StartUp, public testing::WithParamInterface<ResolveCase> {};

TEST_P(Resolving, EnvironmentOverFileOverDefault) {
  const ResolveCase& c = GetParam();
  if (c.file) use_config_file(*c.file);
  // Applied after SetUp has cleared the variables, so the row's entries are the only ones from the
  // list that are set, apart from HOME and the configuration path.
  for (const auto& [name, value] : c.environment) ::setenv(name.c_str(), value.c_str(), 1);

  std::ostringstream errors;
  const std::shared_ptr<AppState> state = start_up(kDefaults, {}, errors);
  // The whole error text is compared, so a row with an empty error_line requires that start_up
  // prints nothing.
  EXPECT_EQ(errors.str(), c.error_line);
  EXPECT_EQ(state->api_base_url, c.api_base);
  // An ASSERT rather than an EXPECT, because the lines below dereference c.issuer as soon as oauth
  // exists.
  ASSERT_EQ(state->oauth != nullptr, c.issuer.has_value());
  if (state->oauth) {
    EXPECT_EQ(state->oauth->issuer, *c.issuer);
    EXPECT_EQ(state->oauth->client_id, c.client_id);
  }
}

// Expected when the file cannot be opened or parsed. The rows that use it expect neither an API
// address nor sign-in, even where the environment names a valid address: start_up does not fall
// back to other sources.
const std::string kUnreadable =
    "Quorvane desktop configuration: Desktop configuration could not be read.\n";
// Expected when the chosen API address is empty or invalid. Sign-in is then dropped as well, even
// if its issuer is valid.
const std::string kNoApi = "Quorvane desktop configuration: The API address is not configured.\n";

INSTANTIATE_TEST_SUITE_P(
    Table, Resolving,
    testing::Values(
        ResolveCase{"defaults",
                    std::nullopt,
                    {},
                    "https://api.default.test",
                    "https://auth.default.test",
                    "default-client-1"},
        ResolveCase{"file_over_default",
                    R"({"apiBaseUrl":"https://api.file.test/","oauthClientId":"file-client"})",
                    {},
                    "https://api.file.test",
                    "https://auth.default.test",
                    "file-client"},
        ResolveCase{"environment_over_file",
                    R"(["https://api.file.test","https://auth.file.test","file-client"])",
                    {{"QUORVANE_API_BASE_URL", "  https://api.env.test  "},
                     {"QUORVANE_OAUTH_ISSUER", "https://auth.env.test/"}},
                    "https://api.env.test",
                    "https://auth.env.test",
                    "file-client"},
        ResolveCase{"blank_environment_is_not_given",
                    R"({"apiBaseUrl":"https://api.file.test"})",
                    {{"QUORVANE_API_BASE_URL", " \t "}, {"QUORVANE_DESKTOP_OAUTH_CLIENT_ID", ""}},
                    "https://api.file.test",
                    "https://auth.default.test",
                    "default-client-1"},
        ResolveCase{"file_nulls_are_not_given",
                    "[null,null,null]",
                    {},
                    "https://api.default.test",
                    "https://auth.default.test",
                    "default-client-1"},
        ResolveCase{"empty_file_value_fails_api_base",
                    R"({"apiBaseUrl":""})",
                    {},
                    std::nullopt,
                    std::nullopt,
                    "",
                    kNoApi},
        ResolveCase{"environment_rescues_empty_file_value",
                    R"({"apiBaseUrl":""})",
                    {{"QUORVANE_API_BASE_URL", "http://localhost:8080/"}},
                    "http://localhost:8080",
                    "https://auth.default.test",
                    "default-client-1"},
        ResolveCase{"file_text_not_trimmed_for_api_base",
                    R"({"apiBaseUrl":" https://a.test"})",
                    {},
                    "https://a.test",
                    "https://auth.default.test",
                    "default-client-1"},
        ResolveCase{"invalid_api_base_drops_oauth_too",
                    std::nullopt,
                    {{"QUORVANE_API_BASE_URL", "http://[::1]:8080"},
                     {"QUORVANE_OAUTH_ISSUER", "https://auth.env.test"}},
                    std::nullopt,
                    std::nullopt,
                    "",
                    kNoApi},
        ResolveCase{"malformed_file_ignores_environment",
                    R"({"apiBaseUrl":"https://a.test","apiBaseUrl":"https://a.test"})",
                    {{"QUORVANE_API_BASE_URL", "https://api.env.test"}},
                    std::nullopt,
                    std::nullopt,
                    "",
                    kUnreadable},
        ResolveCase{
            "trailing_text_in_file", "{} {}", {}, std::nullopt, std::nullopt, "", kUnreadable},
        ResolveCase{"file_not_utf8",
                    "{\"apiBaseUrl\":\"https://a.test/\xff\"}",
                    {},
                    std::nullopt,
                    std::nullopt,
                    "",
                    kUnreadable},
        ResolveCase{"invalid_issuer_is_silent",
                    std::nullopt,
                    {{"QUORVANE_OAUTH_ISSUER", "https://auth.env.test/tenant"}},
                    "https://api.default.test",
                    std::nullopt},
        ResolveCase{"invalid_client_id_is_silent",
                    std::nullopt,
                    {{"QUORVANE_DESKTOP_OAUTH_CLIENT_ID", "two words"}},
                    "https://api.default.test",
                    std::nullopt}),
    [](const testing::TestParamInfo<ResolveCase>& info) { return std::string(info.param.name); });

// A configuration path that is set but unusable is an error, not a reason to carry on with the
// environment: the valid address set here must not reach the state.
TEST_F(StartUp, UnreadableConfigurationFileEvenWithValidEnvironment) {
  ::setenv("QUORVANE_API_BASE_URL", "https://api.env.test", 1);
  const std::string missing = (home_ / "missing.json").string();
  const std::string directory = home_.string();
  const std::string pipe = (home_ / "config.pipe").string();
  // Opening a pipe for plain reading waits until something opens it for writing. Nothing does so
  // here, so a start_up that opened it that way would hang this test instead of reporting the
  // error.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  for (const std::string& path : {missing, directory, pipe}) {
    // Adds the path to failure messages, since the three kinds of path share the same checks.
    SCOPED_TRACE(path);
    ::setenv("QUORVANE_DESKTOP_CONFIG", path.c_str(), 1);
    std::ostringstream errors;
    const std::shared_ptr<AppState> state = start_up(kDefaults, {}, errors);
    EXPECT_EQ(errors.str(), kUnreadable);
    EXPECT_FALSE(state->api_base_url.has_value());
    EXPECT_EQ(state->oauth, nullptr);
  }
}

// The state carries the services it was given and clients of its own; nothing else is used.
TEST_F(StartUp, StateHoldsTheGivenDesktopServices) {
  auto opener = std::make_shared<RecordingUrlOpener>();
  auto notifications = std::make_shared<notify::FakeNotificationService>();
  auto keychain = std::make_shared<MemoryKeychain>();
  std::ostringstream errors;
  const std::shared_ptr<AppState> state =
      start_up(kDefaults, {opener, notifications, keychain}, errors);
  // Shared pointers compare by address, so these checks require the very objects that were passed
  // in, not equal copies.
  EXPECT_EQ(state->opener, opener);
  EXPECT_EQ(state->notifications, notifications);
  EXPECT_EQ(state->keychain, keychain);
  EXPECT_NE(state->http_agent, nullptr);
  EXPECT_NE(state->api_client, nullptr);
  // The two clients must be separate objects; reusing one for both roles fails here.
  EXPECT_NE(state->api_client, state->http_agent);
  // The fakes record their use, so empty records show that start_up stores the services without
  // opening, showing or saving anything.
  EXPECT_TRUE(opener->opened().empty());
  EXPECT_TRUE(notifications->shown().empty());
  EXPECT_EQ(keychain->item_count(), 0u);
}

// The variable is given as " relative.json ", so this test also needs the surrounding spaces to be
// removed before the path is used.
TEST_F(StartUp, RelativeConfigurationPathIsTakenFromTheWorkingDirectory) {
  std::ofstream(home_ / "relative.json") << R"({"apiBaseUrl":"https://api.relative.test"})";
  // The working directory belongs to the whole process. It is put back right after start_up and
  // before the check, so that a failed check cannot leave later tests inside a temporary
  // directory.
  const fs::path previous = fs::current_path();
  fs::current_path(home_);
  ::setenv("QUORVANE_DESKTOP_CONFIG", " relative.json ", 1);
  std::ostringstream errors;
  const std::shared_ptr<AppState> state = start_up(kDefaults, {}, errors);
  fs::current_path(previous);
  EXPECT_EQ(state->api_base_url, "https://api.relative.test");
}

TEST_F(StartUp, PathsFollowTheHomeDirectoryAndNothingIsWritten) {
  std::ostringstream errors;
  std::shared_ptr<AppState> state = start_up(kDefaults, {}, errors);
  EXPECT_EQ(state->app_data_dir, app_dir());
  EXPECT_EQ(state->automatic_sign_in_path, app_dir() / "automatic-sign-in");
  // Checks the top of the path, not just the data directory: start_up works out where files would
  // go without creating even a parent directory.
  EXPECT_FALSE(fs::exists(home_ / "Library"));
  EXPECT_FALSE(state->automatic_sign_in);  // first run: no markers
  // The two flags differ when their markers are missing: running in the background starts on,
  // automatic sign-in starts off.
  EXPECT_TRUE(state->background_running);
  EXPECT_FALSE(state->signed_in);
  EXPECT_FALSE(state->quit_requested);
  EXPECT_NE(state->http_agent, nullptr);
  EXPECT_NE(state->token_cache, nullptr);

  ::unsetenv("HOME");
  ::setenv("USERPROFILE", (home_ / "profile").c_str(), 1);
  // With HOME gone, USERPROFILE takes its place; it points to a subdirectory that was never
  // created, so the path need not exist.
  state = start_up(kDefaults, {}, errors);
  EXPECT_EQ(state->app_data_dir,
            home_ / "profile" / "Library" / "Application Support" / "io.quorvane.app");

  ::unsetenv("USERPROFILE");
  state = start_up(kDefaults, {}, errors);
  // With neither variable set, the path is relative and starts at ".", so start_up still returns a
  // usable state.
  EXPECT_EQ(state->app_data_dir,
            fs::path(".") / "Library" / "Application Support" / "io.quorvane.app");
}

TEST_F(StartUp, MarkersGiveTheInitialFlags) {
  // The test creates the directory itself because start_up does not.
  fs::create_directories(app_dir());
  // The spaces and the line end around "enabled" must not matter to the reader of the marker.
  std::ofstream(app_dir() / "automatic-sign-in") << " enabled \n";
  std::ofstream(app_dir() / "background-running") << "disabled";
  std::ostringstream errors;
  const std::shared_ptr<AppState> state = start_up(kDefaults, {}, errors);
  // Both expected values are the opposite of those without markers, so each shows that its file
  // was really read.
  EXPECT_TRUE(state->automatic_sign_in);
  EXPECT_FALSE(state->background_running);
}

}  // namespace
}  // namespace quorvane
