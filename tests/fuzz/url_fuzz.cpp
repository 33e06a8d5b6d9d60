// Parses arbitrary text, alone and against bases, and checks that every address it accepts
// serialises to text that parses back to the same address.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/url/url.h"

namespace {

using quorvane::parse_url;
using quorvane::Url;

void fail(const char* what, const Url& url) {
  std::fprintf(stderr, "%s: %s\n", what, url.href().c_str());
  std::abort();
}

void check_round_trip(const Url& url) {
  const auto again = parse_url(url.href());
  if (!again) fail("serialisation does not parse", url);
  if (again->href() != url.href()) fail("serialisation parses differently", url);
  if (again->host() != url.host() || again->host_kind() != url.host_kind() ||
      again->port() != url.port() || again->pathname() != url.pathname() ||
      again->query() != url.query() || again->fragment() != url.fragment() ||
      again->username() != url.username() || again->password() != url.password()) {
    fail("components differ after a round trip", url);
  }
  // Every component is a piece of the serialisation, in order.
  std::string expected(url.protocol());
  if (url.host_kind() != quorvane::HostKind::none) {
    expected += "//";
    expected += url.username();
    if (!url.password().empty()) expected += ":" + std::string(url.password());
    if (!url.username().empty() || !url.password().empty()) expected += "@";
    expected += url.host_and_port();
  } else if (!url.has_opaque_path() && url.pathname().substr(0, 2) == "//") {
    expected += "/.";
  }
  expected += url.pathname();
  if (url.query()) expected += "?" + std::string(*url.query());
  if (url.fragment()) expected += "#" + std::string(*url.fragment());
  if (expected != url.href()) fail("components do not add up to the serialisation", url);
  for (unsigned char c : url.href()) {
    if (c < 0x21 && c != 0x20) fail("control character in the serialisation", url);
    if (c >= 0x7f) fail("non-ASCII byte in the serialisation", url);
  }
  (void)url.origin();
}

const Url* fixed_bases(std::size_t& count) {
  static const char* const kTexts[] = {
      "http://user:pass@example.org:81/a/b/c?q=1#frag",
      "file:///C:/dir/file?x",
      "file://host/share/file",
      "sc://h/p/q?r#s",
      "sc:/a/b",
      "sc:/.//a",
      "mailto:someone@example.com",
      "about:blank#top",
  };
  static std::vector<Url> bases = [] {
    std::vector<Url> list;
    for (const char* text : kTexts) list.push_back(*parse_url(text));
    return list;
  }();
  count = bases.size();
  return bases.data();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // "base\0input" parses input against base; otherwise the whole text is one input.
  const std::size_t nul = text.find('\0');
  if (nul != std::string_view::npos) {
    const auto base = parse_url(text.substr(0, nul));
    if (base) {
      check_round_trip(*base);
      const auto url = parse_url(text.substr(nul + 1), &*base);
      if (url) check_round_trip(*url);
    }
  }

  const auto alone = parse_url(text);
  if (alone) check_round_trip(*alone);
  std::size_t count = 0;
  const Url* bases = fixed_bases(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto url = parse_url(text, &bases[i]);
    if (url) check_round_trip(*url);
  }
  return 0;
}
