#include <gio/gio.h>

#include "platform/opener/url_opener.h"

namespace quorvane {
namespace {

class GlibUrlOpener final : public UrlOpener {
 public:
  Status open_url(const std::string& url) override {
    // Unlike xdg-open, this returns once the handler is started: a browser that keeps running
    // does not hold the caller.
    GError* error = nullptr;
    const gboolean launched = g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error);
    if (!launched) {
      std::string message = error ? error->message : "no handler";
      if (error) g_error_free(error);
      return Failure{std::move(message)};
    }
    return {};
  }
};

}  // namespace

std::shared_ptr<UrlOpener> make_system_url_opener() {
  return std::make_shared<GlibUrlOpener>();
}

}  // namespace quorvane
