/*
 * Keeps windows, trays, events and exit codes in plain containers that tests read back after
 * driving code through the base interfaces. FakeSetupHandle creates its windows in the
 * FakeAppHandle it shares, so a window made during setup is later found there by its label. Each
 * window and the app handle guard their records with a mutex of their own, and recorded calls,
 * events and exit codes are handed out as copies that later activity does not change.
 */
#pragma once

// In-memory Window and AppHandle for tests: no display, no main loop. Everything runs on the
// calling thread (run_on_main and run_on_main_and_wait run the task at once), every call is
// recorded, and failures can be injected. Thread-safe, so tests may call it from several threads.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop/app_handle.h"
#include "platform/desktop/application.h"

namespace quorvane::desktop {

class FakeWindow : public Window {
 public:
  explicit FakeWindow(std::string label = "main") : label_(std::move(label)) {}

  // Injected failures; each makes the named operation fail with "fake failure".
  struct Faults {
    bool show = false;
    bool hide = false;
    bool unminimize = false;
    bool set_focus = false;
    bool is_visible = false;  // "visibility cannot be read"
    bool is_focused = false;
  };

  std::string label() const override { return label_; }

  Status show() override {
    // Leaves minimized_ and focused_ alone: after hide() and show() the window is visible but
    // unfocused until set_focus().
    return act("show", faults_.show, [&] { visible_ = true; });
  }
  Status hide() override {
    return act("hide", faults_.hide, [&] {
      visible_ = false;
      focused_ = false;
    });
  }
  Status unminimize() override {
    return act("unminimize", faults_.unminimize, [&] { minimized_ = false; });
  }
  Status set_focus() override {
    // Focusing a hidden window succeeds yet leaves it unfocused. A minimized one does take focus,
    // since only visible_ is consulted.
    return act("set_focus", faults_.set_focus, [&] { focused_ = visible_; });
  }
  Result<bool> is_visible() override {
    std::lock_guard lock(mutex_);
    if (faults_.is_visible) return Failure{"fake failure"};
    // Minimizing does not clear visible_: with visible_ and minimized_ both true this gives false,
    // and true again once unminimize() has run.
    return visible_ && !minimized_;
  }
  Result<bool> is_focused() override {
    std::lock_guard lock(mutex_);
    if (faults_.is_focused) return Failure{"fake failure"};
    return focused_;
  }

  // Test controls.
  void set_state(bool visible, bool focused, bool minimized = false) {
    // Sets the state directly, past the faults and without an entry in calls_. Leaving out
    // `minimized` restores the window.
    std::lock_guard lock(mutex_);
    visible_ = visible;
    focused_ = focused;
    minimized_ = minimized;
  }
  void set_faults(Faults faults) {
    std::lock_guard lock(mutex_);
    // Replaces the whole set, so passing a default Faults clears earlier failures.
    faults_ = faults;
  }
  bool minimized() const {
    std::lock_guard lock(mutex_);
    return minimized_;
  }
  // Operations in call order ("show", "hide", "unminimize", "set_focus"), failed ones included.
  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  // Shared body of the state-changing operations. The call is recorded before the fault is
  // checked, and a failing one leaves the state untouched. `apply` runs with mutex_ held, so it
  // must not call a method that locks it again: std::mutex is not recursive.
  template <typename F>
  Status act(const char* name, bool fail, F&& apply) {
    std::lock_guard lock(mutex_);
    calls_.emplace_back(name);
    if (fail) return Failure{"fake failure"};
    apply();
    return {};
  }

  // Mutable so that const getters can lock it.
  mutable std::mutex mutex_;
  std::string label_;
  bool visible_ = true;
  bool focused_ = true;
  bool minimized_ = false;
  Faults faults_;
  std::vector<std::string> calls_;
};

class FakeTray : public Tray {
 public:
  explicit FakeTray(TrayOptions options) : options_(std::move(options)) {}
  std::string id() const override { return options_.id; }
  const TrayOptions& options() const { return options_; }

 private:
  // Set at construction and not changed afterwards, so it is read without a lock.
  TrayOptions options_;
};

class FakeAppHandle : public AppHandle {
 public:
  struct EmittedEvent {
    std::string name;
    nlohmann::json payload;
  };

  std::shared_ptr<Window> window(std::string_view label) override {
    std::lock_guard lock(mutex_);
    // The map compares plain std::string keys, so the view has to be turned into a string for the
    // lookup.
    auto found = windows_.find(std::string(label));
    if (found == windows_.end()) return nullptr;
    return found->second;
  }

  Status emit(std::string_view event, const nlohmann::json& payload) override {
    std::lock_guard lock(mutex_);
    // A failed emit leaves no event behind, unlike FakeWindow, which records failed operations
    // too.
    if (fail_emit_) return Failure{"fake failure"};
    events_.push_back({std::string(event), payload});
    return {};
  }

  void request_exit(int code) override {
    std::lock_guard lock(mutex_);
    // Nothing exits; repeated requests add up in call order.
    exit_codes_.push_back(code);
  }

