// syr_her.cpp: the standard symmetric and Hermitian rank-1 updates of one triangle through the
// Fortran interface and CBLAS: A := alpha*x*x^T + A (?syr, packed ?spr; s, d) and
// A := alpha*x*x^H + A with real alpha (?her, packed ?hpr; c, z), A column-major, checked in the
// reference's order, then one native rank-1 walk over the other triangle of A^T.
#include "rank_update_walks.hpp"
#include "standard_abi.hpp"

namespace tarn::compat {
namespace {

// A column-major triangle read by rows is the other triangle of A^T, which is conj(A) for
// Hermitian data: its update is alpha*conj(x)*x^T, the native walk with conjugated row factors.
// conj_x: the column-major update with conj(x) in place of x, the form a row-major CBLAS call
// takes (as the reference maps it); its rows are the caller's A, the native walk itself.
template <class T>
void syr_core(const routine &r, bool packed, char uplo, bool conj_x, blas_int n, real_t<T> alpha,
              const real_t<T> *x, blas_int incx, real_t<T> *a, blas_int lda) {
  blas_int info = 0;
  if (!is(uplo, 'U') && !is(uplo, 'L')) {
    info = 1;
  } else if (n < 0) {
    info = 2;
  } else if (incx == 0) {
    info = 5;
  } else if (!packed && lda < max1(n)) {
    info = 7;
  }
  if (info != 0) return fail(r, info);
  if (n == 0 || alpha == real_t<T>(0)) return;
  const real_t<T> *x0 = first(x, n, incx, width<T>);
  // As the reference: a column whose x element is zero is left alone, and the imaginary parts
  // of a Hermitian diagonal become zero.
  update::walk_options opt;
  opt.skip_zero_rows = true;
  opt.real_diagonal = true;
  const CBLAS_UPLO native = is(uplo, 'U') ? CblasLower : CblasUpper;
  const std::ptrdiff_t ld = packed ? 0 : lda;
  // The one call into the engine (the place where a later change can split large problems
  // over threads, by rows of the triangle).
  if (!is_complex_v<T> || conj_x) {
    if (packed) return update::rank1_update<T, true>(native, std::size_t(n), alpha, x0, incx, a, ld, opt);
    return update::rank1_update<T, false>(native, std::size_t(n), alpha, x0, incx, a, ld, opt);
  }
  if (packed) return update::rank1_update<T, true, true>(native, std::size_t(n), alpha, x0, incx, a, ld, opt);
  update::rank1_update<T, false, true>(native, std::size_t(n), alpha, x0, incx, a, ld, opt);
}

template <class T>
void fortran_syr(const char *name, bool packed, const char *uplo, const blas_int *n, const real_t<T> *alpha,
                 const real_t<T> *x, const blas_int *incx, real_t<T> *a, const blas_int *lda) {
  syr_core<T>(fortran_routine(name), packed, *uplo, false, *n, *alpha, x, *incx, a, lda ? *lda : 1);
}

// CBLAS: a row-major triangle is the other triangle of the column-major A^T, which the
// reference updates with Uplo flipped (and a conjugated copy of x for the Hermitian ones).
template <class T>
void cblas_syr(const char *fname, const char *cname, bool packed, CBLAS_LAYOUT layout, CBLAS_UPLO ul,
               blas_int n, real_t<T> alpha, const real_t<T> *x, blas_int incx, real_t<T> *a, blas_int lda) {
  const bool row = layout == CblasRowMajor;
  const routine r = cblas_routine(fname, cname, row);
  if (!row && layout != CblasColMajor) return cblas_report(r, 1, "Illegal layout setting, %d\n", int(layout));
  const char u = uplo_char(ul);
  if (u == 0) return cblas_report(r, 2, "Illegal Uplo setting, %d\n", int(ul));
  syr_core<T>(r, packed, row ? other_uplo(u) : u, row, n, alpha, x, incx, a, lda);
}

}  // namespace
}  // namespace tarn::compat

using tarn::cdouble;
using tarn::cfloat;

#define TB_SYR(p, T, FULL, PACKED, NF, NP)                                                              \
  TB_EXPORT void TB_F(p##FULL)(const char *uplo, const blas_int *n, const tarn::real_t<T> *alpha,       \
                               const tarn::real_t<T> *x, const blas_int *incx, tarn::real_t<T> *a,      \
                               const blas_int *lda) {                                                   \
    tarn::compat::fortran_syr<T>(NF, false, uplo, n, alpha, x, incx, a, lda);                           \
  }                                                                                                     \
  TB_EXPORT void TB_F(p##PACKED)(const char *uplo, const blas_int *n, const tarn::real_t<T> *alpha,     \
                                 const tarn::real_t<T> *x, const blas_int *incx, tarn::real_t<T> *ap) { \
    tarn::compat::fortran_syr<T>(NP, true, uplo, n, alpha, x, incx, ap, nullptr);                       \
  }
TB_SYR(s, float, syr, spr, "SSYR  ", "SSPR  ")
TB_SYR(d, double, syr, spr, "DSYR  ", "DSPR  ")
TB_SYR(c, cfloat, her, hpr, "CHER  ", "CHPR  ")
TB_SYR(z, cdouble, her, hpr, "ZHER  ", "ZHPR  ")
#undef TB_SYR

#define TB_CBLAS_SYR(p, T, A, FULL, PACKED, NF, NP)                                                 \
  TB_EXPORT void TB_C(cblas_##p##FULL)(CBLAS_LAYOUT layout, CBLAS_UPLO uplo, blas_int n,            \
                                       tarn::real_t<T> alpha, const A *x, blas_int incx, A *a,      \
                                       blas_int lda) {                                              \
    using R = tarn::real_t<T>;                                                                      \
    tarn::compat::cblas_syr<T>(NF, "cblas_" #p #FULL, false, layout, uplo, n, alpha,                \
                               static_cast<const R *>(x), incx, static_cast<R *>(a), lda);          \
  }                                                                                                 \
  TB_EXPORT void TB_C(cblas_##p##PACKED)(CBLAS_LAYOUT layout, CBLAS_UPLO uplo, blas_int n,          \
                                         tarn::real_t<T> alpha, const A *x, blas_int incx, A *ap) { \
    using R = tarn::real_t<T>;                                                                      \
    tarn::compat::cblas_syr<T>(NP, "cblas_" #p #PACKED, true, layout, uplo, n, alpha,               \
                               static_cast<const R *>(x), incx, static_cast<R *>(ap), 1);           \
  }
TB_CBLAS_SYR(s, float, float, syr, spr, "SSYR  ", "SSPR  ")
TB_CBLAS_SYR(d, double, double, syr, spr, "DSYR  ", "DSPR  ")
TB_CBLAS_SYR(c, cfloat, void, her, hpr, "CHER  ", "CHPR  ")
TB_CBLAS_SYR(z, cdouble, void, her, hpr, "ZHER  ", "ZHPR  ")
#undef TB_CBLAS_SYR
