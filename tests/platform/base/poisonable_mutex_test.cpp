/*
 * Exercises a mutex that remembers when a holder was unwound by an exception. Each test makes its
 * own mutex, takes guards from lock or try_lock, and judges the result by is_broken, was_broken
 * and a probe from another thread. A broken mutex can still be locked, but its later guards report
 * the damage.
 */
#include "platform/base/poisonable_mutex.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>

namespace quorvane {
namespace {

// try_lock from the holding thread is undefined for std::mutex, so ask from another thread.
bool free_for_other_thread(PoisonableMutex& mutex) {
  // get() waits for the probe to finish, and a guard it obtained is a temporary that dies inside
  // the lambda.
  return std::async(std::launch::async, [&] { return mutex.try_lock().has_value(); }).get();
}

TEST(PoisonableMutex, TryLockRefusesWhileHeldAndSucceedsAfterRelease) {
  PoisonableMutex mutex;
  {
    auto guard = mutex.try_lock();
    ASSERT_TRUE(guard.has_value());
    EXPECT_FALSE(guard->was_broken());
    EXPECT_FALSE(free_for_other_thread(mutex));
    guard->release();
    EXPECT_TRUE(free_for_other_thread(mutex));
  }
  EXPECT_TRUE(free_for_other_thread(mutex));
  EXPECT_FALSE(mutex.is_broken());
}

TEST(PoisonableMutex, HolderUnwoundByExceptionBreaksTheLock) {
  PoisonableMutex mutex;
  EXPECT_THROW(
      {
        auto guard = mutex.lock();
        throw std::runtime_error("failure inside the locked section");
      },
      std::runtime_error);
  EXPECT_TRUE(mutex.is_broken());
  // Still usable, and every later holder is told.
  auto first = mutex.try_lock();
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(first->was_broken());
  // This thread still holds the mutex through first, so it must let go before calling lock()
  // below.
  first->release();
  EXPECT_TRUE(mutex.lock().was_broken());
}

TEST(PoisonableMutex, LockTakenWhileAnotherExceptionUnwindsStaysWhole) {
  PoisonableMutex mutex;
  struct TakesLockInDestructor {
    PoisonableMutex& mutex;
    // The guard is made and destroyed with "unrelated" already in flight, so an exception merely
    // being active at destruction must not count as a failed section.
    ~TakesLockInDestructor() { auto guard = mutex.lock(); }
  };
  try {
    TakesLockInDestructor holder{mutex};
    throw std::runtime_error("unrelated");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(mutex.is_broken());
}

TEST(PoisonableMutex, MovedGuardReleasesOnce) {
  PoisonableMutex mutex;
  {
    auto guard = mutex.try_lock();
    ASSERT_TRUE(guard.has_value());
    PoisonableMutex::Guard moved = std::move(*guard);
    guard.reset();  // the moved-from guard must not unlock
    EXPECT_FALSE(free_for_other_thread(mutex));
  }
  EXPECT_TRUE(free_for_other_thread(mutex));
}

}  // namespace
}  // namespace quorvane
