// capture.hpp: the test programs define tarn_error themselves, as a caller of the library may:
// every report lands in a per-thread record that the tests inspect.
#pragma once

#include <string>
#include <vector>

namespace tarntest {

struct report {
  std::string reason;
  std::string file;
  int line;
  int code;
};

// The reports received on this thread since the last clear_reports().
const std::vector<report> &reports();
void clear_reports();

}  // namespace tarntest
