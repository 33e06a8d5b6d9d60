#pragma once

#include <memory>
#include <string>

#include "platform/base/result.h"

namespace quorvane {

// Hands an address to the desktop's default handler for its scheme. Succeeds once the handler
// has been launched; it never waits for the browser to exit.
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  virtual Status open_url(const std::string& url) = 0;
};

// The desktop's default handler, through GLib. Start-up makes the program's one; it may be used
// from any thread.
std::shared_ptr<UrlOpener> make_system_url_opener();

}  // namespace quorvane
