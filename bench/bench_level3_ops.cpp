// bench_level3_ops.cpp: the level-3 operations built on gemm (symm, syrk, syr2k, trmm, trsm) in
// s, d and z at n = 1024, ours beside the peers' cblas_ functions (row-major): symm Left Upper,
// syrk and syr2k Upper NoTrans with K = n, trmm Left Upper NoTrans NonUnit, trsm Left Lower
// NoTrans NonUnit.
#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>

#include "harness.hpp"
#include "tarnblas.h"

namespace {

using tarnbench::body;
using tarnbench::point;

constexpr std::size_t kOrder = 1024;

point at(const std::string &op, double flops_real, bool complex_data, double bytes) {
  point p;
  p.family = "level3";
  p.op = op;
  p.size = std::to_string(kOrder);
  p.n = double(kOrder);
  p.per_call.items = double(kOrder) * double(kOrder);
  p.per_call.bytes = bytes;
  // A complex multiply-add is 8 flops, a real one 2.
  p.per_call.flops = complex_data ? 4 * flops_real : flops_real;
  p.headline = tarnbench::unit::flops;
  return p;
}

// The scalar arguments: real ones by value, complex ones by pointer in both our raw kernels and
// CBLAS, so one template serves both with S the scalar argument type.
template <class R, bool C>
struct scalars {
  static constexpr int w = C ? 2 : 1;
  struct cplx {
    R re, im;
  };
  using arg = std::conditional_t<C, const void *, R>;
  cplx one_c{1, 0};
  arg one() const {
    if constexpr (C) {
      return &one_c;
    } else {
      return R(1);
    }
  }
};

// A well-conditioned n x n triangle (both triangles filled; the operations read one): diagonal
// 2, off-diagonal elements of order 1/n, so repeated products and solves stay bounded.
template <class R, bool C>
tarnbench::buffer<R> *make_triangle(std::size_t n) {
  constexpr int w = C ? 2 : 1;
  auto *a = new tarnbench::buffer<R>(n * n * w, 11, -1.0 / double(n), 1.0 / double(n));
  for (std::size_t i = 0; i < n; ++i) (*a)[(i * n + i) * w] = R(2);
  return a;
}

// ours(a, b, c) and peer(f, a, b, c) are the two calls; ours_fn/peer_fn their pointer types.
// `inplace` cases restore B from a pristine copy outside the timing before each call.
template <class R, bool C, class PeerFn, class OursCall, class PeerCall>
void register_op(const point &p, const char *cblas, bool triangular_a, bool inplace, OursCall ours,
                 PeerCall peer_call) {
  constexpr int w = C ? 2 : 1;
  const std::size_t n = kOrder, count = n * n * w;
  auto run = [=](benchmark::State &state, auto call) {
    const R *a = triangular_a ? nullptr : tarnbench::operand<R>(count, 1);
    tarnbench::buffer<R> *tri = triangular_a ? make_triangle<R, C>(n) : nullptr;
    if (tri) a = tri->data();
    const R *b = tarnbench::operand<R>(count, 2);
    R *c = tarnbench::operand<R>(count, 3);
    tarnbench::buffer<R> *work = inplace ? new tarnbench::buffer<R>(count, 4) : nullptr;
    for (auto _ : state) {
      if (work) {
        state.PauseTiming();
        std::memcpy(work->data(), b, count * sizeof(R));
        state.ResumeTiming();
        call(a, b, work->data());
      } else {
        call(a, b, c);
      }
      benchmark::ClobberMemory();
    }
    delete work;
    delete tri;
  };
  body mine = [=](benchmark::State &state) { run(state, ours); };
  tarnbench::add_all(p, mine, [&](const tarnbench::peer &peer) -> body {
    PeerFn f = peer.get<PeerFn>(cblas);
    if (!f) return body{};
    return [=](benchmark::State &state) {
      run(state, [=](const R *a, const R *b, R *c) { peer_call(f, a, b, c); });
    };
  });
}

template <class R, bool C, class Symm, class Syrk, class Syr2k, class Trmm, class Trsm>
void all_ops(char letter, Symm symm, Syrk syrk, Syr2k syr2k, Trmm trmm, Trsm trsm) {
  using S = scalars<R, C>;
  using arg = typename S::arg;
  constexpr int w = C ? 2 : 1;
  const int n = int(kOrder);
  const double nd = double(kOrder), n3 = nd * nd * nd, mat_bytes = nd * nd * w * sizeof(R);
  const std::string pre(1, letter);
  const S s{};
  const std::string cs = "cblas_" + pre;
  constexpr int RM = tarnbench::RowMajor;

  // symm: C := A*B + C, 2 n^3 flops.
  {
    using peer_fn = void (*)(int, int, int, int, int, arg, const R *, int, const R *, int, arg, R *, int);
    register_op<R, C, peer_fn>(
        at(pre + "symm", 2 * n3, C, 4 * mat_bytes), (cs + "symm").c_str(), false, false,
        [=](const R *a, const R *b, R *c) {
          symm(CblasLeft, CblasUpper, kOrder, kOrder, s.one(), a, n, b, n, s.one(), c, n);
        },
        [=](peer_fn f, const R *a, const R *b, R *c) {
          f(RM, CblasLeft, CblasUpper, n, n, s.one(), a, n, b, n, s.one(), c, n);
        });
  }
  // syrk: C := A*A^T + C on the upper triangle, n^3 flops.
  {
    using peer_fn = void (*)(int, int, int, int, int, arg, const R *, int, arg, R *, int);
    register_op<R, C, peer_fn>(
        at(pre + "syrk", n3, C, 2 * mat_bytes), (cs + "syrk").c_str(), false, false,
        [=](const R *a, const R *, R *c) {
          syrk(CblasUpper, CblasNoTrans, kOrder, kOrder, s.one(), a, n, s.one(), c, n);
        },
        [=](peer_fn f, const R *a, const R *, R *c) {
          f(RM, CblasUpper, CblasNoTrans, n, n, s.one(), a, n, s.one(), c, n);
        });
  }
  // syr2k: C := A*B^T + B*A^T + C on the upper triangle, 2 n^3 flops.
  {
    using peer_fn = void (*)(int, int, int, int, int, arg, const R *, int, const R *, int, arg, R *, int);
    register_op<R, C, peer_fn>(
        at(pre + "syr2k", 2 * n3, C, 3 * mat_bytes), (cs + "syr2k").c_str(), false, false,
        [=](const R *a, const R *b, R *c) {
          syr2k(CblasUpper, CblasNoTrans, kOrder, kOrder, s.one(), a, n, b, n, s.one(), c, n);
        },
        [=](peer_fn f, const R *a, const R *b, R *c) {
          f(RM, CblasUpper, CblasNoTrans, n, n, s.one(), a, n, b, n, s.one(), c, n);
        });
  }
  // trmm and trsm on B in place (restored before each call), n^3 flops each.
  using tri_peer = void (*)(int, int, int, int, int, int, int, arg, const R *, int, R *, int);
  register_op<R, C, tri_peer>(
      at(pre + "trmm", n3, C, 2 * mat_bytes), (cs + "trmm").c_str(), true, true,
      [=](const R *a, const R *, R *b) {
        trmm(CblasLeft, CblasUpper, CblasNoTrans, CblasNonUnit, kOrder, kOrder, s.one(), a, n, b, n);
      },
      [=](tri_peer f, const R *a, const R *, R *b) {
        f(RM, CblasLeft, CblasUpper, CblasNoTrans, CblasNonUnit, n, n, s.one(), a, n, b, n);
      });
  register_op<R, C, tri_peer>(
      at(pre + "trsm", n3, C, 2 * mat_bytes), (cs + "trsm").c_str(), true, true,
      [=](const R *a, const R *, R *b) {
        trsm(CblasLeft, CblasLower, CblasNoTrans, CblasNonUnit, kOrder, kOrder, s.one(), a, n, b, n);
      },
      [=](tri_peer f, const R *a, const R *, R *b) {
        f(RM, CblasLeft, CblasLower, CblasNoTrans, CblasNonUnit, n, n, s.one(), a, n, b, n);
      });
}

}  // namespace

