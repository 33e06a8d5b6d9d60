/*
 * Checks the store that holds answer bytes until a page fetches them by path. An offer returns a
 * fresh path, and take() gives the bytes up once; otherwise an offer leaves by expiry or to make
 * room under the byte cap. The tests pass the time in themselves, so expiry is checked without
 * sleeping.
 */
#include "platform/desktop/bridge/reply_offers.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quorvane::desktop {
namespace {

using namespace std::chrono_literals;

const ReplyOffers::Clock::time_point kStart{};

TEST(ReplyOffers, EachOfferIsTakenOnceWholeAtItsOwnPath) {
  ReplyOffers offers;
  std::string large(4 * 1024 * 1024 + 3, '\0');
  // The first term repeats every 256 bytes and the second adds one every 512, so byte 0 is 0 and
  // byte 512 is 1. Neighbouring blocks therefore differ, and a swapped or lost one shows up.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 131 + (i >> 9));
  const std::string first = offers.offer(large, kStart);
  const std::string second = offers.offer("second", kStart);
  EXPECT_NE(first, second);
  EXPECT_TRUE(is_reply_path(first));
  EXPECT_EQ(first.size(), kReplyPathPrefix.size() + 64);
  EXPECT_EQ(offers.waiting(), 2u);

  // Taken in reverse order, so the path decides which offer comes out, not its age.
  auto taken = offers.take(second, kStart);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->from(0).bytes, "second");
  EXPECT_FALSE(offers.take(second, kStart)) << "served twice";
  taken = offers.take(first, kStart);
  ASSERT_TRUE(taken);
  // Compared inside EXPECT_TRUE so that a failure does not print megabytes.
  EXPECT_TRUE(taken->from(0).bytes == large);
  EXPECT_EQ(offers.waiting(), 0u);
}

// The near misses include a token one digit short, one digit long, and the full path behind
// another one: only an exact match counts.
TEST(ReplyOffers, PathsThatNameNoOfferLeaveTheOfferWaiting) {
  ReplyOffers offers;
  const std::string path = offers.offer("bytes", kStart);
  const std::string token = path.substr(kReplyPathPrefix.size());
  const std::string misses[] = {
      "",
      "/",
      std::string(kReplyPathPrefix),
      "/" + token,
      std::string(kReplyPathPrefix) + token.substr(0, 63),
      std::string(kReplyPathPrefix) + token + "0",
      std::string(kReplyPathPrefix) + std::string(64, '0'),
      "/index.html" + std::string(kReplyPathPrefix) + token,
  };
  for (const auto& miss : misses) EXPECT_FALSE(offers.take(miss, kStart)) << miss;
  EXPECT_EQ(offers.waiting(), 1u);
  EXPECT_TRUE(offers.take(path, kStart));
}

TEST(ReplyOffers, AnOfferNobodyFetchesIsDropped) {
  ReplyOffers offers(60s);
  const std::string late = offers.offer("late", kStart);
  const std::string kept = offers.offer("kept", kStart + 30s);
  // The limit is inclusive: at 59 s "late" still waits, at 60 s it is gone. "kept" started 30 s
  // later, so at 89 s its age is only 59 s.
  offers.drop_expired(kStart + 59s);
  EXPECT_EQ(offers.waiting(), 2u);
  offers.drop_expired(kStart + 60s);
  EXPECT_EQ(offers.waiting(), 1u);
  EXPECT_FALSE(offers.take(late, kStart + 60s));
  EXPECT_TRUE(offers.take(kept, kStart + 89s));
}

// Offers whose fetch failed cannot pile up: past the cap the oldest go, and the newest, which its
// page is about to fetch, always stays.
TEST(ReplyOffers, TheWaitingOffersHoldNoMoreThanTheCap) {
  ReplyOffers offers(60s, 100);
  const std::string first = offers.offer(std::string(40, 'a'), kStart);
  const std::string second = offers.offer(std::string(40, 'b'), kStart);
  EXPECT_EQ(offers.waiting_bytes(), 80u);
  // 80 + 40 would be 120, over the cap of 100, so the first offer goes and 80 bytes remain.
  const std::string third = offers.offer(std::string(40, 'c'), kStart);
  EXPECT_EQ(offers.waiting(), 2u);
  EXPECT_EQ(offers.waiting_bytes(), 80u);
  EXPECT_FALSE(offers.take(first, kStart));
  EXPECT_EQ(offers.take(second, kStart)->from(0).bytes, std::string(40, 'b'));
  EXPECT_EQ(offers.waiting_bytes(), 40u);

  // 150 bytes exceed the cap alone: everything older is dropped, but the new offer stays.
  const std::string larger_than_the_cap = offers.offer(std::string(150, 'd'), kStart);
  EXPECT_FALSE(offers.take(third, kStart));
  EXPECT_EQ(offers.waiting_bytes(), 150u);
  EXPECT_EQ(offers.take(larger_than_the_cap, kStart)->size(), 150u);
  EXPECT_EQ(offers.waiting_bytes(), 0u);

  // Expiry must give its bytes back to the count too, as take() does.
  offers.offer(std::string(30, 'e'), kStart);
  offers.drop_expired(kStart + 60s);
  EXPECT_EQ(offers.waiting_bytes(), 0u);
}

// Even empty answers get a distinct path each; the set would shrink on a repeat.
TEST(ReplyOffers, PathsAreUnguessable) {
  ReplyOffers offers;
  std::set<std::string> seen;
  for (int i = 0; i < 256; ++i) {
    const std::string path = offers.offer("", kStart);
    EXPECT_EQ(path.find_first_not_of("0123456789abcdef", kReplyPathPrefix.size()),
              std::string::npos);
    seen.insert(path);
  }
  EXPECT_EQ(seen.size(), 256u);
}

}  // namespace
}  // namespace quorvane::desktop
