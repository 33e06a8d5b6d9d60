/*
 * Runs a whole sign-in through the session's own URL opener and keyring, with a fake browser
 * installed by a script and the fixture's issuer at the other end. The log file, its environment
 * variable and the browser are prepared before a sign-in starts. One test follows the tokens into
 * the keyring and the token cache, reads the browser's log and signs out again; the other removes
 * the browser and checks that failure comes early and leaves no threads or descriptors behind.
 */
#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/keychain/secret_service_keychain.h"
#include "platform/opener/url_opener.h"
#include "src/signin/browser_sign_in.h"
#include "src/signin/sign_in_commands.h"
#include "src/signin/token_cache.h"
#include "tests/support/eventually.h"
#include "tests/support/signin_fixture.h"

namespace quorvane {
namespace {

// Names starting with a dot are skipped, which drops "." and "..", and a directory that cannot be
// opened counts as 0. On /proc/self/fd the descriptor held by opendir is counted too, in the
// earlier and the later count alike, so it cancels out.
int count_entries(const char* dir) {
  int count = 0;
  if (DIR* d = opendir(dir)) {
    while (dirent* entry = readdir(d)) count += entry->d_name[0] != '.';
    closedir(d);
  }
  return count;
}

// A missing file gives an empty string, so a browser that never wrote its log shows up as a failed
// search below.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string source_dir() {
  const char* root = std::getenv("QUORVANE_SOURCE_DIR");
  return root ? root : ".";
}

bool install_fake_browser(bool install) {
  std::string command =
      source_dir() + "/tests/fake_browser/install.sh" + (install ? "" : " --remove");
  return std::system(command.c_str()) == 0;
}

class BrowserEndToEnd : public testing::SignInFixture {
 public:
  void SetUp() override {
    // These three are set before the base SetUp runs, so that what it builds can use them.
    opener = make_system_url_opener();
    callback_timeout = std::chrono::seconds(90);
    state_keychain = make_secret_service_keychain();  // the session's keyring
    testing::SignInFixture::SetUp();
    // This has to come before the next line, since building a path from a null pointer is
    // undefined.
    ASSERT_NE(std::getenv("XDG_DATA_HOME"), nullptr) << "run inside scripts/session-run";
    browser_log = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "fake-browser.log";
    // Lines from an earlier run could otherwise satisfy the searches in the log; removing an
    // absent file is no error.
    std::filesystem::remove(browser_log);
    // Processes started from here on inherit the variable, so it is set before the opener is used.
    setenv("QUORVANE_FAKE_BROWSER_LOG", browser_log.c_str(), 1);
    ASSERT_TRUE(install_fake_browser(true));
  }

  std::filesystem::path browser_log;
};

TEST_F(BrowserEndToEnd, SystemBrowserThroughIssuerToListenerAndKeyring) {
  state->workspace_id.set("a1b2c3d4-0000-4000-8000-00000000000a");
  const auto wakes = poll_generation();
  auto done = sign_in_browser(*state);
  ASSERT_TRUE(done.ok()) << done.error();
  EXPECT_TRUE(state->signed_in);

  auto counters = issuer.counters();
  // A second keychain object reads the item back, so the check does not lean on the one the
  // sign-in used.
  auto item =
      make_secret_service_keychain()->find_generic_password(kCredentialService, kCredentialAccount);
  ASSERT_TRUE(item.ok());
  ASSERT_TRUE(item->has_value());
  auto credentials = read_stored_credentials(**item);
  ASSERT_TRUE(credentials);
  EXPECT_EQ(credentials->access_token, counters["issuedAccess"][0]);
  EXPECT_EQ(credentials->refresh_token, counters["issuedRefresh"][0]);
  EXPECT_EQ(cached_access_token(*state->token_cache, now()), credentials->access_token);
  EXPECT_FALSE(state->workspace_id.get());
  EXPECT_EQ(poll_generation(), wakes + 1);

  // The browser went to the issuer's page and was sent on to our listener, which answered.
  std::string log = read_file(browser_log);
  EXPECT_NE(log.find("302 " + issuer.url().substr(7) + " /oauth/authorize"), std::string::npos)
      << log;
  EXPECT_NE(log.find(" /callback"), std::string::npos) << log;
  EXPECT_NE(log.find("200 127.0.0.1:"), std::string::npos) << log;

  // Signing out afterwards leaves nothing in the keyring.
  auto out = sign_out(*state);
  ASSERT_TRUE(out.ok());
  EXPECT_EQ(write_sign_out_reply(*out), R"({"revocation":"revoked"})");
  auto gone =
      make_secret_service_keychain()->find_generic_password(kCredentialService, kCredentialAccount);
  ASSERT_TRUE(gone.ok());
  EXPECT_FALSE(gone->has_value());
}

TEST_F(BrowserEndToEnd, NoBrowserEndsAtOnceWithoutLeftovers) {
  ASSERT_TRUE(install_fake_browser(false));
  // A wait far beyond the test's own time limit: the sign-in must not wait at all.
  callback_timeout = std::chrono::minutes(10);
  // The state is built anew after the wait is changed, so that the ten minutes apply to it.
  state = make_state(issuer.url());
  // Let the opener set itself up once, so its own helpers are not counted as leftovers.
  (void)opener->open_url("x-quorvane-nothing:warm-up");
  const int threads = count_entries("/proc/self/task");
  const int descriptors = count_entries("/proc/self/fd");
  const auto started = std::chrono::steady_clock::now();

  auto done = sign_in_browser(*state);
  ASSERT_FALSE(done.ok());
  EXPECT_EQ(done.error(), "The browser could not be opened.");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60))
      << "the ten-minute wait must be cut short";
  // Helper threads of the opener may still be on their way out.
  EXPECT_TRUE(testing::eventually([&] { return count_entries("/proc/self/task") <= threads; }))
      << count_entries("/proc/self/task") << " threads, " << threads << " before";
  EXPECT_TRUE(testing::eventually([&] { return count_entries("/proc/self/fd") <= descriptors; }))
      << count_entries("/proc/self/fd") << " descriptors, " << descriptors << " before";
  EXPECT_FALSE(state->signed_in);
  EXPECT_EQ(issuer.counters()["authorize"], 0);
}

}  // namespace
}  // namespace quorvane
