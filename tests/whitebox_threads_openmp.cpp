// whitebox_threads_openmp.cpp: calls of the standard interfaces' kind (a standard_call_scope
// around a raw kernel) from inside OpenMP parallel regions run on the calling thread alone,
// give the one-thread bits, and leave the pool usable; the library itself links no OpenMP
// runtime, it finds this program's by name. Built with -fopenmp.
#include <omp.h>

#include <atomic>

#include "thread_pool.hpp"
#include "threads_support.hpp"

namespace {

using thrtest::random_reals;

struct problem {
  static constexpr std::size_t n = 260;
  std::vector<double> a = random_reals<double>(n * n), b = random_reals<double>(n * n), expected;
  problem() {
    expected = b;
    call(expected.data());
  }
  void call(double *c) const {
    tarn_blas_raw_dgemm(CblasNoTrans, CblasTrans, n, n, n, 1, a.data(), int(n), b.data(), int(n), 0, c,
                        int(n));
    tarn_blas_raw_dtrsm(CblasLeft, CblasUpper, CblasNoTrans, CblasUnit, n, n, 0.5, a.data(), int(n), c,
                        int(n));
  }
};

TEST(ThreadsOpenMP, CallsInsideAParallelRegionStayOnTheirThread) {
  const problem p;
  tarn::threads::set_global_threads(4);
  EXPECT_FALSE(tarn::threads::in_openmp_parallel());
  EXPECT_EQ(tarn::threads::standard_call_threads(), 4);
  const auto runs = tarn::threads::team_runs();
  std::atomic<int> inside{0}, single{0}, same{0}, team{0};
#pragma omp parallel num_threads(4)
  {
    // The runtime may give the region fewer threads than asked for; count the ones it gave.
#pragma omp single
    team.store(omp_get_num_threads());
    // Everything is checked on the thread that computed it (the runtime's own barriers are
    // invisible to ThreadSanitizer).
    if (tarn::threads::in_openmp_parallel()) inside.fetch_add(1);
    if (tarn::threads::standard_call_threads() == 1) single.fetch_add(1);
    std::vector<double> c(p.n * p.n);
    for (int round = 0; round < 3; ++round) {
      const tarn::threads::standard_call_scope scope;
      p.call(c.data());
    }
    if (c == p.expected) same.fetch_add(1);
  }
  EXPECT_EQ(inside.load(), team > 1 ? team.load() : 0);
  EXPECT_EQ(single.load(), team > 1 ? team.load() : 0);
  EXPECT_EQ(same.load(), team.load());
  EXPECT_EQ(tarn::threads::team_runs(), runs);  // no call of the region used the pool

  // An inactive region (one thread) is not parallel: the call may use the pool.
  std::atomic<int> allowed{0};
#pragma omp parallel num_threads(1)
  {
    if (!tarn::threads::in_openmp_parallel() && tarn::threads::standard_call_threads() == 4)
      allowed.fetch_add(1);
  }
  EXPECT_EQ(allowed.load(), 1);

  // After the regions the pool serves a call again.
  std::vector<double> c(p.n * p.n);
  {
    const tarn::threads::standard_call_scope scope;
    p.call(c.data());
  }
  EXPECT_EQ(c, p.expected);
  EXPECT_GT(tarn::threads::team_runs(), runs);
  tarn::threads::set_global_threads(0);
}

}  // namespace
