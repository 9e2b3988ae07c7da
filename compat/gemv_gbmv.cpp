// gemv_gbmv.cpp: the standard general matrix-vector products ?gemv and ?gbmv (s, d, c, z)
// through the Fortran interface and CBLAS: y := alpha*op(A)*x + beta*y, A column-major (full, or
// the compressed band storage), checked in the reference's order, then one call of the native
// product on A^T, which is the column-major array read by rows.
#include <cstdint>

#include "level2_parts.hpp"
#include "level2_products.hpp"
#include "standard_abi.hpp"

namespace tarn::compat {
namespace {

// The one call into the engine for both products: the native walk over the n x m row-major
// matrix B = A^T (ld, with bandwidths kl, ku of op(B) as the native product takes them).
// native: the native option on B; conj_b: op(conj(B)) in place of op(B). A large full matrix
// is read by several threads, each computing a range of the elements of y (rows of B, or its
// columns when transposed) as the whole call computes them; a band stays on one thread.
template <class T>
void general_mv(const l2::product_ops<T> &ops, CBLAS_TRANSPOSE native, bool conj_b, std::size_t rows,
                std::size_t cols, std::size_t kl, std::size_t ku, T alpha, const real_t<T> *b,
                std::ptrdiff_t ld, const real_t<T> *x, blas_int incx, T beta, real_t<T> *y, blas_int incy) {
  auto f = conj_b ? ops.general_conj : ops.general_special;
  if constexpr (!is_complex_v<T>) {
    // The native transposed real walk skips a row of B whose factor alpha*x_j is zero; the
    // reference does not (an infinity or NaN in that column of A reaches y). Only then is the
    // walk without skips taken, so the usual case keeps the native paths.
    if (native != CblasNoTrans) {
      for (std::size_t j = 0; j < rows; ++j) {
        if (alpha * x[std::ptrdiff_t(j) * incx] == T(0)) {
          f = ops.general_all_rows;
          break;
        }
      }
    }
  }
  if (kl != SIZE_MAX || ku != SIZE_MAX)
    return f(native, rows, cols, kl, ku, alpha, b, ld, x, incx, beta, y, incy);
  constexpr std::ptrdiff_t W = width<T>;
  const bool by_rows = native == CblasNoTrans;
  level2_parts(by_rows ? rows : cols, rows * cols * sizeof(T), [&](std::size_t lo, std::size_t hi) {
    const std::ptrdiff_t first_b = std::ptrdiff_t(lo) * (by_rows ? ld : 1) * W;
    f(native, by_rows ? hi - lo : rows, by_rows ? cols : hi - lo, kl, ku, alpha, b + first_b, ld, x, incx,
      beta, y + std::ptrdiff_t(lo) * std::ptrdiff_t(incy) * W, incy);
  });
}

// Column-major 'N' is the native transposed product of B = A^T, 'T' the product without
// transposition, 'C' that of conj(B); conj (from a row-major CBLAS call with CblasConjTrans,
// which reaches here as 'N', as the reference maps it) asks for y := alpha*conj(A)*x + beta*y.
inline CBLAS_TRANSPOSE native_trans(char trans, bool conj) {
  if (is(trans, 'N')) return conj ? CblasConjTrans : CblasTrans;
  return CblasNoTrans;
}

// The checks, quick returns and beta = 0 of both products; band: ?gbmv's numbering and lda rule.
template <class T>
void general_core(const routine &r, bool band, char trans, bool conj, blas_int m, blas_int n, blas_int kl,
                  blas_int ku, T alpha, const real_t<T> *a, blas_int lda, const real_t<T> *x, blas_int incx,
                  T beta, real_t<T> *y, blas_int incy) {
  blas_int info = 0;
  if (!is(trans, 'N') && !is(trans, 'T') && !is(trans, 'C')) {
    info = 1;
  } else if (m < 0) {
    info = 2;
  } else if (n < 0) {
    info = 3;
  } else if (band && kl < 0) {
    info = 4;
  } else if (band && ku < 0) {
    info = 5;
  } else if (band ? lda < kl + ku + 1 : lda < max1(m)) {
    info = band ? 8 : 6;
  } else if (incx == 0) {
    info = band ? 10 : 8;
  } else if (incy == 0) {
    info = band ? 13 : 11;
  }
  if (info != 0) return fail(r, info);
  if (m == 0 || n == 0 || (alpha == zero<T>() && beta == one<T>())) return;
  const bool notrans = is(trans, 'N');
  const blas_int lenx = notrans ? n : m, leny = notrans ? m : n;
  constexpr std::ptrdiff_t W = width<T>;
  const real_t<T> *x0 = first(x, lenx, incx, W);
  real_t<T> *y0 = first(y, leny, incy, W);
  if (beta == zero<T>()) {
    zero_vector<T>(leny, y0, incy);
    beta = one<T>();
  }
  const CBLAS_TRANSPOSE nt = native_trans(trans, conj);
  const bool conj_b = is_complex_v<T> && is(trans, 'C');
  const auto &active = l2::products<T>();
  if (!band)
    return general_mv<T>(active, nt, conj_b, std::size_t(n), std::size_t(m), SIZE_MAX, SIZE_MAX, alpha, a,
                         std::ptrdiff_t(lda), x0, incx, beta, y0, incy);
  // The compressed band read by rows: element (r, c) of B = A^T, c in r - ku .. r + kl, is at
  // (a + ku) + r*(lda - 1) + c, a dense matrix with leading dimension lda - 1 of which the native
  // band walk touches only the band. B has ku sub- and kl super-diagonals; the native transposed
  // walk takes those of B^T. Narrow bands without transposition go row by row where the build
  // has no whole-row sums (as the native gbmv chooses).
  const std::size_t bl = std::size_t(nt == CblasNoTrans ? ku : kl),
                    bu = std::size_t(nt == CblasNoTrans ? kl : ku);
  const bool narrow = nt == CblasNoTrans && kl < 64 && ku < 64 && !active.whole_band_rows;
  general_mv<T>(narrow ? l2::product_ops_portable<T>() : active, nt, conj_b, std::size_t(n), std::size_t(m),
                bl, bu, alpha, a + std::ptrdiff_t(ku) * W, std::ptrdiff_t(lda) - 1, x0, incx, beta, y0, incy);
}

template <class T>
void fortran_gemv(const char *name, const char *trans, const blas_int *m, const blas_int *n,
                  const void *alpha, const real_t<T> *a, const blas_int *lda, const real_t<T> *x,
                  const blas_int *incx, const void *beta, real_t<T> *y, const blas_int *incy) {
  general_core<T>(fortran_routine(name), false, *trans, false, *m, *n, 0, 0, scalar<T>(alpha), a, *lda, x,
                  *incx, scalar<T>(beta), y, *incy);
}
template <class T>
void fortran_gbmv(const char *name, const char *trans, const blas_int *m, const blas_int *n,
                  const blas_int *kl, const blas_int *ku, const void *alpha, const real_t<T> *a,
                  const blas_int *lda, const real_t<T> *x, const blas_int *incx, const void *beta,
                  real_t<T> *y, const blas_int *incy) {
  general_core<T>(fortran_routine(name), true, *trans, false, *m, *n, *kl, *ku, scalar<T>(alpha), a, *lda, x,
                  *incx, scalar<T>(beta), y, *incy);
}

// CBLAS: a row-major A is the column-major A^T (the band: with kl and ku exchanged), so the
// reference calls the column-major routine with M and N (KL and KU) exchanged and the option
// flipped (so failed checks are reported alike). CblasConjTrans becomes 'N' on conj(A^T), which
// the reference forms with conjugated copies of x and y and we form directly (conj).
template <class T>
void cblas_general(const char *fname, const char *cname, bool band, CBLAS_LAYOUT layout, CBLAS_TRANSPOSE ta,
                   blas_int m, blas_int n, blas_int kl, blas_int ku, T alpha, const real_t<T> *a,
                   blas_int lda, const real_t<T> *x, blas_int incx, T beta, real_t<T> *y, blas_int incy) {
  const bool row = layout == CblasRowMajor;
  const routine r = cblas_routine(fname, cname, row);
  if (!row && layout != CblasColMajor) return cblas_report(r, 1, "Illegal layout setting, %d\n", int(layout));
  const char t = trans_char(ta);
  if (t == 0) return cblas_report(r, 2, "Illegal TransA setting, %d\n", int(ta));
  if (!row) return general_core<T>(r, band, t, false, m, n, kl, ku, alpha, a, lda, x, incx, beta, y, incy);
  general_core<T>(r, band, t == 'N' ? 'T' : 'N', t == 'C', n, m, ku, kl, alpha, a, lda, x, incx, beta, y,
                  incy);
}

}  // namespace
}  // namespace tarn::compat

