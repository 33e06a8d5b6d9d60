/*
 * Checks a buffer whose size is announced first and whose bytes arrive later in pieces. append
 * adds a piece, from(n) gives what has arrived beyond offset n, and the buffer ends up complete or
 * failed. A read that finds nothing new arms the arrival callback, and the next piece or failure
 * fires it once.
 */
#include "platform/desktop/bridge/answer_bytes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace quorvane::desktop {
namespace {

TEST(AnswerBytes, ArriveInPiecesThatStayWhereTheyAre) {
  AnswerBytes bytes(10);
  EXPECT_FALSE(bytes.complete());
  EXPECT_TRUE(bytes.from(0).bytes.empty());
  bytes.append("0123");
  const std::string_view first = bytes.from(0).bytes;
  EXPECT_EQ(first, "0123");
  bytes.append("456789");
  EXPECT_EQ(first, "0123") << "arrived bytes moved";
  EXPECT_EQ(bytes.from(2).bytes, "23456789");
  EXPECT_EQ(bytes.from(10).bytes, "");
  EXPECT_TRUE(bytes.complete());
  EXPECT_FALSE(bytes.from(10).failed);
  bytes.fail();  // too late: they are all in
  EXPECT_TRUE(bytes.complete());

  const auto whole = AnswerBytes::whole("all at once");
  EXPECT_TRUE(whole->complete());
  EXPECT_EQ(whole->from(4).bytes, "at once");
}

TEST(AnswerBytes, MoreThanAnnouncedOrAFailureEndsThem) {
  AnswerBytes over(4);
  over.append("abc");
  // 3 + 2 exceeds the announced 4, so the whole piece is dropped, not cut to fit, and "abc" stays
  // readable.
  over.append("de");
  EXPECT_FALSE(over.complete());
  EXPECT_TRUE(over.from(3).failed);
  EXPECT_EQ(over.from(0).bytes, "abc");

  AnswerBytes failed(4);
  failed.append("ab");
  failed.fail();
  // Pieces after a failure are ignored, even though these two would have filled the buffer.
  failed.append("cd");
  EXPECT_FALSE(failed.complete());
  EXPECT_TRUE(failed.from(2).failed);
  EXPECT_EQ(failed.from(0).bytes, "ab");
}

// The reader is woken once for each time it found nothing new, whatever number of pieces come.
TEST(AnswerBytes, AReaderThatFoundNothingNewIsWokenOnce) {
  AnswerBytes bytes(6);
  std::atomic<int> wakes{0};
  bytes.on_arrival([&] { ++wakes; });
  bytes.append("a");
  EXPECT_EQ(wakes, 0) << "nobody was waiting";
  EXPECT_EQ(bytes.from(0).bytes, "a");
  EXPECT_TRUE(bytes.from(1).bytes.empty());
  bytes.append("b");
  bytes.append("c");
  // The empty read at offset 1 armed one wake; "b" used it up, so "c" woke nobody.
  EXPECT_EQ(wakes, 1);
  EXPECT_TRUE(bytes.from(3).bytes.empty());
  bytes.fail();
  EXPECT_EQ(wakes, 2);

  // A producer on another thread, a reader that waits for it.
  AnswerBytes arriving(3 * 1024 * 1024);
  std::atomic<bool> woken{false};
  arriving.on_arrival([&] { woken = true; });
  std::size_t read = 0;
  std::thread producer([&] {
    const std::string piece(64 * 1024, 'p');
    // 48 pieces of 64 KiB make exactly the announced 3 MiB, so the reader's loop can reach its
    // end.
    for (int i = 0; i < 48; ++i) arriving.append(piece);
  });
  while (read < arriving.size()) {
    const auto arrived = arriving.from(read);
    ASSERT_FALSE(arrived.failed);
    for (char c : arrived.bytes) ASSERT_EQ(c, 'p');
    read += arrived.bytes.size();
    if (arrived.bytes.empty()) std::this_thread::yield();
  }
  producer.join();
  EXPECT_TRUE(arriving.complete());
}

}  // namespace
}  // namespace quorvane::desktop
