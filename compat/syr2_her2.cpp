// syr2_her2.cpp: the standard symmetric and Hermitian rank-2 updates of one triangle through
// the Fortran interface and CBLAS: A := alpha*x*y^T + alpha*y*x^T + A (?syr2, packed ?spr2; s, d)
// and A := alpha*x*y^H + conj(alpha)*y*x^H + A (?her2, packed ?hpr2; c, z), A column-major,
// checked in the reference's order, then one native rank-2 walk over the other triangle of A^T.
#include "rank_update_walks.hpp"
#include "standard_abi.hpp"

namespace tarn::compat {
namespace {

// A column-major triangle read by rows is the other triangle of A^T, which is conj(A) for
// Hermitian data: its update conj(alpha)*conj(x)*y^T + alpha*conj(y)*x^T is the native walk's
// conjugated form. conj_xy: x and y stand for conj(y) and conj(x) of the caller's vectors, the
// form a row-major CBLAS ?her2 takes (as the reference maps it, exchanging them); its rows are
// the caller's A and its update the native one of the caller's x and y.
template <class T>
void syr2_core(const routine &r, bool packed, char uplo, bool conj_xy, blas_int n, T alpha,
               const real_t<T> *x, blas_int incx, const real_t<T> *y, blas_int incy, real_t<T> *a,
               blas_int lda) {
  blas_int info = 0;
  if (!is(uplo, 'U') && !is(uplo, 'L')) {
    info = 1;
  } else if (n < 0) {
    info = 2;
  } else if (incx == 0) {
    info = 5;
  } else if (incy == 0) {
    info = 7;
  } else if (!packed && lda < max1(n)) {
    info = 9;
  }
  if (info != 0) return fail(r, info);
  if (n == 0 || alpha == zero<T>()) return;
  constexpr std::ptrdiff_t W = width<T>;
  const real_t<T> *x0 = first(x, n, incx, W), *y0 = first(y, n, incy, W);
  // As the reference: a column whose x and y elements are both zero is left alone, and the
  // imaginary parts of a Hermitian diagonal become zero.
  update::walk_options opt;
  opt.skip_zero_rows = true;
  opt.real_diagonal = true;
  const CBLAS_UPLO native = is(uplo, 'U') ? CblasLower : CblasUpper;
  const std::ptrdiff_t ld = packed ? 0 : lda;
  const auto N = std::size_t(n);
  // The one call into the engine (the place where a later change can split large problems
  // over threads, by rows of the triangle).
  if (!is_complex_v<T>) {
    if (packed) return update::rank2_update<T, true>(native, N, alpha, x0, incx, y0, incy, a, ld, opt);
    return update::rank2_update<T, false>(native, N, alpha, x0, incx, y0, incy, a, ld, opt);
  }
  if (conj_xy) {  // the caller's x is our y and the other way round
    if (packed) return update::rank2_update<T, true>(native, N, alpha, y0, incy, x0, incx, a, ld, opt);
    return update::rank2_update<T, false>(native, N, alpha, y0, incy, x0, incx, a, ld, opt);
  }
  if (packed) return update::rank2_update<T, true, true>(native, N, alpha, x0, incx, y0, incy, a, ld, opt);
  update::rank2_update<T, false, true>(native, N, alpha, x0, incx, y0, incy, a, ld, opt);
}

template <class T>
void fortran_syr2(const char *name, bool packed, const char *uplo, const blas_int *n, const void *alpha,
                  const real_t<T> *x, const blas_int *incx, const real_t<T> *y, const blas_int *incy,
                  real_t<T> *a, const blas_int *lda) {
  syr2_core<T>(fortran_routine(name), packed, *uplo, false, *n, scalar<T>(alpha), x, *incx, y, *incy, a,
               lda ? *lda : 1);
}

// CBLAS: a row-major triangle is the other triangle of the column-major A^T, which the
// reference updates with Uplo flipped; for the Hermitian ones with conjugated copies of x and
// y, exchanged.
template <class T>
void cblas_syr2(const char *fname, const char *cname, bool packed, CBLAS_LAYOUT layout, CBLAS_UPLO ul,
                blas_int n, T alpha, const real_t<T> *x, blas_int incx, const real_t<T> *y, blas_int incy,
                real_t<T> *a, blas_int lda) {
  const bool row = layout == CblasRowMajor;
  const routine r = cblas_routine(fname, cname, row);
  if (!row && layout != CblasColMajor) return cblas_report(r, 1, "Illegal layout setting, %d\n", int(layout));
  const char u = uplo_char(ul);
  if (u == 0) return cblas_report(r, 2, "Illegal Uplo setting, %d\n", int(ul));
  if (!row) return syr2_core<T>(r, packed, u, false, n, alpha, x, incx, y, incy, a, lda);
  if (is_complex_v<T>)
    return syr2_core<T>(r, packed, other_uplo(u), true, n, alpha, y, incy, x, incx, a, lda);
  syr2_core<T>(r, packed, other_uplo(u), false, n, alpha, x, incx, y, incy, a, lda);
}

}  // namespace
}  // namespace tarn::compat

