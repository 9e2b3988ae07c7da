// threads_support.hpp: shared pieces of the thread tests: a watchdog that ends a hung test
// program with a failure, precisions, one calling shim per level-3 raw kernel, and the check
// that a call gives the same bits, guards included, under every thread budget.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "testing.hpp"
#include "thread_budget.hpp"

namespace thrtest {

using tarntest::guarded;
using tarntest::same_bits;

// A test program that deadlocks is killed by SIGALRM (a failure for ctest) instead of hanging.
inline const bool watchdog_armed = [] {
  alarm(240);
  return true;
}();

template <class R, bool C>
struct prec {
  using real = R;
  static constexpr bool complex = C;
  static constexpr int w = C ? 2 : 1;
};
using S = prec<float, false>;
using D = prec<double, false>;
using Cc = prec<float, true>;
using Z = prec<double, true>;

// A scalar argument: real kernels take re, complex ones (re, im) by pointer.
struct scal {
  double re, im;
};
template <class P>
struct arg {
  using R = typename P::real;
  using cplx = std::conditional_t<std::is_same_v<R, float>, tarn_cplx_c, tarn_cplx_z>;
  cplx c;
  explicit arg(scal s) : c{R(s.re), R(s.im)} {}
  R real() const { return c.re; }
  const cplx *ptr() const { return &c; }
};

// Dispatch to the raw kernel of precision P; complex scalars by pointer.
#define THRTEST_SDCZ(P, call_s, call_d, call_c, call_z) \
  do {                                                  \
    if constexpr (std::is_same_v<P, S>) {               \
      call_s;                                           \
    } else if constexpr (std::is_same_v<P, D>) {        \
      call_d;                                           \
    } else if constexpr (std::is_same_v<P, Cc>) {       \
      call_c;                                           \
    } else {                                            \
      call_z;                                           \
    }                                                   \
  } while (0)

template <class P, class R = typename P::real>
void gemm(CBLAS_TRANSPOSE ta, CBLAS_TRANSPOSE tb, std::size_t m, std::size_t n, std::size_t k, scal al,
          const R *a, int lda, const R *b, int ldb, scal be, R *c, int ldc) {
  const arg<P> x(al), y(be);
  THRTEST_SDCZ(P, tarn_blas_raw_sgemm(ta, tb, m, n, k, x.real(), a, lda, b, ldb, y.real(), c, ldc),
               tarn_blas_raw_dgemm(ta, tb, m, n, k, x.real(), a, lda, b, ldb, y.real(), c, ldc),
               tarn_blas_raw_cgemm(ta, tb, m, n, k, x.ptr(), a, lda, b, ldb, y.ptr(), c, ldc),
               tarn_blas_raw_zgemm(ta, tb, m, n, k, x.ptr(), a, lda, b, ldb, y.ptr(), c, ldc));
}

// symm (herm = false) or hemm.
template <class P, class R = typename P::real>
void symm(bool herm, CBLAS_SIDE side, CBLAS_UPLO uplo, std::size_t m, std::size_t n, scal al, const R *a,
          int lda, const R *b, int ldb, scal be, R *c, int ldc) {
  const arg<P> x(al), y(be);
  THRTEST_SDCZ(P, tarn_blas_raw_ssymm(side, uplo, m, n, x.real(), a, lda, b, ldb, y.real(), c, ldc),
               tarn_blas_raw_dsymm(side, uplo, m, n, x.real(), a, lda, b, ldb, y.real(), c, ldc),
               (herm ? tarn_blas_raw_chemm : tarn_blas_raw_csymm)(side, uplo, m, n, x.ptr(), a, lda, b, ldb,
                                                                  y.ptr(), c, ldc),
               (herm ? tarn_blas_raw_zhemm : tarn_blas_raw_zsymm)(side, uplo, m, n, x.ptr(), a, lda, b, ldb,
                                                                  y.ptr(), c, ldc));
}

// syrk (herm = false) or herk (real alpha and beta).
template <class P, class R = typename P::real>
void syrk(bool herm, CBLAS_UPLO uplo, CBLAS_TRANSPOSE t, std::size_t n, std::size_t k, scal al, const R *a,
          int lda, scal be, R *c, int ldc) {
  const arg<P> x(al), y(be);
  THRTEST_SDCZ(P, tarn_blas_raw_ssyrk(uplo, t, n, k, x.real(), a, lda, y.real(), c, ldc),
               tarn_blas_raw_dsyrk(uplo, t, n, k, x.real(), a, lda, y.real(), c, ldc),
               herm ? tarn_blas_raw_cherk(uplo, t, n, k, x.real(), a, lda, y.real(), c, ldc)
                    : tarn_blas_raw_csyrk(uplo, t, n, k, x.ptr(), a, lda, y.ptr(), c, ldc),
               herm ? tarn_blas_raw_zherk(uplo, t, n, k, x.real(), a, lda, y.real(), c, ldc)
                    : tarn_blas_raw_zsyrk(uplo, t, n, k, x.ptr(), a, lda, y.ptr(), c, ldc));
}

// syr2k (herm = false) or her2k (real beta).
template <class P, class R = typename P::real>
void syr2k(bool herm, CBLAS_UPLO uplo, CBLAS_TRANSPOSE t, std::size_t n, std::size_t k, scal al, const R *a,
           int lda, const R *b, int ldb, scal be, R *c, int ldc) {
  const arg<P> x(al), y(be);
  THRTEST_SDCZ(P, tarn_blas_raw_ssyr2k(uplo, t, n, k, x.real(), a, lda, b, ldb, y.real(), c, ldc),
               tarn_blas_raw_dsyr2k(uplo, t, n, k, x.real(), a, lda, b, ldb, y.real(), c, ldc),
               herm ? tarn_blas_raw_cher2k(uplo, t, n, k, x.ptr(), a, lda, b, ldb, y.real(), c, ldc)
                    : tarn_blas_raw_csyr2k(uplo, t, n, k, x.ptr(), a, lda, b, ldb, y.ptr(), c, ldc),
               herm ? tarn_blas_raw_zher2k(uplo, t, n, k, x.ptr(), a, lda, b, ldb, y.real(), c, ldc)
                    : tarn_blas_raw_zsyr2k(uplo, t, n, k, x.ptr(), a, lda, b, ldb, y.ptr(), c, ldc));
}

// trmm (solve = false) or trsm.
template <class P, class R = typename P::real>
void trxm(bool solve, CBLAS_SIDE side, CBLAS_UPLO uplo, CBLAS_TRANSPOSE t, CBLAS_DIAG diag, std::size_t m,
          std::size_t n, scal al, const R *a, int lda, R *b, int ldb) {
  const arg<P> x(al);
  THRTEST_SDCZ(
      P,
      (solve ? tarn_blas_raw_strsm : tarn_blas_raw_strmm)(side, uplo, t, diag, m, n, x.real(), a, lda, b,
                                                          ldb),
      (solve ? tarn_blas_raw_dtrsm : tarn_blas_raw_dtrmm)(side, uplo, t, diag, m, n, x.real(), a, lda, b,
                                                          ldb),
      (solve ? tarn_blas_raw_ctrsm : tarn_blas_raw_ctrmm)(side, uplo, t, diag, m, n, x.ptr(), a, lda, b, ldb),
      (solve ? tarn_blas_raw_ztrsm : tarn_blas_raw_ztrmm)(side, uplo, t, diag, m, n, x.ptr(), a, lda, b,
                                                          ldb));
}

template <class P, class R = typename P::real>
void gemv(CBLAS_TRANSPOSE t, std::size_t m, std::size_t n, scal al, const R *a, int lda, const R *x, int incx,
          scal be, R *y, int incy) {
  const arg<P> p(al), q(be);
  THRTEST_SDCZ(P, tarn_blas_raw_sgemv(t, m, n, p.real(), a, lda, x, incx, q.real(), y, incy),
               tarn_blas_raw_dgemv(t, m, n, p.real(), a, lda, x, incx, q.real(), y, incy),
               tarn_blas_raw_cgemv(t, m, n, p.ptr(), a, lda, x, incx, q.ptr(), y, incy),
               tarn_blas_raw_zgemv(t, m, n, p.ptr(), a, lda, x, incx, q.ptr(), y, incy));
}

// ger, or with conj gerc (complex).
template <class P, class R = typename P::real>
void ger(bool conj, std::size_t m, std::size_t n, scal al, const R *x, int incx, const R *y, int incy, R *a,
         int lda) {
  const arg<P> p(al);
  THRTEST_SDCZ(P, tarn_blas_raw_sger(m, n, p.real(), x, incx, y, incy, a, lda),
               tarn_blas_raw_dger(m, n, p.real(), x, incx, y, incy, a, lda),
               (conj ? tarn_blas_raw_cgerc : tarn_blas_raw_cgeru)(m, n, p.ptr(), x, incx, y, incy, a, lda),
               (conj ? tarn_blas_raw_zgerc : tarn_blas_raw_zgeru)(m, n, p.ptr(), x, incx, y, incy, a, lda));
}

// `count` random reals in [-1, 1).
template <class R>
std::vector<R> random_reals(std::size_t count) {
  std::vector<R> v(count);
  for (auto &x : v) x = tarntest::uniform<R>();
  return v;
}

// The thread counts every threaded result is compared at (uneven splits included).
inline constexpr int kCounts[] = {2, 3, 4, 7};

// Runs call(out) on a guarded copy of `init` with one thread and with every count of kCounts:
// every result must equal the one-thread result bit for bit, with the guards intact.
template <class R, class Call>
void expect_same_bits_for_every_count(const std::vector<R> &init, const Call &call, const std::string &what) {
  const auto run = [&](int threads, guarded<R> &out) {
    for (std::size_t i = 0; i < init.size(); ++i) out[i] = init[i];
    const tarn::threads::scoped_budget budget(threads);
    call(out.data());
  };
  guarded<R> one(init.size());
  run(1, one);
  ASSERT_TRUE(one.guards_intact()) << what;
  for (int t : kCounts) {
    guarded<R> many(init.size());
    run(t, many);
    ASSERT_TRUE(many.guards_intact()) << what << " threads " << t;
    std::size_t diff = 0;
    for (std::size_t i = 0; i < init.size(); ++i) diff += same_bits(one[i], many[i]) ? 0 : 1;
    ASSERT_EQ(diff, 0u) << what << " threads " << t;
  }
}

}  // namespace thrtest
