/*
 * Gives a test one ready-made application per instance: the constructor makes the directory, fills
 * the StartupValues, builds the state from them and hands it to the fake app, and the destructor
 * deletes the directory. The fakes are public and also passed to the state, so a test can act
 * through app or state and then look at opener, notifications or the files below root.
 */
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "platform/desktop/fake_app_handle.h"
#include "platform/notify/fake_notification_service.h"
#include "platform/opener/recording_url_opener.h"
#include "src/shell/app_state.h"
#include "src/shell/request_executor.h"
#include "src/signin/token_cache.h"

namespace quorvane::testing {

// A fake application holding a fresh AppState whose files live in a temporary directory, with
// the program's service-request client, a recording opener and an in-memory notification
// service.
struct AppFixture {
  explicit AppFixture(bool background_running = true, bool automatic_sign_in = false,
                      std::optional<std::string> api_base_url = std::nullopt) {
    // mkdtemp replaces the six X in place, so the pattern has to be a writable array.
    char pattern[] = "/tmp/quorvane-dispatch-XXXXXX";
    root = mkdtemp(pattern);
    StartupValues values;
    values.app_data_dir = root / "Library" / "Application Support" / "io.quorvane.app";
    values.automatic_sign_in_path = values.app_data_dir / "automatic-sign-in";
    values.api_base_url = std::move(api_base_url);
    values.api_client = make_api_client();
    values.opener = opener;
    values.notifications = notifications;
    values.token_cache = std::make_shared<TokenCache>();
    values.background_running = background_running;
    values.automatic_sign_in = automatic_sign_in;
    state = std::make_shared<AppState>(std::move(values));
    app->state().manage(state);
  }
  ~AppFixture() {
    // owner_all lets the removal work after a test has taken permissions away from root. The
    // error_code forms keep a failed cleanup from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::permissions(root, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(root, ignored);
  }
  AppFixture(const AppFixture&) = delete;
  AppFixture& operator=(const AppFixture&) = delete;

  // The file's whole content, or none when it cannot be read.
  static std::optional<std::string> read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    // Streaming an empty file sets failbit on out, but str() still gives "", so an empty file is
    // told apart from an unreadable one.
    out << in.rdbuf();
    return out.str();
  }

  std::filesystem::path root;
  std::shared_ptr<RecordingUrlOpener> opener = std::make_shared<RecordingUrlOpener>();
  std::shared_ptr<notify::FakeNotificationService> notifications =
      std::make_shared<notify::FakeNotificationService>();
  std::shared_ptr<desktop::FakeAppHandle> app = std::make_shared<desktop::FakeAppHandle>();
  std::shared_ptr<AppState> state;
};

}  // namespace quorvane::testing
