#pragma once

#include <string>
#include <string_view>

namespace quorvane::desktop {

// Placeholders in the index page that take a fresh nonce on every serve.
inline constexpr std::string_view kScriptNoncePlaceholder = "__QUORVANE_SCRIPT_NONCE__";
inline constexpr std::string_view kStyleNoncePlaceholder = "__QUORVANE_STYLE_NONCE__";

// 16 bytes from the system's secure random source, base64: 24 characters.
std::string random_nonce();

// The CSP source for a script's SHA-256 digest: "'sha256-<base64>'", 53 characters.
std::string sha256_source(std::string_view script);

struct ServedIndexPage {
  std::string html;    // the page with both placeholders replaced
  std::string policy;  // the policy with the nonces and the digest added
};

// Puts the nonces into the page's placeholders (every occurrence) and adds them to the policy:
// the script nonce and `script_digest_source` to "script-src", the style nonce to "style-src"
// (a directive that is missing is added). A nonce in a directive also switches off its
// 'unsafe-inline', so an inline script or style without the nonce does not run.
ServedIndexPage serve_index_page(std::string_view html, std::string_view policy,
                                 std::string_view script_digest_source,
                                 std::string_view script_nonce, std::string_view style_nonce);

}  // namespace quorvane::desktop
