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

// Exported from the program (the build hides symbols by default), so that libtarnblas.so binds
// its tarn_error import to this definition rather than to the stand-in library's.
extern "C" __attribute__((visibility("default"))) void tarn_error(const char *reason, const char *file,
                                                                  int line, int code) {
  tarntest::received.push_back({reason, file, line, code});
}
