// bench_level3_threads.cpp: level 3 on several threads, ours (the engine under a thread budget,
// as the standard interfaces run it) beside the peers set to the same thread count, in one
// process: gemm in the four precisions at orders 64 .. 4096, dsyrk at 2048, and dtrsm and dtrmm
// at 2048 through our libblas.so.3 (loaded as standard_library.hpp says). Cases are named
// "<op>_t<threads>/<library>/<size>"; TARNBENCH_THREADS (comma-separated counts, default 1, 2, 4
// and the CPUs this process may use) chooses the counts.
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "harness.hpp"
#include "standard_library.hpp"
#include "tarnblas.h"
#include "thread_budget.hpp"
#include "threads/thread_counts.hpp"

namespace {

using tarnbench::body;
using tarnbench::peer;
using tarnbench::peer_threads;
using tarnbench::point;
using tarnbench::standard;
using tarnbench::thread_counts;

point at(const std::string &op, std::size_t n, double flops, double bytes) {
  point p;
  p.family = "level3_threads";
  p.op = op;
  p.size = std::to_string(n);
  p.n = double(n);
  p.per_call.items = double(n) * double(n);
  p.per_call.bytes = bytes;
  p.per_call.flops = flops;
  p.headline = tarnbench::unit::flops;
  return p;
}

// gemm, no transposition, alpha = beta = 1.
template <class R, bool Complex>
void gemm_cases(const char *op, int threads) {
  using S = std::conditional_t<std::is_same_v<R, float>, tarn_cplx_c, tarn_cplx_z>;
  using complex_fn = void (*)(int, int, int, int, int, int, const void *, const void *, int, const void *,
                              int, const void *, void *, int);
  using real_fn = void (*)(int, int, int, int, int, int, R, const R *, int, const R *, int, R, R *, int);
  using peer_fn = std::conditional_t<Complex, complex_fn, real_fn>;
  const std::string cblas = std::string("cblas_") + op;
  const std::size_t w = Complex ? 2 : 1;
  for (std::size_t n : {64, 256, 1024, 4096}) {
    const auto operands = [n, w](benchmark::State &state, auto call) {
      const R *a = tarnbench::operand<R>(w * n * n, 1);
      const R *b = tarnbench::operand<R>(w * n * n, 2);
      R *c = tarnbench::operand<R>(w * n * n, 3);
      for (auto _ : state) {
        call(a, b, c);
        benchmark::ClobberMemory();
      }
    };
    const int ld = int(n);
    body mine = [=](benchmark::State &state) {
      const tarn::threads::scoped_budget budget(threads);
      operands(state, [&](const R *a, const R *b, R *c) {
        if constexpr (Complex) {
          const S one{1, 0};
          if constexpr (std::is_same_v<R, float>) {
            tarn_blas_raw_cgemm(CblasNoTrans, CblasNoTrans, n, n, n, &one, a, ld, b, ld, &one, c, ld);
          } else {
            tarn_blas_raw_zgemm(CblasNoTrans, CblasNoTrans, n, n, n, &one, a, ld, b, ld, &one, c, ld);
          }
        } else if constexpr (std::is_same_v<R, float>) {
          tarn_blas_raw_sgemm(CblasNoTrans, CblasNoTrans, n, n, n, 1, a, ld, b, ld, 1, c, ld);
        } else {
          tarn_blas_raw_dgemm(CblasNoTrans, CblasNoTrans, n, n, n, 1, a, ld, b, ld, 1, c, ld);
        }
      });
    };
    const double flops = (Complex ? 8.0 : 2.0) * double(n) * double(n) * double(n);
    const double bytes = 4.0 * double(n * n * w * sizeof(R));
    tarnbench::add_all(at(std::string(op) + "_t" + std::to_string(threads), n, flops, bytes), mine,
                       [&](const peer &p) -> body {
                         peer_fn f = p.get<peer_fn>(cblas.c_str());
                         if (!f) return body{};
                         return [=, &p](benchmark::State &state) {
                           peer_threads(p, threads);
                           operands(state, [&](const R *a, const R *b, R *c) {
                             if constexpr (Complex) {
                               const S one{1, 0};
                               f(tarnbench::RowMajor, CblasNoTrans, CblasNoTrans, ld, ld, ld, &one, a, ld, b,
                                 ld, &one, c, ld);
                             } else {
                               f(tarnbench::RowMajor, CblasNoTrans, CblasNoTrans, ld, ld, ld, R(1), a, ld, b,
                                 ld, R(1), c, ld);
                             }
                           });
                           peer_threads(p, 1);
                         };
                       });
  }
}

// dsyrk Upper NoTrans (K = n), and dtrsm and dtrmm Left Lower NoTrans NonUnit column-major (B
// restored outside the timing; the triangle has diagonal 2 and off-diagonal elements of order
// 1/n).
void double_ops(int threads) {
  constexpr std::size_t n = 2048;
  const int ld = int(n);
  const double n3 = double(n) * double(n) * double(n);
  using syrk_fn = void (*)(int, int, int, int, int, double, const double *, int, double, double *, int);
  using trsm_fn = void (*)(int, int, int, int, int, int, int, double, const double *, int, double *, int);
  const auto syrk_body = [=](auto call) -> body {
    return [=](benchmark::State &state) {
      const double *a = tarnbench::operand<double>(n * n, 1);
      double *c = tarnbench::operand<double>(n * n, 3);
      for (auto _ : state) {
        call(a, c);
        benchmark::ClobberMemory();
      }
    };
  };
  tarnbench::add_all(at("dsyrk_t" + std::to_string(threads), n, n3, 3.0 * n * n * 8),
                     syrk_body([=](const double *a, double *c) {
                       const tarn::threads::scoped_budget budget(threads);
                       tarn_blas_raw_dsyrk(CblasUpper, CblasNoTrans, n, n, 1, a, ld, 1, c, ld);
                     }),
                     [&](const peer &p) -> body {
                       auto f = p.get<syrk_fn>("cblas_dsyrk");
                       if (!f) return body{};
                       return syrk_body([=, &p](const double *a, double *c) {
                         peer_threads(p, threads);
                         f(tarnbench::RowMajor, CblasUpper, CblasNoTrans, ld, ld, 1, a, ld, 1, c, ld);
                         peer_threads(p, 1);
                       });
                     });
  // The triangular solve and product through our libblas.so.3 (the standard layer's trsm
  // splits its right-hand sides over threads, which the native one does not), column-major.
  const auto tri_body = [=](auto call) -> body {
    return [=](benchmark::State &state) {
      tarnbench::buffer<double> a(n * n, 5, -1.0 / double(n), 1.0 / double(n));
      for (std::size_t i = 0; i < n; ++i) a[i * n + i] = 2;
      const double *pristine = tarnbench::operand<double>(n * n, 2);
      tarnbench::buffer<double> b(n * n, 2);
      for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(b.data(), pristine, n * n * sizeof(double));
        state.ResumeTiming();
        call(a.data(), b.data());
        benchmark::ClobberMemory();
      }
    };
  };
  constexpr int ColMajor = 102;
  for (bool solve : {true, false}) {
    const char *name = solve ? "cblas_dtrsm" : "cblas_dtrmm";
    const auto ours = standard<trsm_fn>(name);
    tarnbench::add_all(
        at(std::string(solve ? "dtrsm" : "dtrmm") + "_t" + std::to_string(threads), n, n3, 3.0 * n * n * 8),
        ours ? tri_body([=](const double *a, double *b) {
          const tarnbench::standard_threads count(threads);
          ours(ColMajor, CblasLeft, CblasLower, CblasNoTrans, CblasNonUnit, ld, ld, 1, a, ld, b, ld);
        })
             : body{},
        [&](const peer &p) -> body {
          auto f = p.get<trsm_fn>(name);
          if (!f) return body{};
          return tri_body([=, &p](const double *a, double *b) {
            peer_threads(p, threads);
            f(ColMajor, CblasLeft, CblasLower, CblasNoTrans, CblasNonUnit, ld, ld, 1, a, ld, b, ld);
            peer_threads(p, 1);
          });
        });
  }
}

}  // namespace

TARNBENCH_FAMILY(level3_threads) {
  for (int t : thread_counts()) {
    gemm_cases<float, false>("sgemm", t);
    gemm_cases<double, false>("dgemm", t);
    gemm_cases<float, true>("cgemm", t);
    gemm_cases<double, true>("zgemm", t);
    double_ops(t);
  }
}