using tarn::cdouble;
using tarn::cfloat;
using tarn::compat::scalar;

#define TB_GEMV(p, T, GEMV, GBMV)                                                                           \
  TB_EXPORT void TB_F(p##gemv)(const char *trans, const blas_int *m, const blas_int *n, const void *alpha,  \
                               const tarn::real_t<T> *a, const blas_int *lda, const tarn::real_t<T> *x,     \
                               const blas_int *incx, const void *beta, tarn::real_t<T> *y,                  \
                               const blas_int *incy) {                                                      \
    tarn::compat::fortran_gemv<T>(GEMV, trans, m, n, alpha, a, lda, x, incx, beta, y, incy);                \
  }                                                                                                         \
  TB_EXPORT void TB_F(p##gbmv)(const char *trans, const blas_int *m, const blas_int *n, const blas_int *kl, \
                               const blas_int *ku, const void *alpha, const tarn::real_t<T> *a,             \
                               const blas_int *lda, const tarn::real_t<T> *x, const blas_int *incx,         \
                               const void *beta, tarn::real_t<T> *y, const blas_int *incy) {                \
    tarn::compat::fortran_gbmv<T>(GBMV, trans, m, n, kl, ku, alpha, a, lda, x, incx, beta, y, incy);        \
  }
TB_GEMV(s, float, "SGEMV ", "SGBMV ")
TB_GEMV(d, double, "DGEMV ", "DGBMV ")
TB_GEMV(c, cfloat, "CGEMV ", "CGBMV ")
TB_GEMV(z, cdouble, "ZGEMV ", "ZGBMV ")
#undef TB_GEMV