TARNBENCH_FAMILY(level3_ops) {
  all_ops<float, false>('s', tarn_blas_raw_ssymm, tarn_blas_raw_ssyrk, tarn_blas_raw_ssyr2k,
                        tarn_blas_raw_strmm, tarn_blas_raw_strsm);
  all_ops<double, false>('d', tarn_blas_raw_dsymm, tarn_blas_raw_dsyrk, tarn_blas_raw_dsyr2k,
                         tarn_blas_raw_dtrmm, tarn_blas_raw_dtrsm);
  // The complex kernels take tarn_cplx_z pointers for the scalars; the shared calls pass them
  // as const void *.
  all_ops<double, true>(
      'z',
      [](CBLAS_SIDE sd, CBLAS_UPLO u, size_t m, size_t n, const void *al, const double *a, int lda,
         const double *b, int ldb, const void *be, double *c, int ldc) {
        tarn_blas_raw_zsymm(sd, u, m, n, static_cast<const tarn_cplx_z *>(al), a, lda, b, ldb,
                            static_cast<const tarn_cplx_z *>(be), c, ldc);
      },
      [](CBLAS_UPLO u, CBLAS_TRANSPOSE t, size_t n, size_t k, const void *al, const double *a, int lda,
         const void *be, double *c, int ldc) {
        tarn_blas_raw_zsyrk(u, t, n, k, static_cast<const tarn_cplx_z *>(al), a, lda,
                            static_cast<const tarn_cplx_z *>(be), c, ldc);
      },
      [](CBLAS_UPLO u, CBLAS_TRANSPOSE t, size_t n, size_t k, const void *al, const double *a, int lda,
         const double *b, int ldb, const void *be, double *c, int ldc) {
        tarn_blas_raw_zsyr2k(u, t, n, k, static_cast<const tarn_cplx_z *>(al), a, lda, b, ldb,
                             static_cast<const tarn_cplx_z *>(be), c, ldc);
      },
      [](CBLAS_SIDE sd, CBLAS_UPLO u, CBLAS_TRANSPOSE t, CBLAS_DIAG d, size_t m, size_t n, const void *al,
         const double *a, int lda, double *b, int ldb) {
        tarn_blas_raw_ztrmm(sd, u, t, d, m, n, static_cast<const tarn_cplx_z *>(al), a, lda, b, ldb);
      },
      [](CBLAS_SIDE sd, CBLAS_UPLO u, CBLAS_TRANSPOSE t, CBLAS_DIAG d, size_t m, size_t n, const void *al,
         const double *a, int lda, double *b, int ldb) {
        tarn_blas_raw_ztrsm(sd, u, t, d, m, n, static_cast<const tarn_cplx_z *>(al), a, lda, b, ldb);
      });
}
