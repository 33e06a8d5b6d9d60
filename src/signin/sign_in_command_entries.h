#pragma once

#include "src/shell/command_dispatcher.h"

namespace quorvane {

struct AppState;

// The command channel's side of sign-in: each reads AppState from the call's application and
// answers with the result record, null, or the failure's sentence.
void sign_in_command(CommandCall call);
void sign_in_browser_command(CommandCall call);
void switch_organization_command(CommandCall call);
void sign_out_command(CommandCall call);
// Asynchronous: runs on the pool for blocking work.
void access_token_command(CommandCall call);

// For desktop_config: the clock gives a time and the cache holds a token usable then.
bool holds_valid_cached_token(AppState& state);

}  // namespace quorvane