  Result<std::shared_ptr<Tray>> create_tray(const TrayOptions& options) override {
    std::lock_guard lock(mutex_);
    // Counted ahead of both failure checks, so a refused duplicate id raises the count as well.
    ++tray_creations_;
    if (fail_create_tray_) return Failure{"fake failure"};
    // An id is taken until remove_tray() frees it; the existing tray is kept.
    if (trays_.count(options.id)) return Failure{"a tray with this id exists"};
    auto tray = std::make_shared<FakeTray>(options);
    trays_.emplace(options.id, tray);
    // The map and the caller share one tray, so a caller's pointer stays valid after
    // remove_tray().
    return std::shared_ptr<Tray>(tray);
  }
  std::shared_ptr<Tray> find_tray(std::string_view id) override {
    std::lock_guard lock(mutex_);
    auto found = trays_.find(std::string(id));
    if (found == trays_.end()) return nullptr;
    return found->second;
  }
  bool remove_tray(std::string_view id) override {
    std::lock_guard lock(mutex_);
    // True only if a tray was there: removing the same id twice gives true, then false.
    return trays_.erase(std::string(id)) > 0;
  }

  // Runs without mutex_ held, so the task may call back into this handle without deadlock. The
  // task has finished when either method returns.
  void run_on_main(std::function<void()> task) override { task(); }
  void run_on_main_and_wait(std::function<void()> task) override { task(); }

  std::string name() const override { return "Quorvane"; }
  std::string version() const override { return "0.1.4"; }
  std::optional<RgbaImage> default_window_icon() const override {
    std::lock_guard lock(mutex_);
    return icon_;
  }
  StateManager& state() override { return state_; }

  // Test controls.
  std::shared_ptr<FakeWindow> add_window(std::string label = "main") {
    auto window = std::make_shared<FakeWindow>(label);
    std::lock_guard lock(mutex_);
    // Adding a label again replaces the entry: window() then finds the new window, while holders
    // of the old one keep it alive.
    windows_[label] = window;
    return window;
  }
  void remove_window(const std::string& label) {
    std::lock_guard lock(mutex_);
    windows_.erase(label);
  }
  void set_fail_create_tray(bool fail) {
    std::lock_guard lock(mutex_);
    fail_create_tray_ = fail;
  }
  void set_fail_emit(bool fail) {
    std::lock_guard lock(mutex_);
    fail_emit_ = fail;
  }
  void set_default_window_icon(std::optional<RgbaImage> icon) {
    std::lock_guard lock(mutex_);
    icon_ = std::move(icon);
  }
  std::vector<EmittedEvent> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::vector<int> exit_codes() const {
    std::lock_guard lock(mutex_);
    return exit_codes_;
  }
  // Gives the concrete type, so a test can check the options the tray was created with.
  std::shared_ptr<FakeTray> tray(const std::string& id) const {
    std::lock_guard lock(mutex_);
    auto found = trays_.find(id);
    return found == trays_.end() ? nullptr : found->second;
  }
  // Successful and failed create_tray calls.
  int tray_creations() const {
    std::lock_guard lock(mutex_);
    return tray_creations_;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<FakeWindow>> windows_;
  std::map<std::string, std::shared_ptr<FakeTray>> trays_;
  std::vector<EmittedEvent> events_;
  std::vector<int> exit_codes_;
  std::optional<RgbaImage> icon_;
  bool fail_create_tray_ = false;
  bool fail_emit_ = false;
  int tray_creations_ = 0;
  StateManager state_;
};

// The setup step's view, recording the menu and the windows it creates.
class FakeSetupHandle : public SetupHandle {
 public:
  explicit FakeSetupHandle(std::shared_ptr<FakeAppHandle> app) : app_(std::move(app)) {}

  AppHandle& app() override { return *app_; }
  std::shared_ptr<AppHandle> shared_app() override { return app_; }

  Status set_menu(const std::vector<Submenu>& menu) override {
    if (fail_menu) return Failure{"fake failure"};
    // Stored only on success; each later call replaces the menu before it.
    menu_ = menu;
    return {};
  }
  Result<std::shared_ptr<Window>> create_window(const WindowOptions& options) override {
    if (fail_window) return Failure{"fake window failure"};
    window_options_ = options;
    // Only the label shapes the fake window; the other options can just be read back through
    // window_options().
    return std::shared_ptr<Window>(app_->add_window(options.label));
  }

  bool fail_menu = false;
  bool fail_window = false;
  const std::optional<std::vector<Submenu>>& menu() const { return menu_; }
  const std::optional<WindowOptions>& window_options() const { return window_options_; }

 private:
  std::shared_ptr<FakeAppHandle> app_;
  // Empty until set_menu() succeeds, which tells a menu never set from one set with no entries.
  std::optional<std::vector<Submenu>> menu_;
  std::optional<WindowOptions> window_options_;
};

}  // namespace quorvane::desktop
