#include "platform/url/url.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace quorvane {
namespace {

// Cases of the Web Platform Tests data that cannot pass here, with the reason.
const std::map<std::string, std::string> kKnownDifferences = {};

nlohmann::json load_web_platform_cases() {
  const char* dir = std::getenv("QUORVANE_TESTDATA_DIR");
  std::ifstream file(std::string(dir != nullptr ? dir : "tests/data") + "/url/urltestdata.json");
  if (!file) return nlohmann::json();
  return nlohmann::json::parse(file);
}

TEST(UrlWebPlatformTest, EveryCaseMatches) {
  const nlohmann::json cases = load_web_platform_cases();
  ASSERT_TRUE(cases.is_array()) << "urltestdata.json not found";
  int checked = 0;
  for (const auto& c : cases) {
    if (!c.is_object()) continue;  // comments
    const std::string input = c["input"];
    if (kKnownDifferences.count(input) != 0) continue;
    ++checked;
    std::optional<Url> base;
    if (!c["base"].is_null()) base = parse_url(c["base"].get<std::string>());
    const bool base_failed = !c["base"].is_null() && !base;
    const auto url = base_failed ? std::nullopt : parse_url(input, base ? &*base : nullptr);
    SCOPED_TRACE("input: " + input + "  base: " + c["base"].dump());
    if (c.value("failure", false)) {
      EXPECT_FALSE(url.has_value()) << "parsed as " << url->href();
      continue;
    }
    if (!url) {
      ADD_FAILURE() << "failed; expected " << c["href"].get<std::string>();
      continue;
    }
    EXPECT_EQ(url->href(), c["href"].get<std::string>());
    EXPECT_EQ(url->protocol(), c["protocol"].get<std::string>());
    EXPECT_EQ(url->username(), c["username"].get<std::string>());
    EXPECT_EQ(url->password(), c["password"].get<std::string>());
    EXPECT_EQ(url->host_and_port(), c["host"].get<std::string>());
    EXPECT_EQ(url->host(), c["hostname"].get<std::string>());
    EXPECT_EQ(url->port_text(), c["port"].get<std::string>());
    EXPECT_EQ(url->pathname(), c["pathname"].get<std::string>());
    EXPECT_EQ(url->search(), c["search"].get<std::string>());
    EXPECT_EQ(url->hash(), c["hash"].get<std::string>());
    const auto again = parse_url(url->href());
    EXPECT_TRUE(again && again->href() == url->href()) << "serialisation does not parse back";
    if (c.contains("origin")) {
      EXPECT_EQ(url->origin(), c["origin"].get<std::string>());
    }
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace quorvane
