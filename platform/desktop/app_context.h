#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/tray.h"

namespace quorvane::desktop {

// One embedded file, Brotli-compressed. The table is generated at build time (app-config/).
struct EmbeddedAsset {
  std::string_view key;  // path beginning with "/", e.g. "/index.html"
  const std::uint8_t* compressed = nullptr;
  std::size_t compressed_size = 0;
  std::size_t size = 0;  // after decompression
  std::string_view content_type;
};

// One capability: which of the framework's own commands the page may call, for which windows.
struct Capability {
  std::string identifier;
  std::vector<std::string> windows;   // window label patterns ("*" matches any run of characters)
  bool local_only = true;             // only pages on the application's own origin
  std::vector<std::string> commands;  // granted framework commands, "family|command"
};

// What the application is built with; nothing in it changes at run time.
struct AppContext {
  std::string name;
  std::string version;
  std::string identifier;
  std::span<const EmbeddedAsset> assets;
  // The content security policy without nonces; the framework adds a fresh script nonce and
  // style nonce and its bridge script's digest on every serve of the index page.
  std::string content_security_policy;
  std::vector<Capability> capabilities;
  std::optional<RgbaImage> default_window_icon;
  // Page address of a development run instead of the embedded assets (not used by the product).
  std::string development_url;
};

}  // namespace quorvane::desktop
