/*
 * Finds, stores and deletes passwords through libsecret, keyed by a service and account pair. An
 * operation builds its own Connection, opens it and searches for matches before acting, so a
 * missing default collection, a locked one or a locked match ends the call as unavailable before
 * anything is changed. ItemList and GObjectRef hold the GLib references and release them on early
 * returns too. The keychain object has no fields, so calls share nothing through it.
 */
#include "platform/keychain/secret_service_keychain.h"

#include <libsecret/secret.h>

#include <string>

#include "platform/base/text.h"

namespace quorvane {
namespace {

// The static keeps the schema alive for the whole process, so the returned pointer stays valid
// after the call; C++ runs the initialiser once even when threads race to it.
const SecretSchema* generic_password_schema() {
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "io.quorvane.app.GenericPassword";
    // With no flags set, libsecret matches on the schema name as well as the attributes, so
    // renaming the schema would hide items already stored.
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    // The null name marks the end of the attribute list.
    s.attributes[2] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &schema;
}

// Errors are dropped, never passed on: their text may quote item data or attributes.
bool take_error(GError*& error) {
  if (!error) return false;
  g_error_free(error);
  // Cleared so the caller can hand the same variable to its next GLib call, which expects it to be
  // null on entry; open() does this.
  error = nullptr;
  return true;
}

// Owns one reference to a GObject. Copying is deleted because two holders of one reference would
// release it twice.
template <typename T>
struct GObjectRef {
  T* p = nullptr;
  GObjectRef() = default;
  explicit GObjectRef(T* object) : p(object) {}
  GObjectRef(const GObjectRef&) = delete;
  GObjectRef& operator=(const GObjectRef&) = delete;
  ~GObjectRef() {
    if (p) g_object_unref(p);
  }
};

// Owns both the list cells and a reference to each item in them. An empty list is a null pointer,
// which g_list_free_full accepts.
struct ItemList {
  GList* items = nullptr;
  ItemList() = default;
  ItemList(const ItemList&) = delete;
  ItemList& operator=(const ItemList&) = delete;
  ~ItemList() { g_list_free_full(items, g_object_unref); }
};

// Nothing here may unlock anything: unlocking raises a system prompt, which would hold the
// calling thread for as long as nobody answers it. A locked store is simply unavailable.
// (libsecret's simple lookup reports a locked collection exactly like a missing item, and its
// simple store and clear prompt; hence the explicit checks.)
class Connection {
 public:
  // Must succeed before search(), which uses service_.p without a check. Call it once per
  // Connection, since assigning service_.p does not release an earlier reference.
  bool open() {
    GError* error = nullptr;
    service_.p = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (take_error(error) || !service_.p) return false;
    SecretCollection* collection = secret_collection_for_alias_sync(
        service_.p, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    if (take_error(error)) return false;
    if (!collection) return false;  // no default keyring to keep the item in
    GObjectRef<SecretCollection> held(collection);
    return !secret_collection_get_locked(collection);
  }

  // All matching items, with their secrets when they are unlocked. False when the search fails or
  // any match is locked.
  bool search(const std::string& service, const std::string& account, ItemList& out) {
    GHashTable* attributes = secret_attributes_build(
        generic_password_schema(), "service", service.c_str(), "account", account.c_str(), nullptr);
    GError* error = nullptr;
    // The result goes straight into `out`, so the caller's ItemList frees it even when a locked
    // match makes this return false. Pass an empty list, as earlier contents would be overwritten
    // without being freed.
    out.items = secret_service_search_sync(
        service_.p, generic_password_schema(), attributes,
        static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS), nullptr,
        &error);
    g_hash_table_unref(attributes);
    if (take_error(error)) return false;
    for (GList* l = out.items; l; l = l->next) {
      if (secret_item_get_locked(SECRET_ITEM(l->data))) return false;
    }
    return true;
  }

  SecretService* service() { return service_.p; }

 private:
  GObjectRef<SecretService> service_;
};

class SecretServiceKeychain : public Keychain {
 public:
  Result<std::optional<std::string>, KeychainFailure> find_generic_password(
      std::string_view service, std::string_view account) override {
    Connection connection;
    ItemList found;
    if (!connection.open() || !connection.search(std::string(service), std::string(account), found))
      return Failure{KeychainFailure::unavailable};
    // No match is a success holding an empty optional, which callers can tell apart from an
    // unavailable store.
    if (!found.items) return std::optional<std::string>();
    SecretValue* value = secret_item_get_secret(SECRET_ITEM(found.items->data));
    if (!value) return Failure{KeychainFailure::unavailable};
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    // Copied by length, so embedded zero bytes survive, and copied before the unref below because
    // the buffer belongs to `value`.
    std::string data(bytes ? bytes : "", bytes ? length : 0);
    secret_value_unref(value);
    if (!is_valid_utf8(data)) return Failure{KeychainFailure::data_not_utf8};
    return std::optional<std::string>(std::move(data));
  }

  Result<void, KeychainFailure> store_generic_password(std::string_view service,
                                                       std::string_view account,
                                                       std::string_view data) override {
    std::string s(service), a(account);
    Connection connection;
    ItemList found;
    if (!connection.open() || !connection.search(s, a, found))
      return Failure{KeychainFailure::unavailable};
    SecretValue* value =
        secret_value_new(data.data(), static_cast<gssize>(data.size()), "text/plain");
    GError* error = nullptr;
    bool ok;
    // An existing item is updated in place; a new one is created only when the search found none.
    // With matches A, B and C, A gets the new secret, then B and C are deleted.
    if (found.items) {
      ok = secret_item_set_secret_sync(SECRET_ITEM(found.items->data), value, nullptr, &error);
      // Copies left by another program would shadow the one we keep up to date.
      for (GList* l = found.items->next; ok && l; l = l->next) {
        // The loop stops at the first failure, so `error` is still null whenever another call
        // receives it.
        ok = secret_item_delete_sync(SECRET_ITEM(l->data), nullptr, &error);
      }
    } else {
      std::string label = s + " (" + a + ")";
      ok = secret_password_store_binary_sync(generic_password_schema(), SECRET_COLLECTION_DEFAULT,
                                             label.c_str(), value, nullptr, &error, "service",
                                             s.c_str(), "account", a.c_str(), nullptr);
    }
    secret_value_unref(value);
    // take_error comes first so that a set error is freed whatever `ok` says.
    if (take_error(error) || !ok) return Failure{KeychainFailure::unavailable};
    return {};
  }

  Result<void, KeychainFailure> delete_generic_password(std::string_view service,
                                                        std::string_view account) override {
    Connection connection;
    ItemList found;
    if (!connection.open() || !connection.search(std::string(service), std::string(account), found))
      return Failure{KeychainFailure::unavailable};
    // Deletes every match, not just the first, or a later find could return a leftover copy. With
    // no match the loop is skipped and the call succeeds.
    for (GList* l = found.items; l; l = l->next) {
      GError* error = nullptr;
      bool ok = secret_item_delete_sync(SECRET_ITEM(l->data), nullptr, &error);
      if (take_error(error) || !ok) return Failure{KeychainFailure::unavailable};
    }
    return {};
  }
};

}  // namespace

std::shared_ptr<Keychain> make_secret_service_keychain() {
  return std::make_shared<SecretServiceKeychain>();
}

}  // namespace quorvane
