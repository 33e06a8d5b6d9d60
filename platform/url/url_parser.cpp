/*
 * Turns address text into a Url in one forward pass, resolving it against an optional base. run()
 * cleans the input, reads the scheme and picks a route; each state then hands over to the next,
 * through authority, host and path to query and fragment, and a successful run ends in finish(). A
 * false on the way abandons the address. The states share the input view, the offsets and the
 * output string, which is the Url's own href_. Copying the base's scheme or authority overwrites
 * whatever was written before, so it has to come first.
 */
#include <cstring>

#include "platform/base/text.h"
#include "platform/url/host.h"
#include "platform/url/percent_encode.h"
#include "platform/url/scheme.h"
#include "platform/url/url.h"

namespace quorvane {

using url_detail::append_percent_encoded;
using url_detail::EncodeSet;
using url_detail::SchemeKind;

namespace {

bool is_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The escaped forms "%2e" and "%2E" count as a dot too, so escaping does not keep a dot segment in
// the path.
bool is_single_dot(std::string_view s) {
  return s == "." || (s.size() == 3 && s[0] == '%' && s[1] == '2' && ascii_lower(s[2]) == 'e');
}

// The sizes cover each mix of plain and escaped dots: ".." is 2, ".%2e" and "%2e." are 4, "%2e%2e"
// is 6.
bool is_double_dot(std::string_view s) {
  switch (s.size()) {
    case 2:
      return s == "..";
    case 4:
      return (s[0] == '.' && is_single_dot(s.substr(1))) ||
             (s[3] == '.' && is_single_dot(s.substr(0, 3)));
    case 6:
      return is_single_dot(s.substr(0, 3)) && is_single_dot(s.substr(3));
    default:
      return false;
  }
}

bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

// "C:" or "C|" followed by the end or by one of / \ ? #.
bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  const char c = s[2];
  return c == '/' || c == '\\' || c == '?' || c == '#';
}

}  // namespace

// The basic URL parser, writing the serialisation straight into the result's one string.
// Each state of the standard's state machine is a member function that continues at an input
// position; everything is written in serialisation order, so components are offsets.
class UrlParser {
 public:
  // out_ is an alias of url.href_, so the Url must stay in place until run() returns. The input
  // and the base are read in place and must live as long.
  UrlParser(std::string_view input, const Url* base, Url& url)
      : base_(base), url_(url), out_(url.href_) {
    in_ = clean_input(input);
  }

  bool run() {
    out_.reserve(in_.size() + (base_ != nullptr ? base_->href_.size() : 0) + 8);
    // A scheme counts only when a ':' directly ends its run of characters. For "a/b:c" the loop
    // stops at '/', nothing has been written, and the whole input is taken as relative.
    if (!in_.empty() && is_alpha(in_[0])) {
      std::size_t i = 1;
      while (i < in_.size() && (is_alpha(in_[i]) || is_digit(in_[i]) || in_[i] == '+' ||
                                in_[i] == '-' || in_[i] == '.')) {
        ++i;
      }
      if (i < in_.size() && in_[i] == ':') {
        for (std::size_t k = 0; k < i; ++k) out_.push_back(ascii_lower(in_[k]));
        out_.push_back(':');
        url_.scheme_end_ = static_cast<std::uint32_t>(i);
        // Classified from the lower-cased copy, so "HTTP:" and "http:" get the same kind.
        // special() and file() depend on this, so it is set before after_scheme().
        url_.scheme_kind_ = static_cast<std::uint8_t>(
            url_detail::classify_scheme(std::string_view(out_).substr(0, i)));
        return after_scheme(i + 1);
      }
    }
    return no_scheme();
  }

 private:
  static constexpr int kEnd = -1;

  // The cast keeps bytes within 0 to 255, so none can equal kEnd. Reading past the end is allowed,
  // which lets callers look ahead freely.
  int at(std::size_t p) const { return p < in_.size() ? static_cast<unsigned char>(in_[p]) : kEnd; }
  SchemeKind kind() const { return static_cast<SchemeKind>(url_.scheme_kind_); }
  bool special() const { return kind() != SchemeKind::other; }
  bool file() const { return kind() == SchemeKind::file; }
  bool is_slash(int c) const { return c == '/' || (c == '\\' && special()); }
  std::uint32_t pos() const { return static_cast<std::uint32_t>(out_.size()); }

