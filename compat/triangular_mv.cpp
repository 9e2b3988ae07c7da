// triangular_mv.cpp: the standard triangular matrix-vector routines (s, d, c, z) through the
// Fortran interface and CBLAS: the products x := op(A) x (?trmv, ?tbmv, ?tpmv) and the solves
// op(A) x = b (?trsv, ?tbsv, ?tpsv) on full, band and packed storage, column-major, checked in
// the reference's order, then one call of the native triangular kernels on the transposed
// operand (the column-major A is the row-major A^T).
#include "free_order.hpp"
#include "standard_abi.hpp"
#include "triangular_ops.hpp"

namespace tarn::compat {
namespace {

enum class storage { full, band, packed };

// The column-major problem as the native row-major one of A^T: the triangle changes side, 'N'
// becomes the transposed product (A x = (A^T)^T x) and 'T' the plain one; 'C' is A^H x =
// conj(A^T) x, a conjugated product without transposition. conj_a conjugates A on top of a
// checked 'N' (a row-major CblasConjTrans call, which the reference maps onto 'N' with x
// conjugated around it): then the native product is transposed and conjugated. The solves
// divide by Smith's method, as the reference's compiled Fortran does, so that diagonals of any
// magnitude give the reference's finite quotients.
tri::form native_form(char uplo, char trans, char diag, bool conj_a) {
  return tri::form{!is(uplo, 'U'), is(trans, 'N'), is(trans, 'C') || conj_a, is(diag, 'U'), true};
}

// The kernels behind the three storages, x given by its element 0 and signed increment. These
// are the only places that know the native layouts:
// - full: the native band form with the widest band, A^T row-major with the same ld;
// - band: the compressed band (a(i, j) at row ku + i - j of column j) seen as A^T is a dense
//   row-major array with leading dimension lda - 1 from A + ku, of which the kernels touch only
//   the band (ku = k for an upper band, 0 for a lower one);
// - packed: column-major packed upper is the native row-packed lower of A^T and vice versa.
template <bool Solve, class T>
void run_full(tri::form f, blas_int n, const real_t<T> *a, blas_int lda, real_t<T> *x, blas_int incx) {
  const auto &ops = tri::triangular<T>();
  (Solve ? ops.band_solve_as : ops.band_product_as)(f, std::size_t(n), std::size_t(n - 1), a,
                                                    std::ptrdiff_t(lda), x, std::ptrdiff_t(incx));
}
template <bool Solve, class T>
void run_band(tri::form f, blas_int n, blas_int k, const real_t<T> *a, blas_int lda, real_t<T> *x,
              blas_int incx) {
  const auto &ops = tri::triangular<T>();
  const std::ptrdiff_t ku = f.upper ? 0 : std::ptrdiff_t(k);  // f.upper: A^T upper, A lower
  (Solve ? ops.band_solve_as : ops.band_product_as)(f, std::size_t(n), std::size_t(k), a + ku * width<T>,
                                                    std::ptrdiff_t(lda) - 1, x, std::ptrdiff_t(incx));
}
template <bool Solve, class T>
void run_packed(tri::form f, blas_int n, const real_t<T> *ap, real_t<T> *x, blas_int incx) {
  const auto &ops = tri::triangular<T>();
  (Solve ? ops.packed_solve_as : ops.packed_product_as)(f, std::size_t(n), ap, x, std::ptrdiff_t(incx));
}

// The real solves on the free-order kernels (free_order.hpp), which take the matrix M of
// M x = b by its strides: the column-major A itself for 'N', its transpose (strides exchanged,
// the triangle on the other side) for 'T' and 'C'. A band is the dense view of the standard's
// compressed columns (strides 1 and lda - 1 from A + k for an upper band, from A for a lower
// one); packed columns are lines of M for 'N' and rows of M otherwise.
template <class T, storage S>
void free_order_solve(bool lower, bool notrans, bool unit, blas_int n, blas_int k, const real_t<T> *a,
                      blas_int lda, real_t<T> *x0, blas_int incx) {
  const std::size_t un = std::size_t(n);
  const std::ptrdiff_t inc = incx, ld = lda;
  const bool m_lower = notrans ? lower : !lower;
  if constexpr (S == storage::full) {
    free_order::trsv<T>(m_lower, false, unit, un, a, notrans ? 1 : ld, notrans ? ld : 1, x0, inc);
  } else if constexpr (S == storage::band) {
    const real_t<T> *a0 = lower ? a : a + k;
    free_order::tbsv<T>(m_lower, false, unit, un, std::size_t(k), a0, notrans ? 1 : ld - 1,
                        notrans ? ld - 1 : 1, x0, inc);
  } else {
    free_order::tpsv<T>(m_lower, notrans, false, unit, un, a, x0, inc);
  }
}

// The checks of the reference in its order, the quick return for n = 0, then the kernel. k and
// lda are used only by the storages that have them.
template <class T, storage S, bool Solve>
void triangular_core(const routine &r, char uplo, char trans, char diag, bool conj_a, blas_int n, blas_int k,
                     const real_t<T> *a, blas_int lda, real_t<T> *x, blas_int incx) {
  blas_int info = 0;
  if (!is(uplo, 'U') && !is(uplo, 'L')) {
    info = 1;
  } else if (!is(trans, 'N') && !is(trans, 'T') && !is(trans, 'C')) {
    info = 2;
  } else if (!is(diag, 'U') && !is(diag, 'N')) {
    info = 3;
  } else if (n < 0) {
    info = 4;
  } else if (S == storage::band && k < 0) {
    info = 5;
  } else if (S == storage::full && lda < max1(n)) {
    info = 6;
  } else if (S == storage::band && lda <= k) {  // lda < k + 1
    info = 7;
  } else if (incx == 0) {
    info = S == storage::full ? 8 : S == storage::band ? 9 : 7;
  }
  if (info != 0) return fail(r, info);
  if (n == 0) return;
  real_t<T> *x0 = first(x, n, incx, width<T>);
  if constexpr (Solve && !is_complex_v<T>) {
    // Real solves take the free-order kernels: blocked, vectorised, the same bits on every CPU.
    // (The complex ones stay on the native substitution, which divides by Smith's method.)
    return free_order_solve<T, S>(!is(uplo, 'U'), is(trans, 'N'), is(diag, 'U'), n, k, a, lda, x0, incx);
  }
  const tri::form f = native_form(uplo, trans, diag, conj_a);
  if constexpr (S == storage::full) {
    run_full<Solve, T>(f, n, a, lda, x0, incx);
  } else if constexpr (S == storage::band) {
    run_band<Solve, T>(f, n, k, a, lda, x0, incx);
  } else {
    run_packed<Solve, T>(f, n, a, x0, incx);
  }
}

// CBLAS: a row-major A is the column-major A^T, so the call becomes the column-major one with
// the triangle on the other side and 'N' and 'T' exchanged, CblasConjTrans becoming 'N' on the
// conjugated matrix; the options are checked first, with the reference's messages.
template <class T, storage S, bool Solve>
void cblas_triangular(const char *fname, const char *cname, CBLAS_LAYOUT layout, CBLAS_UPLO uplo,
                      CBLAS_TRANSPOSE trans, CBLAS_DIAG diag, blas_int n, blas_int k, const real_t<T> *a,
                      blas_int lda, real_t<T> *x, blas_int incx) {
  const bool row = layout == CblasRowMajor;
  const routine r = cblas_routine(fname, cname, row);
  if (!row && layout != CblasColMajor) return cblas_report(r, 1, "Illegal layout setting, %d\n", int(layout));
  const char u = uplo_char(uplo), t = trans_char(trans), d = diag_char(diag);
  if (u == 0) return cblas_report(r, 2, "Illegal Uplo setting, %d\n", int(uplo));
  if (t == 0) return cblas_report(r, 3, "Illegal TransA setting, %d\n", int(trans));
  if (d == 0) return cblas_report(r, 4, "Illegal Diag setting, %d\n", int(diag));
  if (row)
    return triangular_core<T, S, Solve>(r, other_uplo(u), t == 'N' ? 'T' : 'N', d, t == 'C', n, k, a, lda, x,
                                        incx);
  triangular_core<T, S, Solve>(r, u, t, d, false, n, k, a, lda, x, incx);
}

}  // namespace
}  // namespace tarn::compat

