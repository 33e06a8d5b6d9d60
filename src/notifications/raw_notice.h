#pragma once

#include <string>

namespace quorvane {

// One notice of the service's notification list, as the poller keeps it: ids as lower-case UUID
// text, kind "change" or "intelligence", and the texts already shortened.
struct RawNotice {
  std::string id;
  std::string kind;
  std::string change_id;
  std::string title;
  std::string company_name;
  std::string summary;

  bool operator==(const RawNotice&) const = default;
};

}  // namespace quorvane
