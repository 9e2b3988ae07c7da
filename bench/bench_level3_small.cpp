// bench_level3_small.cpp: small products (n = 1 .. 64, square and mixed shapes) in the four
// precisions, ours beside OpenBLAS, BLIS and, for the real precisions without transposition,
// libxsmm; the transposed and conjugated forms of dgemm and zgemm at a few orders; and dgemm
// through our standard interfaces (CBLAS and Fortran) beside the peers' at n = 1 .. 8 (sgemm and
// zgemm at n = 1, 2).
#include <dlfcn.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "harness.hpp"
#include "standard_library.hpp"
#include "tarnblas.h"

namespace {

using tarnbench::body;
using tarnbench::point;

// One product case: C is m x n and k is the inner dimension. x becomes the point's n: the order of
// a square case, and 0 for a mixed one, which has no single order.
struct shape {
  std::size_t m, n, k;
  std::string label;
  double x;
};

std::vector<shape> shapes() {
  std::vector<shape> out;
  for (std::size_t n : {1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 16, 20, 24, 28, 32, 40, 48, 56, 64})
    out.push_back({n, n, n, std::to_string(n), double(n)});
  // Each row is m, n, k, the order in which the label joins them: {5, 7, 11} becomes "5x7x11", a 5
  // x 7 result from a 5 x 11 and an 11 x 7 operand.
  const std::size_t mixed[][3] = {{8, 64, 8}, {64, 8, 8},  {8, 8, 64},   {2, 32, 16}, {32, 2, 32},
                                  {5, 7, 11}, {24, 24, 4}, {16, 48, 24}, {64, 64, 8}, {4, 64, 64}};
  for (const auto &s : mixed)
    out.push_back({s[0], s[1], s[2],
                   std::to_string(s[0]) + "x" + std::to_string(s[1]) + "x" + std::to_string(s[2]), 0});
  return out;
}

// Items are the elements of C; bytes take A and B once but C twice, since beta = 1 makes it both
// read and written. A 2x2x2 double product counts (4 + 4 + 8) * 8 = 128 bytes and 2 * 8 = 16
// flops; complex data doubles the bytes and quadruples the flops.
point at(const std::string &op, const shape &s, bool complex_data, std::size_t real_bytes) {
  point p;
  p.family = "level3_small";
  p.op = op;
  p.size = s.label;
  p.n = s.x;
  const double m = double(s.m), n = double(s.n), k = double(s.k);
  const double w = complex_data ? 2 : 1;
  p.per_call.items = m * n;
  p.per_call.bytes = (m * k + k * n + 2 * m * n) * w * double(real_bytes);
  p.per_call.flops = (complex_data ? 8 : 2) * m * n * k;
  p.headline = tarnbench::unit::flops;
  return p;
}

// Leading dimensions of op(X) stored row-major: rows x cols as given, transposed as cols x rows.
int ld(bool trans, std::size_t rows, std::size_t cols) { return int(trans ? rows : cols); }

// Real precisions: alpha = 1, beta = 1 (C accumulates; values stay bounded in a timing run, as
// the operands are in [-1, 1) and the products short).
template <class R>
void real_small(const std::string &op, CBLAS_TRANSPOSE ta, CBLAS_TRANSPOSE tb,
                void (*ours)(CBLAS_TRANSPOSE, CBLAS_TRANSPOSE, size_t, size_t, size_t, R, const R *, int,
                             const R *, int, R, R *, int),
                const char *xsmm, const std::vector<shape> &list) {
  using peer_fn = void (*)(int, int, int, int, int, int, R, const R *, int, const R *, int, R, R *, int);
  using xsmm_fn = void (*)(int, int, int, R, const R *, int, const R *, int, R, R *, int);
  // The suffix of an op such as "dgemm_nt" serves the report only; the first five characters give
  // "cblas_dgemm", the symbol its transposed forms share.
  const std::string cblas = std::string("cblas_") + op.substr(0, 5);
  for (const shape &s : list) {
    // op(A) is m x k and op(B) is k x n; a transposed operand is stored with its dimensions
    // swapped. For 5x7x11, lda = 11 and ldb = 7 untransposed, 5 and 11 transposed. The element
    // counts are the same either way.
    const int lda = ld(ta != CblasNoTrans, s.m, s.k), ldb = ld(tb != CblasNoTrans, s.k, s.n);
    // Timing loop shared by ours and the peers, so both get the same sizes and seeds, and the
    // operands are fetched before the loop starts the clock. The shape is captured by value so
    // that a body does not depend on the list staying alive.
    auto operands = [s](benchmark::State &state, auto call) {
      const R *a = tarnbench::operand<R>(s.m * s.k, 1);
      const R *b = tarnbench::operand<R>(s.k * s.n, 2);
      R *c = tarnbench::operand<R>(s.m * s.n, 3);
      for (auto _ : state) {
        call(a, b, c);
        benchmark::ClobberMemory();
      }
    };
    // The outer lambda copies what it needs because the body can outlive this iteration; the inner
    // one can capture by reference, as operands finishes with it before returning. C is row-major,
    // hence ldc = n.
    body mine = [=](benchmark::State &state) {
      operands(state, [&](const R *a, const R *b, R *c) {
        ours(ta, tb, s.m, s.n, s.k, R(1), a, lda, b, ldb, R(1), c, int(s.n));
      });
    };
    tarnbench::add_all(at(op, s, false, sizeof(R)), mine, [&](const tarnbench::peer &p) -> body {
      // The libxsmm entry point takes neither a layout nor transpose arguments, so a transposed
      // form, like a null name, yields an empty body. Both paths return here, before the cblas_
      // lookup.
      if (p.label() == "libxsmm") {
        xsmm_fn f = xsmm && ta == CblasNoTrans && tb == CblasNoTrans ? p.get<xsmm_fn>(xsmm) : nullptr;
        if (!f) return body{};
        return [=](benchmark::State &state) {
          operands(state, [&](const R *a, const R *b, R *c) {
            f(int(s.m), int(s.n), int(s.k), R(1), a, lda, b, ldb, R(1), c, int(s.n));
          });
        };
      }
      peer_fn f = p.get<peer_fn>(cblas.c_str());
      if (!f) return body{};
      return [=](benchmark::State &state) {
        operands(state, [&](const R *a, const R *b, R *c) {
          f(tarnbench::RowMajor, ta, tb, int(s.m), int(s.n), int(s.k), R(1), a, lda, b, ldb, R(1), c,
            int(s.n));
        });
      };
    });
  }
}

// Complex precisions: alpha = (1, 0), beta = (1, 0), scalars by pointer.
template <class R, class S>
void complex_small(const std::string &op, CBLAS_TRANSPOSE ta, CBLAS_TRANSPOSE tb,
                   void (*ours)(CBLAS_TRANSPOSE, CBLAS_TRANSPOSE, size_t, size_t, size_t, const S *,
                                const R *, int, const R *, int, const S *, R *, int),
                   const std::vector<shape> &list) {
  using peer_fn = void (*)(int, int, int, int, int, int, const void *, const void *, int, const void *, int,
                           const void *, void *, int);
  const std::string cblas = std::string("cblas_") + op.substr(0, 5);
  for (const shape &s : list) {
    // A conjugate transpose swaps the stored dimensions just as a plain one does. Leading
    // dimensions count complex elements while the operand sizes below count reals, hence their
    // factor 2: for 16x48x24, lda = 24 and A holds 2 * 16 * 24 = 768 reals.
    const int lda = ld(ta != CblasNoTrans, s.m, s.k), ldb = ld(tb != CblasNoTrans, s.k, s.n);
    auto operands = [s](benchmark::State &state, auto call) {
      const R *a = tarnbench::operand<R>(2 * s.m * s.k, 1);
      const R *b = tarnbench::operand<R>(2 * s.k * s.n, 2);
      R *c = tarnbench::operand<R>(2 * s.m * s.n, 3);
      for (auto _ : state) {
        call(a, b, c);
        benchmark::ClobberMemory();
      }
    };
    body mine = [=](benchmark::State &state) {
      operands(state, [&](const R *a, const R *b, R *c) {
        // Alpha and beta are both read through a pointer to this one value, which must live until
        // the call returns.
        const S one{1, 0};
        ours(ta, tb, s.m, s.n, s.k, &one, a, lda, b, ldb, &one, c, int(s.n));
      });
    };
    tarnbench::add_all(at(op, s, true, sizeof(R)), mine, [&](const tarnbench::peer &p) -> body {
      peer_fn f = p.get<peer_fn>(cblas.c_str());
      if (!f) return body{};
      return [=](benchmark::State &state) {
        operands(state, [&](const R *a, const R *b, R *c) {
          const S one{1, 0};
          f(tarnbench::RowMajor, ta, tb, int(s.m), int(s.n), int(s.k), &one, a, lda, b, ldb, &one, c,
            int(s.n));
        });
      };
    });
  }
}

// ?gemm through the standard interfaces, column-major, no transposition, alpha = beta = 1: ours
// (our libblas.so.3) beside the peers' own cblas_?gemm ("<op>_cblas") and ?gemm_ ("<op>_f77"),
// for the fixed cost of a call (the checks, the thread-share scope) at the smallest orders. R: the
// real type; Cplx: complex data (scalars by pointer in CBLAS too).
template <class R, bool Cplx>
void standard_small(const std::string &op, const std::vector<shape> &list) {
  using S = std::conditional_t<Cplx, const void *, R>;
  using A = std::conditional_t<Cplx, void, R>;
  using cblas_fn = void (*)(int, int, int, int, int, int, S, const A *, int, const A *, int, S, A *, int);
  using f77_fn =
      void (*)(const char *, const char *, const int *, const int *, const int *, const R *, const R *,
               const int *, const R *, const int *, const R *, R *, const int *, std::size_t, std::size_t);
  // Without our library nothing is registered, not even the peers' cases.
  void *ours_lib = tarnbench::standard_library();
  if (ours_lib == nullptr) return;
  const std::string cblas_name = "cblas_" + op, f77_name = op + "_";
  // dlsym gives null for a symbol the library does not export; the builders below turn that into
  // an empty body, so one missing interface does not stop the other.
  const auto ours_cblas = reinterpret_cast<cblas_fn>(dlsym(ours_lib, cblas_name.c_str()));
  const auto ours_f77 = reinterpret_cast<f77_fn>(dlsym(ours_lib, f77_name.c_str()));
  constexpr int ColMajor = 102;
  constexpr std::size_t w = Cplx ? 2 : 1;
  for (const shape &s : list) {
    auto operands = [s](benchmark::State &state, auto call) {
      const R *a = tarnbench::operand<R>(w * s.m * s.k, 1);
      const R *b = tarnbench::operand<R>(w * s.k * s.n, 2);
      R *c = tarnbench::operand<R>(w * s.m * s.n, 3);
      for (auto _ : state) {
        call(a, b, c);
        benchmark::ClobberMemory();
      }
    };
    const auto cblas_body = [=](cblas_fn f) -> body {
      if (!f) return body{};
      return [=](benchmark::State &state) {
        // 1 + 0i as two reals. Complex calls pass the array's address and real calls its first
        // element by value; the branch is resolved at compile time because S differs in type
        // between them. Column-major storage makes the leading dimensions m, k and m.
        const R one[2] = {R(1), R(0)};
        operands(state, [&](const R *a, const R *b, R *c) {
          if constexpr (Cplx) {
            f(ColMajor, CblasNoTrans, CblasNoTrans, int(s.m), int(s.n), int(s.k), one, a, int(s.m), b,
              int(s.k), one, c, int(s.m));
          } else {
            f(ColMajor, CblasNoTrans, CblasNoTrans, int(s.m), int(s.n), int(s.k), one[0], a, int(s.m), b,
              int(s.k), one[0], c, int(s.m));
          }
        });
      };
    };
    const auto f77_body = [=](f77_fn f) -> body {
      if (!f) return body{};
      return [=](benchmark::State &state) {
        const int m = int(s.m), n = int(s.n), k = int(s.k);
        const R one[2] = {R(1), R(0)};
        operands(state, [&](const R *a, const R *b, R *c) {
          // Fortran takes its arguments by address, so one array serves both real and complex
          // scalars. The trailing 1, 1 are the hidden lengths of the two "N" strings.
          f("N", "N", &m, &n, &k, one, a, &m, b, &k, one, c, &m, 1, 1);
        });
      };
    };
    tarnbench::add_all(
        at(op + "_cblas", s, Cplx, sizeof(R)), cblas_body(ours_cblas),
        [&](const tarnbench::peer &p) { return cblas_body(p.get<cblas_fn>(cblas_name.c_str())); });
    tarnbench::add_all(at(op + "_f77", s, Cplx, sizeof(R)), f77_body(ours_f77),
                       [&](const tarnbench::peer &p) {
                         // (libxsmm's ?gemm_ is a wrapper of its own, not the peer measured here.)
                         return p.label() == "libxsmm" ? body{} : f77_body(p.get<f77_fn>(f77_name.c_str()));
                       });
  }
}

}  // namespace

