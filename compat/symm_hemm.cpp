// symm_hemm.cpp: the standard symmetric and Hermitian matrix-matrix products ?symm (s, d, c, z)
// and ?hemm (c, z) through the Fortran interface and CBLAS: C := alpha*A*B + beta*C (side 'L')
// or alpha*B*A + beta*C, A given by one triangle, column-major, checked in the reference's
// order, then one call of the level-3 driver on the column-major strides.
#include "level3_call.hpp"
#include "level3_drivers.hpp"
#include "standard_abi.hpp"

namespace tarn::compat {
namespace {

template <class T, bool Herm>
void symm_core(const routine &r, char side, char uplo, blas_int m, blas_int n, T alpha, const real_t<T> *a,
               blas_int lda, const real_t<T> *b, blas_int ldb, T beta, real_t<T> *c, blas_int ldc) {
  const bool left = is(side, 'L'), upper = is(uplo, 'U');
  const blas_int nrowa = left ? m : n;
  blas_int info = 0;
  if (!left && !is(side, 'R')) {
    info = 1;
  } else if (!upper && !is(uplo, 'L')) {
    info = 2;
  } else if (m < 0) {
    info = 3;
  } else if (n < 0) {
    info = 4;
  } else if (lda < max1(nrowa)) {
    info = 7;
  } else if (ldb < max1(m)) {
    info = 9;
  } else if (ldc < max1(m)) {
    info = 12;
  }
  if (info != 0) return fail(r, info);
  if (m == 0 || n == 0 || (alpha == zero<T>() && beta == one<T>())) return;
  level3_call([&] {
    // beta = 0 assigns: the engine sets C to the product, or to zero with alpha = 0 (A and B
    // then unread), without a pass of its own.
    const gemm::scoped_beta_zero_assigns assign;
    l3::symm<T, Herm>(left, upper, std::size_t(m), std::size_t(n), alpha, {a, 1, std::ptrdiff_t(lda), false},
                      {b, 1, std::ptrdiff_t(ldb), false}, beta, {c, 1, std::ptrdiff_t(ldc)});
  });
}

template <class T, bool Herm>
void fortran_symm(const char *fname, const char *side, const char *uplo, const blas_int *m, const blas_int *n,
                  const void *alpha, const real_t<T> *a, const blas_int *lda, const real_t<T> *b,
                  const blas_int *ldb, const void *beta, real_t<T> *c, const blas_int *ldc) {
  symm_core<T, Herm>(fortran_routine(fname), *side, *uplo, *m, *n, scalar<T>(alpha), a, *lda, b, *ldb,
                     scalar<T>(beta), c, *ldc);
}

// CBLAS: a row-major C = A*B is the column-major C^T = B^T*A^T, A^T being the matrix of the other
// triangle (for Hermitian A, A^T = conj(A) is Hermitian again, given by that triangle): the side
// and the triangle change, M and N are exchanged, as the reference maps it.
template <class T, bool Herm>
void cblas_symm(const char *fname, const char *cname, CBLAS_LAYOUT layout, CBLAS_SIDE side, CBLAS_UPLO uplo,
                blas_int m, blas_int n, T alpha, const real_t<T> *a, blas_int lda, const real_t<T> *b,
                blas_int ldb, T beta, real_t<T> *c, blas_int ldc) {
  const bool row = layout == CblasRowMajor;
  const routine r = cblas_routine(fname, cname, row);
  if (!row && layout != CblasColMajor) return cblas_report(r, 1, "Illegal layout setting, %d\n", int(layout));
  const char s = side_char(side), u = uplo_char(uplo);
  if (s == 0) return cblas_report(r, 2, "Illegal Side setting, %d\n", int(side));
  if (u == 0) return cblas_report(r, 3, "Illegal Uplo setting, %d\n", int(uplo));
  if (row)
    return symm_core<T, Herm>(r, other_side(s), other_uplo(u), n, m, alpha, a, lda, b, ldb, beta, c, ldc);
  symm_core<T, Herm>(r, s, u, m, n, alpha, a, lda, b, ldb, beta, c, ldc);
}

}  // namespace
}  // namespace tarn::compat

using tarn::cdouble;
using tarn::cfloat;
using tarn::compat::scalar;

#define TB_SYMM(name, T, H, S, NAME)                                                                  \
  TB_EXPORT void TB_F(name)(const char *side, const char *uplo, const blas_int *m, const blas_int *n, \
                            const S *alpha, const tarn::real_t<T> *a, const blas_int *lda,            \
                            const tarn::real_t<T> *b, const blas_int *ldb, const S *beta,             \
                            tarn::real_t<T> *c, const blas_int *ldc) {                                \
    tarn::compat::fortran_symm<T, H>(NAME, side, uplo, m, n, alpha, a, lda, b, ldb, beta, c, ldc);    \
  }
TB_SYMM(ssymm, float, false, float, "SSYMM ")
TB_SYMM(dsymm, double, false, double, "DSYMM ")
TB_SYMM(csymm, cfloat, false, void, "CSYMM ")
TB_SYMM(zsymm, cdouble, false, void, "ZSYMM ")
TB_SYMM(chemm, cfloat, true, void, "CHEMM ")
TB_SYMM(zhemm, cdouble, true, void, "ZHEMM ")
#undef TB_SYMM

#define TB_CBLAS_SYMM(name, T, H, A, S, ALPHA, BETA, NAME)                                                   \
  TB_EXPORT void TB_C(cblas_##name)(CBLAS_LAYOUT layout, CBLAS_SIDE side, CBLAS_UPLO uplo, blas_int m,       \
                                    blas_int n, S alpha, const A *a, blas_int lda, const A *b, blas_int ldb, \
                                    S beta, A *c, blas_int ldc) {                                            \
    using R = tarn::real_t<T>;                                                                               \
    tarn::compat::cblas_symm<T, H>(NAME, "cblas_" #name, layout, side, uplo, m, n, ALPHA,                    \
                                   static_cast<const R *>(a), lda, static_cast<const R *>(b), ldb, BETA,     \
                                   static_cast<R *>(c), ldc);                                                \
  }
TB_CBLAS_SYMM(ssymm, float, false, float, float, alpha, beta, "SSYMM ")
TB_CBLAS_SYMM(dsymm, double, false, double, double, alpha, beta, "DSYMM ")
TB_CBLAS_SYMM(csymm, cfloat, false, void, const void *, scalar<cfloat>(alpha), scalar<cfloat>(beta), "CSYMM ")
TB_CBLAS_SYMM(zsymm, cdouble, false, void, const void *, scalar<cdouble>(alpha), scalar<cdouble>(beta),
              "ZSYMM ")
TB_CBLAS_SYMM(chemm, cfloat, true, void, const void *, scalar<cfloat>(alpha), scalar<cfloat>(beta), "CHEMM ")
TB_CBLAS_SYMM(zhemm, cdouble, true, void, const void *, scalar<cdouble>(alpha), scalar<cdouble>(beta),
              "ZHEMM ")
#undef TB_CBLAS_SYMM