using tarn::cdouble;
using tarn::cfloat;
using tarn::compat::storage;

// Fortran: every argument by reference; the hidden lengths of the option strings are not used.
// P: the precision's letter in capitals; op / OP: mv (product) or sv (solve), in the name's case.
#define TB_F_TRIANGULAR(p, P, T, op, OP, Solve)                                                             \
  TB_EXPORT void TB_F(p##tr##op)(const char *uplo, const char *trans, const char *diag, const blas_int *n,  \
                                 const tarn::real_t<T> *a, const blas_int *lda, tarn::real_t<T> *x,         \
                                 const blas_int *incx) {                                                    \
    tarn::compat::triangular_core<T, storage::full, Solve>(tarn::compat::fortran_routine(P "TR" OP " "),    \
                                                           *uplo, *trans, *diag, false, *n, 0, a, *lda, x,  \
                                                           *incx);                                          \
  }                                                                                                         \
  TB_EXPORT void TB_F(p##tb##op)(const char *uplo, const char *trans, const char *diag, const blas_int *n,  \
                                 const blas_int *k, const tarn::real_t<T> *a, const blas_int *lda,          \
                                 tarn::real_t<T> *x, const blas_int *incx) {                                \
    tarn::compat::triangular_core<T, storage::band, Solve>(tarn::compat::fortran_routine(P "TB" OP " "),    \
                                                           *uplo, *trans, *diag, false, *n, *k, a, *lda, x, \
                                                           *incx);                                          \
  }                                                                                                         \
  TB_EXPORT void TB_F(p##tp##op)(const char *uplo, const char *trans, const char *diag, const blas_int *n,  \
                                 const tarn::real_t<T> *ap, tarn::real_t<T> *x, const blas_int *incx) {     \
    tarn::compat::triangular_core<T, storage::packed, Solve>(                                               \
        tarn::compat::fortran_routine(P "TP" OP " "), *uplo, *trans, *diag, false, *n, 0, ap, 0, x, *incx); \
  }
