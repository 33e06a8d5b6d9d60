#include "src/lib/run.h"

#include <iostream>

#include "src/lib/built_in_defaults.h"
#include "src/lib/run_application.h"
#include "src/lib/start_up.h"

namespace quorvane {

void run() {
  run_application(start_up(built_in_defaults(), std::cerr));
}

}  // namespace quorvane
