#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/base/result.h"
#include "platform/desktop/app_handle.h"
#include "platform/desktop/bridge/command_call.h"
#include "platform/runtime/blocking_pool.h"
#include "platform/runtime/serial_queue.h"

namespace quorvane {

// One call of a command from the page, with the application it came to: the framework's call
// (name, arguments, answer) plus the handle of the running application.
class CommandCall : public desktop::CommandCall {
 public:
  CommandCall(desktop::CommandCall call, std::shared_ptr<desktop::AppHandle> app)
      : desktop::CommandCall(std::move(call)), app_(std::move(app)) {}

  desktop::AppHandle& app() const { return *app_; }
  const std::shared_ptr<desktop::AppHandle>& shared_app() const { return app_; }

 private:
  std::shared_ptr<desktop::AppHandle> app_;
};

enum class CommandMode {
  // Carried out on the command thread, one at a time in delivery order.
  synchronous,
  // Carried out on the runtime's pool for blocking work, beside everything else.
  asynchronous,
};

// A command's handler, the framework's handler shape with the application added: takes the call
// (moved in), does its work and answers before it returns. A handler that returns without
// answering is answered with kCommandNotAnswered.
using CommandFunction = std::function<void(CommandCall call)>;

inline constexpr const char* kCommandNotAnswered = "The command could not be completed.";
// The pool for blocking work could not start the command.
inline constexpr const char* kCommandNotStarted = "The command could not be started.";

// Names to handlers, complete before the window opens. Names are compared byte for byte.
class CommandTable {
 public:
  struct Entry {
    CommandMode mode;
    CommandFunction handler;
  };

  // A name is entered once: a second entry of the same name is refused (false).
  bool add(std::string name, CommandMode mode, CommandFunction handler);
  const Entry* find(std::string_view name) const;
  bool contains(std::string_view name) const { return find(name) != nullptr; }

 private:
  std::map<std::string, Entry, std::less<>> entries_;
};

// Receives every command of the page. Synchronous commands run one at a time, in the order of
// delivery, on its own command thread (never the main thread: a browser sign-in may take
// minutes and the window must stay responsive); asynchronous ones run on the pool. The
// delivering thread never waits for a command's work.
class CommandDispatcher {
 public:
  CommandDispatcher(CommandTable table, BlockingPool& pool);
  ~CommandDispatcher();
  CommandDispatcher(const CommandDispatcher&) = delete;
  CommandDispatcher& operator=(const CommandDispatcher&) = delete;

  // The application the commands act on; given once the application runs (the setup step),
  // before the window and so before any command.
  void attach(std::shared_ptr<desktop::AppHandle> app);

  // Never fails: every outcome, an unknown name included, is answered through the call.
  void dispatch_command(desktop::CommandCall call);

  // The adapter the framework calls; it only forwards to dispatch_command.
  desktop::CommandHandler handler();

 private:
  const CommandTable table_;
  BlockingPool& pool_;
  std::mutex app_mutex_;
  std::shared_ptr<desktop::AppHandle> app_;
  // Declared last: destroyed first, so queued commands still find the table.
  SerialQueue command_thread_;
};

}  // namespace quorvane