using tarn::cdouble;
using tarn::cfloat;
using tarn::compat::scalar;

#define TB_SYR2(p, T, FULL, PACKED, NF, NP)                                                                \
  TB_EXPORT void TB_F(p##FULL)(const char *uplo, const blas_int *n, const void *alpha,                     \
                               const tarn::real_t<T> *x, const blas_int *incx, const tarn::real_t<T> *y,   \
                               const blas_int *incy, tarn::real_t<T> *a, const blas_int *lda) {            \
    tarn::compat::fortran_syr2<T>(NF, false, uplo, n, alpha, x, incx, y, incy, a, lda);                    \
  }                                                                                                        \
  TB_EXPORT void TB_F(p##PACKED)(const char *uplo, const blas_int *n, const void *alpha,                   \
                                 const tarn::real_t<T> *x, const blas_int *incx, const tarn::real_t<T> *y, \
                                 const blas_int *incy, tarn::real_t<T> *ap) {                              \
    tarn::compat::fortran_syr2<T>(NP, true, uplo, n, alpha, x, incx, y, incy, ap, nullptr);                \
  }
TB_SYR2(s, float, syr2, spr2, "SSYR2 ", "SSPR2 ")
TB_SYR2(d, double, syr2, spr2, "DSYR2 ", "DSPR2 ")
TB_SYR2(c, cfloat, her2, hpr2, "CHER2 ", "CHPR2 ")
TB_SYR2(z, cdouble, her2, hpr2, "ZHER2 ", "ZHPR2 ")
#undef TB_SYR2

#define TB_CBLAS_SYR2(p, T, A, S, ALPHA, FULL, PACKED, NF, NP)                                          \
  TB_EXPORT void TB_C(cblas_##p##FULL)(CBLAS_LAYOUT layout, CBLAS_UPLO uplo, blas_int n, S alpha,       \
                                       const A *x, blas_int incx, const A *y, blas_int incy, A *a,      \
                                       blas_int lda) {                                                  \
    using R = tarn::real_t<T>;                                                                          \
    tarn::compat::cblas_syr2<T>(NF, "cblas_" #p #FULL, false, layout, uplo, n, ALPHA,                   \
                                static_cast<const R *>(x), incx, static_cast<const R *>(y), incy,       \
                                static_cast<R *>(a), lda);                                              \
  }                                                                                                     \
  TB_EXPORT void TB_C(cblas_##p##PACKED)(CBLAS_LAYOUT layout, CBLAS_UPLO uplo, blas_int n, S alpha,     \
                                         const A *x, blas_int incx, const A *y, blas_int incy, A *ap) { \
    using R = tarn::real_t<T>;                                                                          \
    tarn::compat::cblas_syr2<T>(NP, "cblas_" #p #PACKED, true, layout, uplo, n, ALPHA,                  \
                                static_cast<const R *>(x), incx, static_cast<const R *>(y), incy,       \
                                static_cast<R *>(ap), 1);                                               \
  }
TB_CBLAS_SYR2(s, float, float, float, alpha, syr2, spr2, "SSYR2 ", "SSPR2 ")
TB_CBLAS_SYR2(d, double, double, double, alpha, syr2, spr2, "DSYR2 ", "DSPR2 ")
TB_CBLAS_SYR2(c, cfloat, void, const void *, scalar<cfloat>(alpha), her2, hpr2, "CHER2 ", "CHPR2 ")
TB_CBLAS_SYR2(z, cdouble, void, const void *, scalar<cdouble>(alpha), her2, hpr2, "ZHER2 ", "ZHPR2 ")
#undef TB_CBLAS_SYR2
