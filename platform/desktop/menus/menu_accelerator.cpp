/*
 * Peels one modifier after another off the front of the text, each ending at a "+", maps it
 * through a fixed table and takes what remains as the key. Names match exactly, so "ctrl+Q" gives
 * none.
 */
#include "platform/desktop/menus/menu_accelerator.h"

#include "platform/base/text.h"

namespace quorvane::desktop {

namespace {

std::optional<std::string_view> toolkit_modifier(std::string_view name) {
  if (name == "CmdOrCtrl" || name == "CommandOrControl" || name == "Ctrl" || name == "Cmd") {
    return "<Primary>";
  }
  if (name == "Shift") return "<Shift>";
  if (name == "Alt" || name == "Option") return "<Alt>";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> toolkit_accelerator(std::string_view text) {
  std::string out;
  for (;;) {
    const auto plus = text.find('+');
    if (plus == std::string_view::npos) break;
    auto modifier = toolkit_modifier(text.substr(0, plus));
    if (!modifier) return std::nullopt;
    out += *modifier;
    text.remove_prefix(plus + 1);
  }
  if (text.empty()) return std::nullopt;
  std::string key(text);
  // Only a one-character key is lowered: "Shift+Q" becomes "<Shift>q", while "Ctrl+F5" keeps its
  // key as "<Primary>F5".
  if (key.size() == 1) key[0] = ascii_lower(key[0]);
  return out + key;
}

}  // namespace quorvane::desktop
