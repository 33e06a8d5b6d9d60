#include "platform/desktop/pages/asset_table.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace quorvane::desktop {
namespace {

// A small table of real Brotli data, built the way the build step builds it.
class AssetFixture {
 public:
  void add(std::string_view key, const std::string& bytes) {
    auto& buffer = storage_.emplace_back(BrotliEncoderMaxCompressedSize(bytes.size()) + 16);
    size_t size = buffer.size();
    EXPECT_TRUE(BrotliEncoderCompress(
        BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
        reinterpret_cast<const uint8_t*>(bytes.data()), &size, buffer.data()));
    assets_.push_back({key, buffer.data(), size, bytes.size(), "text/plain"});
  }
  std::span<const EmbeddedAsset> assets() const { return assets_; }

 private:
  std::deque<std::vector<uint8_t>> storage_;
  std::vector<EmbeddedAsset> assets_;
};

TEST(ResolveAsset, FirstHitWins) {
  AssetFixture table;
  table.add("/index.html", "index");
  table.add("/assets/app.css", "css");
  table.add("/about.html", "about");
  table.add("/docs/index.html", "docs");
  table.add("/docs", "bare docs");

  struct Case {
    std::string_view path;
    std::string_view key;
  } cases[] = {
      {"", "/index.html"},
      {"/", "/index.html"},
      {"/index.html", "/index.html"},
      {"/assets/app.css", "/assets/app.css"},
      {"/about", "/about.html"},           // ".html" appended
      {"/docs", "/docs"},                  // the path itself before its index
      {"/reports", "/index.html"},         // in-app route
      {"/changes/1234/x", "/index.html"},  // deeper in-app route
      {"/ASSETS/app.css", "/index.html"},  // keys compare exactly
      {"/assets/app.css/", "/index.html"},
  };
  for (const auto& c : cases) {
    const EmbeddedAsset* hit = resolve_asset(table.assets(), c.path);
    ASSERT_NE(hit, nullptr) << c.path;
    EXPECT_EQ(hit->key, c.key) << "path " << c.path;
  }
}

TEST(ResolveAsset, DirectoryIndexAndMissingIndex) {
  AssetFixture table;
  table.add("/guide/index.html", "guide");
  EXPECT_EQ(resolve_asset(table.assets(), "/guide")->key, "/guide/index.html");
  // Without an index page an unknown path has nothing to fall back to.
  EXPECT_EQ(resolve_asset(table.assets(), "/nothing"), nullptr);
  EXPECT_EQ(resolve_asset(table.assets(), "/"), nullptr);
}

TEST(DecompressAsset, RoundTripAndDamage) {
  AssetFixture table;
  std::string big(300000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7919) >> 3);
  table.add("/big.bin", big);
  table.add("/empty", "");
  auto decoded = decompress_asset(table.assets()[0]);
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  EXPECT_EQ(*decoded, big);
  auto empty = decompress_asset(table.assets()[1]);
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(*empty, "");

  // A recorded size that does not match, and truncated data, are damage, not short answers.
  EmbeddedAsset wrong_size = table.assets()[0];
  wrong_size.size -= 1;
  EXPECT_FALSE(decompress_asset(wrong_size).ok());
  EmbeddedAsset truncated = table.assets()[0];
  truncated.compressed_size /= 2;
  auto failed = decompress_asset(truncated);
  ASSERT_FALSE(failed.ok());
  EXPECT_NE(failed.error().find("/big.bin"), std::string::npos);
}

}  // namespace
}  // namespace quorvane::desktop
