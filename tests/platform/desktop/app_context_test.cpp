// The context the program is built with: the generated asset table against its source files,
// the served index page and policy, and the capability table from app-config/.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>

#include "app-config/application_context.h"
#include "app-config/embedded_assets.h"
#include "platform/desktop/bridge/capability_table.h"
#include "platform/desktop/pages/asset_table.h"
#include "platform/desktop/pages/content_security_policy.h"

namespace quorvane {
namespace {

using desktop::EmbeddedAsset;

// Binary mode keeps the bytes unchanged for the comparison with the assets. A file that cannot be
// opened yields an empty string, which then shows up as a size mismatch.
std::string read_file(std::string_view path) {
  std::ifstream in{std::string(path), std::ios::binary};
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Built on the first call and shared by the tests in this process. If building fails, the failure
// is reported in the test that asked first, and later callers get an empty AppContext.
const desktop::AppContext& context() {
  static const desktop::AppContext built = [] {
    auto result = app_config::application_context();
    EXPECT_TRUE(result.ok()) << result.error();
    return result.ok() ? *result : desktop::AppContext{};
  }();
  return built;
}

// Returns the first match in table order, or nullptr if there is none. The pointer stays usable
// because the context is a static.
const EmbeddedAsset* asset_ending_with(std::string_view suffix) {
  for (const auto& asset : context().assets) {
    if (asset.key.ends_with(suffix)) return &asset;
  }
  return nullptr;
}

TEST(EmbeddedAssets, EveryAssetEqualsItsSourceAfterDecompression) {
  auto assets = app_config::embedded_assets();
  auto sources = app_config::embedded_asset_sources();
  // The two tables are parallel: entry i of one belongs to entry i of the other, so the loop
  // relies on equal lengths.
  ASSERT_EQ(assets.size(), sources.size());
  ASSERT_FALSE(assets.empty());
  for (std::size_t i = 0; i < assets.size(); ++i) {
    auto bytes = desktop::decompress_asset(assets[i]);
    ASSERT_TRUE(bytes.ok()) << assets[i].key;
    std::string source = read_file(sources[i]);
    EXPECT_EQ(bytes->size(), source.size()) << assets[i].key;
    // Compared inside EXPECT_TRUE so that a mismatch prints the two names rather than the whole
    // contents of both.
    EXPECT_TRUE(*bytes == source) << assets[i].key << " differs from " << sources[i];
    // Data that does not compress may grow a little: an asset of 100 bytes may take up to 115.
    EXPECT_LT(assets[i].compressed_size, assets[i].size + 16) << assets[i].key;
    EXPECT_TRUE(assets[i].key.starts_with("/")) << assets[i].key;
    EXPECT_TRUE(std::string_view(sources[i]).ends_with(assets[i].key)) << sources[i];
  }
}

TEST(EmbeddedAssets, ContentTypesFollowTheNames) {
  for (const auto& asset : context().assets) {
    std::string_view expected = asset.key.ends_with(".html")   ? "text/html; charset=utf-8"
                                : asset.key.ends_with(".js")   ? "text/javascript; charset=utf-8"
                                : asset.key.ends_with(".css")  ? "text/css; charset=utf-8"
                                : asset.key.ends_with(".png")  ? "image/png"
                                : asset.key.ends_with(".webp") ? "image/webp"
                                                               : "";
    // Assets with other endings are not checked here.
    if (!expected.empty()) {
      EXPECT_EQ(asset.content_type, expected) << asset.key;
    }
  }
}

TEST(EmbeddedAssets, PathResolution) {
  const EmbeddedAsset* stylesheet = asset_ending_with(".css");
  // The stylesheet's name is read from the table instead of being written here. Without a
  // stylesheet the row falls back to "/index.html", which must resolve to itself.
  std::string stylesheet_key = stylesheet ? std::string(stylesheet->key) : "/index.html";
  struct Case {
    std::string path;
    std::string key;
  } cases[] = {
      {"", "/index.html"},
      {"/", "/index.html"},
      {"/index", "/index.html"},
      {"/reports", "/index.html"},
      {"/changes/0f8fad5b-d9cb-469f-a165-70867728950e", "/index.html"},
      {stylesheet_key, stylesheet_key},
      {"/assets/index-00000000.css", "/index.html"},
  };
  // A path that names no asset, such as "/reports" or an absent stylesheet, gets the index page
  // rather than nullptr.
  for (const auto& c : cases) {
    const EmbeddedAsset* hit = desktop::resolve_asset(context().assets, c.path);
    ASSERT_NE(hit, nullptr) << c.path;
    EXPECT_EQ(hit->key, c.key) << "path \"" << c.path << "\"";
  }
}

TEST(ServedIndexPage, PolicyIsTheFixedTextPlusTwoNoncesAndOneDigest) {
  const EmbeddedAsset* index = desktop::resolve_asset(context().assets, "/");
  ASSERT_NE(index, nullptr);
  auto html = desktop::decompress_asset(*index);
  ASSERT_TRUE(html.ok());
  ASSERT_NE(html->find(desktop::kStyleNoncePlaceholder), std::string::npos);

  std::string digest = desktop::sha256_source("bridge script");
  // Each call draws two new nonces while page, fixed policy and digest stay the same, so
  // differences between two results come from the nonces alone.
  auto serve = [&] {
    return desktop::serve_index_page(*html, context().content_security_policy, digest,
                                     desktop::random_nonce(), desktop::random_nonce());
  };
  auto first = serve();
  auto second = serve();

  // Take the added sources back out: what is left must be the fixed policy.
  std::regex added(R"( '(nonce-[A-Za-z0-9+/=]+|sha256-[A-Za-z0-9+/=]{44})')");
  // The pattern includes the blank before each source, so removing a source leaves no stray space
  // and the rest can be compared exactly.
  EXPECT_EQ(std::regex_replace(first.policy, added, ""), context().content_security_policy);
  auto count = std::distance(std::sregex_iterator(first.policy.begin(), first.policy.end(), added),
                             std::sregex_iterator());
  // The three are the style nonce, the script nonce and the digest of the bridge script.
  EXPECT_EQ(count, 3) << first.policy;

  std::smatch style, script;
  // [^;]* cannot cross a semicolon, so the nonce found belongs to style-src and not to a later
  // directive.
  ASSERT_TRUE(std::regex_search(first.policy, style,
                                std::regex(R"(style-src [^;]* 'nonce-([A-Za-z0-9+/=]+)')")))
      << first.policy;
  ASSERT_TRUE(std::regex_search(
      first.policy, script,
      std::regex(R"(script-src [^;]* 'nonce-([A-Za-z0-9+/=]+)' ('sha256-[A-Za-z0-9+/=]+'))")))
      << first.policy;
  EXPECT_EQ(script[2].str(), digest);
  // 32 digest bytes take 44 base64 characters; with "sha256-" (7) and two quotes that makes 53.
  EXPECT_EQ(script[2].str().size(), 53u);
  EXPECT_NE(style[1].str(), script[1].str());

  // The page carries the same nonces and no placeholder.
  for (const auto& page : {first, second}) {
    EXPECT_EQ(page.html.find("__QUORVANE_"), std::string::npos);
  }
  EXPECT_NE(first.html.find("nonce=\"" + style[1].str() + "\""), std::string::npos);
  // The script placeholder is optional in the page, unlike the style one required above.
  if (html->find(desktop::kScriptNoncePlaceholder) != std::string::npos) {
    EXPECT_NE(first.html.find("nonce=\"" + script[1].str() + "\""), std::string::npos);
  }
  EXPECT_NE(first.policy, second.policy) << "nonces must be fresh on every serve";
  EXPECT_NE(first.html, second.html);
}

TEST(ServedIndexPage, AnalyticsOriginOfThePageIsAllowedByThePolicy) {
  auto html = desktop::decompress_asset(*desktop::resolve_asset(context().assets, "/"));
  ASSERT_TRUE(html.ok());
  std::smatch match;
  // Captures scheme and host up to the slash that starts the path, which is the form an origin has
  // in a policy.
  std::regex analytics(R"(<script async src="(https://[^/"]+)/)");
  if (!std::regex_search(*html, match, analytics)) GTEST_SKIP() << "placeholder page";
  // The origin must come directly after 'unsafe-inline', so reordering the sources in script-src
  // fails this test too.
  EXPECT_NE(
      context().content_security_policy.find("script-src 'self' 'unsafe-inline' " + match[1].str()),
      std::string::npos);
}

TEST(CapabilityTable, GrantsTheDefaultSetToTheMainWindowOnly) {
  const auto& caps = context().capabilities;
  ASSERT_EQ(caps.size(), 1u);
  // Adding or removing a granted command changes this count, so it has to be updated along with
  // the table.
  EXPECT_EQ(caps[0].commands.size(), 84u);
  // A grant needs a listed command, the main window and the app's own origin together. The refused
  // rows break one of these at a time, and "event|listen " with its trailing blank shows that
  // names must match exactly.
  struct Case {
    const char* command;
    const char* window;
    bool on_app_origin;
    bool granted;
  } cases[] = {
      {"event|listen", "main", true, true},
      {"event|unlisten", "main", true, true},
      {"event|emit", "main", true, true},
      {"window|is_visible", "main", true, true},
      {"tray|get_by_id", "main", true, true},
      {"window|set_size", "main", true, false},
      {"window|close", "main", true, false},
      {"window|set_position", "main", true, false},
      {"notification|notify", "main", true, false},
      {"notification|request_permission", "main", true, false},
      {"event|listen", "settings", true, false},
      {"event|listen", "main", false, false},
      {"event|listen ", "main", true, false},
      {"desktop_config", "main", true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(desktop::is_command_granted(caps, c.window, c.on_app_origin, c.command), c.granted)
        << c.command << " in " << c.window;
  }
}

TEST(ApplicationContext, IdentityAndIcon) {
  EXPECT_EQ(context().name, "Quorvane");
  EXPECT_EQ(context().version, "0.1.4");
  EXPECT_EQ(context().identifier, "io.quorvane.app");
  ASSERT_TRUE(context().default_window_icon.has_value());
  EXPECT_EQ(context().default_window_icon->width, 32);
  // 4096 equals 32 * 32 * 4, the size of a square icon of this width at four bytes a pixel.
  EXPECT_EQ(context().default_window_icon->pixels.size(), 4096u);
}

TEST(LabelMatches, Patterns) {
  // A star stands for any run of characters, including none, and the pattern must cover the whole
  // label: "m*n" refuses "mainx" because of the x left over. In "banana", "*a*a*" can take "b",
  // "n" and "na" for its three stars.
  struct Case {
    const char* pattern;
    const char* label;
    bool matches;
  } cases[] = {
      {"main", "main", true},    {"main", "main2", false}, {"main", "mai", false},
      {"*", "anything", true},   {"*", "", true},          {"ma*", "main", true},
      {"*in", "main", true},     {"m*n", "main", true},    {"m*n", "mainx", false},
      {"*a*a*", "banana", true}, {"", "", true},           {"", "main", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(desktop::label_matches(c.pattern, c.label), c.matches)
        << c.pattern << " vs " << c.label;
  }
}

}  // namespace
}  // namespace quorvane
