// capture.cpp: the program's own tarn_error, which takes precedence over the stand-in main
// library's definition and records every report.
#include "capture.hpp"

namespace tarntest {
namespace {
thread_local std::vector<report> received;
}
const std::vector<report> &reports() { return received; }
void clear_reports() { received.clear(); }
}  // namespace tarntest

extern "C" void tarn_error(const char *reason, const char *file, int line, int code) {
  tarntest::received.push_back({reason, file, line, code});
}
