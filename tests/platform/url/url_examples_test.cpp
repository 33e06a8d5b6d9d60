#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/url/url.h"

namespace quorvane {
namespace {

// Addresses the program reads: its API base, issuer, outside links and loopback checks.
TEST(UrlExamplesTest, HostsSerialiseToTheirCanonicalForm) {
  struct Case {
    const char* input;
    const char* href;
    const char* host;
    HostKind kind;
  };
  const Case cases[] = {
      {"http://127.1/", "http://127.0.0.1/", "127.0.0.1", HostKind::ipv4},
      {"http://0x7f.0.0.1/", "http://127.0.0.1/", "127.0.0.1", HostKind::ipv4},
      {"http://2130706433/", "http://127.0.0.1/", "127.0.0.1", HostKind::ipv4},
      {"http://0177.0.0.1/", "http://127.0.0.1/", "127.0.0.1", HostKind::ipv4},
      {"http://0.0.0.0/", "http://0.0.0.0/", "0.0.0.0", HostKind::ipv4},
      {"http://127.0.0.2/", "http://127.0.0.2/", "127.0.0.2", HostKind::ipv4},
      {"http://[0:0:0:0:0:0:0:1]/", "http://[::1]/", "[::1]", HostKind::ipv6},
      {"http://[::1]/", "http://[::1]/", "[::1]", HostKind::ipv6},
      {"http://[::ffff:127.0.0.1]/", "http://[::ffff:7f00:1]/", "[::ffff:7f00:1]", HostKind::ipv6},
      {"http://[1:0:0:2:0:0:0:3]/", "http://[1:0:0:2::3]/", "[1:0:0:2::3]", HostKind::ipv6},
      {"HTTP://API.Example.COM", "http://api.example.com/", "api.example.com", HostKind::domain},
      {"http://LOCALHOST:3000/", "http://localhost:3000/", "localhost", HostKind::domain},
      {"https://B\xC3\xBC"
       "cher.example/",
       "https://xn--bcher-kva.example/", "xn--bcher-kva.example", HostKind::domain},
      {"https://%62%C3%BC"
       "cher.example/",
       "https://xn--bcher-kva.example/", "xn--bcher-kva.example", HostKind::domain},
      {"http://\xE2\x98\x83.net/", "http://xn--n3h.net/", "xn--n3h.net", HostKind::domain},
      {"http://fa\xC3\x9F.de/", "http://xn--fa-hia.de/", "xn--fa-hia.de", HostKind::domain},
      {"http://example\xE3\x80\x82"
       "com/",
       "http://example.com/", "example.com", HostKind::domain},
      {"http://a--b.example/", "http://a--b.example/", "a--b.example", HostKind::domain},
      {"http://a.\u0627/", "http://a.xn--mgb/", "a.xn--mgb", HostKind::domain},
      {"http://\u0627"
       "1.example/",
       "http://xn--1-ymc.example/", "xn--1-ymc.example", HostKind::domain},
      {"sc://Mixed.Case/", "sc://Mixed.Case/", "Mixed.Case", HostKind::opaque},
      {"sc:///x", "sc:///x", "", HostKind::empty},
      {"file:///etc/hosts", "file:///etc/hosts", "", HostKind::empty},
      {"file://localhost/etc/hosts", "file:///etc/hosts", "", HostKind::empty},
      {"mailto:someone@example.com", "mailto:someone@example.com", "", HostKind::none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const auto url = parse_url(c.input);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->href(), c.href);
    EXPECT_EQ(url->host(), c.host);
    EXPECT_EQ(url->host_kind(), c.kind);
  }
}

TEST(UrlExamplesTest, InvalidAddressesAreRefused) {
  const char* const inputs[] = {
      "",
      "example.com",  // no scheme and no base
      "http://",
      "http://exa mple.com/",
      "http://exa%20mple.com/",
      "http://user@/",
      "https://[::1/",
      "http://[::1::2]/",
      "http://1.2.3.256/",
      "http://0x100000000/",
      "http://1.2.3.4.5/",
      "http://example.com:65536/",
      "http://example.com:8o/",
      "http://xn--a.example/",
      "http://a\u200Cb.example/",  // a joiner where the context does not allow it
      "http://%FF.example/",
      // Right-to-left text anywhere makes every label follow the bidi rule.
      "http://0a.\u0627/",
      "http://a-.\u0627/",
      "http://1\u0627.example/",
      "http://0a.xn--mgb/",
      "sc://a b/",
  };
  for (const char* input : inputs) {
    EXPECT_FALSE(parse_url(input).has_value()) << input;
  }
}

TEST(UrlExamplesTest, ComponentsKeepPresentButEmptyApartFromAbsent) {
  const auto bare = parse_url("https://api.example.com");
  ASSERT_TRUE(bare.has_value());
  EXPECT_EQ(bare->href(), "https://api.example.com/");
  EXPECT_EQ(bare->pathname(), "/");
  EXPECT_FALSE(bare->query().has_value());
  EXPECT_FALSE(bare->fragment().has_value());
  EXPECT_EQ(bare->origin(), "https://api.example.com");

  const auto empty = parse_url("https://api.example.com/?#");
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->href(), "https://api.example.com/?#");
  EXPECT_EQ(empty->query(), std::optional<std::string_view>(""));
  EXPECT_EQ(empty->fragment(), std::optional<std::string_view>(""));
  EXPECT_EQ(empty->search(), "");
  EXPECT_EQ(empty->hash(), "");