  // Drops leading and trailing C0 controls and spaces, tabs and newlines anywhere, and replaces
  // malformed UTF-8 so that every later step sees code points.
  std::string_view clean_input(std::string_view input) {
    while (!input.empty() && static_cast<unsigned char>(input.front()) <= 0x20)
      input.remove_prefix(1);
    while (!input.empty() && static_cast<unsigned char>(input.back()) <= 0x20)
      input.remove_suffix(1);
    bool strip = false;
    bool non_ascii = false;
    for (char c : input) {
      strip = strip || c == '\t' || c == '\n' || c == '\r';
      non_ascii = non_ascii || static_cast<unsigned char>(c) >= 0x80;
    }
    // Input that needs no change is used without a copy. Otherwise the returned view points into
    // cleaned_, a member so that it outlives this call.
    if (!strip && !non_ascii) return input;
    // Decoded first, as the input is text: a tab inside a broken sequence does not mend it.
    const std::string decoded = non_ascii ? utf8_with_replacement(input) : std::string();
    const std::string_view text = non_ascii ? std::string_view(decoded) : input;
    cleaned_.reserve(text.size());
    for (char c : text) {
      if (c != '\t' && c != '\n' && c != '\r') cleaned_ += c;
    }
    return cleaned_;
  }

  bool after_scheme(std::size_t p) {
    if (file()) return file_state(p);
    if (special()) {
      if (base_ != nullptr && base_->scheme_kind_ == url_.scheme_kind_) {
        if (at(p) == '/' && at(p + 1) == '/') return authority(skip_slashes(p + 2));
        return relative(p);
      }
      return authority(skip_slashes(p));
    }
    if (at(p) == '/') {
      if (at(p + 1) == '/') return authority(p + 2);
      url_.path_start_ = pos();
      return path(p + 1);
    }
    return opaque_path(p);
  }

  bool no_scheme() {
    out_.clear();
    if (base_ == nullptr) return false;
    if (base_->opaque_path_) {
      // An opaque path has no segments to resolve against, so only a fragment can be joined to it:
      // "#f" on "mailto:x" gives "mailto:x#f", while "y" or empty input fails.
      if (at(0) != '#') return false;
      copy_base_through_query();
      return fragment(1);
    }
    if (base_->scheme_kind_ == static_cast<std::uint8_t>(SchemeKind::file)) {
      // Written as if the input had begun with "file:", which is the state file_state() expects.
      out_.append("file:");
      url_.scheme_end_ = 4;
      url_.scheme_kind_ = base_->scheme_kind_;
      return file_state(0);
    }
    return relative(0);
  }

  std::size_t skip_slashes(std::size_t p) const {
    while (at(p) == '/' || at(p) == '\\') ++p;
    return p;
  }

  // Copying from the base: its scheme, its authority (everything before the path), its path
  // and its query are prefixes of its serialisation.
  void copy_base_scheme() {
    out_.assign(base_->href_, 0, base_->scheme_end_ + 1);
    url_.scheme_end_ = base_->scheme_end_;
    url_.scheme_kind_ = base_->scheme_kind_;
  }

  void copy_base_authority() {
    // A path such as "//x" without a host is stored behind a "/." marker that belongs to neither
    // authority nor path. It is left out here, and finish() adds it again if the new path needs
    // it. For the base "sc:/.//x" scheme_end_ is 2 and path_start_ is 5, so only the 3 bytes of
    // "sc:" are copied.
    const bool dot_marker = base_->host_kind_ == HostKind::none && !base_->opaque_path_ &&
                            base_->path_start_ != base_->scheme_end_ + 1;
    const std::uint32_t end = dot_marker ? base_->scheme_end_ + 1 : base_->path_start_;
    out_.assign(base_->href_, 0, end);
    url_.scheme_end_ = base_->scheme_end_;
    url_.scheme_kind_ = base_->scheme_kind_;
    url_.username_end_ = base_->username_end_;
    url_.host_start_ = base_->host_start_;
    url_.host_end_ = base_->host_end_;
    url_.host_kind_ = base_->host_kind_;
    url_.port_ = base_->port_;
    url_.path_start_ = end;
  }

