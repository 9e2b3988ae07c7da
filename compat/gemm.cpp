// gemm.cpp: the standard general matrix-matrix product ?gemm (s, d, c, z) through the Fortran
// interface and CBLAS: C := alpha*op(A)*op(B) + beta*C, column-major, checked in the reference's
// order, then one call of the GEMM engine, which takes the column-major operands as strides.
#include "gemm/small_gemm.hpp"
#include "gemm_engine.hpp"
#include "level3_call.hpp"
#include "standard_abi.hpp"

namespace tarn::compat {
namespace {

// op(X) of a column-major array: element (i, j) of X at i + j*ld; 'T' and 'C' exchange the
// strides, 'C' conjugates as well.
template <class T>
gemm::operand<T> op(char trans, const real_t<T> *p, blas_int ld) {
  if (is(trans, 'N')) return {p, 1, std::ptrdiff_t(ld), false};
  return {p, std::ptrdiff_t(ld), 1, is_complex_v<T> && is(trans, 'C')};
}

template <class T>
__attribute__((always_inline)) inline void gemm_core(const routine &r, char transa, char transb, blas_int m,
                                                     blas_int n, blas_int k, T alpha, const real_t<T> *a,
                                                     blas_int lda, const real_t<T> *b, blas_int ldb, T beta,
                                                     real_t<T> *c, blas_int ldc) {
  const bool nota = is(transa, 'N'), notb = is(transb, 'N');
  const blas_int nrowa = nota ? m : k, nrowb = notb ? k : n;
  blas_int info = 0;
  if (!nota && !is(transa, 'C') && !is(transa, 'T')) {
    info = 1;
  } else if (!notb && !is(transb, 'C') && !is(transb, 'T')) {
    info = 2;
  } else if (m < 0) {
    info = 3;
  } else if (n < 0) {
    info = 4;
  } else if (k < 0) {
    info = 5;
  } else if (lda < max1(nrowa)) {
    info = 8;
  } else if (ldb < max1(nrowb)) {
    info = 10;
  } else if (ldc < max1(m)) {
    info = 13;
  }
  if (info != 0) return fail(r, info);
  if (m == 0 || n == 0 || ((alpha == zero<T>() || k == 0) && beta == one<T>())) return;
  // The work as the engine counts it for its team: real multiply-adds, a complex one four.
  const double madds = double(m) * double(n) * double(k) * (is_complex_v<T> ? 4 : 1);
  level3_call(
      madds, [&]() __attribute__((always_inline)) {
        if (beta == zero<T>() && (alpha == zero<T>() || k == 0)) {
          zero_matrix<T>(m, n, c, ldc);
          return;
        }
        // beta = 0 assigns the product: the engine does so without a pass over C first where it can.
        // A small product goes from here straight to its kernel.
        gemm::gemm_beta_zero_assigns_small_first<T>(std::size_t(m), std::size_t(n), std::size_t(k), alpha,
                                                    op<T>(transa, a, lda), op<T>(transb, b, ldb), beta, c, 1,
                                                    std::ptrdiff_t(ldc));
      });
}

// Fortran: every argument by reference; the hidden lengths of the option strings are not used.
template <class T>
void fortran_gemm(const char *fname, const char *transa, const char *transb, const blas_int *m,
                  const blas_int *n, const blas_int *k, const void *alpha, const real_t<T> *a,
                  const blas_int *lda, const real_t<T> *b, const blas_int *ldb, const void *beta,
                  real_t<T> *c, const blas_int *ldc) {
  gemm_core<T>(fortran_routine(fname), *transa, *transb, *m, *n, *k, scalar<T>(alpha), a, *lda, b, *ldb,
               scalar<T>(beta), c, *ldc);
}

// CBLAS: a row-major product is the column-major one of the transposes, C^T = op(B)^T op(A)^T,
// with the operands, their options and M, N exchanged (as the reference maps it, so failed
// checks are reported alike).
template <class T>
void cblas_gemm(const char *fname, const char *cname, CBLAS_LAYOUT layout, CBLAS_TRANSPOSE ta,
                CBLAS_TRANSPOSE tb, blas_int m, blas_int n, blas_int k, T alpha, const real_t<T> *a,
                blas_int lda, const real_t<T> *b, blas_int ldb, T beta, real_t<T> *c, blas_int ldc) {
  const bool row = layout == CblasRowMajor;
  const routine r = cblas_routine(fname, cname, row);
  if (!row && layout != CblasColMajor) return cblas_report(r, 1, "Illegal layout setting, %d\n", int(layout));
  const char ca = trans_char(ta), cb = trans_char(tb);
  if (ca == 0) return cblas_report(r, 2, "Illegal TransA setting, %d\n", int(ta));
  if (cb == 0) return cblas_report(r, 3, "Illegal TransB setting, %d\n", int(tb));
  if (row) return gemm_core<T>(r, cb, ca, n, m, k, alpha, b, ldb, a, lda, beta, c, ldc);
  gemm_core<T>(r, ca, cb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
}

}  // namespace
}  // namespace tarn::compat

using tarn::cdouble;
using tarn::cfloat;
using tarn::compat::scalar;

#define TB_GEMM(p, T, S, NAME)                                                                               \
  TB_EXPORT void TB_F(p##gemm)(const char *transa, const char *transb, const blas_int *m, const blas_int *n, \
                               const blas_int *k, const S *alpha, const tarn::real_t<T> *a,                  \
                               const blas_int *lda, const tarn::real_t<T> *b, const blas_int *ldb,           \
                               const S *beta, tarn::real_t<T> *c, const blas_int *ldc) {                     \
    tarn::compat::fortran_gemm<T>(NAME, transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);       \
  }
TB_GEMM(s, float, float, "SGEMM ")
TB_GEMM(d, double, double, "DGEMM ")
TB_GEMM(c, cfloat, void, "CGEMM ")
TB_GEMM(z, cdouble, void, "ZGEMM ")
#undef TB_GEMM

// The CBLAS prototypes of tarnblas/cblas.h: complex arrays as void pointers.
#define TB_CBLAS_GEMM(p, T, A, S, ALPHA, BETA, NAME)                                                         \
  TB_EXPORT void TB_C(cblas_##p##gemm)(CBLAS_LAYOUT layout, CBLAS_TRANSPOSE ta, CBLAS_TRANSPOSE tb,          \
                                       blas_int m, blas_int n, blas_int k, S alpha, const A *a,              \
                                       blas_int lda, const A *b, blas_int ldb, S beta, A *c, blas_int ldc) { \
    using R = tarn::real_t<T>;                                                                               \
    tarn::compat::cblas_gemm<T>(NAME, "cblas_" #p "gemm", layout, ta, tb, m, n, k, ALPHA,                    \
                                static_cast<const R *>(a), lda, static_cast<const R *>(b), ldb, BETA,        \
                                static_cast<R *>(c), ldc);                                                   \
  }
TB_CBLAS_GEMM(s, float, float, float, alpha, beta, "SGEMM ")
TB_CBLAS_GEMM(d, double, double, double, alpha, beta, "DGEMM ")
TB_CBLAS_GEMM(c, cfloat, void, const void *, scalar<cfloat>(alpha), scalar<cfloat>(beta), "CGEMM ")
TB_CBLAS_GEMM(z, cdouble, void, const void *, scalar<cdouble>(alpha), scalar<cdouble>(beta), "ZGEMM ")
#undef TB_CBLAS_GEMM
