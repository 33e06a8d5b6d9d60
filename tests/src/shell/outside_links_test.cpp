/*
 * Checks which addresses are handed to the system's browser and in what form. Most cases use an
 * opener that only records what it is given, so a refusal shows as an empty record. The command is
 * then run with such an opener in the managed state, and a last test goes through the real system
 * opener to a fake browser. The address handed over is the parsed and rewritten one, not the text
 * that came in.
 */
#include "src/shell/outside_links.h"

#include <gtest/gtest.h>

#include "platform/desktop/fake_app_handle.h"
#include "platform/opener/recording_url_opener.h"
#include "src/shell/app_state.h"
#include "tests/support/fake_browser_desktop.h"

namespace quorvane {
namespace {

TEST(OpenExternal, Addresses) {
  struct Case {
    std::string url;
    std::string opened;  // "" when refused
  };
  const std::vector<Case> cases = {
      {"https://example.com/pricing?plan=team#top", "https://example.com/pricing?plan=team#top"},
      {"  https://example.com/a \n", "https://example.com/a"},
      {"\xc2\xa0https://example.com/\xe3\x80\x80", "https://example.com/"},
      {"HTTPS://EXAMPLE.com:443/a b", "https://example.com/a%20b"},
      {"http://128.0.0.1/", "http://128.0.0.1/"},
      {"http://10.0.0.1:8080/", "http://10.0.0.1:8080/"},
      {"http://[::2]/", "http://[::2]/"},
      {"http://[2001:db8::1]/", "http://[2001:db8::1]/"},
      {"http://[::ffff:128.0.0.1]/", "http://[::ffff:8000:1]/"},
      {"https://localhost.example/", "https://localhost.example/"},
      {"https://notlocalhost/", "https://notlocalhost/"},
      {"https://localhost-dev.example/", "https://localhost-dev.example/"},
      {"https://b\xc3\xbc"
       "cher.example/",
       "https://xn--bcher-kva.example/"},
      {"http://localhost:3000/", ""},
      {"http://LOCALHOST/", ""},
      {"http://127.0.0.1/", ""},
      {"http://127.1/", ""},
      {"http://0x7f.0.0.1/", ""},
      {"http://2130706433/", ""},
      {"http://0.0.0.0/", ""},
      {"http://[::1]/", ""},
      {"http://[0:0::1]:8080/x", ""},
      // Everything else that reaches this machine: all of 127.0.0.0/8, the unspecified
      // addresses, IPv4-mapped loopback, and every name under "localhost".
      {"http://127.0.0.2/", ""},
      {"http://127.255.255.254:9/", ""},
      {"http://0/", ""},
      {"http://[::]/", ""},
      {"http://[::ffff:127.0.0.1]/", ""},
      {"http://[::ffff:7f00:1]:8080/", ""},
      {"http://[0:0:0:0:0:ffff:127.1.2.3]/", ""},
      {"http://[::ffff:0.0.0.0]/", ""},
      {"http://localhost./", ""},
      {"http://anything.localhost/", ""},
      {"http://quorvane.localhost/", ""},
      {"https://a.b.LOCALHOST:8443/", ""},
      {"http://x.localhost./", ""},
      {"https://user@example.com/", ""},
      {"https://:secret@example.com/", ""},
      {"mailto:someone@example.com", ""},
      {"file:///etc/passwd", ""},
      {"javascript:alert(1)", ""},
      {"ftp://example.com/", ""},
      {"/relative/path", ""},
      {"not an address", ""},
      {"", ""},
      {"https://", ""},
  };
  for (const Case& c : cases) {
    // A new opener for each case, so its record holds this address alone.
    RecordingUrlOpener opener;
    auto opened = open_external(c.url, opener);
    if (c.opened.empty()) {
      ASSERT_FALSE(opened.ok()) << c.url;
      EXPECT_EQ(opened.error(), kLinkNotOpened);
      EXPECT_TRUE(opener.opened().empty()) << c.url;
    } else {
      ASSERT_TRUE(opened.ok()) << c.url;
      EXPECT_EQ(opener.opened(), std::vector<std::string>{c.opened}) << c.url;
    }
  }
}

TEST(OpenExternal, CommandAnswers) {
  struct Answer {
    bool ok = false;
    std::string payload;
  };
  // The test shares this opener with the state, so it can make it fail and read its record after
  // the commands have run.
  auto opener = std::make_shared<RecordingUrlOpener>();
  StartupValues values;
  values.opener = opener;
  auto app = std::make_shared<desktop::FakeAppHandle>();
  // The command is given only the app handle, so the opener has to be reachable through the state
  // managed there.
  app->state().manage(std::make_shared<AppState>(std::move(values)));
  auto call = [&](const nlohmann::json& args) {
    Answer answer;
    desktop::CommandResponder responder([&](desktop::CommandAnswer a) {
      answer = {a.ok, std::move(a.payload)};
    });
    open_external_command(CommandCall({"open_external", args, responder}, app));
    return answer;
  };
  const Answer opened = call({{"url", "https://example.com/"}});
  EXPECT_TRUE(opened.ok);
  // Success has no value to report and is answered as JSON null.
  EXPECT_EQ(opened.payload, "null");

  opener->fail_from_now_on();
  const Answer failed = call({{"url", "https://example.com/"}});
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.payload, kLinkNotOpened);

  for (const nlohmann::json& args : {nlohmann::json::object(), nlohmann::json{{"url", 5}}}) {
    const Answer refused = call(args);
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.payload.find("open_external"), std::string::npos);
  }
  // The record counts the failed attempt too: one success and one failure make two. The refused
  // arguments never reached the opener.
  EXPECT_EQ(opener->opened().size(), 2u);
}

using OpenExternalWithSystemOpener = testing::FakeBrowserDesktop;

TEST_F(OpenExternalWithSystemOpener, HandlerGetsTheSerialisedAddress) {
  // The blanks around the address go, scheme and host become lower case, and the default port 443
  // is dropped. The ".." removes the segment "a b", which leaves "/c", and the quotes become %22.
  ASSERT_TRUE(
      open_external("  HTTPS://Example.COM:443/a b/../c?q=\"x\"#f  ", *make_system_url_opener())
          .ok());
  EXPECT_EQ(received_address(), "https://example.com/c?q=%22x%22#f");
}

}  // namespace
}  // namespace quorvane
