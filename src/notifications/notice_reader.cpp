/*
 * Turns the JSON text of one notifications page into the notices worth keeping. The page is read
 * as a whole first; then each notice is checked for its ids and kind, and those that pass are
 * normalized and shortened. A bad id or kind drops that notice alone.
 */
#include "src/notifications/notice_reader.h"

#include "platform/base/text.h"
#include "platform/base/uuid_text.h"
#include "platform/json/strict_reader.h"

namespace quorvane {
namespace {

struct Page {
  std::vector<RawNotice> notifications;
};

// Both schemas are static, so they are built once, on the first call.
const json::RecordSchema<Page>& page_schema() {
  static const auto notice =
      json::RecordSchema<RawNotice>()
          .field("id", &RawNotice::id, json::text())
          .field("kind", &RawNotice::kind, json::text())
          .field("changeId", &RawNotice::change_id, json::text())
          .field("title", &RawNotice::title, json::text(), json::Presence::optional)
          .field("companyName", &RawNotice::company_name, json::text(), json::Presence::optional)
          .field("summary", &RawNotice::summary, json::text(), json::Presence::optional);
  static const auto page =
      json::RecordSchema<Page>().field("notifications", &Page::notifications,
                                       json::list_of(notice.reader()), json::Presence::optional);
  return page;
}

}  // namespace

std::vector<RawNotice> read_notices(std::string_view text) {
  auto page = json::read_record(text, page_schema());
  if (!page.ok()) return {};
  std::vector<RawNotice> kept;
  for (auto& notice : page->notifications) {
    if (!is_uuid_text(notice.id) || !is_uuid_text(notice.change_id)) continue;
    if (notice.kind != "change" && notice.kind != "intelligence") continue;
    // One letter case lets later exact comparisons, such as the lookup among delivered ids, match
    // however the server wrote the id.
    notice.id = ascii_lowercase(notice.id);
    notice.change_id = ascii_lowercase(notice.change_id);
    notice.title = shorten_text(notice.title, kTitleLimit);
    notice.company_name = shorten_text(notice.company_name, kCompanyNameLimit);
    notice.summary = shorten_text(notice.summary, kSummaryLimit);
    kept.push_back(std::move(notice));
  }
  return kept;
}

std::string shorten_text(std::string_view text, std::size_t limit) {
  std::string out;
  std::size_t kept = 0;
  bool space_pending = false;
  std::size_t pos = 0;
  while (pos < text.size() && kept < limit) {
    const std::size_t start = pos;
    const char32_t c = next_code_point(text, pos);
    if (is_white_space(c)) {
      // White space is only noted here and written before the next visible character, so trailing
      // space is dropped. Leading space is dropped because out is still empty.
      space_pending = !out.empty();
      continue;
    }
    if (space_pending) {
      out.push_back(' ');
      space_pending = false;
      // The joining space counts towards the limit too.
      if (++kept == limit) break;
    }
    out.append(text.substr(start, pos - start));
    ++kept;
  }
  return out;
}

}  // namespace quorvane
