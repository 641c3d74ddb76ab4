/*
 * Hands control to pravik::run and makes its return value the process exit status.
 */
#include "lib/run.hpp"

int main() {
  return pravik::run();
}
