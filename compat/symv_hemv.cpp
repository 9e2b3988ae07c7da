// symv_hemv.cpp: the standard symmetric and Hermitian matrix-vector products y := alpha*A*x +
// beta*y through the Fortran interface and CBLAS: ?symv, ?sbmv, ?spmv (s, d) and ?hemv, ?hbmv,
// ?hpmv (c, z), one stored triangle in full, compressed band or packed column-major storage,
// checked in the reference's order, then one call of the native product on A^T.
#include "elements.hpp"
#include "level2_products.hpp"
#include "standard_abi.hpp"

namespace tarn::compat {
namespace {

enum class storage { full, band, packed };

// The stored triangle of a column-major A read by rows is the other triangle of A^T, which is A
// for a symmetric matrix and conj(A) for a Hermitian one: the native product runs on the
// flipped triangle, conjugated for complex data. A row-major CBLAS call reaches here as the
// column-major problem on its A^T with the triangle flipped back (as the reference maps it),
// so its rows are the caller's A itself: conj_rows false.
template <class T>
void symmetric_core(const routine &r, storage st, char uplo, bool conj_rows, blas_int n, blas_int k, T alpha,
                    const real_t<T> *a, blas_int lda, const real_t<T> *x, blas_int incx, T beta, real_t<T> *y,
                    blas_int incy) {
  blas_int info = 0;
  const bool packed = st == storage::packed, band = st == storage::band;
  if (!is(uplo, 'U') && !is(uplo, 'L')) {
    info = 1;
  } else if (n < 0) {
    info = 2;
  } else if (band && k < 0) {
    info = 3;
  } else if (!packed && (band ? lda < k + 1 : lda < max1(n))) {
    info = band ? 6 : 5;
  } else if (incx == 0) {
    info = packed ? 6 : band ? 8 : 7;
  } else if (incy == 0) {
    info = packed ? 9 : band ? 11 : 10;
  }
  if (info != 0) return fail(r, info);
  if (n == 0 || (alpha == zero<T>() && beta == one<T>())) return;
  constexpr std::ptrdiff_t W = width<T>;
  const real_t<T> *x0 = first(x, n, incx, W);
  real_t<T> *y0 = first(y, n, incy, W);
  if (beta == zero<T>()) {
    zero_vector<T>(n, y0, incy);
    beta = one<T>();
  }
  if (alpha == zero<T>()) {  // y := beta*y, A and x not read
    if (!(beta == one<T>())) scale_each<T>(std::size_t(n), y0, std::ptrdiff_t(incy) * W, beta);
    return;
  }
  // The one call into the engine (the place where a later change can split large problems
  // over threads). The standard variants skip the beta pass for beta = 1.
  const auto &ops = l2::products<T>();
  const bool upper = !is(uplo, 'U');  // the native triangle of A^T
  const int c = is_complex_v<T> && conj_rows ? 1 : 0;
  if (packed) return ops.sym_packed_std[c](upper, std::size_t(n), alpha, a, x0, incx, beta, y0, incy);
  if (!band)
    return ops.sym_band_std[c](upper, std::size_t(n), std::size_t(n - 1), alpha, a, std::ptrdiff_t(lda), x0,
                               incx, beta, y0, incy);
  // The compressed band read by rows: column j of A (row j of A^T) holds a(i, j) at row
  // k + i - j (upper) or i - j (lower), so element (j, i) of A^T is at
  // base + j*(lda - 1) + i, base = a + k (upper) or a (lower): a dense band of leading
  // dimension lda - 1, of which the native walk touches only the band.
  const real_t<T> *base = is(uplo, 'U') ? a + std::ptrdiff_t(k) * W : a;
  ops.sym_band_std[c](upper, std::size_t(n), std::size_t(k), alpha, base, std::ptrdiff_t(lda) - 1, x0, incx,
                      beta, y0, incy);
}

template <class T>
void fortran_symmetric(const char *name, storage st, const char *uplo, const blas_int *n, const blas_int *k,
                       const void *alpha, const real_t<T> *a, const blas_int *lda, const real_t<T> *x,
                       const blas_int *incx, const void *beta, real_t<T> *y, const blas_int *incy) {
  symmetric_core<T>(fortran_routine(name), st, *uplo, true, *n, k ? *k : 0, scalar<T>(alpha), a,
                    lda ? *lda : 1, x, *incx, scalar<T>(beta), y, *incy);
}

// CBLAS: a row-major triangle is the other triangle of the column-major A^T, so the reference
// calls the column-major routine with Uplo flipped (conjugating copies of x and y for the
// Hermitian ones, which the native product on the caller's rows makes unnecessary).
template <class T>
void cblas_symmetric(const char *fname, const char *cname, storage st, CBLAS_LAYOUT layout, CBLAS_UPLO ul,
                     blas_int n, blas_int k, T alpha, const real_t<T> *a, blas_int lda, const real_t<T> *x,
                     blas_int incx, T beta, real_t<T> *y, blas_int incy) {
  const bool row = layout == CblasRowMajor;
  const routine r = cblas_routine(fname, cname, row);
  if (!row && layout != CblasColMajor) return cblas_report(r, 1, "Illegal layout setting, %d\n", int(layout));
  const char u = uplo_char(ul);
  if (u == 0) return cblas_report(r, 2, "Illegal Uplo setting, %d\n", int(ul));
  symmetric_core<T>(r, st, row ? other_uplo(u) : u, !row, n, k, alpha, a, lda, x, incx, beta, y, incy);
}

}  // namespace
}  // namespace tarn::compat

using tarn::cdouble;
using tarn::cfloat;
using tarn::compat::scalar;
using tarn::compat::storage;

