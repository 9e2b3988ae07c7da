// trmm_trsm.cpp: the standard triangular matrix-matrix product and solve ?trmm and ?trsm (s, d,
// c, z) through the Fortran interface and CBLAS: B := alpha*op(A)*B or alpha*B*op(A), and the
// solution X of op(A)*X = alpha*B or X*op(A) = alpha*B over B; column-major, checked in the
// reference's order, then one call of the level-3 driver on the column-major strides.
#include "level3_call.hpp"
#include "level3_drivers.hpp"
#include "standard_abi.hpp"

namespace tarn::compat {
namespace {

enum class triangular_op { product, solve };

template <class T, triangular_op Op>
void triangular_core(const routine &r, char side, char uplo, char transa, char diag, blas_int m, blas_int n,
                     T alpha, const real_t<T> *a, blas_int lda, real_t<T> *b, blas_int ldb) {
  const bool left = is(side, 'L'), upper = is(uplo, 'U'), notrans = is(transa, 'N');
  const blas_int nrowa = left ? m : n;
  blas_int info = 0;
  if (!left && !is(side, 'R')) {
    info = 1;
  } else if (!upper && !is(uplo, 'L')) {
    info = 2;
  } else if (!notrans && !is(transa, 'T') && !is(transa, 'C')) {
    info = 3;
  } else if (!is(diag, 'U') && !is(diag, 'N')) {
    info = 4;
  } else if (m < 0) {
    info = 5;
  } else if (n < 0) {
    info = 6;
  } else if (lda < max1(nrowa)) {
    info = 9;
  } else if (ldb < max1(m)) {
    info = 11;
  }
  if (info != 0) return fail(r, info);
  if (m == 0 || n == 0) return;
  level3_call([&] {
    // alpha = 0 assigns zero to B, A unread.
    if (alpha == zero<T>()) return zero_matrix<T>(m, n, b, ldb);
    // smith: the solve's complex quotients by Smith's method, as the reference divides;
    // split_rhs: a large solve or product deals its right-hand sides out to the call's threads.
    const bool conj = is_complex_v<T> && is(transa, 'C');
    const l3::triangle_options o{left, upper, !notrans, conj, is(diag, 'U'), true, true};
    const l3::operand<T> at{a, 1, std::ptrdiff_t(lda), false};
    const l3::matref<T> bt{b, 1, std::ptrdiff_t(ldb)};
    if constexpr (Op == triangular_op::product) {
      l3::trmm<T>(o, std::size_t(m), std::size_t(n), alpha, at, bt);
    } else {
      l3::trsm<T>(o, std::size_t(m), std::size_t(n), alpha, at, bt);
    }
  });
}

template <class T, triangular_op Op>
void fortran_triangular(const char *fname, const char *side, const char *uplo, const char *transa,
                        const char *diag, const blas_int *m, const blas_int *n, const void *alpha,
                        const real_t<T> *a, const blas_int *lda, real_t<T> *b, const blas_int *ldb) {
  triangular_core<T, Op>(fortran_routine(fname), *side, *uplo, *transa, *diag, *m, *n, scalar<T>(alpha), a,
                         *lda, b, *ldb);
}

// CBLAS: a row-major B is the column-major B^T, and op(A)*B transposed is B^T*op(A)^T with the
// column-major view of A holding A^T: the side and the triangle change, the transposition and
// the diagonal stay, M and N are exchanged, as the reference maps it.
template <class T, triangular_op Op>
void cblas_triangular(const char *fname, const char *cname, CBLAS_LAYOUT layout, CBLAS_SIDE side,
                      CBLAS_UPLO uplo, CBLAS_TRANSPOSE transa, CBLAS_DIAG diag, blas_int m, blas_int n,
                      T alpha, const real_t<T> *a, blas_int lda, real_t<T> *b, blas_int ldb) {
  const bool row = layout == CblasRowMajor;
  const routine r = cblas_routine(fname, cname, row);
  if (!row && layout != CblasColMajor) return cblas_report(r, 1, "Illegal layout setting, %d\n", int(layout));
  const char s = side_char(side), u = uplo_char(uplo), t = trans_char(transa), d = diag_char(diag);
  if (s == 0) return cblas_report(r, 2, "Illegal Side setting, %d\n", int(side));
  if (u == 0) return cblas_report(r, 3, "Illegal Uplo setting, %d\n", int(uplo));
  if (t == 0) return cblas_report(r, 4, "Illegal Trans setting, %d\n", int(transa));
  if (d == 0) return cblas_report(r, 5, "Illegal Diag setting, %d\n", int(diag));
  if (row) return triangular_core<T, Op>(r, other_side(s), other_uplo(u), t, d, n, m, alpha, a, lda, b, ldb);
  triangular_core<T, Op>(r, s, u, t, d, m, n, alpha, a, lda, b, ldb);
}

}  // namespace
}  // namespace tarn::compat

