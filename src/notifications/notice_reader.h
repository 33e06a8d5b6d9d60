#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "src/notifications/raw_notice.h"

namespace quorvane {

inline constexpr std::size_t kTitleLimit = 80;
inline constexpr std::size_t kCompanyNameLimit = 140;
inline constexpr std::size_t kSummaryLimit = 180;

// The notices of one page of GET /v1/notifications that may become banners: UUID ids in lower
// case, kind "change" or "intelligence", texts shortened. A page that cannot be read as a whole
// gives no notices at all.
std::vector<RawNotice> read_notices(std::string_view text);

// Collapses every run of white space into one space, drops it at both ends, and keeps the first
// `limit` characters. `text` is valid UTF-8.
std::string shorten_text(std::string_view text, std::size_t limit);

}  // namespace quorvane