// Fortran: ?symv/?hemv (full), ?sbmv/?hbmv (band), ?spmv/?hpmv (packed).
#define TB_SYMV(p, T, FULL, BAND, PACKED, NF, NB, NP)                                                        \
  TB_EXPORT void TB_F(p##FULL)(const char *uplo, const blas_int *n, const void *alpha,                       \
                               const tarn::real_t<T> *a, const blas_int *lda, const tarn::real_t<T> *x,      \
                               const blas_int *incx, const void *beta, tarn::real_t<T> *y,                   \
                               const blas_int *incy) {                                                       \
    tarn::compat::fortran_symmetric<T>(NF, storage::full, uplo, n, nullptr, alpha, a, lda, x, incx, beta, y, \
                                       incy);                                                                \
  }                                                                                                          \
  TB_EXPORT void TB_F(p##BAND)(const char *uplo, const blas_int *n, const blas_int *k, const void *alpha,    \
                               const tarn::real_t<T> *a, const blas_int *lda, const tarn::real_t<T> *x,      \
                               const blas_int *incx, const void *beta, tarn::real_t<T> *y,                   \
                               const blas_int *incy) {                                                       \
    tarn::compat::fortran_symmetric<T>(NB, storage::band, uplo, n, k, alpha, a, lda, x, incx, beta, y,       \
                                       incy);                                                                \
  }                                                                                                          \
  TB_EXPORT void TB_F(p##PACKED)(const char *uplo, const blas_int *n, const void *alpha,                     \
                                 const tarn::real_t<T> *ap, const tarn::real_t<T> *x, const blas_int *incx,  \
                                 const void *beta, tarn::real_t<T> *y, const blas_int *incy) {               \
    tarn::compat::fortran_symmetric<T>(NP, storage::packed, uplo, n, nullptr, alpha, ap, nullptr, x, incx,   \
                                       beta, y, incy);                                                       \
  }
TB_SYMV(s, float, symv, sbmv, spmv, "SSYMV ", "SSBMV ", "SSPMV ")
TB_SYMV(d, double, symv, sbmv, spmv, "DSYMV ", "DSBMV ", "DSPMV ")
TB_SYMV(c, cfloat, hemv, hbmv, hpmv, "CHEMV ", "CHBMV ", "CHPMV ")
TB_SYMV(z, cdouble, hemv, hbmv, hpmv, "ZHEMV ", "ZHBMV ", "ZHPMV ")
#undef TB_SYMV

#define TB_CBLAS_SYMV(p, T, A, S, ALPHA, BETA, FULL, BAND, PACKED, NF, NB, NP)                               \
  TB_EXPORT void TB_C(cblas_##p##FULL)(CBLAS_LAYOUT layout, CBLAS_UPLO uplo, blas_int n, S alpha,            \
                                       const A *a, blas_int lda, const A *x, blas_int incx, S beta, A *y,    \
                                       blas_int incy) {                                                      \
    using R = tarn::real_t<T>;                                                                               \
    tarn::compat::cblas_symmetric<T>(NF, "cblas_" #p #FULL, storage::full, layout, uplo, n, 0, ALPHA,        \
                                     static_cast<const R *>(a), lda, static_cast<const R *>(x), incx, BETA,  \
                                     static_cast<R *>(y), incy);                                             \
  }                                                                                                          \
  TB_EXPORT void TB_C(cblas_##p##BAND)(CBLAS_LAYOUT layout, CBLAS_UPLO uplo, blas_int n, blas_int k,         \
                                       S alpha, const A *a, blas_int lda, const A *x, blas_int incx, S beta, \
                                       A *y, blas_int incy) {                                                \
    using R = tarn::real_t<T>;                                                                               \
    tarn::compat::cblas_symmetric<T>(NB, "cblas_" #p #BAND, storage::band, layout, uplo, n, k, ALPHA,        \
                                     static_cast<const R *>(a), lda, static_cast<const R *>(x), incx, BETA,  \
                                     static_cast<R *>(y), incy);                                             \
  }                                                                                                          \
  TB_EXPORT void TB_C(cblas_##p##PACKED)(CBLAS_LAYOUT layout, CBLAS_UPLO uplo, blas_int n, S alpha,          \
                                         const A *ap, const A *x, blas_int incx, S beta, A *y,               \
                                         blas_int incy) {                                                    \
    using R = tarn::real_t<T>;                                                                               \
    tarn::compat::cblas_symmetric<T>(NP, "cblas_" #p #PACKED, storage::packed, layout, uplo, n, 0, ALPHA,    \
                                     static_cast<const R *>(ap), 1, static_cast<const R *>(x), incx, BETA,   \
                                     static_cast<R *>(y), incy);                                             \
  }
TB_CBLAS_SYMV(s, float, float, float, alpha, beta, symv, sbmv, spmv, "SSYMV ", "SSBMV ", "SSPMV ")
TB_CBLAS_SYMV(d, double, double, double, alpha, beta, symv, sbmv, spmv, "DSYMV ", "DSBMV ", "DSPMV ")
TB_CBLAS_SYMV(c, cfloat, void, const void *, scalar<cfloat>(alpha), scalar<cfloat>(beta), hemv, hbmv, hpmv,
              "CHEMV ", "CHBMV ", "CHPMV ")
TB_CBLAS_SYMV(z, cdouble, void, const void *, scalar<cdouble>(alpha), scalar<cdouble>(beta), hemv, hbmv, hpmv,
              "ZHEMV ", "ZHBMV ", "ZHPMV ")
#undef TB_CBLAS_SYMV
