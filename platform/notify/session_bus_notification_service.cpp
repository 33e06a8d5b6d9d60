// The notification service over libnotify and the freedesktop notification server.
//
// Every libnotify call runs on one thread of our own with its own GLib main context: libnotify
// delivers a banner's signals (action invoked, closed) to the context that was current when its
// bus proxy was made, so making the proxy on this thread keeps them away from the GTK main loop,
// and no caller (the main thread included) ever waits on the server for longer than a deadline.

#include <libnotify/notify.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/notify/notification_service.h"

namespace quorvane::notify {
namespace {

using namespace std::chrono_literals;

constexpr const char* kAppName = "Quorvane";
constexpr const char* kDefaultAction = "default";
// Long enough for the bus to start a server on first use; short enough that a hung server
// only delays one poll.
constexpr auto kServerDeadline = 10s;
// Servers that never report a banner as closed would otherwise make us keep them for ever.
constexpr std::size_t kMaxLiveBanners = 512;

// One answer handed from the service thread to a waiting caller. The caller may give up first.
template <typename T>
struct Answer {
  std::mutex mutex;
  std::condition_variable ready;
  std::optional<T> value;

  void give(T v) {
    std::lock_guard lock(mutex);
    value = std::move(v);
    ready.notify_all();
  }
  std::optional<T> wait(std::chrono::steady_clock::duration deadline) {
    std::unique_lock lock(mutex);
    ready.wait_for(lock, deadline, [&] { return value.has_value(); });
    return value;
  }
};

class SessionBusNotificationService final : public NotificationService {
 public:
  SessionBusNotificationService() {
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    thread_ = std::thread([this] { run(); });
  }

  ~SessionBusNotificationService() override {
    invoke([this] {
      while (!live_.empty()) forget(live_.front().notification);
      g_main_loop_quit(loop_);
    });
    thread_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }

  bool show(const Banner& banner) override {
    if (!g_utf8_validate(banner.title.data(), static_cast<gssize>(banner.title.size()), nullptr) ||
        !g_utf8_validate(banner.body.data(), static_cast<gssize>(banner.body.size()), nullptr)) {
      return false;  // the bus carries UTF-8 text only
    }
    auto answer = std::make_shared<Answer<bool>>();
    invoke([this, banner, answer] { answer->give(show_on_service_thread(banner)); });
    return answer->wait(kServerDeadline).value_or(false);
  }

  void add_click_listener(ClickListener listener) override {
    std::lock_guard lock(listeners_mutex_);
    listeners_.push_back(std::move(listener));
  }

  ServerAvailability availability(bool /*request*/) override {
    auto answer = std::make_shared<Answer<bool>>();
    invoke([this, answer] { answer->give(server_answers()); });
    return answer->wait(kServerDeadline).value_or(false) ? ServerAvailability::granted
                                                         : ServerAvailability::not_determined;
  }

 private:
  struct LiveBanner {
    NotifyNotification* notification;
    Banner banner;
  };

  void run() {
    g_main_context_push_thread_default(context_);
    initialized_ = notify_init(kAppName);
    g_main_loop_run(loop_);
  }

  // Runs the task on the service thread (at once when already there).
  void invoke(std::function<void()> task) {
    auto* boxed = new std::function<void()>(std::move(task));
    g_main_context_invoke_full(
        context_, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }

  bool server_answers() {
    if (!initialized_) return false;
    char* name = nullptr;
    char* vendor = nullptr;
    char* version = nullptr;
    char* spec_version = nullptr;
    const bool answered = notify_get_server_info(&name, &vendor, &version, &spec_version);
    g_free(name);
    g_free(vendor);
    g_free(version);
    g_free(spec_version);
    return answered;
  }

  // Servers with "body-markup" read the body as markup: without escaping, a notice with "<" or
  // "&" in it would be shown altered or not at all.
  bool server_reads_markup() {
    GList* caps = notify_get_server_caps();
    bool markup = false;
    for (GList* item = caps; item != nullptr; item = item->next) {
      if (std::strcmp(static_cast<const char*>(item->data), "body-markup") == 0) markup = true;
    }
    g_list_free_full(caps, g_free);
    return markup;
  }

  bool show_on_service_thread(const Banner& banner) {
    if (!initialized_) return false;
    std::string body = banner.body;
    if (server_reads_markup()) {
      char* escaped = g_markup_escape_text(body.c_str(), static_cast<gssize>(body.size()));
      body = escaped;
      g_free(escaped);
    }
    NotifyNotification* notification =
        notify_notification_new(banner.title.c_str(), body.c_str(), nullptr);
    notify_notification_add_action(notification, kDefaultAction, "Open", &on_action, this, nullptr);
    g_signal_connect(notification, "closed", G_CALLBACK(&on_closed), this);
    GError* error = nullptr;
    if (!notify_notification_show(notification, &error)) {
      g_clear_error(&error);
      g_signal_handlers_disconnect_by_data(notification, this);
      g_object_unref(notification);
      return false;
    }
    live_.push_back({notification, banner});
    if (live_.size() > kMaxLiveBanners) forget(live_.front().notification);
    return true;
  }

  static void on_action(NotifyNotification* notification, char* action, gpointer self) {
    static_cast<SessionBusNotificationService*>(self)->report(notification, action);
  }

  static void on_closed(NotifyNotification* notification, gpointer self) {
    static_cast<SessionBusNotificationService*>(self)->forget(notification);
  }

  void report(NotifyNotification* notification, const char* action) {
    ClickReport click;
    click.action = std::strcmp(action, kDefaultAction) == 0 ? "tap" : action;
    auto it = std::find_if(live_.begin(), live_.end(),
                           [&](const LiveBanner& b) { return b.notification == notification; });
    if (it != live_.end()) click.banner = it->banner;
    std::vector<ClickListener> listeners;
    {
      std::lock_guard lock(listeners_mutex_);
      listeners = listeners_;
    }
    if (listeners.empty()) return;
    // Listeners show windows and talk to the page; they must not hold up the server's signals.
    std::thread([listeners = std::move(listeners), click = std::move(click)] {
      for (const auto& listener : listeners) listener(click);
    }).detach();
  }

  void forget(NotifyNotification* notification) {
    auto it = std::find_if(live_.begin(), live_.end(),
                           [&](const LiveBanner& b) { return b.notification == notification; });
    if (it == live_.end()) return;
    live_.erase(it);
    g_signal_handlers_disconnect_by_data(notification, this);
    g_object_unref(notification);
  }

  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::thread thread_;
  std::mutex listeners_mutex_;
  std::vector<ClickListener> listeners_;
  // Service thread only.
  bool initialized_ = false;
  std::deque<LiveBanner> live_;
};

}  // namespace

std::shared_ptr<NotificationService> start_session_bus_notification_service() {
  return std::make_shared<SessionBusNotificationService>();
}

}  // namespace quorvane::notify
