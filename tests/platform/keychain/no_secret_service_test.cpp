/*
 * Expects find, store and delete all to fail as unavailable when no Secret Service can be reached.
 * The test arranges nothing itself, so it must be run in a session where none answers.
 */
#include <gtest/gtest.h>

#include "platform/keychain/secret_service_keychain.h"

namespace quorvane {
namespace {

TEST(NoSecretService, EveryOperationIsUnavailable) {
  auto keychain = make_secret_service_keychain();
  auto found = keychain->find_generic_password("QuorvaneTest", "desktop-oauth");
  ASSERT_FALSE(found.ok());
  EXPECT_EQ(found.error(), KeychainFailure::unavailable);
  auto stored = keychain->store_generic_password("QuorvaneTest", "desktop-oauth", "x");
  ASSERT_FALSE(stored.ok());
  EXPECT_EQ(stored.error(), KeychainFailure::unavailable);
  auto deleted = keychain->delete_generic_password("QuorvaneTest", "desktop-oauth");
  ASSERT_FALSE(deleted.ok());
  EXPECT_EQ(deleted.error(), KeychainFailure::unavailable);
}

}  // namespace
}  // namespace quorvane
