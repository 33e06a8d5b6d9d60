#include "src/shell/command_dispatcher.h"

#include <utility>

#include "platform/desktop/bridge/command_arguments.h"

namespace quorvane {

bool CommandTable::add(std::string name, CommandMode mode, CommandFunction handler) {
  return entries_.emplace(std::move(name), Entry{mode, std::move(handler)}).second;
}

const CommandTable::Entry* CommandTable::find(std::string_view name) const {
  auto found = entries_.find(name);
  return found == entries_.end() ? nullptr : &found->second;
}

namespace {

void run_handler(const CommandFunction& handler, CommandCall call) {
  desktop::CommandResponder responder = call.responder();
  try {
    handler(std::move(call));
  } catch (...) {
    // A fault in one command (a library that throws, an allocation that fails) ends that
    // command, not the program and every command queued behind it.
  }
  // Does nothing when the handler answered, which it always should.
  responder.reject(kCommandNotAnswered);
}

}  // namespace

CommandDispatcher::CommandDispatcher(CommandTable table, BlockingPool& pool)
    : table_(std::move(table)), pool_(pool), command_thread_("quorvane-command") {}

CommandDispatcher::~CommandDispatcher() = default;

void CommandDispatcher::attach(std::shared_ptr<desktop::AppHandle> app) {
  std::lock_guard lock(app_mutex_);
  app_ = std::move(app);
}

void CommandDispatcher::dispatch_command(desktop::CommandCall page_call) {
  const CommandTable::Entry* entry = table_.find(page_call.name());
  if (entry == nullptr) {
    page_call.reject(desktop::unknown_command_error(page_call.name()));
    return;
  }
  std::shared_ptr<desktop::AppHandle> app;
  {
    std::lock_guard lock(app_mutex_);
    app = app_;
  }
  if (!app) {
    // Only a start-up that registered commands but never attached the application comes here.
    page_call.reject(kCommandNotStarted);
    return;
  }
  const desktop::CommandResponder responder = page_call.responder();
  CommandCall call(std::move(page_call), std::move(app));
  if (entry->mode == CommandMode::synchronous) {
    command_thread_.post([entry, call = std::move(call)]() mutable {
      run_handler(entry->handler, std::move(call));
    });
    return;
  }
  // The job owns a copy of the handler: it may outlive this dispatcher.
  Status started = pool_.submit([handler = entry->handler, call = std::move(call)]() mutable {
    run_handler(handler, std::move(call));
  });
  if (!started) responder.reject(kCommandNotStarted);
}

desktop::CommandHandler CommandDispatcher::handler() {
  return [this](desktop::CommandCall call) { dispatch_command(std::move(call)); };
}

}  // namespace quorvane
