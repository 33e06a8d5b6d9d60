/*
 * Locks the default keyring through libsecret and checks that our keychain then reports
 * unavailable for find, delete and store alike. It needs a running Secret Service with an unlocked
 * default collection, because an item is stored before the lock.
 */
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include "platform/keychain/secret_service_keychain.h"

namespace quorvane {
namespace {

// Returns void because the ASSERT macros require it. They leave only this helper, so the caller
// wraps it in ASSERT_NO_FATAL_FAILURE.
void lock_default_collection() {
  GError* error = nullptr;
  SecretService* service =
      secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, &error);
  ASSERT_EQ(error, nullptr);
  SecretCollection* collection = secret_collection_for_alias_sync(
      service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
  ASSERT_EQ(error, nullptr);
  ASSERT_NE(collection, nullptr);
  GList* objects = g_list_append(nullptr, collection);
  secret_service_lock_sync(service, objects, nullptr, nullptr, &error);
  // Frees the list node alone; the collection is still used below.
  g_list_free(objects);
  ASSERT_EQ(error, nullptr);
  EXPECT_TRUE(secret_collection_get_locked(collection));
  g_object_unref(collection);
  g_object_unref(service);
}

// A locked keyring must never read as "no saved item": that would sign the user out.
TEST(LockedKeychain, EveryOperationIsUnavailableNeverMissing) {
  auto keychain = make_secret_service_keychain();
  ASSERT_TRUE(keychain->store_generic_password("QuorvaneTest", "present", "data").ok());
  ASSERT_NO_FATAL_FAILURE(lock_default_collection());

  // One account was stored before the lock and the other never was, yet both must give the same
  // answer.
  for (const char* account : {"present", "absent"}) {
    auto found = keychain->find_generic_password("QuorvaneTest", account);
    ASSERT_FALSE(found.ok()) << account;
    EXPECT_EQ(found.error(), KeychainFailure::unavailable);
    auto deleted = keychain->delete_generic_password("QuorvaneTest", account);
    ASSERT_FALSE(deleted.ok()) << account;
    EXPECT_EQ(deleted.error(), KeychainFailure::unavailable);
  }
  auto stored = keychain->store_generic_password("QuorvaneTest", "present", "new");
  ASSERT_FALSE(stored.ok());
  EXPECT_EQ(stored.error(), KeychainFailure::unavailable);
}

}  // namespace
}  // namespace quorvane
