/*
 * Sorts a scheme name into a special kind, by length and then by text, and gives the default port
 * of a kind.
 */
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvane::url_detail {

// The special schemes, which get hosts, default ports and backslash handling.
enum class SchemeKind : std::uint8_t { other = 0, http, https, ws, wss, ftp, file };

// Matches byte for byte, so the caller passes the name in lower case and without its colon: "HTTP"
// and "http:" both give other.
inline SchemeKind classify_scheme(std::string_view lower) {
  switch (lower.size()) {
    case 2:
      if (lower == "ws") return SchemeKind::ws;
      break;
    case 3:
      if (lower == "wss") return SchemeKind::wss;
      if (lower == "ftp") return SchemeKind::ftp;
      break;
    case 4:
      if (lower == "http") return SchemeKind::http;
      if (lower == "file") return SchemeKind::file;
      break;
    case 5:
      if (lower == "https") return SchemeKind::https;
      break;
    default:
      break;
  }
  return SchemeKind::other;
}

// -1 when the scheme has none.
inline int default_port(SchemeKind kind) {
  switch (kind) {
    case SchemeKind::http:
    case SchemeKind::ws:
      return 80;
    case SchemeKind::https:
    case SchemeKind::wss:
      return 443;
    case SchemeKind::ftp:
      return 21;
    default:
      // file ends up here too, as a special scheme without a port.
      return -1;
  }
}

}  // namespace quorvane::url_detail
