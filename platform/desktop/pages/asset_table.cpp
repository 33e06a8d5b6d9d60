/*
 * Finds an embedded asset by exact key, with fallbacks for page paths, and unpacks its Brotli data
 * in a single call.
 */
#include "platform/desktop/pages/asset_table.h"

#include <brotli/decode.h>

namespace quorvane::desktop {

namespace {

constexpr std::string_view kIndex = "/index.html";

const EmbeddedAsset* find(std::span<const EmbeddedAsset> assets, std::string_view key) {
  for (const auto& asset : assets) {
    if (asset.key == key) return &asset;
  }
  return nullptr;
}

}  // namespace

// For "/docs" the keys tried are "/docs", "/docs.html", "/docs/index.html" and "/index.html". The
// result points into the caller's table and is valid only as long as that is.
const EmbeddedAsset* resolve_asset(std::span<const EmbeddedAsset> assets, std::string_view path) {
  if (path.empty() || path == "/") return find(assets, kIndex);
  if (auto* hit = find(assets, path)) return hit;
  std::string candidate(path);
  candidate += ".html";
  if (auto* hit = find(assets, candidate)) return hit;
  candidate.assign(path);
  candidate += kIndex;
  if (auto* hit = find(assets, candidate)) return hit;
  return find(assets, kIndex);
}

Result<std::string> decompress_asset(const EmbeddedAsset& asset) {
  std::string out(asset.size, '\0');
  // Goes in as the buffer's capacity and comes back as the number of bytes written. Longer data
  // fails in the decoder; shorter data is caught by the size comparison.
  size_t decoded = out.size();
  auto status = BrotliDecoderDecompress(asset.compressed_size, asset.compressed, &decoded,
                                        reinterpret_cast<uint8_t*>(out.data()));
  if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded != asset.size) {
    return Failure{"The embedded asset " + std::string(asset.key) + " is damaged."};
  }
  return out;
}

}  // namespace quorvane::desktop
