#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/guarded.h"
#include "platform/base/poisonable_mutex.h"
#include "src/shell/oauth_config.h"

namespace quorvane {

class HttpClient;  // platform/http/http_client.h
class Keychain;    // platform/keychain/keychain.h
class TokenCache;  // src/signin/token_cache.h
class UrlOpener;   // platform/opener/url_opener.h
namespace notify {
class NotificationService;  // platform/notify/notification_service.h
}

// How long a browser sign-in waits for the browser to come back to the loopback listener.
inline constexpr std::chrono::milliseconds kBrowserCallbackTimeout = std::chrono::seconds(180);

// Memo of the one silent restore of a run.
struct AutomaticRestore {
  bool attempted = false;
  bool succeeded = false;
  // The restore is under way; restore_finished tells when it ends.
  bool running = false;
};

// What start-up resolved, and the services it reaches the system through: the real ones from
// start-up, a test's own in tests (none is looked up anywhere else). Everything else in AppState
// starts empty, free or false.
struct StartupValues {
  std::optional<std::string> api_base_url;
  std::shared_ptr<const OAuthConfig> oauth;
  std::shared_ptr<HttpClient> http_agent;
  std::shared_ptr<HttpClient> api_client;
  std::shared_ptr<UrlOpener> opener;
  std::shared_ptr<notify::NotificationService> notifications;
  std::shared_ptr<Keychain> keychain;
  std::chrono::milliseconds browser_callback_timeout = kBrowserCallbackTimeout;
  std::shared_ptr<TokenCache> token_cache;
  std::filesystem::path automatic_sign_in_path;
  std::filesystem::path app_data_dir;
  bool automatic_sign_in = false;
  bool background_running = true;
};

// The one shared state of the native side, built once at start and kept until the process ends.
//
// Lock order of the whole program, outermost first; a thread holding a lock only takes locks
// further down this list:
//   1. sign_in_lock (only ever tried, never waited for)
//   2. the token cache's refresh lock
//   3. credentials_lock
//   4. exactly one of: the token cache's cached-token lock; automatic_restore (inside which at
//      most workspace_id or poll_generation); workspace_id; poll_generation.
// settings_file_lock (below) is always taken alone.
// No lock is held while waiting on the network, the browser, the keyring or the notification
// service, except sign_in_lock, the refresh lock and credentials_lock across sign-in's own steps.
struct AppState {
  explicit AppState(StartupValues values)
      : api_base_url(std::move(values.api_base_url)),
        oauth(std::move(values.oauth)),
        http_agent(std::move(values.http_agent)),
        api_client(std::move(values.api_client)),
        opener(std::move(values.opener)),
        notifications(std::move(values.notifications)),
        keychain(std::move(values.keychain)),
        browser_callback_timeout(values.browser_callback_timeout),
        token_cache(std::move(values.token_cache)),
        automatic_sign_in_path(std::move(values.automatic_sign_in_path)),
        app_data_dir(std::move(values.app_data_dir)),
        automatic_sign_in(values.automatic_sign_in),
        background_running(values.background_running) {}
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  // Fixed for the whole run; read without a lock.
  const std::optional<std::string> api_base_url;   // no trailing "/" added back
  const std::shared_ptr<const OAuthConfig> oauth;  // none: sign-in is not configured
  const std::shared_ptr<HttpClient> http_agent;    // token endpoints; usable from any thread
  // Service requests of the page and the poller; usable from any thread.
  const std::shared_ptr<HttpClient> api_client;
  // Outside links and the browser sign-in.
  const std::shared_ptr<UrlOpener> opener;
  // The notification commands; the setup step hands the same one to the poller and the
  // banner-click handler.
  const std::shared_ptr<notify::NotificationService> notifications;
  // Holds the saved sign-in; none: the keychain cannot be reached.
  const std::shared_ptr<Keychain> keychain;
  const std::chrono::milliseconds browser_callback_timeout;

  // One sign-in, switch of organization or sign-out at a time; try_lock only.
  PoisonableMutex sign_in_lock;
  // Held while the stored credentials are replaced or deleted.
  PoisonableMutex credentials_lock;

  const std::shared_ptr<TokenCache> token_cache;  // guarded by its own locks

  const std::filesystem::path automatic_sign_in_path;
  const std::filesystem::path app_data_dir;

  Guarded<AutomaticRestore> automatic_restore;
  std::condition_variable restore_finished;  // used with automatic_restore's lock
  // Lower-case UUID text of the current workspace, as the poller last learned it.
  Guarded<std::optional<std::string>> workspace_id;
  // The poller's wake counter; poll_wake is used with this lock.
  Guarded<std::uint64_t> poll_generation;
  std::condition_variable poll_wake;

  std::atomic<bool> automatic_sign_in;
  std::atomic<bool> signed_in{false};
  std::atomic<bool> background_running;
  std::atomic<bool> quit_requested{false};  // set once, never cleared
};

// Raises poll_generation by 1 and wakes every waiter on poll_wake.
void wake_poller(AppState& state);

// Guards the two settings files, "background-running" and "native-notifications", for the whole
// process. Always taken alone: no other lock is held with it, and it is never held while waiting
// on anything outside.
extern std::mutex settings_file_lock;

}  // namespace quorvane

namespace quorvane::desktop {
class AppHandle;
}

namespace quorvane {

// The AppState the application's state manager holds. Start-up hands it over before anything
// can ask, so a missing one is a broken program: the process stops, naming the type.
AppState& app_state(desktop::AppHandle& app);

}  // namespace quorvane
