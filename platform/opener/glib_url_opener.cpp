#include <gio/gio.h>

#include "platform/base/process_environment.h"
#include "platform/opener/url_opener.h"

namespace quorvane {
namespace {

// The environment of a program opened for the user: the user's own, without what this program
// set for itself and its web view (rendering switches, a font configuration).
GAppLaunchContext* users_launch_context() {
  GAppLaunchContext* context = g_app_launch_context_new();
  for (const EnvironmentChange& change : program_environment_changes()) {
    if (change.users_value) {
      g_app_launch_context_setenv(context, change.name.c_str(), change.users_value->c_str());
    } else {
      g_app_launch_context_unsetenv(context, change.name.c_str());
    }
  }
  return context;
}

class GlibUrlOpener final : public UrlOpener {
 public:
  Status open_url(const std::string& url) override {
    // Unlike xdg-open, this returns once the handler is started: a browser that keeps running
    // does not hold the caller.
    GAppLaunchContext* context = users_launch_context();
    GError* error = nullptr;
    const gboolean launched = g_app_info_launch_default_for_uri(url.c_str(), context, &error);
    g_object_unref(context);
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
