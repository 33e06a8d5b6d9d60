/*
 * Exercises the keychain against a live Secret Service: storing, replacing, finding and deleting
 * items, plus data that is not UTF-8 and empty data. Where the number of stored items matters,
 * libsecret is asked directly instead of the keychain under test. The service must be running and
 * unlocked, and must hold no item for the main test account at the start.
 */
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <string>

#include "platform/keychain/secret_service_keychain.h"

namespace quorvane {
namespace {

constexpr const char* kService = "QuorvaneTest";
constexpr const char* kAccount = "desktop-oauth";

// Counts matching items behind the layer's back, to see that a replace never adds a second one.
int count_items(const char* service, const char* account) {
  GError* error = nullptr;
  SecretService* secret_service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  EXPECT_EQ(error, nullptr);
  // Made without destroy functions, so the table only borrows the strings and the casts below
  // don't hand over ownership.
  GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>(service));
  g_hash_table_insert(attributes, const_cast<char*>("account"), const_cast<char*>(account));
  // SECRET_SEARCH_ALL is what makes the count meaningful, since a search without it returns at
  // most one match.
  GList* items = secret_service_search_sync(secret_service, nullptr, attributes, SECRET_SEARCH_ALL,
                                            nullptr, &error);
  EXPECT_EQ(error, nullptr);
  int count = static_cast<int>(g_list_length(items));
  g_list_free_full(items, g_object_unref);
  g_hash_table_unref(attributes);
  g_object_unref(secret_service);
  return count;
}

TEST(SecretServiceKeychain, StoreReplaceFindDelete) {
  auto keychain = make_secret_service_keychain();

  // A missing item is a success holding an empty optional, not an error.
  auto missing = keychain->find_generic_password(kService, kAccount);
  ASSERT_TRUE(missing.ok());
  EXPECT_FALSE(missing->has_value());

  ASSERT_TRUE(keychain->store_generic_password(kService, kAccount, R"({"a":"1"})").ok());
  ASSERT_TRUE(keychain->store_generic_password(kService, kAccount, "second é").ok());
  EXPECT_EQ(count_items(kService, kAccount), 1);

  auto found = keychain->find_generic_password(kService, kAccount);
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(found->value_or(""), "second é");

  // Another account is another item.
  auto other = keychain->find_generic_password(kService, "someone-else");
  ASSERT_TRUE(other.ok());
  EXPECT_FALSE(other->has_value());

  ASSERT_TRUE(keychain->delete_generic_password(kService, kAccount).ok());
  EXPECT_EQ(count_items(kService, kAccount), 0);
  // Deleting again, with nothing left to delete, must still succeed.
  EXPECT_TRUE(keychain->delete_generic_password(kService, kAccount).ok());
  auto gone = keychain->find_generic_password(kService, kAccount);
  ASSERT_TRUE(gone.ok());
  EXPECT_FALSE(gone->has_value());
}

TEST(SecretServiceKeychain, DataThatIsNotUtf8IsReportedAndKept) {
  auto keychain = make_secret_service_keychain();
  const std::string bytes("ok\xff\xfe", 4);
  ASSERT_TRUE(keychain->store_generic_password(kService, "binary", bytes).ok());
  // Reads twice to show that the first failure didn't remove the item.
  for (int i = 0; i < 2; ++i) {
    auto found = keychain->find_generic_password(kService, "binary");
    ASSERT_FALSE(found.ok());
    EXPECT_EQ(found.error(), KeychainFailure::data_not_utf8);
  }
  EXPECT_EQ(count_items(kService, "binary"), 1);
  EXPECT_TRUE(keychain->delete_generic_password(kService, "binary").ok());
}

TEST(SecretServiceKeychain, EmptyDataIsAnItem) {
  auto keychain = make_secret_service_keychain();
  ASSERT_TRUE(keychain->store_generic_password(kService, "empty", "").ok());
  auto found = keychain->find_generic_password(kService, "empty");
  ASSERT_TRUE(found.ok());
  // The outer ok and the inner has_value are checked apart, because an empty string must not be
  // taken for a missing item.
  ASSERT_TRUE(found->has_value());
  EXPECT_EQ(**found, "");
}

}  // namespace
}  // namespace quorvane