  void copy_base_path() { out_.append(base_->pathname()); }

  void copy_base_query() {
    // An absent query stays absent, while a present but empty one still gets its '?'.
    if (base_->query_start_ == Url::kAbsent) return;
    url_.query_start_ = pos();
    out_.push_back('?');
    out_.append(*base_->query());
  }

  void copy_base_through_query() {
    copy_base_authority();
    url_.opaque_path_ = base_->opaque_path_;
    copy_base_path();
    copy_base_query();
  }

  // Takes the base's authority and path; at '?', '#' or the end the input is finished from
  // there. Nothing when a path segment follows, which the caller handles.
  std::optional<bool> copy_base_unless_segment_follows(std::size_t p) {
    copy_base_authority();
    copy_base_path();
    const int c = at(p);
    // A new query replaces the base's, which is why copy_base_query() runs only for '#' and the
    // end.
    if (c == '?') return query(p + 1);
    if (c == '#') {
      copy_base_query();
      return fragment(p + 1);
    }
    if (c == kEnd) {
      copy_base_query();
      return finish();
    }
    return std::nullopt;
  }

  bool relative(std::size_t p) {
    const int c = at(p);
    // Asks about the base's scheme, as url_ has no kind of its own yet when the input came without
    // a scheme.
    if (c == '/' || (c == '\\' && base_is_special())) return relative_slash(p + 1);
    if (const auto done = copy_base_unless_segment_follows(p)) return *done;
    // The base's last segment gives way to the input: "c" on "/a/b" shortens the path to "/a", and
    // path() then writes "/c".
    shorten_path();
    return path(p);
  }

  bool base_is_special() const { return base_->scheme_kind_ != 0; }

  // One slash is already read. A second one starts a new authority and keeps only the base's
  // scheme; input such as "/p" keeps the base's authority and replaces its whole path.
  bool relative_slash(std::size_t p) {
    const int c = at(p);
    if (base_is_special() && (c == '/' || c == '\\')) {
      copy_base_scheme();
      return authority(skip_slashes(p + 1));
    }
    if (c == '/') {
      copy_base_scheme();
      return authority(p + 1);
    }
    copy_base_authority();
    return path(p);
  }

  // Finds the end of the authority first, then splits at the last '@': in "a@b@h" the host is "h"
  // and the user name comes from "a@b".
  bool authority(std::size_t p) {
    out_.append("//");
    std::size_t end = p;
    std::size_t last_at = std::string_view::npos;
    for (; end < in_.size(); ++end) {
      const char c = in_[end];
      if (c == '/' || c == '?' || c == '#' || (c == '\\' && special())) break;
      if (c == '@') last_at = end;
    }
    const std::uint32_t credentials_start = pos();
    url_.username_end_ = credentials_start;
    if (last_at != std::string_view::npos) {
      const std::string_view credentials = in_.substr(p, last_at - p);
      const std::size_t colon = credentials.find(':');
      append_percent_encoded(out_, credentials.substr(0, colon), EncodeSet::userinfo);
      url_.username_end_ = pos();
      if (colon != std::string_view::npos && colon + 1 < credentials.size()) {
        out_.push_back(':');
        append_percent_encoded(out_, credentials.substr(colon + 1), EncodeSet::userinfo);
      }
      if (pos() != credentials_start) out_.push_back('@');
      p = last_at + 1;
      if (p == end) return false;
    }
    return host(p, end);
  }

  bool host(std::size_t p, std::size_t end) {
    // The first ':' outside brackets starts the port, so in "[::1]:80" only the last colon splits.
    std::size_t colon = std::string_view::npos;
    bool in_brackets = false;
    for (std::size_t i = p; i < end; ++i) {
      if (in_[i] == '[') in_brackets = true;
      if (in_[i] == ']') in_brackets = false;
      if (in_[i] == ':' && !in_brackets) {
        colon = i;
        break;
      }
    }
    const std::string_view text =
        in_.substr(p, (colon == std::string_view::npos ? end : colon) - p);
    if (text.empty() && (special() || colon != std::string_view::npos)) return false;
    url_.host_start_ = pos();
    const auto kind = url_detail::append_host(out_, text, special());
    if (!kind) return false;
    url_.host_kind_ = *kind;
    url_.host_end_ = pos();
    if (colon != std::string_view::npos && !port(in_.substr(colon + 1, end - colon - 1)))
      return false;
    return path_start(end);
  }

