/*
 * Builds the desktop::AppContext from JSON, text and tables embedded in the program.
 * application_context() parses the configuration, lets capabilities() flatten the capability table
 * and the permission sets it names into one list of commands, and then adds the assets, the policy
 * and the icon. A Failure from either parse ends the work, so a half-filled context is not
 * returned.
 */
#include "app-config/application_context.h"

#include <nlohmann/json.hpp>

#include "app-config/embedded_assets.h"
#include "app-config/texts.h"
#include "platform/base/text.h"

namespace quorvane::app_config {

namespace {

using nlohmann::json;

Result<std::vector<desktop::Capability>> capabilities() {
  // With exceptions off, a syntax error gives a discarded value, which is not an object, so the
  // is_object() test catches broken text as well as a wrong top-level type.
  json capability = json::parse(texts::kCapabilities, nullptr, false);
  json permissions = json::parse(texts::kPermissions, nullptr, false);
  if (!capability.is_object() || !permissions.is_object()) {
    return Failure{"the capability table is malformed"};
  }
  desktop::Capability out;
  out.identifier = capability.value("identifier", "");
  out.local_only = capability.value("local", true);
  for (const auto& window : capability.value("windows", json::array())) {
    if (!window.is_string()) return Failure{"the capability table is malformed"};
    out.windows.push_back(window.get<std::string>());
  }
  for (const auto& name : capability.value("permissions", json::array())) {
    // contains() has to come before the indexing below, because operator[] on a non-const json
    // object inserts a null entry for a missing name instead of failing.
    if (!name.is_string() || !permissions.contains(name.get<std::string>())) {
      return Failure{"the capability table names an unknown permission set"};
    }
    // A set maps families to command lists, so {"window": ["show", "hide"]} becomes "window|show"
    // and "window|hide".
    for (const auto& [family, commands] : permissions[name.get<std::string>()].items()) {
      for (const auto& command : commands) {
        out.commands.push_back(family + "|" + command.get<std::string>());
      }
    }
  }
  return std::vector<desktop::Capability>{std::move(out)};
}

}  // namespace

std::string_view configuration_text() {
  return texts::kConfiguration;
}

Result<desktop::AppContext> application_context() {
  json config = json::parse(texts::kConfiguration, nullptr, false);
  if (!config.is_object()) return Failure{"the application configuration is malformed"};
  auto caps = capabilities();
  if (!caps.ok()) return Failure{caps.error()};
  desktop::AppContext context;
  context.name = config.value("productName", "");
  context.version = config.value("version", "");
  context.identifier = config.value("identifier", "");
  context.development_url = config.value("devUrl", "");
  context.assets = embedded_assets();
  context.content_security_policy = std::string(trim_white_space(texts::kPolicy));
  context.capabilities = std::move(*caps);
  auto pixels = default_window_icon_rgba();
  // The icon is set only for exactly 4096 bytes, four per pixel; with another size the context
  // keeps its initial icon value.
  if (pixels.size() == 32 * 32 * 4) {
    context.default_window_icon = desktop::RgbaImage{32, 32, {pixels.begin(), pixels.end()}};
  }
  return context;
}

}  // namespace quorvane::app_config