TARNBENCH_FAMILY(level3_small) {
  const std::vector<shape> all = shapes();
  real_small<float>("sgemm", CblasNoTrans, CblasNoTrans, tarn_blas_raw_sgemm, "tarnbench_xsmm_sgemm", all);
  real_small<double>("dgemm", CblasNoTrans, CblasNoTrans, tarn_blas_raw_dgemm, "tarnbench_xsmm_dgemm", all);
  complex_small<float, tarn_cplx_c>("cgemm", CblasNoTrans, CblasNoTrans, tarn_blas_raw_cgemm, all);
  complex_small<double, tarn_cplx_z>("zgemm", CblasNoTrans, CblasNoTrans, tarn_blas_raw_zgemm, all);
  std::vector<shape> few;
  // The transposed forms run at these six square orders. In the op suffix the first letter is A's
  // form and the second B's, with c for the conjugate transpose; the null name in the dgemm calls
  // leaves libxsmm out.
  for (std::size_t n : {2, 4, 8, 16, 32, 64}) few.push_back({n, n, n, std::to_string(n), double(n)});
  real_small<double>("dgemm_nt", CblasNoTrans, CblasTrans, tarn_blas_raw_dgemm, nullptr, few);
  real_small<double>("dgemm_tn", CblasTrans, CblasNoTrans, tarn_blas_raw_dgemm, nullptr, few);
  real_small<double>("dgemm_tt", CblasTrans, CblasTrans, tarn_blas_raw_dgemm, nullptr, few);
  complex_small<double, tarn_cplx_z>("zgemm_cn", CblasConjTrans, CblasNoTrans, tarn_blas_raw_zgemm, few);
  complex_small<double, tarn_cplx_z>("zgemm_nc", CblasNoTrans, CblasConjTrans, tarn_blas_raw_zgemm, few);
  std::vector<shape> tiny;
  for (std::size_t n = 1; n <= 8; ++n) tiny.push_back({n, n, n, std::to_string(n), double(n)});
  // The arithmetic is small here, 2 flops at n = 1 and 1024 at n = 8, so the fixed cost of a call
  // shows.
  standard_small<double, false>("dgemm", tiny);
  // The other precisions' fixed cost at the two smallest orders.
  const std::vector<shape> two(tiny.begin(), tiny.begin() + 2);
  standard_small<float, false>("sgemm", two);
  standard_small<double, true>("zgemm", two);
}
