// threshold_sweep.cpp: the measurement behind the engine's team threshold. For small and thin
// gemm shapes in the four precisions, the time of a call under a budget of t threads over the
// time of the same call on one thread, both with the threshold in force (what a caller gets)
// and with teams forced on every call (what the threshold keeps the caller from). The calls of
// one shape alternate between the counts, and each count keeps the fastest of its rounds.
//   tarnblas_bench_threshold [threads, default 2,4,8] [rounds, default 10]
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tarnblas.h"
#include "thread_budget.hpp"

namespace {

double now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

struct shape {
  int m, n, k;
};

// C := A B + C, no transposition, row-major operands filled with small values.
template <class R, bool Complex>
struct problem {
  int m, n, k;
  std::vector<R> a, b, c;
  problem(const shape &s)
      : m(s.m),
        n(s.n),
        k(s.k),
        a(std::size_t(s.m) * std::size_t(s.k) * (Complex ? 2 : 1)),
        b(std::size_t(s.k) * std::size_t(s.n) * (Complex ? 2 : 1)),
        c(std::size_t(s.m) * std::size_t(s.n) * (Complex ? 2 : 1)) {
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = R(int(i % 7) - 3) / R(8);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = R(int(i % 5) - 2) / R(8);
  }
  void call() {
    if constexpr (Complex) {
      const R one[2] = {1, 0};
      if constexpr (sizeof(R) == sizeof(float)) {
        tarn_blas_raw_cgemm(CblasNoTrans, CblasNoTrans, m, n, k, reinterpret_cast<const tarn_cplx_c *>(one),
                            a.data(), k, b.data(), n, reinterpret_cast<const tarn_cplx_c *>(one), c.data(),
                            n);
      } else {
        tarn_blas_raw_zgemm(CblasNoTrans, CblasNoTrans, m, n, k, reinterpret_cast<const tarn_cplx_z *>(one),
                            a.data(), k, b.data(), n, reinterpret_cast<const tarn_cplx_z *>(one), c.data(),
                            n);
      }
    } else if constexpr (sizeof(R) == sizeof(float)) {
      tarn_blas_raw_sgemm(CblasNoTrans, CblasNoTrans, m, n, k, 1, a.data(), k, b.data(), n, 1, c.data(), n);
    } else {
      tarn_blas_raw_dgemm(CblasNoTrans, CblasNoTrans, m, n, k, 1, a.data(), k, b.data(), n, 1, c.data(), n);
    }
  }
};

// One row of the table: the one-thread time and, per count, the speed-up with the threshold and
// with teams forced.
template <class R, bool Complex>
void sweep(const char *name, const shape &s, const std::vector<int> &counts, int rounds) {
  problem<R, Complex> p(s);
  const double flops = (Complex ? 8.0 : 2.0) * double(s.m) * double(s.n) * double(s.k);
  // Enough calls per timing for about 2 ms at 100 GFLOP/s.
  const int calls = std::max(1, int(2e-3 / (flops / 100e9)));
  const std::size_t forced = 1;
  // Setting 0: one thread; then per count: (count, threshold), (count, forced).
  std::vector<double> best(1 + 2 * counts.size(), 1e30);
  const auto time_it = [&](int threads, std::size_t min_work) {
    const tarn::threads::scoped_budget budget(threads);
    const tarn::threads::scoped_min_work_per_thread work(min_work);
    p.call();
    const double t0 = now();
    for (int i = 0; i < calls; ++i) p.call();
    return (now() - t0) / calls;
  };
  for (int r = 0; r < rounds; ++r) {
    best[0] = std::min(best[0], time_it(1, tarn::threads::default_min_work_per_thread));
    for (std::size_t i = 0; i < counts.size(); ++i) {
      best[1 + 2 * i] =
          std::min(best[1 + 2 * i], time_it(counts[i], tarn::threads::default_min_work_per_thread));
      best[2 + 2 * i] = std::min(best[2 + 2 * i], time_it(counts[i], forced));
    }
  }
  std::printf("| %s | %d x %d x %d | %.1f |", name, s.m, s.n, s.k, best[0] * 1e6);
  for (std::size_t i = 0; i < counts.size(); ++i)
    std::printf(" %.2f / %.2f |", best[0] / best[1 + 2 * i], best[0] / best[2 + 2 * i]);
  std::printf("\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv) {
  std::vector<int> counts;
  for (const char *p = argc > 1 ? argv[1] : "2,4,8"; *p;) {
    char *end = nullptr;
    const long n = std::strtol(p, &end, 10);
    if (end == p) break;
    if (n > 1) counts.push_back(int(n));
    p = *end == ',' ? end + 1 : end;
  }
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
  const shape shapes[] = {{64, 64, 64},    {64, 64, 1024}, {96, 96, 1024}, {128, 128, 1024}, {224, 224, 224},
                          {256, 256, 256}, {4096, 32, 64}, {32, 4096, 64}, {1024, 1024, 16}};
  std::printf(
      "speed-up over one thread at t threads: with the threshold / teams forced\n\n| op | m x n x k | "
      "one thread (us) |");
  for (int t : counts) std::printf(" %d threads |", t);
  std::printf("\n|---|---|---:|");
  for (std::size_t i = 0; i < counts.size(); ++i) std::printf("---:|");
  std::printf("\n");
  for (const shape &s : shapes) sweep<float, false>("sgemm", s, counts, rounds);
  for (const shape &s : shapes) sweep<double, false>("dgemm", s, counts, rounds);
  for (const shape &s : shapes) sweep<float, true>("cgemm", s, counts, rounds);
  for (const shape &s : shapes) sweep<double, true>("zgemm", s, counts, rounds);
  return 0;
}
