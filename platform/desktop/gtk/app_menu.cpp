// The application menu: a GMenu model with application actions and their accelerators.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop/gtk/backend.h"
#include "platform/desktop/menus/menu_plan.h"

namespace quorvane::desktop::gtk {

namespace {

// Builds the application menu from a checked plan and carries out the entries the user picks.
// set_menu() has the plan made with gtk_accepts() as its accelerator test, registers one GAction
// per action name, and hands the finished model to GTK before binding the accelerators. Activating
// an entry leads to menu_action(), which sends custom entries to the run-event handler and
// performs the built-in ones on windows or on the view that focused_view() picks. GTK's parser
// reports a string it cannot read by leaving the key at 0.
bool gtk_accepts(const std::string& accelerator) {
  guint key = 0;
  GdkModifierType mods{};
  gtk_accelerator_parse(accelerator.c_str(), &key, &mods);
  return key != 0;
}

}  // namespace

Status GtkApp::set_menu(const std::vector<Submenu>& menu) {
  // gtk_app_ is null until run() creates it, so the setup step is the earliest place this can
  // succeed.
  if (!gtk_app_) return Failure{"The application is not running."};
  // Planned before GTK is touched, so a refused menu leaves the current one in place.
  auto plan = plan_menu(menu, context_.name, gtk_accepts);
  if (!plan.ok()) return Failure{plan.error()};
  auto* action_map = G_ACTION_MAP(gtk_app_);
  auto add_action = [&](const char* name, const GVariantType* type) {
    // Entries can share an action and differ only in their target, and a later set_menu() meets
    // the actions of the earlier one. Either way the registered action and its handler are kept.
    if (g_action_map_lookup_action(action_map, name)) return;
    GSimpleAction* action = g_simple_action_new(name, type);
    g_signal_connect(action, "activate",
                     G_CALLBACK(+[](GSimpleAction* action, GVariant* parameter, gpointer data) {
                       static_cast<GtkApp*>(data)->menu_action(g_action_get_name(G_ACTION(action)),
                                                               parameter);
                     }),
                     this);
    g_action_map_add_action(action_map, G_ACTION(action));
    // The action map holds its own reference; this gives up the one from creation.
    g_object_unref(action);
  };

  GMenu* bar = g_menu_new();
  std::vector<std::pair<std::string, std::string>> accels;
  for (const auto& submenu : *plan) {
    GMenu* sub = g_menu_new();
    for (const auto& entries : submenu.sections) {
      GMenu* section = g_menu_new();
      for (const auto& entry : entries) {
        const std::string action = "app." + entry.action;
        GMenuItem* item = g_menu_item_new(entry.label.c_str(), nullptr);
        std::string detailed = action;
        if (entry.target) {
          add_action(entry.action.c_str(), G_VARIANT_TYPE_STRING);
          // A new GVariant is floating, and the first call to take it would consume it. Sinking it
          // gives this block a reference that lasts through both uses below, until the unref.
          GVariant* target = g_variant_ref_sink(g_variant_new_string(entry.target->c_str()));
          g_menu_item_set_action_and_target_value(item, action.c_str(), target);
          // Accelerators bind to an action together with its target, so the printed form is kept
          // for them. Action app.a with target open gives app.a::open, distinct from app.a::close.
          gchar* printed = g_action_print_detailed_name(action.c_str(), target);
          detailed = printed;
          g_free(printed);
          g_variant_unref(target);
        } else {
          add_action(entry.action.c_str(), nullptr);
          g_menu_item_set_detailed_action(item, action.c_str());
        }
        if (!entry.accelerator.empty()) accels.emplace_back(detailed, entry.accelerator);
        g_menu_append_item(section, item);
        g_object_unref(item);
      }
      g_menu_append_section(sub, nullptr, G_MENU_MODEL(section));
      g_object_unref(section);
    }
    g_menu_append_submenu(bar, submenu.title.c_str(), G_MENU_MODEL(sub));
    g_object_unref(sub);
  }
  gtk_application_set_menubar(gtk_app_, G_MENU_MODEL(bar));
  g_object_unref(bar);
  for (const auto& [action, accel] : accels) {
    // GTK expects a null-terminated array; the strings need to live only for the call.
    const char* list[] = {accel.c_str(), nullptr};
    gtk_application_set_accels_for_action(gtk_app_, action.c_str(), list);
  }
  return {};
}

WebKitWebView* GtkApp::focused_view() {
  GtkWindow* active = gtk_application_get_active_window(gtk_app_);
  for (auto& [label, record] : windows_) {
    if (GTK_WINDOW(record.window) == active) return record.view;
  }
  // When the active window is not one of windows_, the window labelled main stands in. The result
  // is null if that is gone too.
  auto main = windows_.find("main");
  return main == windows_.end() ? nullptr : main->second.view;
}

void GtkApp::menu_action(const std::string& action, GVariant* parameter) {
  if (action == kCustomMenuAction) {
    // Custom entries carry their id as the string target, which arrives here as the parameter.
    RunEvent event = MenuEvent{g_variant_get_string(parameter, nullptr)};
    dispatch(event);
    return;
  }
  // May be null when no window is left, so the branches that act on it check first.
  GtkWindow* active = gtk_application_get_active_window(gtk_app_);
  if (action == "about") {
    gtk_show_about_dialog(active, "program-name", context_.name.c_str(), "version",
                          context_.version.c_str(), nullptr);
  } else if (action == "hide") {
    for (auto& [label, record] : windows_) gtk_widget_hide(record.window);
  } else if (action == "hide-others") {
    for (auto& [label, record] : windows_) {
      if (GTK_WINDOW(record.window) != active) gtk_widget_hide(record.window);
    }
  } else if (action == "minimize") {
    if (active) gtk_window_iconify(active);
  } else if (action == "close-window") {
    // As if the window's close button was pressed: the run-event handler decides.
    if (active) gtk_window_close(active);
  } else if (WebKitWebView* view = focused_view()) {
    // Only names not handled above get here, and only if there is a view. A name that is not in
    // the table does nothing.
    static const std::map<std::string, const char*> kEditing = {
        {"undo", WEBKIT_EDITING_COMMAND_UNDO},   {"redo", WEBKIT_EDITING_COMMAND_REDO},
        {"cut", WEBKIT_EDITING_COMMAND_CUT},     {"copy", WEBKIT_EDITING_COMMAND_COPY},
        {"paste", WEBKIT_EDITING_COMMAND_PASTE}, {"select-all", WEBKIT_EDITING_COMMAND_SELECT_ALL},
    };
    if (auto it = kEditing.find(action); it != kEditing.end()) {
      webkit_web_view_execute_editing_command(view, it->second);
    }
  }
}

}  // namespace quorvane::desktop::gtk
