/*
 * Hands the process over to run() and returns zero after it.
 */
#include "src/lib/run.h"

int main() {
  quorvane::run();
}
