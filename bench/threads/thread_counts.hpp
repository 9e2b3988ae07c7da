// thread_counts.hpp: what the threaded benchmarks share: the thread counts to measure and the
// setting of a peer's (and of our libblas.so.3's) thread count.
#pragma once

#include <sched.h>

#include <cstdlib>
#include <vector>

#include "harness.hpp"
#include "standard_library.hpp"

namespace tarnbench {

// TARNBENCH_THREADS (comma-separated counts), else 1, 2, 4 and the CPUs this process may use.
inline std::vector<int> thread_counts() {
  std::vector<int> out;
  if (const char *list = std::getenv("TARNBENCH_THREADS"); list && *list) {
    for (const char *p = list; *p;) {
      char *end = nullptr;
      const long n = std::strtol(p, &end, 10);
      if (end == p) break;
      if (n >= 1) out.push_back(int(n));
      p = *end == ',' ? end + 1 : end;
    }
    return out;
  }
  cpu_set_t set;
  CPU_ZERO(&set);
  const int cpus = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
  for (int n : {1, 2, 4})
    if (n < cpus) out.push_back(n);
  out.push_back(cpus);
  return out;
}

// Sets the peer's thread count (OpenBLAS, BLIS).
inline void peer_threads(const peer &p, int threads) {
  if (auto f = p.get<void (*)(int)>("openblas_set_num_threads")) f(threads);
  if (auto f = p.get<void (*)(long)>("bli_thread_set_num_threads")) f(threads);
}

// Gives the calling thread `threads` threads in our libblas.so.3 while it lives.
class standard_threads {
 public:
  explicit standard_threads(int threads) : set_(standard<int (*)(int)>("tarnblas_set_num_threads_local")) {
    if (set_) saved_ = set_(threads);
  }
  ~standard_threads() {
    if (set_) set_(saved_);
  }
  standard_threads(const standard_threads &) = delete;
  standard_threads &operator=(const standard_threads &) = delete;

 private:
  int (*set_)(int);
  int saved_ = 0;
};

}  // namespace tarnbench
