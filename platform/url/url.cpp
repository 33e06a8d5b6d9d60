/*
 * Answers questions about a parsed address by cutting ranges out of its one string. The getters
 * rest on offsets the parser left, and test the host kind or kAbsent before using one that may not
 * apply. search() and hash() build on query() and fragment() but report present-but-empty as
 * empty. Views point into href_, so they last only while the Url is alive and unchanged;
 * port_text() and origin() return strings of their own.
 */
#include "platform/url/url.h"

#include "platform/url/scheme.h"

namespace quorvane {

using url_detail::SchemeKind;

bool Url::is_special() const {
  return scheme_kind_ != static_cast<std::uint8_t>(SchemeKind::other);
}

std::string_view Url::username() const {
  if (host_kind_ == HostKind::none) return {};
  return view(scheme_end_ + 3, username_end_);
}

std::string_view Url::password() const {
  if (host_kind_ == HostKind::none || username_end_ + 1 >= host_start_ ||
      href_[username_end_] != ':') {
    return {};
  }
  return view(username_end_ + 1, host_start_ - 1);
}

std::string_view Url::host_and_port() const {
  if (host_kind_ == HostKind::none) return {};
  return view(host_start_, path_start_);
}

std::string Url::port_text() const {
  return port_ < 0 ? std::string() : std::to_string(port_);
}

std::string_view Url::search() const {
  const auto q = query();
  if (!q || q->empty()) return {};
  return view(query_start_, fragment_start_ != kAbsent ? fragment_start_
                                                       : static_cast<std::uint32_t>(href_.size()));
}

std::string_view Url::hash() const {
  const auto f = fragment();
  if (!f || f->empty()) return {};
  return view(fragment_start_, static_cast<std::uint32_t>(href_.size()));
}

std::optional<std::string_view> Url::query() const {
  if (query_start_ == kAbsent) return std::nullopt;
  return view(query_start_ + 1, fragment_start_ != kAbsent
                                    ? fragment_start_
                                    : static_cast<std::uint32_t>(href_.size()));
}

std::optional<std::string_view> Url::fragment() const {
  if (fragment_start_ == kAbsent) return std::nullopt;
  return view(fragment_start_ + 1, static_cast<std::uint32_t>(href_.size()));
}

std::string Url::origin() const {
  switch (static_cast<SchemeKind>(scheme_kind_)) {
    case SchemeKind::http:
    case SchemeKind::https:
    case SchemeKind::ws:
    case SchemeKind::wss:
    case SchemeKind::ftp: {
      std::string out(protocol());
      out.append("//");
      out.append(host_and_port());
      return out;
    }
    default:
      break;
  }
  // A blob address carries the origin of the address inside it.
  if (scheme() == "blob" && opaque_path_) {
    const auto inner = parse_url(pathname());
    if (inner && (inner->scheme() == "http" || inner->scheme() == "https")) return inner->origin();
  }
  return "null";
}

}  // namespace quorvane
