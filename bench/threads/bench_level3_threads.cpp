// bench_level3_threads.cpp: level 3 on several threads, ours (the engine under a thread budget,
// as the standard interfaces run it) beside the peers set to the same thread count, in one
// process: gemm in the four precisions at orders 64 .. 4096, dsyrk at 2048, and through our
// libblas.so.3 (loaded as standard_library.hpp says) dtrsm and dtrmm at 2048 (both sides),
// ztrsm, ztrmm, dsymm, zhemm, dsyr2k and zher2k at 1024 and 2048. Cases are named
// "<op>_t<threads>/<library>/<size>"; TARNBENCH_THREADS (comma-separated counts, default 1, 2, 4
// and the CPUs this process may use) chooses the counts.
#include <cstring>
#include <initializer_list>
#include <optional>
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

// dsyrk Upper NoTrans (K = n) on the engine under a thread budget.
void double_ops(int threads) {
  constexpr std::size_t n = 2048;
  const int ld = int(n);
  const double n3 = double(n) * double(n) * double(n);
  using syrk_fn = void (*)(int, int, int, int, int, double, const double *, int, double, double *, int);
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
}

// Sets the thread count of the library whose function a standard case times (our libblas.so.3
// when p is null, for the calling thread; else the peer's) for one call, then one again.
class library_threads {
 public:
  library_threads(const peer *p, int threads) : p_(p) {
    if (p_) {
      peer_threads(*p_, threads);
    } else {
      ours_.emplace(threads);
    }
  }
  ~library_threads() {
    if (p_) peer_threads(*p_, 1);
  }
  library_threads(const library_threads &) = delete;
  library_threads &operator=(const library_threads &) = delete;

 private:
  const peer *p_;
  std::optional<tarnbench::standard_threads> ours_;
};

// Registers one case of the standard interfaces: cblas function `name` of our libblas.so.3
// beside the peers' function of the same name, make(fn, p) building the body around either
// (p null for ours).
template <class Fn, class Make>
void add_standard(const point &at, const char *name, const Make &make) {
  const Fn ours = standard<Fn>(name);
  tarnbench::add_all(at, ours ? make(ours, static_cast<const peer *>(nullptr)) : body{},
                     [&](const peer &p) -> body {
                       const Fn f = p.get<Fn>(name);
                       return f ? make(f, &p) : body{};
                     });
}

constexpr int ColMajor = 102;

// The column-major triangle of order n for trsm and trmm: diagonal 2, the other elements of
// order 1/n (real and imaginary parts), so that neither the solve nor the product drifts far
// from 1 in magnitude.
template <class R>
void fill_triangle(tarnbench::buffer<R> &a, std::size_t n, std::size_t w) {
  for (std::size_t i = 0; i < n; ++i) {
    a[w * (i * n + i)] = 2;
    if (w == 2) a[w * (i * n + i) + 1] = 0;
  }
}

// ?trsm and ?trmm through the standard interfaces, column-major, alpha = 1, B restored outside
// the timing: Left Lower NoTrans NonUnit (op name "<p>trsm") and Right Upper NoTrans NonUnit
// ("<p>trsm_right"; a row-major call maps onto the other side, so the two cover both layouts);
// with `narrow`, that many right-hand sides against the triangle of order n ("<p>trsm_rhs16").
template <class R, bool Complex>
void triangular_cases(int threads, std::initializer_list<std::size_t> sizes, bool right_too,
                      std::size_t narrow = 0) {
  using S = std::conditional_t<Complex, const void *, R>;
  using Fn = void (*)(int, int, int, int, int, int, int, S, const R *, int, R *, int);
  const char p = std::is_same_v<R, float> ? (Complex ? 'c' : 's') : (Complex ? 'z' : 'd');
  const std::size_t w = Complex ? 2 : 1;
  for (std::size_t n : sizes) {
    const std::size_t rhs = narrow ? narrow : n;
    const double n3 = double(n) * double(n) * double(rhs) * (Complex ? 4 : 1);
    const std::string shape = narrow ? "_rhs" + std::to_string(narrow) : "";
    for (bool solve : {true, false}) {
      for (bool right : {false, true}) {
        if (right && !right_too) continue;
        const std::string op =
            std::string(1, p) + (solve ? "trsm" : "trmm") + (right ? "_right" : "") + shape;
        const std::string name = "cblas_" + std::string(1, p) + (solve ? "trsm" : "trmm");
        const int side = right ? CblasRight : CblasLeft, uplo = right ? CblasUpper : CblasLower;
        add_standard<Fn>(
            at(op + "_t" + std::to_string(threads), n, n3, double((n * n + 2 * n * rhs) * w * sizeof(R))),
            name.c_str(), [=](Fn fn, const peer *lib) -> body {
              return [=](benchmark::State &state) {
                tarnbench::buffer<R> a(w * n * n, 5, -1.0 / double(n), 1.0 / double(n));
                fill_triangle(a, n, w);
                const R *pristine = tarnbench::operand<R>(w * n * rhs, 2);
                tarnbench::buffer<R> b(w * n * rhs, 2);
                const R one[2] = {1, 0};
                S alpha;
                if constexpr (Complex) {
                  alpha = one;
                } else {
                  alpha = one[0];
                }
                const int lda = int(n), m = right ? int(rhs) : int(n), cols = right ? int(n) : int(rhs);
                for (auto _ : state) {
                  state.PauseTiming();
                  std::memcpy(b.data(), pristine, w * n * rhs * sizeof(R));
                  state.ResumeTiming();
                  const library_threads count(lib, threads);
                  fn(ColMajor, side, uplo, CblasNoTrans, CblasNonUnit, m, cols, alpha, a.data(), lda,
                     b.data(), m);
                  benchmark::ClobberMemory();
                }
              };
            });
      }
    }
  }
}