  bool port(std::string_view digits) {
    // A colon with nothing after it, as in "h:", means no port and is not written.
    if (digits.empty()) return true;
    std::uint32_t value = 0;
    for (char c : digits) {
      if (!is_digit(c)) return false;
      value = value * 10 + static_cast<std::uint32_t>(c - '0');
      // Tested after each digit, so value is at most 65535 before the next multiplication and
      // cannot overflow. Leading zeros pass: "0080" is 80.
      if (value > 65535) return false;
    }
    if (static_cast<int>(value) == url_detail::default_port(kind())) return true;
    url_.port_ = static_cast<std::int32_t>(value);
    out_.push_back(':');
    out_.append(std::to_string(value));
    return true;
  }

  bool path_start(std::size_t p) {
    url_.path_start_ = pos();
    const int c = at(p);
    if (special()) return path(is_slash(c) ? p + 1 : p);
    if (c == '?') return query(p + 1);
    if (c == '#') return fragment(p + 1);
    if (c == kEnd) return finish();
    return path(c == '/' ? p + 1 : p);
  }

  // Removes the last path segment, except a file address's lone drive letter.
  void shorten_path() {
    const std::uint32_t start = url_.path_start_;
    if (pos() == start) return;
    // "/C:" is 3 long, so ".." cannot climb above the drive.
    if (file() && pos() - start == 3 && is_alpha(out_[start + 1]) && out_[start + 2] == ':') return;
    // A path that is not empty starts with '/', so the slash found lies inside the path and the
    // host is never cut.
    out_.resize(out_.rfind('/'));
  }

  // Segments follow a '/' that was already read; each is written as "/" + its encoded text.
  bool path(std::size_t p) {
    while (true) {
      const std::size_t begin = p;
      while (p < in_.size()) {
        const char c = in_[p];
        if (c == '/' || c == '?' || c == '#' || (c == '\\' && special())) break;
        ++p;
      }
      const std::string_view segment = in_.substr(begin, p - begin);
      const bool slash_follows = is_slash(at(p));
      // For "a/../b" the path grows to "/a", shrinks to nothing and ends as "/b". A dot segment in
      // last place leaves a trailing slash, so "a/b/.." gives "/a/".
      if (is_double_dot(segment)) {
        shorten_path();
        if (!slash_follows) out_.push_back('/');
      } else if (is_single_dot(segment)) {
        if (!slash_follows) out_.push_back('/');
      } else if (file() && pos() == url_.path_start_ && is_windows_drive_letter(segment)) {
        // Only the first segment can be a drive, and "C|" is written as "C:".
        out_.push_back('/');
        out_.push_back(segment[0]);
        out_.push_back(':');
      } else {
        out_.push_back('/');
        append_percent_encoded(out_, segment, EncodeSet::path);
      }
      if (!slash_follows) break;
      ++p;
    }
    if (at(p) == '?') return query(p + 1);
    if (at(p) == '#') return fragment(p + 1);
    return finish();
  }

  bool opaque_path(std::size_t p) {
    url_.opaque_path_ = true;
    url_.path_start_ = pos();
    std::size_t end = p;
    while (end < in_.size() && in_[end] != '?' && in_[end] != '#') ++end;
    // A space just before '?' or '#' is escaped so that the path keeps it once the query or
    // fragment is gone.
    const bool escape_last_space = end > p && end < in_.size() && in_[end - 1] == ' ';
    append_percent_encoded(out_, in_.substr(p, end - p - (escape_last_space ? 1 : 0)),
                           EncodeSet::c0_control);
    if (escape_last_space) out_.append("%20");
    if (at(end) == '?') return query(end + 1);
    if (at(end) == '#') return fragment(end + 1);
    return finish();
  }

  bool query(std::size_t p) {
    url_.query_start_ = pos();
    out_.push_back('?');
    // A further '?' is ordinary query text; only '#' ends the query.
    std::size_t end = in_.find('#', p);
    if (end == std::string_view::npos) end = in_.size();
    append_percent_encoded(out_, in_.substr(p, end - p),
                           special() ? EncodeSet::special_query : EncodeSet::query);
    if (end < in_.size()) return fragment(end + 1);
    return finish();
  }

