#pragma once

#include <memory>

#include "platform/keychain/keychain.h"

namespace quorvane {

// The desktop session's Secret Service (gnome-keyring and friends) over D-Bus.
std::shared_ptr<Keychain> make_secret_service_keychain();

}  // namespace quorvane
