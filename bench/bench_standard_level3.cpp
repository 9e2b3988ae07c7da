// bench_standard_level3.cpp: level 3 through the standard interfaces beside the native ones, in
// one process: cblas_dgemm, cblas_zgemm, cblas_dsyrk and cblas_dtrsm of our libblas.so.3 on
// column-major operands (label "ours") against the native raw kernel solving the same problem on
// the same memory, seen row-major (label "native"), at n = 64, 512 and 1024. The runner's
// "x native" column is then the standard layer's throughput over the native one's.
//
// Our libblas.so.3 is loaded by path (standard_library.hpp).
#include <cstddef>
#include <cstring>
#include <string>

#include "harness.hpp"
#include "standard_library.hpp"
#include "tarnblas.h"

namespace {

using tarnbench::body;
using tarnbench::point;
using tarnbench::standard;

constexpr int ColMajor = 102;

point at(const std::string &op, std::size_t n, double flops, double bytes) {
  point p;
  p.family = "standard_level3";
  p.op = op;
  p.size = std::to_string(n);
  p.n = double(n);
  p.per_call.items = double(n) * double(n);
  p.per_call.bytes = bytes;
  p.per_call.flops = flops;
  p.headline = tarnbench::unit::flops;
  return p;
}

// Both libraries on the same operands; `inplace` cases restore B from a pristine copy before
// each call (a solve must start from the same values): outside the timing for large orders, but
// timed (the same copy for both libraries) at small ones, where pausing the timer would cost
// several times the call.
template <class R, class Call>
body make(std::size_t count, bool triangular, bool inplace, Call call) {
  return [=](benchmark::State &state) {
    const R *a = tarnbench::operand<R>(count, 1);
    tarnbench::buffer<R> *tri = nullptr;
    if (triangular) {
      // A well-conditioned triangle (both halves filled): diagonal 2, the rest of order 1/n.
      std::size_t n = 1;
      while (n * n < count) ++n;
      tri = new tarnbench::buffer<R>(count, 11, -1.0 / double(n), 1.0 / double(n));
      for (std::size_t i = 0; i < n; ++i) (*tri)[i * n + i] = R(2);
      a = tri->data();
    }
    const R *b = tarnbench::operand<R>(count, 2);
    R *c = tarnbench::operand<R>(count, 3);
    tarnbench::buffer<R> *work = inplace ? new tarnbench::buffer<R>(count, 4) : nullptr;
    for (auto _ : state) {
      if (work) {
        const bool pause = count >= 512 * 512;
        if (pause) state.PauseTiming();
        std::memcpy(work->data(), b, count * sizeof(R));
        if (pause) state.ResumeTiming();
        call(a, b, work->data());
      } else {
        call(a, b, c);
      }
      benchmark::ClobberMemory();
    }
    delete work;
    delete tri;
  };
}

void add_pair(const point &p, body standard_body, body native_body) {
  if (standard_body) tarnbench::add(p, "ours", std::move(standard_body));
  tarnbench::add(p, "native", std::move(native_body));
}

}  // namespace

TARNBENCH_FAMILY(standard_level3) {
  using dgemm_t = void (*)(int, int, int, int, int, int, double, const double *, int, const double *, int,
                           double, double *, int);
  using zgemm_t = void (*)(int, int, int, int, int, int, const void *, const void *, int, const void *, int,
                           const void *, void *, int);
  using dsyrk_t = void (*)(int, int, int, int, int, double, const double *, int, double, double *, int);
  using dtrsm_t = void (*)(int, int, int, int, int, int, int, double, const double *, int, double *, int);
  const auto dgemm = standard<dgemm_t>("cblas_dgemm");
  const auto zgemm = standard<zgemm_t>("cblas_zgemm");
  const auto dsyrk = standard<dsyrk_t>("cblas_dsyrk");
  const auto dtrsm = standard<dtrsm_t>("cblas_dtrsm");
  static const tarn_cplx_z z_one{1, 0};
  for (std::size_t n : {64, 512, 1024}) {
    const int ni = int(n);
    const double nd = double(n), n3 = nd * nd * nd, mat = nd * nd * 8;
    // C := A*B + C column-major; natively C^T := B^T*A^T + C^T row-major on the same arrays.
    for (double beta : {1.0, 0.0}) {
      // beta = 0: the standard layer assigns zero to C first, the native kernel multiplies.
      const std::string op = beta == 0 ? "dgemm_beta0" : "dgemm";
      add_pair(at(op, n, 2 * n3, 4 * mat),
               dgemm ? make<double>(n * n, false, false,
                                    [=](const double *a, const double *b, double *c) {
                                      dgemm(ColMajor, CblasNoTrans, CblasNoTrans, ni, ni, ni, 1.0, a, ni, b,
                                            ni, beta, c, ni);
                                    })
                     : body{},
               make<double>(n * n, false, false, [=](const double *a, const double *b, double *c) {
                 tarn_blas_raw_dgemm(CblasNoTrans, CblasNoTrans, n, n, n, 1.0, b, ni, a, ni, beta, c, ni);
               }));
    }
    add_pair(at("zgemm", n, 8 * n3, 8 * mat),
             zgemm ? make<double>(2 * n * n, false, false,
                                  [=](const double *a, const double *b, double *c) {
                                    zgemm(ColMajor, CblasNoTrans, CblasNoTrans, ni, ni, ni, &z_one, a, ni, b,
                                          ni, &z_one, c, ni);
                                  })
                   : body{},
             make<double>(2 * n * n, false, false, [=](const double *a, const double *b, double *c) {
               tarn_blas_raw_zgemm(CblasNoTrans, CblasNoTrans, n, n, n, &z_one, b, ni, a, ni, &z_one, c, ni);
             }));
    // Upper C := A*A^T + C with A n x n column-major; natively the lower triangle of C^T :=
    // A_r^T*A_r + C^T, A_r = A^T the row-major view.
    add_pair(at("dsyrk", n, n3, 2 * mat),
             dsyrk ? make<double>(n * n, false, false,
                                  [=](const double *a, const double *, double *c) {
                                    dsyrk(ColMajor, CblasUpper, CblasNoTrans, ni, ni, 1.0, a, ni, 1.0, c, ni);
                                  })
                   : body{},
             make<double>(n * n, false, false, [=](const double *a, const double *, double *c) {
               tarn_blas_raw_dsyrk(CblasLower, CblasTrans, n, n, 1.0, a, ni, 1.0, c, ni);
             }));
    // Solve L*X = B (left, lower, column-major) in place; natively X^T*L^T = B^T, the row-major
    // view of L being the upper triangle L^T on the right.
    add_pair(at("dtrsm", n, n3, 2 * mat),
             dtrsm ? make<double>(n * n, true, true,
                                  [=](const double *a, const double *, double *b) {
                                    dtrsm(ColMajor, CblasLeft, CblasLower, CblasNoTrans, CblasNonUnit, ni, ni,
                                          1.0, a, ni, b, ni);
                                  })
                   : body{},
             make<double>(n * n, true, true, [=](const double *a, const double *, double *b) {
               tarn_blas_raw_dtrsm(CblasRight, CblasUpper, CblasNoTrans, CblasNonUnit, n, n, 1.0, a, ni, b,
                                   ni);
             }));
  }
}