// dsymm / zhemm (Left Upper) and dsyr2k / zher2k (Upper NoTrans, K = n) through the standard
// interfaces, column-major, alpha = beta = 1.
template <bool Complex>
void symmetric_cases(int threads, std::initializer_list<std::size_t> sizes) {
  using S = std::conditional_t<Complex, const void *, double>;
  using symm_fn =
      void (*)(int, int, int, int, int, S, const double *, int, const double *, int, S, double *, int);
  using r2k_fn =
      void (*)(int, int, int, int, int, S, const double *, int, const double *, int, double, double *, int);
  const std::size_t w = Complex ? 2 : 1;
  static const double one[2] = {1, 0};
  S alpha;
  if constexpr (Complex) {
    alpha = one;
  } else {
    alpha = one[0];
  }
  for (std::size_t n : sizes) {
    const double n3 = double(n) * double(n) * double(n) * (Complex ? 8 : 2);
    const double bytes = 3.0 * double(n * n * w * sizeof(double));
    const int ld = int(n);
    const auto operands = [=](benchmark::State &state, auto call) {
      const double *a = tarnbench::operand<double>(w * n * n, 1);
      const double *b = tarnbench::operand<double>(w * n * n, 2);
      double *c = tarnbench::operand<double>(w * n * n, 3);
      for (auto _ : state) {
        call(a, b, c);
        benchmark::ClobberMemory();
      }
    };
    const std::string t = "_t" + std::to_string(threads);
    add_standard<symm_fn>(at(std::string(Complex ? "zhemm" : "dsymm") + t, n, n3, bytes),
                          Complex ? "cblas_zhemm" : "cblas_dsymm", [=](symm_fn fn, const peer *lib) -> body {
                            return [=](benchmark::State &state) {
                              operands(state, [&](const double *a, const double *b, double *c) {
                                const library_threads count(lib, threads);
                                fn(ColMajor, CblasLeft, CblasUpper, ld, ld, alpha, a, ld, b, ld, alpha, c,
                                   ld);
                              });
                            };
                          });
    add_standard<r2k_fn>(at(std::string(Complex ? "zher2k" : "dsyr2k") + t, n, n3, bytes),
                         Complex ? "cblas_zher2k" : "cblas_dsyr2k", [=](r2k_fn fn, const peer *lib) -> body {
                           return [=](benchmark::State &state) {
                             operands(state, [&](const double *a, const double *b, double *c) {
                               const library_threads count(lib, threads);
                               fn(ColMajor, CblasUpper, CblasNoTrans, ld, ld, alpha, a, ld, b, ld, 1.0, c,
                                  ld);
                             });
                           };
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
    triangular_cases<double, false>(t, {2048}, true);
    triangular_cases<double, false>(t, {2048}, true, 16);
    triangular_cases<double, true>(t, {1024, 2048}, false);
    symmetric_cases<false>(t, {1024, 2048});
    symmetric_cases<true>(t, {1024, 2048});
  }
}
