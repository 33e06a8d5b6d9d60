// The Application the program builds: checks what the backend needs before the toolkit starts,
// then hands out the application object behind the Application interface.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/desktop/application.h"
#include "platform/desktop/gtk/backend.h"
#include "platform/desktop/pages/asset_table.h"
#include "platform/desktop/rendering_settings.h"
#include "platform/desktop/web_fonts.h"
#include "platform/runtime/startup_trace.h"

namespace quorvane::desktop {

namespace {

class GtkApplicationRunner : public Application {
 public:
  explicit GtkApplicationRunner(std::shared_ptr<gtk::GtkApp> app) : app_(std::move(app)) {}
  StateManager& state() override { return app_->state(); }
  void on_command(CommandHandler handler) override {
    app_->set_command_handler(std::move(handler));
  }
  void on_setup(SetupStep step) override { app_->set_setup(std::move(step)); }
  int run(RunEventHandler handler) override { return app_->run(std::move(handler)); }

 private:
  std::shared_ptr<gtk::GtkApp> app_;
};

// Chosen once, so that the environment set before the toolkit starts and the web views agree.
Rendering process_rendering() {
  static const Rendering rendering = choose_rendering();
  return rendering;
}

// The toolkit's start, once for the process: true when it could open its display.
bool start_toolkit() {
  static const bool started = gtk_init_check(nullptr, nullptr);
  return started;
}

}  // namespace

void prepare_environment() {
  // Measured on a machine without a GPU: about 100 ms sooner on screen and 20 MiB less.
  prepare_rendering_environment(process_rendering());
  // The font configuration lives as long as the session: a web process WebKit starts later reads
  // it too. Without a private runtime directory the page's fonts resolve as before, only more
  // slowly.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const Status fonts = prepare_web_fonts(runtime ? runtime : "");
  if (!fonts.ok()) {
    std::fprintf(stderr,
                 "Quorvane: %s; the page's fonts are found without a configuration of its own\n",
                 fonts.error().c_str());
  }
  // Last: the toolkit reads what was set above.
  start_toolkit();
  mark_startup("toolkit started");
}

Result<std::unique_ptr<Application>> build_application(const AppContext& context) {
  if (context.identifier.empty() || !g_application_id_is_valid(context.identifier.c_str())) {
    return Failure{"the application identifier \"" + context.identifier + "\" is not valid"};
  }
  if (!resolve_asset(context.assets, "/")) {
    return Failure{"the embedded assets have no index page"};
  }
  const Rendering rendering = process_rendering();
  // Without a display GTK would end the process with its own message when the loop starts.
  if (!start_toolkit()) {
    const char* name = gdk_get_display_arg_name();
    if (!name) name = g_getenv("DISPLAY");
    return Failure{name && *name ? "the display \"" + std::string(name) + "\" could not be opened"
                                 : std::string("no display is available")};
  }
  auto app = std::make_shared<gtk::GtkApp>(context, rendering);
  gtk::add_test_build_commands(app);
  return std::unique_ptr<Application>(std::make_unique<GtkApplicationRunner>(app));
}

}  // namespace quorvane::desktop