  const auto full = parse_url("https://u:p%40ss@example.com:8443/a b?x=1 2&y='#frag ment");
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(full->href(), "https://u:p%40ss@example.com:8443/a%20b?x=1%202&y=%27#frag%20ment");
  EXPECT_EQ(full->scheme(), "https");
  EXPECT_EQ(full->username(), "u");
  EXPECT_EQ(full->password(), "p%40ss");
  EXPECT_EQ(full->host(), "example.com");
  EXPECT_EQ(full->port(), std::optional<std::uint16_t>(8443));
  EXPECT_EQ(full->host_and_port(), "example.com:8443");
  EXPECT_EQ(full->pathname(), "/a%20b");
  EXPECT_EQ(full->query(), std::optional<std::string_view>("x=1%202&y=%27"));
  EXPECT_EQ(full->search(), "?x=1%202&y=%27");
  EXPECT_EQ(full->fragment(), std::optional<std::string_view>("frag%20ment"));
  EXPECT_EQ(full->origin(), "https://example.com:8443");
}

TEST(UrlExamplesTest, CredentialsAreFoundWhereverTheyHide) {
  struct Case {
    const char* input;
    const char* username;
    const char* password;
    const char* host;
  };
  const Case cases[] = {
      {"https://user:secret@example.com/", "user", "secret", "example.com"},
      {"https://:secret@example.com/", "", "secret", "example.com"},
      {"https://user@example.com/", "user", "", "example.com"},
      {"https://a@b@example.com/", "a%40b", "", "example.com"},
      {"https://a:b:c@example.com/", "a", "b%3Ac", "example.com"},
      {"https:\\\\user:pw@example.com\\x", "user", "pw", "example.com"},
      {"https:///user:pw@example.com", "user", "pw", "example.com"},
      {"https://example.com@evil.example/", "example.com", "", "evil.example"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const auto url = parse_url(c.input);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->username(), c.username);
    EXPECT_EQ(url->password(), c.password);
    EXPECT_EQ(url->host(), c.host);
  }
}

TEST(UrlExamplesTest, DefaultPortsAreDropped) {
  struct Case {
    const char* input;
    const char* href;
    std::optional<std::uint16_t> port;
  };
  const Case cases[] = {
      {"https://example.com:443/", "https://example.com/", std::nullopt},
      {"http://example.com:080/", "http://example.com/", std::nullopt},
      {"http://example.com:443/", "http://example.com:443/", 443},
      {"wss://example.com:443/", "wss://example.com/", std::nullopt},
      {"ftp://example.com:21/", "ftp://example.com/", std::nullopt},
      {"sc://example.com:80/", "sc://example.com:80/", 80},
      {"http://example.com:/", "http://example.com/", std::nullopt},
      {"http://example.com:0/", "http://example.com:0/", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const auto url = parse_url(c.input);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->href(), c.href);
    EXPECT_EQ(url->port(), c.port);
  }
}

// Relative references, including bases whose pieces the parser copies rather than re-reads.
TEST(UrlExamplesTest, RelativeInputsResolveAgainstTheirBase) {
  struct Case {
    const char* base;
    const char* input;
    const char* href;
  };
  const Case cases[] = {
      {"https://u:p@example.com:8443/a/b?q#f", "c", "https://u:p@example.com:8443/a/c"},
      {"https://example.com/a/b?q#f", "", "https://example.com/a/b?q"},
      {"https://example.com/a/b?q#f", "#g", "https://example.com/a/b?q#g"},
      {"https://example.com/a/b?q#f", "?r", "https://example.com/a/b?r"},
      {"https://example.com/a/b", "../../../c", "https://example.com/c"},
      {"https://example.com/a/b", "//other.example/x", "https://other.example/x"},
      {"https://example.com/a/b", "/\\other.example/x", "https://other.example/x"},
      {"sc:/.//a/b", "c", "sc:/.//a/c"},
      {"sc:/.//a/b", "?x", "sc:/.//a/b?x"},
      {"sc://h/a/b", "\\c", "sc://h/a/\\c"},
      {"mailto:x@example.com", "#top", "mailto:x@example.com#top"},
      {"file:///C:/dir/file", "/other", "file:///C:/other"},
      {"file:///C:/dir/file", "D|/x", "file:///D:/x"},
      {"file:///C:/dir/file", "../../..", "file:///C:/"},
      {"file://host/share/file", "x", "file://host/share/x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " + " + c.input);
    const auto base = parse_url(c.base);
    ASSERT_TRUE(base.has_value());
    const auto url = parse_url(c.input, &*base);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->href(), c.href);
    const auto again = parse_url(url->href());
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->href(), url->href());
    EXPECT_EQ(again->pathname(), url->pathname());
  }
  const auto opaque = parse_url("mailto:x@example.com");
  EXPECT_FALSE(parse_url("y", &*opaque).has_value());
}

