#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/keychain/keychain.h"

namespace quorvane {

// An in-memory keychain for tests, with switches that make each operation fail as a locked or
// unreachable store would.
class MemoryKeychain : public Keychain {
 public:
  Result<std::optional<std::string>, KeychainFailure> find_generic_password(
      std::string_view service, std::string_view account) override;
  Result<void, KeychainFailure> store_generic_password(std::string_view service,
                                                       std::string_view account,
                                                       std::string_view data) override;
  Result<void, KeychainFailure> delete_generic_password(std::string_view service,
                                                        std::string_view account) override;

  // Direct access that bypasses the fault switches and the counters.
  std::optional<std::string> item(std::string_view service, std::string_view account) const;
  void put_item(std::string_view service, std::string_view account, std::string data);
  std::size_t item_count() const;

  std::atomic<bool> fail_find{false};
  std::atomic<bool> fail_store{false};
  std::atomic<bool> fail_delete{false};

  std::atomic<int> finds{0};
  std::atomic<int> stores{0};
  std::atomic<int> deletes{0};

 private:
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, std::string> items_;
};

}  // namespace quorvane