#define TB_F_TRIANGULAR_ALL(p, P, T) \
  TB_F_TRIANGULAR(p, P, T, mv, "MV", false) TB_F_TRIANGULAR(p, P, T, sv, "SV", true)
TB_F_TRIANGULAR_ALL(s, "S", float)
TB_F_TRIANGULAR_ALL(d, "D", double)
TB_F_TRIANGULAR_ALL(c, "C", cfloat)
TB_F_TRIANGULAR_ALL(z, "Z", cdouble)
#undef TB_F_TRIANGULAR_ALL
#undef TB_F_TRIANGULAR

// The CBLAS prototypes of tarnblas/cblas.h: complex arrays as void pointers.
#define TB_C_TRIANGULAR(p, P, T, A, op, OP, Solve)                                                           \
  TB_EXPORT void TB_C(cblas_##p##tr##op)(CBLAS_LAYOUT layout, CBLAS_UPLO uplo, CBLAS_TRANSPOSE trans,        \
                                         CBLAS_DIAG diag, blas_int n, const A *a, blas_int lda, A *x,        \
                                         blas_int incx) {                                                    \
    using R = tarn::real_t<T>;                                                                               \
    tarn::compat::cblas_triangular<T, storage::full, Solve>(                                                 \
        P "TR" OP " ", "cblas_" #p "tr" #op, layout, uplo, trans, diag, n, 0, static_cast<const R *>(a),     \
        lda, static_cast<R *>(x), incx);                                                                     \
  }                                                                                                          \
  TB_EXPORT void TB_C(cblas_##p##tb##op)(CBLAS_LAYOUT layout, CBLAS_UPLO uplo, CBLAS_TRANSPOSE trans,        \
                                         CBLAS_DIAG diag, blas_int n, blas_int k, const A *a, blas_int lda,  \
                                         A *x, blas_int incx) {                                              \
    using R = tarn::real_t<T>;                                                                               \
    tarn::compat::cblas_triangular<T, storage::band, Solve>(                                                 \
        P "TB" OP " ", "cblas_" #p "tb" #op, layout, uplo, trans, diag, n, k, static_cast<const R *>(a),     \
        lda, static_cast<R *>(x), incx);                                                                     \
  }                                                                                                          \
  TB_EXPORT void TB_C(cblas_##p##tp##op)(CBLAS_LAYOUT layout, CBLAS_UPLO uplo, CBLAS_TRANSPOSE trans,        \
                                         CBLAS_DIAG diag, blas_int n, const A *ap, A *x, blas_int incx) {    \
    using R = tarn::real_t<T>;                                                                               \
    tarn::compat::cblas_triangular<T, storage::packed, Solve>(                                               \
        P "TP" OP " ", "cblas_" #p "tp" #op, layout, uplo, trans, diag, n, 0, static_cast<const R *>(ap), 0, \
        static_cast<R *>(x), incx);                                                                          \
  }
#define TB_C_TRIANGULAR_ALL(p, P, T, A) \
  TB_C_TRIANGULAR(p, P, T, A, mv, "MV", false) TB_C_TRIANGULAR(p, P, T, A, sv, "SV", true)
TB_C_TRIANGULAR_ALL(s, "S", float, float)
TB_C_TRIANGULAR_ALL(d, "D", double, double)
TB_C_TRIANGULAR_ALL(c, "C", cfloat, void)
TB_C_TRIANGULAR_ALL(z, "Z", cdouble, void)
#undef TB_C_TRIANGULAR_ALL
#undef TB_C_TRIANGULAR