  bool fragment(std::size_t p) {
    url_.fragment_start_ = pos();
    out_.push_back('#');
    append_percent_encoded(out_, in_.substr(p), EncodeSet::fragment);
    return finish();
  }

  bool file_state(std::size_t p) {
    // The host starts out empty: "file:" + "//".
    out_.append("//");
    url_.username_end_ = url_.host_start_ = url_.host_end_ = pos();
    url_.host_kind_ = HostKind::empty;
    const int c = at(p);
    if (c == '/' || c == '\\') return file_slash(p + 1);
    const bool file_base =
        base_ != nullptr && base_->scheme_kind_ == static_cast<std::uint8_t>(SchemeKind::file);
    if (!file_base) {
      url_.path_start_ = pos();
      return path(p);
    }
    if (const auto done = copy_base_unless_segment_follows(p)) return *done;
    if (!starts_with_windows_drive_letter(in_.substr(p))) {
      shorten_path();
    } else {
      out_.resize(url_.path_start_);
    }
    return path(p);
  }

  bool file_slash(std::size_t p) {
    const int c = at(p);
    if (c == '/' || c == '\\') return file_host(p + 1);
    url_.path_start_ = pos();
    if (base_ != nullptr && base_->scheme_kind_ == static_cast<std::uint8_t>(SchemeKind::file)) {
      copy_base_authority();
      const std::string_view base_path = base_->pathname();
      if (!starts_with_windows_drive_letter(in_.substr(p)) && base_path.size() >= 3 &&
          is_alpha(base_path[1]) && base_path[2] == ':' &&
          (base_path.size() == 3 || base_path[3] == '/')) {
        out_.append(base_path.substr(0, 3));
      }
    }
    return path(p);
  }

  bool file_host(std::size_t p) {
    std::size_t end = p;
    while (end < in_.size() && in_[end] != '/' && in_[end] != '\\' && in_[end] != '?' &&
           in_[end] != '#') {
      ++end;
    }
    const std::string_view text = in_.substr(p, end - p);
    if (is_windows_drive_letter(text)) {
      // "file://C:/x" is a path, not a host.
      url_.path_start_ = pos();
      // p still stands at the drive letter, so path() reads it as the first segment.
      return path(p);
    }
    if (!text.empty()) {
      const auto kind = url_detail::append_host(out_, text, true);
      if (!kind) return false;
      if (std::string_view(out_).substr(url_.host_start_) == "localhost") {
        out_.resize(url_.host_start_);
      } else {
        url_.host_kind_ = *kind;
      }
      url_.host_end_ = pos();
    }
    return path_start(end);
  }

  bool finish() {
    // Components are 32-bit offsets; an address this long is refused rather than cut.
    if (out_.size() >= Url::kAbsent - 2) return false;
    // Without a host, a path starting with an empty segment would read as "//host": "/." keeps
    // it a path.
    if (url_.host_kind_ == HostKind::none && !url_.opaque_path_ &&
        out_.size() >= url_.path_start_ + 2 && out_[url_.path_start_] == '/' &&
        out_[url_.path_start_ + 1] == '/') {
      out_.insert(url_.path_start_, "/.");
      url_.path_start_ += 2;
      if (url_.query_start_ != Url::kAbsent) url_.query_start_ += 2;
      if (url_.fragment_start_ != Url::kAbsent) url_.fragment_start_ += 2;
    }
    if (url_.host_kind_ == HostKind::none) {
      // host() cuts its range without asking for the host kind, so the offsets must be valid and
      // equal even when there is no host.
      url_.username_end_ = url_.host_start_ = url_.host_end_ = url_.scheme_end_ + 1;
    }
    return true;
  }

  std::string cleaned_;
  std::string_view in_;
  const Url* base_;
  Url& url_;
  std::string& out_;
};

// The Url is created first because the parser writes straight into it. A failed run leaves it half
// written, and it is then dropped, so callers never see a partial address.
std::optional<Url> parse_url(std::string_view input, const Url* base) {
  std::optional<Url> url(std::in_place);
  if (!UrlParser(input, base, *url).run()) return std::nullopt;
  return url;
}

}  // namespace quorvane
