#pragma once

#include "src/shell/configuration.h"

namespace quorvane {

// The defaults compiled into this build; the client id is assembled from its two pieces.
BuiltInDefaults built_in_defaults();

}  // namespace quorvane
