// Status-bar icons: an indicator with a menu per icon, its image kept in a private folder.

#include <glib/gstdio.h>

#include <string>

#include "platform/desktop/gtk/backend.h"

namespace quorvane::desktop::gtk {

// Creates and removes status-bar icons, each an indicator with a menu and, if an image was given,
// a temporary folder holding it as a PNG. create_tray() does its work in a main-thread task and
// waits for it, and a record enters trays_ only when everything has succeeded. Picking a menu
// entry sends a MenuEvent with the entry's id to the run-event handler. remove_tray_now() undoes
// the creation and must itself run on the main thread.
Result<std::shared_ptr<Tray>> GtkApp::create_tray(const TrayOptions& options) {
  // Stays empty if the task never ran, which the check at the end turns into a failure.
  std::optional<Result<std::shared_ptr<Tray>>> result;
  bool ran = queue_.post_and_wait([&] {
    // An empty id is refused with the same message as a taken one.
    if (options.id.empty() || trays_.count(options.id)) {
      result.emplace(Failure{"A status-bar icon with this id already exists."});
      return;
    }
    TrayRecord record;
    std::string icon_name;
    if (options.icon && has_all_pixels(*options.icon)) {
      // Each icon gets a folder with a unique name, so the fixed file name inside cannot clash.
      gchar* dir = g_dir_make_tmp("quorvane-tray-XXXXXX", nullptr);
      if (!dir) {
        result.emplace(Failure{"The icon image could not be stored."});
        return;
      }
      record.icon_dir = dir;
      g_free(dir);
      // The pixbuf borrows the pixels without copying them, so they must outlive the save below;
      // the waiting caller keeps them. Rows are four bytes a pixel with no padding: 32 pixels make
      // a stride of 128.
      GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(
          options.icon->pixels.data(), GDK_COLORSPACE_RGB, TRUE, 8, options.icon->width,
          options.icon->height, options.icon->width * 4, nullptr, nullptr);
      icon_name = "tray-icon";
      std::string file = record.icon_dir + "/" + icon_name + ".png";
      bool saved = gdk_pixbuf_save(pixbuf, file.c_str(), "png", nullptr, nullptr);
      g_object_unref(pixbuf);
      if (!saved) {
        g_rmdir(record.icon_dir.c_str());
        result.emplace(Failure{"The icon image could not be stored."});
        return;
      }
    }
    // An absolute file name as the icon: no icon-theme search path to keep alive.
    std::string icon_file =
        record.icon_dir.empty() ? std::string() : record.icon_dir + "/" + icon_name + ".png";
    record.indicator = app_indicator_new(options.id.c_str(), icon_file.c_str(),
                                         APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    if (!record.indicator) {
      result.emplace(Failure{"The status-bar icon could not be created."});
      return;
    }
    record.menu = gtk_menu_new();
    // Turns the floating reference into one the record owns, given up in remove_tray_now().
    g_object_ref_sink(record.menu);
    for (const auto& item : options.menu) {
      GtkWidget* entry = gtk_menu_item_new_with_label(item.text.c_str());
      gtk_widget_set_sensitive(entry, item.enabled ? TRUE : FALSE);
      // The entry owns this copy of the id and frees it with itself, so the handler can read it
      // long after the options are gone.
      g_object_set_data_full(G_OBJECT(entry), "quorvane-id", g_strdup(item.id.c_str()), g_free);
      g_signal_connect(entry, "activate", G_CALLBACK(+[](GtkMenuItem* entry, gpointer data) {
                         auto* self = static_cast<GtkApp*>(data);
                         RunEvent event = MenuEvent{static_cast<const char*>(
                             g_object_get_data(G_OBJECT(entry), "quorvane-id"))};
                         self->dispatch(event);
                       }),
                       this);
      gtk_menu_shell_append(GTK_MENU_SHELL(record.menu), entry);
    }
    gtk_widget_show_all(record.menu);
    app_indicator_set_menu(record.indicator, GTK_MENU(record.menu));
    // The indicator's title is what hosts show on hover.
    app_indicator_set_title(record.indicator, options.tooltip.c_str());
    app_indicator_set_status(record.indicator, APP_INDICATOR_STATUS_ACTIVE);
    record.handle = std::make_shared<GtkTrayHandle>(options.id);
    // Taken before the record is moved into the map on the next line.
    std::shared_ptr<Tray> handle = record.handle;
    trays_.emplace(options.id, std::move(record));
    result.emplace(handle);
  });
  if (!ran || !result) return Failure{kEnded};
  return std::move(*result);
}

bool GtkApp::remove_tray_now(const std::string& id) {
  auto it = trays_.find(id);
  if (it == trays_.end()) return false;
  TrayRecord& record = it->second;
  app_indicator_set_status(record.indicator, APP_INDICATOR_STATUS_PASSIVE);
  g_object_unref(record.indicator);
  // Destroying takes the menu apart; the reference held since creation is dropped after it.
  gtk_widget_destroy(record.menu);
  g_object_unref(record.menu);
  if (!record.icon_dir.empty()) {
    // Must match the name create_tray() saved under. The file goes first because g_rmdir removes
    // only an empty folder.
    std::string file = record.icon_dir + "/tray-icon.png";
    g_unlink(file.c_str());
    g_rmdir(record.icon_dir.c_str());
  }
  // Last, because record refers into this entry.
  trays_.erase(it);
  return true;
}

}  // namespace quorvane::desktop::gtk
