#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

enum class HostKind : std::uint8_t {
  none,    // no host at all ("mailto:x", "sc:/path")
  empty,   // a host that is present but empty ("file:///x", "sc:///x")
  domain,  // lower-case ASCII domain
  ipv4,    // dotted decimal
  ipv6,    // bracketed, shortest form
  opaque,  // host of a non-special scheme, percent-encoded
};

// A parsed address. The whole serialisation is kept in one string and every component is a
// range of it, so parsing allocates once and the getters cost nothing.
class Url {
 public:
  const std::string& href() const { return href_; }

  // "https://example.com:8443", or "null" for an opaque origin.
  std::string origin() const;

  std::string_view scheme() const { return view(0, scheme_end_); }
  std::string_view username() const;
  std::string_view password() const;
  // Serialised host ("example.com", "127.0.0.1", "[::1]"), "" when empty or none.
  std::string_view host() const { return view(host_start_, host_end_); }
  HostKind host_kind() const { return host_kind_; }
  // Present only when it differs from the scheme's default port.
  std::optional<std::uint16_t> port() const {
    if (port_ < 0) return std::nullopt;
    return static_cast<std::uint16_t>(port_);
  }
  bool has_opaque_path() const { return opaque_path_; }
  // True for http, https, ws, wss, ftp and file.
  bool is_special() const;

  // As the web's URL interface reports them: "https:", "host:port", "?q", "#f".
  std::string_view protocol() const { return view(0, scheme_end_ + 1); }
  std::string_view host_and_port() const;
  std::string port_text() const;
  std::string_view pathname() const { return view(path_start_, path_end()); }
  std::string_view search() const;
  std::string_view hash() const;

  // Raw query and fragment: present-but-empty ("x?") differs from absent ("x").
  std::optional<std::string_view> query() const;
  std::optional<std::string_view> fragment() const;

  friend bool operator==(const Url& a, const Url& b) { return a.href_ == b.href_; }

 private:
  friend class UrlParser;
  static constexpr std::uint32_t kAbsent = UINT32_MAX;

  std::string_view view(std::uint32_t begin, std::uint32_t end) const {
    return std::string_view(href_).substr(begin, end - begin);
  }
  std::uint32_t path_end() const {
    if (query_start_ != kAbsent) return query_start_;
    if (fragment_start_ != kAbsent) return fragment_start_;
    return static_cast<std::uint32_t>(href_.size());
  }

  std::string href_;
  std::uint32_t scheme_end_ = 0;    // the ':' after the scheme
  std::uint32_t username_end_ = 0;  // user name is [scheme_end_ + 3, username_end_)
  std::uint32_t host_start_ = 0;    // after "//" and any "user:pass@"
  std::uint32_t host_end_ = 0;
  std::uint32_t path_start_ = 0;
  std::uint32_t query_start_ = kAbsent;     // the '?'
  std::uint32_t fragment_start_ = kAbsent;  // the '#'
  std::int32_t port_ = -1;
  HostKind host_kind_ = HostKind::none;
  std::uint8_t scheme_kind_ = 0;
  bool opaque_path_ = false;
};

// Parses `input` by the URL Standard's basic parser, relative to `base` when given.
// Nothing when the input is not a valid address.
std::optional<Url> parse_url(std::string_view input, const Url* base = nullptr);

}  // namespace quorvane