TEST(UrlExamplesTest, PathWithoutHostKeepsItsEmptyFirstSegment) {
  const auto url = parse_url("web+x:/..//p?q");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->href(), "web+x:/.//p?q");
  EXPECT_EQ(url->pathname(), "//p");
  EXPECT_EQ(url->host_and_port(), "");
  EXPECT_EQ(url->query(), std::optional<std::string_view>("q"));
}

TEST(UrlExamplesTest, RawBytesAreCleanedBeforeParsing) {
  struct Case {
    std::string input;
    const char* href;
  };
  const Case cases[] = {
      {" \t\x01https://example.com/a\tb\nc\r\x1f ", "https://example.com/abc"},
      {"https://example.com/\xFF", "https://example.com/%EF%BF%BD"},
      {"https://example.com/\xE2\x82", "https://example.com/%EF%BF%BD"},
      // The input is text: a tab inside a broken sequence is taken out after decoding.
      {"https://example.com/\xC3\t\xA9", "https://example.com/%EF%BF%BD%EF%BF%BD"},
      {"https://example.com/\xC3\xA9?\xC3\xA9#\xC3\xA9",
       "https://example.com/%C3%A9?%C3%A9#%C3%A9"},
      {std::string("sc:a\0b", 6), "sc:a%00b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.href);
    const auto url = parse_url(c.input);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->href(), c.href);
  }
}

TEST(UrlExamplesTest, OriginsOfOtherSchemesAreOpaque) {
  struct Case {
    const char* input;
    const char* origin;
  };
  const Case cases[] = {
      {"https://example.com:443/x", "https://example.com"},
      {"ws://example.com:81", "ws://example.com:81"},
      {"file:///tmp/x", "null"},
      {"sc://example.com/", "null"},
      {"blob:https://example.com:8443/uuid", "https://example.com:8443"},
      {"blob:ftp://example.com/uuid", "null"},
      {"about:blank", "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const auto url = parse_url(c.input);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->origin(), c.origin);
  }
}

}  // namespace
}  // namespace quorvane
