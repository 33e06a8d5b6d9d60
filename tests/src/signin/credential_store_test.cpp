/*
 * Checks how saved credentials are loaded, written and deleted through a keychain held in memory.
 * Loading has three results that must stay apart: credentials, none when nothing is there or
 * unreadable text was dropped, and an error when the keychain itself fails. The tests put in raw
 * text, set the keychain's failure flags and then look at the raw item, because a keychain fault
 * must not cost the user a saved sign-in.
 */
#include "src/signin/credential_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/keychain/memory_keychain.h"

namespace quorvane {
namespace {

class CredentialStoreTest : public ::testing::Test {
 protected:
  std::optional<std::string> item() const {
    return keychain->item(kCredentialService, kCredentialAccount);
  }
  // Goes around save_stored_credentials, so that malformed text can be put in place.
  void put(std::string text) {
    keychain->put_item(kCredentialService, kCredentialAccount, std::move(text));
  }
  // The framework builds a new fixture for each test, so items, flags and counters start fresh.
  std::shared_ptr<MemoryKeychain> keychain = std::make_shared<MemoryKeychain>();
};

TEST_F(CredentialStoreTest, LoadsReadableItemsAndDropsUnreadableOnes) {
  struct {
    const char* name;
    std::string text;
    bool loads;  // otherwise: none, and the item is gone
  } cases[] = {
      {"object", R"({"access_token":"a","refresh_token":"r","expires_at_unix":5})", true},
      {"array", R"(["a","r",5])", true},
      {"extra member", R"({"access_token":"a","refresh_token":"r","expires_at_unix":5,"x":1})",
       true},
      {"trailing blank", R"({"access_token":"a","refresh_token":"r","expires_at_unix":5} )", true},
      {"trailing line feed", "[\"a\",\"r\",5]\n", true},
      {"null refresh token", R"({"access_token":"a","refresh_token":null,"expires_at_unix":5})",
       false},
      {"expiry as text", R"({"access_token":"a","refresh_token":"r","expires_at_unix":"5"})",
       false},
      {"duplicate access token",
       R"({"access_token":"a","access_token":"a","refresh_token":"r","expires_at_unix":5})", false},
      {"trailing second value", R"(["a","r",5] ["a","r",5])", false},
      {"empty text", "", false},
  };
  for (const auto& c : cases) {
    put(c.text);
    auto loaded = load_stored_credentials(keychain.get());
    // Unreadable text is not an error: the result is ok and holds nothing.
    ASSERT_TRUE(loaded.ok()) << c.name;
    ASSERT_EQ(loaded->has_value(), c.loads) << c.name;
    if (c.loads) {
      EXPECT_EQ((*loaded)->access_token, "a") << c.name;
      EXPECT_EQ((*loaded)->refresh_token, "r") << c.name;
      // An expiry of 5 lies far in the past and still loads: loading checks the form, not whether
      // the token is still usable.
      EXPECT_EQ((*loaded)->expires_at_unix, 5u) << c.name;
      // A readable item stays byte for byte as it was, even in the array form.
      EXPECT_EQ(item(), c.text) << c.name;
    } else {
      EXPECT_FALSE(item().has_value()) << c.name;
    }
  }
}

TEST_F(CredentialStoreTest, KeychainFaultsAreUnavailableNeverNone) {
  // The byte 0xff never occurs in UTF-8. Unlike bad JSON, this counts as a keychain fault, so
  // nothing is deleted.
  put("{\"access_token\":\"a\xff\",\"refresh_token\":\"r\",\"expires_at_unix\":5}");
  auto not_text = load_stored_credentials(keychain.get());
  ASSERT_FALSE(not_text.ok());
  EXPECT_EQ(not_text.error(), SignInError::keychain_unavailable);
  EXPECT_TRUE(item().has_value()) << "data that is not UTF-8 must be kept";

  // A readable item is put back so that only fail_find can cause the error.
  put(R"(["a","r",5])");
  keychain->fail_find = true;
  auto refused = load_stored_credentials(keychain.get());
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), SignInError::keychain_unavailable);
  EXPECT_EQ(keychain->deletes, 0);
}

TEST_F(CredentialStoreTest, MissingItemIsNone) {
  auto loaded = load_stored_credentials(keychain.get());
  ASSERT_TRUE(loaded.ok());
  EXPECT_FALSE(loaded->has_value());
}

TEST_F(CredentialStoreTest, SaveReplacesAndDeleteIsIdempotent) {
  ASSERT_TRUE(save_stored_credentials(keychain.get(), {"a1", "r1", 10}).ok());
  ASSERT_TRUE(save_stored_credentials(keychain.get(), {"a2", "r2", 20}).ok());
  EXPECT_EQ(keychain->item_count(), 1u);
  // Saving writes the object form with its members in this order, although loading accepts the
  // array too.
  EXPECT_EQ(item(), R"({"access_token":"a2","refresh_token":"r2","expires_at_unix":20})");

  ASSERT_TRUE(delete_stored_credentials(keychain.get()).ok());
  // The second call finds nothing to delete and still succeeds.
  ASSERT_TRUE(delete_stored_credentials(keychain.get()).ok());
  EXPECT_EQ(keychain->item_count(), 0u);
}

TEST(CredentialStoreWithoutKeychain, EveryOperationIsUnavailable) {
  EXPECT_EQ(load_stored_credentials(nullptr).error(), SignInError::keychain_unavailable);
  EXPECT_EQ(save_stored_credentials(nullptr, {"a", "r", 5}).error(),
            SignInError::keychain_unavailable);
  EXPECT_EQ(delete_stored_credentials(nullptr).error(), SignInError::keychain_unavailable);
}

TEST_F(CredentialStoreTest, WriteAndDeleteFailuresAreUnavailable) {
  // Saved before the flags are set, so that there is an earlier item to survive both failures.
  ASSERT_TRUE(save_stored_credentials(keychain.get(), {"a1", "r1", 10}).ok());
  keychain->fail_store = true;
  auto saved = save_stored_credentials(keychain.get(), {"a2", "r2", 20});
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error(), SignInError::keychain_unavailable);
  keychain->fail_delete = true;
  auto deleted = delete_stored_credentials(keychain.get());
  ASSERT_FALSE(deleted.ok());
  EXPECT_EQ(deleted.error(), SignInError::keychain_unavailable);
  EXPECT_EQ(item(), R"({"access_token":"a1","refresh_token":"r1","expires_at_unix":10})");
}

}  // namespace
}  // namespace quorvane