#define TB_CBLAS_GEMV(p, T, A, S, ALPHA, BETA, G, B)                                                         \
  TB_EXPORT void TB_C(cblas_##p##gemv)(CBLAS_LAYOUT layout, CBLAS_TRANSPOSE ta, blas_int m, blas_int n,      \
                                       S alpha, const A *a, blas_int lda, const A *x, blas_int incx, S beta, \
                                       A *y, blas_int incy) {                                                \
    using R = tarn::real_t<T>;                                                                               \
    tarn::compat::cblas_general<T>(G, "cblas_" #p "gemv", false, layout, ta, m, n, 0, 0, ALPHA,              \
                                   static_cast<const R *>(a), lda, static_cast<const R *>(x), incx, BETA,    \
                                   static_cast<R *>(y), incy);                                               \
  }                                                                                                          \
  TB_EXPORT void TB_C(cblas_##p##gbmv)(CBLAS_LAYOUT layout, CBLAS_TRANSPOSE ta, blas_int m, blas_int n,      \
                                       blas_int kl, blas_int ku, S alpha, const A *a, blas_int lda,          \
                                       const A *x, blas_int incx, S beta, A *y, blas_int incy) {             \
    using R = tarn::real_t<T>;                                                                               \
    tarn::compat::cblas_general<T>(B, "cblas_" #p "gbmv", true, layout, ta, m, n, kl, ku, ALPHA,             \
                                   static_cast<const R *>(a), lda, static_cast<const R *>(x), incx, BETA,    \
                                   static_cast<R *>(y), incy);                                               \
  }
TB_CBLAS_GEMV(s, float, float, float, alpha, beta, "SGEMV ", "SGBMV ")
TB_CBLAS_GEMV(d, double, double, double, alpha, beta, "DGEMV ", "DGBMV ")
TB_CBLAS_GEMV(c, cfloat, void, const void *, scalar<cfloat>(alpha), scalar<cfloat>(beta), "CGEMV ", "CGBMV ")
TB_CBLAS_GEMV(z, cdouble, void, const void *, scalar<cdouble>(alpha), scalar<cdouble>(beta), "ZGEMV ",
              "ZGBMV ")
#undef TB_CBLAS_GEMV