using tarn::cdouble;
using tarn::cfloat;
using tarn::compat::scalar;
using tarn::compat::triangular_op;

#define TB_TRIANGULAR(name, T, OP, S, NAME)                                                                 \
  TB_EXPORT void TB_F(name)(const char *side, const char *uplo, const char *transa, const char *diag,       \
                            const blas_int *m, const blas_int *n, const S *alpha, const tarn::real_t<T> *a, \
                            const blas_int *lda, tarn::real_t<T> *b, const blas_int *ldb) {                 \
    tarn::compat::fortran_triangular<T, triangular_op::OP>(NAME, side, uplo, transa, diag, m, n, alpha, a,  \
                                                           lda, b, ldb);                                    \
  }
TB_TRIANGULAR(strmm, float, product, float, "STRMM ")
TB_TRIANGULAR(dtrmm, double, product, double, "DTRMM ")
TB_TRIANGULAR(ctrmm, cfloat, product, void, "CTRMM ")
TB_TRIANGULAR(ztrmm, cdouble, product, void, "ZTRMM ")
TB_TRIANGULAR(strsm, float, solve, float, "STRSM ")
TB_TRIANGULAR(dtrsm, double, solve, double, "DTRSM ")
TB_TRIANGULAR(ctrsm, cfloat, solve, void, "CTRSM ")
TB_TRIANGULAR(ztrsm, cdouble, solve, void, "ZTRSM ")
#undef TB_TRIANGULAR

#define TB_CBLAS_TRIANGULAR(name, T, OP, A, S, ALPHA, NAME)                                                 \
  TB_EXPORT void TB_C(cblas_##name)(CBLAS_LAYOUT layout, CBLAS_SIDE side, CBLAS_UPLO uplo,                  \
                                    CBLAS_TRANSPOSE transa, CBLAS_DIAG diag, blas_int m, blas_int n,        \
                                    S alpha, const A *a, blas_int lda, A *b, blas_int ldb) {                \
    using R = tarn::real_t<T>;                                                                              \
    tarn::compat::cblas_triangular<T, triangular_op::OP>(NAME, "cblas_" #name, layout, side, uplo, transa,  \
                                                         diag, m, n, ALPHA, static_cast<const R *>(a), lda, \
                                                         static_cast<R *>(b), ldb);                         \
  }
TB_CBLAS_TRIANGULAR(strmm, float, product, float, float, alpha, "STRMM ")
TB_CBLAS_TRIANGULAR(dtrmm, double, product, double, double, alpha, "DTRMM ")
TB_CBLAS_TRIANGULAR(ctrmm, cfloat, product, void, const void *, scalar<cfloat>(alpha), "CTRMM ")
TB_CBLAS_TRIANGULAR(ztrmm, cdouble, product, void, const void *, scalar<cdouble>(alpha), "ZTRMM ")
TB_CBLAS_TRIANGULAR(strsm, float, solve, float, float, alpha, "STRSM ")
TB_CBLAS_TRIANGULAR(dtrsm, double, solve, double, double, alpha, "DTRSM ")
TB_CBLAS_TRIANGULAR(ctrsm, cfloat, solve, void, const void *, scalar<cfloat>(alpha), "CTRSM ")
TB_CBLAS_TRIANGULAR(ztrsm, cdouble, solve, void, const void *, scalar<cdouble>(alpha), "ZTRSM ")
#undef TB_CBLAS_TRIANGULAR
