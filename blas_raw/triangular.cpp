// triangular.cpp: the raw triangular products (trmv, tbmv, tpmv) and solves (trsv, tbsv, tpsv)
// in all four precisions: shims onto the table of the active instruction set. The full-storage
// forms are the band forms with the widest band (K = N - 1; for N = 0 nothing is touched).
#include "tarnblas.h"
#include "triangular_ops.hpp"

using tarn::cdouble;
using tarn::cfloat;
using tarn::tri::triangular;

extern "C" {

// Expands to the six entry points of one precision: p is pasted into each name, T picks the kernel
// table through triangular<T>(), and R is the real type in which the arrays are passed. The table
// is fetched anew on every call and the arguments go on unchecked. trmv and trsv differ from tbmv
// and tbsv only in the K they pass, so a change to band_product or band_solve reaches both forms.
// For N = 4 they pass K = 3, the distance from the diagonal to the farthest corner. For N = 0 the
// unsigned N - 1 wraps to the largest size_t, so the band routines must not rely on K before they
// have dealt with N.
#define TARN_TRIANGULAR(p, T, R)                                                                             \
  void tarn_blas_raw_##p##tbmv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t N, size_t K, \
                               const R *A, int lda, R *X, int incX) {                                        \
    triangular<T>().band_product(Uplo, TransA, Diag, N, K, A, lda, X, incX);                                 \
  }                                                                                                          \
  void tarn_blas_raw_##p##trmv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t N,           \
                               const R *A, int lda, R *X, int incX) {                                        \
    triangular<T>().band_product(Uplo, TransA, Diag, N, N - 1, A, lda, X, incX);                             \
  }                                                                                                          \
  void tarn_blas_raw_##p##tpmv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t N,           \
                               const R *Ap, R *X, int incX) {                                                \
    triangular<T>().packed_product(Uplo, TransA, Diag, N, Ap, X, incX);                                      \
  }                                                                                                          \
  void tarn_blas_raw_##p##tbsv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t N, size_t K, \
                               const R *A, int lda, R *X, int incX) {                                        \
    triangular<T>().band_solve(Uplo, TransA, Diag, N, K, A, lda, X, incX);                                   \
  }                                                                                                          \
  void tarn_blas_raw_##p##trsv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t N,           \
                               const R *A, int lda, R *X, int incX) {                                        \
    triangular<T>().band_solve(Uplo, TransA, Diag, N, N - 1, A, lda, X, incX);                               \
  }                                                                                                          \
  void tarn_blas_raw_##p##tpsv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t N,           \
                               const R *Ap, R *X, int incX) {                                                \
    triangular<T>().packed_solve(Uplo, TransA, Diag, N, Ap, X, incX);                                        \
  }
// C linkage rules out overloading, so the precision letter has to be part of each name: s yields
// tarn_blas_raw_strmv, z yields tarn_blas_raw_ztrmv. In the complex lines T and R differ, since
// the table is chosen by cfloat or cdouble while callers pass plain float or double pointers.
TARN_TRIANGULAR(s, float, float)
TARN_TRIANGULAR(d, double, double)
TARN_TRIANGULAR(c, cfloat, float)
TARN_TRIANGULAR(z, cdouble, double)
#undef TARN_TRIANGULAR

}  // extern "C"
