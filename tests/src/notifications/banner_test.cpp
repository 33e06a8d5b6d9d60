/*
 * Checks how compose_banner turns a RawNotice into a title, a body and three ids, and that
 * show_banner reports whether the service accepted the result. The notices come from one helper
 * with fixed ids, so the cases differ only in their texts. A fake service stands in for the
 * desktop and keeps what it was shown.
 */
#include "src/notifications/banner.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/notify/fake_notification_service.h"

namespace quorvane {
namespace {

const std::string kWorkspace = "a1b2c3d4-0000-4000-8000-00000000000a";

// Fills the two ids with constants, which the test of the extras compares again; a change here has
// to be made there too.
RawNotice notice(std::string kind, std::string title, std::string company, std::string summary) {
  return RawNotice{"0b6f1f3e-0000-4000-8000-000000000001",
                   std::move(kind),
                   "0b6f1f3e-0000-4000-8000-000000000002",
                   std::move(title),
                   std::move(company),
                   std::move(summary)};
}

TEST(BannerTest, TitleAndBodyRules) {
  struct Case {
    RawNotice notice;
    std::string title;
    std::string body;
  };
  // An empty title becomes "Quorvane". The body is the kind's label followed by the summary, by
  // the company if the summary is empty, or by nothing if both are: "Acme" with "" gives "Change:
  // Acme", and two empty texts give "Change" without a colon.
  const std::vector<Case> cases = {
      {notice("change", "Pricing changed", "Acme", "New plans"), "Pricing changed",
       "Change: New plans"},
      {notice("change", "", "Acme", "New plans"), "Quorvane", "Change: New plans"},
      {notice("change", "T", "Acme", "Acme"), "T", "Change: Acme"},
      {notice("change", "T", "Acme", ""), "T", "Change: Acme"},
      {notice("change", "T", "", ""), "T", "Change"},
      {notice("change", "T", "", "Only summary"), "T", "Change: Only summary"},
      {notice("intelligence", "T", "Acme", "Hiring surge"), "T", "Intelligence: Hiring surge"},
      {notice("intelligence", "T", "Acme", "Acme"), "T", "Intelligence: Acme"},
      {notice("intelligence", "T", "", ""), "T", "Intelligence"},
      // Summary and company compare as bytes: a case difference keeps the summary.
      {notice("change", "T", "Acme", "ACME"), "T", "Change: ACME"},
  };
  for (const auto& c : cases) {
    auto banner = compose_banner(c.notice, kWorkspace);
    EXPECT_EQ(banner.title, c.title) << c.notice.title << "|" << c.notice.summary;
    EXPECT_EQ(banner.body, c.body) << c.notice.title << "|" << c.notice.summary;
  }
}

TEST(BannerTest, CarriesTheThreeIdsAsTexts) {
  auto banner = compose_banner(notice("change", "T", "Acme", "S"), kWorkspace);
  const std::map<std::string, nlohmann::json> expected = {
      {"notificationId", "0b6f1f3e-0000-4000-8000-000000000001"},
      {"changeId", "0b6f1f3e-0000-4000-8000-000000000002"},
      {"workspaceId", kWorkspace}};
  EXPECT_EQ(banner.extras, expected);
}

TEST(BannerTest, AnswersWhetherTheServiceTookIt) {
  notify::FakeNotificationService service;
  EXPECT_TRUE(show_banner(service, notice("change", "T", "Acme", "S"), kWorkspace));
  service.set_refuse_banners(true);
  EXPECT_FALSE(show_banner(service, notice("change", "U", "Acme", "S"), kWorkspace));
  // The refused banner must leave no trace: of the two, only the one titled "T" was recorded.
  ASSERT_EQ(service.shown().size(), 1u);
  EXPECT_EQ(service.shown()[0].title, "T");
}

}  // namespace
}  // namespace quorvane
