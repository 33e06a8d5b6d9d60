/*
 * Builds the table that ties each command name the page may call to its handler and mode.
 * run_application() hands the finished table to the dispatcher. Most handlers come from the shell,
 * sign-in and notification code; desktop_config is answered here because it needs both the shell
 * and sign-in. Each entry goes through enter(), which ends the process on a repeated name, so such
 * a mistake shows at the first start.
 */
#include "src/lib/command_table.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/runtime/startup_trace.h"
#include "src/notifications/notification_commands.h"
#include "src/shell/background_running.h"
#include "src/shell/desktop_config.h"
#include "src/shell/downloads.h"
#include "src/shell/outside_links.h"
#include "src/shell/request_executor.h"
#include "src/signin/sign_in_commands.h"
#include "src/signin/token_cache.h"
#include "src/signin/token_getter.h"
#include "src/signin/unix_clock.h"

namespace quorvane {

namespace {

void enter(CommandTable& table, std::string name, CommandMode mode, CommandFunction handler) {
  // A name entered twice is a mistake in this file; nothing could answer it sensibly.
  if (table.add(name, mode, std::move(handler))) return;
  std::fprintf(stderr, "Quorvane: the command %s is entered twice\n", name.c_str());
  std::abort();
}

// The order of the checks matters: the clock reading and the cache pointer are dereferenced only
// once both are known to be there. The caller learns only whether a token was found, not the
// token.
bool holds_valid_cached_token(AppState& state) {
  // A clock before 1970 only skips the cache.
  auto now = unix_now();
  return now.ok() && state.token_cache && cached_access_token(*state.token_cache, *now);
}

// Here rather than in the shell: the answer asks sign-in whether the user is signed in.
void desktop_config_command(CommandCall call) {
  mark_startup("desktop_config received");
  // Sign-in is passed in as two functions, so the shell code can ask about it without depending on
  // it.
  const SignInProbe sign_in{holds_valid_cached_token, restore_saved_sign_in};
  call.resolve_json_text(desktop_config_answer(app_state(call.app()), sign_in));
  mark_startup("desktop_config answered");
}

}  // namespace

// Only access_token and api_request are asynchronous. The names are what the page calls, so
// renaming one here means changing the page as well.
CommandTable build_command_table() {
  CommandTable table;
  enter(table, "desktop_config", CommandMode::synchronous, desktop_config_command);
  enter(table, "access_token", CommandMode::asynchronous, access_token_command);
  enter(table, "sign_in", CommandMode::synchronous, sign_in_command);
  enter(table, "sign_in_browser", CommandMode::synchronous, sign_in_browser_command);
  enter(table, "switch_organization", CommandMode::synchronous, switch_organization_command);
  enter(table, "sign_out", CommandMode::synchronous, sign_out_command);
  enter(table, "set_automatic_sign_in", CommandMode::synchronous, set_automatic_sign_in);
  enter(table, "set_background_running", CommandMode::synchronous, set_background_running);
  enter(table, "api_request", CommandMode::asynchronous, api_request_command);
  enter(table, "open_external", CommandMode::synchronous, open_external_command);
  enter(table, "save_download", CommandMode::synchronous, save_download_command);
  enter(table, "native_notification_settings", CommandMode::synchronous,
        native_notification_settings_command);
  enter(table, "set_native_notifications", CommandMode::synchronous,
        set_native_notifications_command);
  return table;
}

}  // namespace quorvane
