/*
 * Prepares the index page for one serve: nonces go into the HTML, and the same nonces, with an
 * optional script digest, go into the policy. Page and policy must leave together, since a nonce
 * counts only when both carry it. The nonces and the digest source share one base64 encoder.
 */
#include "platform/desktop/pages/content_security_policy.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/base/text.h"
#include "platform/crypto/secure_random.h"
#include "platform/crypto/sha256.h"

namespace quorvane::desktop {

namespace {

std::string base64(const std::uint8_t* data, std::size_t size) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Four characters for every three bytes begun: 16 bytes give (16 + 2) / 3 * 4 = 24.
  out.reserve((size + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < size; i += 3) {
    // Joins three bytes into 24 bits, which are then cut into four 6-bit indexes, highest first.
    std::uint32_t n = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  // One byte is left over, giving two characters and "==". A 16-byte nonce ends here: five full
  // groups cover 15 bytes.
  if (i + 1 == size) {
    std::uint32_t n = data[i] << 16;
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += "==";
  } else if (i + 2 == size) {
    // Two bytes are left over, giving three characters and "=". A 32-byte digest ends here, after
    // ten full groups, with 44 characters.
    std::uint32_t n = (data[i] << 16) | (data[i + 1] << 8);
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += '=';
  }
  return out;
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // The search goes on behind the inserted text, so a replacement is not searched again. `from`
  // must not be empty, or the loop would find a match at every position and not end.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// Appends sources to the named directive, or adds the directive at the end.
std::string add_sources(std::string_view policy, std::string_view directive,
                        std::string_view sources) {
  std::string out;
  bool found = false;
  std::size_t start = 0;
  // At the last part `end` is the policy's size, so `start` becomes size + 1 and the loop stops.
  // Empty parts, such as the one after a trailing ";", are left out of the result.
  while (start <= policy.size()) {
    auto end = policy.find(';', start);
    if (end == std::string_view::npos) end = policy.size();
    auto part = trim_blanks_and_tabs(policy.substr(start, end - start));
    if (!part.empty()) {
      if (!out.empty()) out += "; ";
      out += part;
      auto name = part.substr(0, part.find(' '));
      // Only the first directive of this name is extended, as browsers ignore later duplicates.
      // The name must match exactly: "script-src-elem" is not "script-src".
      if (!found && name == directive) {
        out += ' ';
        out += sources;
        found = true;
      }
    }
    start = end + 1;
  }
  // For example, "default-src 'self'" without a "style-src" becomes "default-src 'self'; style-src
  // 'nonce-…'".
  if (!found) {
    if (!out.empty()) out += "; ";
    out += directive;
    out += ' ';
    out += sources;
  }
  return out;
}

}  // namespace

std::string random_nonce() {
  std::array<std::uint8_t, 16> bytes{};
  // Without a secure random source a nonce would be guessable; serving on is not safe.
  if (!fill_secure_random(bytes).ok()) std::abort();
  return base64(bytes.data(), bytes.size());
}

std::string sha256_source(std::string_view script) {
  const Sha256Digest digest = sha256(script);
  return "'sha256-" + base64(digest.data(), digest.size()) + "'";
}

ServedIndexPage serve_index_page(std::string_view html, std::string_view policy,
                                 std::string_view script_digest_source,
                                 std::string_view script_nonce, std::string_view style_nonce) {
  ServedIndexPage page;
  page.html.assign(html);
  replace_all(page.html, kScriptNoncePlaceholder, script_nonce);
  replace_all(page.html, kStyleNoncePlaceholder, style_nonce);
  std::string script_sources = "'nonce-" + std::string(script_nonce) + "'";
  if (!script_digest_source.empty()) {
    script_sources += ' ';
    script_sources += script_digest_source;
  }
  page.policy = add_sources(policy, "script-src", script_sources);
  // Works on the result of the first call, so the script sources stay in the policy.
  page.policy = add_sources(page.policy, "style-src", "'nonce-" + std::string(style_nonce) + "'");
  return page;
}

}  // namespace quorvane::desktop
