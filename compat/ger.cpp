// ger.cpp: the standard general rank-1 updates through the Fortran interface and CBLAS:
// A := alpha*x*y^T + A (?ger for s, d; ?geru for c, z) and A := alpha*x*y^H + A (?gerc), A
// column-major, checked in the reference's order, then one native rank-1 walk over the rows of
// A^T (split over threads for a large A).
#include "level2_parts.hpp"
#include "rank_update_walks.hpp"
#include "standard_abi.hpp"

namespace tarn::compat {
namespace {

// The column-major m x n update A += alpha*op(x)*op(y)^T with conj_x / conj_y conjugating a
// vector (?gerc: conj_y; a row-major CBLAS ?gerc reaches here with its vectors exchanged and
// conj_x, as the reference maps it). A read by rows is B = A^T, n x m, and the update is
// B += alpha*op(y)*op(x)^T: the native walk with y along the rows (conjugated in the row
// factors) and x along the columns.
template <class T>
void ger_core(const routine &r, bool conj_x, bool conj_y, blas_int m, blas_int n, T alpha, const real_t<T> *x,
              blas_int incx, const real_t<T> *y, blas_int incy, real_t<T> *a, blas_int lda) {
  blas_int info = 0;
  if (m < 0) {
    info = 1;
  } else if (n < 0) {
    info = 2;
  } else if (incx == 0) {
    info = 5;
  } else if (incy == 0) {
    info = 7;
  } else if (lda < max1(m)) {
    info = 9;
  }
  if (info != 0) return fail(r, info);
  if (m == 0 || n == 0 || alpha == zero<T>()) return;
  constexpr std::ptrdiff_t W = width<T>;
  const real_t<T> *x0 = first(x, m, incx, W), *y0 = first(y, n, incy, W);
  // The reference leaves column j alone when y_j is zero (so an infinity or NaN in x does not
  // reach it): the native rows of those elements are skipped.
  update::walk_options opt;
  opt.skip_zero_rows = true;
  // The one call into the engine. A large matrix is updated by several threads, each taking a
  // range of the rows of A^T (columns of A, contiguous in memory); every element gets its own
  // update, so the parts give the bits of the whole.
  const auto rows = std::size_t(n), cols = std::size_t(m);
  const std::ptrdiff_t ld = lda;
  level2_parts(rows, rows * cols * sizeof(T), [&](std::size_t lo, std::size_t hi) {
    const real_t<T> *y_lo = y0 + std::ptrdiff_t(lo) * std::ptrdiff_t(incy) * W;
    real_t<T> *a_lo = a + std::ptrdiff_t(lo) * ld * W;
    if (is_complex_v<T> && conj_y)
      return update::ger<T, false, true>(hi - lo, cols, alpha, y_lo, incy, x0, incx, a_lo, ld, opt);
    if (is_complex_v<T> && conj_x)
      return update::ger<T, true, false>(hi - lo, cols, alpha, y_lo, incy, x0, incx, a_lo, ld, opt);
    update::ger<T, false, false>(hi - lo, cols, alpha, y_lo, incy, x0, incx, a_lo, ld, opt);
  });
}

template <class T>
void fortran_ger(const char *name, bool conj, const blas_int *m, const blas_int *n, const void *alpha,
                 const real_t<T> *x, const blas_int *incx, const real_t<T> *y, const blas_int *incy,
                 real_t<T> *a, const blas_int *lda) {
  ger_core<T>(fortran_routine(name), false, conj, *m, *n, scalar<T>(alpha), x, *incx, y, *incy, a, *lda);
}

// CBLAS: a row-major A is the column-major A^T, updated by alpha*y*x^T (?gerc: alpha*conj(y)*x^T),
// so the reference calls the column-major routine with M, N and the vectors exchanged.
template <class T>
void cblas_ger(const char *fname, const char *cname, bool conj, CBLAS_LAYOUT layout, blas_int m, blas_int n,
               T alpha, const real_t<T> *x, blas_int incx, const real_t<T> *y, blas_int incy, real_t<T> *a,
               blas_int lda) {
  const bool row = layout == CblasRowMajor;
  const routine r = cblas_routine(fname, cname, row);
  if (!row && layout != CblasColMajor) return cblas_report(r, 1, "Illegal layout setting, %d\n", int(layout));
  if (row) return ger_core<T>(r, conj, false, n, m, alpha, y, incy, x, incx, a, lda);
  ger_core<T>(r, false, conj, m, n, alpha, x, incx, y, incy, a, lda);
}

}  // namespace
}  // namespace tarn::compat

using tarn::cdouble;
using tarn::cfloat;
using tarn::compat::scalar;

#define TB_GER(name, T, CONJ, NAME)                                                                   \
  TB_EXPORT void TB_F(name)(const blas_int *m, const blas_int *n, const void *alpha,                  \
                            const tarn::real_t<T> *x, const blas_int *incx, const tarn::real_t<T> *y, \
                            const blas_int *incy, tarn::real_t<T> *a, const blas_int *lda) {          \
    tarn::compat::fortran_ger<T>(NAME, CONJ, m, n, alpha, x, incx, y, incy, a, lda);                  \
  }
TB_GER(sger, float, false, "SGER  ")
TB_GER(dger, double, false, "DGER  ")
TB_GER(cgeru, cfloat, false, "CGERU ")
TB_GER(zgeru, cdouble, false, "ZGERU ")
TB_GER(cgerc, cfloat, true, "CGERC ")
TB_GER(zgerc, cdouble, true, "ZGERC ")
#undef TB_GER

#define TB_CBLAS_GER(name, T, A, S, ALPHA, CONJ, NAME)                                                     \
  TB_EXPORT void TB_C(cblas_##name)(CBLAS_LAYOUT layout, blas_int m, blas_int n, S alpha, const A *x,      \
                                    blas_int incx, const A *y, blas_int incy, A *a, blas_int lda) {        \
    using R = tarn::real_t<T>;                                                                             \
    tarn::compat::cblas_ger<T>(NAME, "cblas_" #name, CONJ, layout, m, n, ALPHA, static_cast<const R *>(x), \
                               incx, static_cast<const R *>(y), incy, static_cast<R *>(a), lda);           \
  }
TB_CBLAS_GER(sger, float, float, float, alpha, false, "SGER  ")
TB_CBLAS_GER(dger, double, double, double, alpha, false, "DGER  ")
TB_CBLAS_GER(cgeru, cfloat, void, const void *, scalar<cfloat>(alpha), false, "CGERU ")
TB_CBLAS_GER(zgeru, cdouble, void, const void *, scalar<cdouble>(alpha), false, "ZGERU ")
TB_CBLAS_GER(cgerc, cfloat, void, const void *, scalar<cfloat>(alpha), true, "CGERC ")
TB_CBLAS_GER(zgerc, cdouble, void, const void *, scalar<cdouble>(alpha), true, "ZGERC ")
#undef TB_CBLAS_GER
