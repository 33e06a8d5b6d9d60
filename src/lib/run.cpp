#include "src/lib/run.h"

#include <cstdio>
#include <cstdlib>

namespace quorvane {

void run() {
  std::fputs("Quorvane: start-up is not wired yet.\n", stderr);
  std::exit(0);
}

}  // namespace quorvane
