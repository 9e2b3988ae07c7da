// tbsv_trsv.cpp: the triangular solves op(A) x = b with a dense band matrix (tbsv) and with a
// full triangle (trsv, which is the band solve with K = N - 1), all four precisions.
#include "tarnblas.h"
#include "triangular.hpp"

namespace tarn {
namespace {

// Plain forward or back substitution: no pivoting, no scaling, no test of the diagonal.
template <class T>
void tbsv(CBLAS_UPLO uplo, CBLAS_TRANSPOSE trans, CBLAS_DIAG diag, std::size_t N, std::size_t K,
          const real_t<T> *A, int lda, real_t<T> *X, int incX) {
  const tri::band_layout lay{tri::idx(lda), K, N};
  const tri::operands<T> op{A, X, tri::idx(incX) * width_v<T>};
  tri::with_conj<T>(trans, [&](auto conj) {
    tri::solve<T, decltype(conj)::value>(uplo == CblasUpper, trans != CblasNoTrans, diag != CblasNonUnit, N,
                                         lay, op);
  });
}

}  // namespace
}  // namespace tarn

using tarn::cdouble;
using tarn::cfloat;

extern "C" {

// The full-storage solves are the band solve with the widest band (K = N - 1).
#define TARN_TRIANGULAR_SOLVE(p, T, R)                                                                       \
  void tarn_blas_raw_##p##tbsv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t N, size_t K, \
                               const R *A, int lda, R *X, int incX) {                                        \
    tarn::tbsv<T>(Uplo, TransA, Diag, N, K, A, lda, X, incX);                                                \
  }                                                                                                          \
  void tarn_blas_raw_##p##trsv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t N,           \
                               const R *A, int lda, R *X, int incX) {                                        \
    tarn::tbsv<T>(Uplo, TransA, Diag, N, N - 1, A, lda, X, incX);                                            \
  }
TARN_TRIANGULAR_SOLVE(s, float, float)
TARN_TRIANGULAR_SOLVE(d, double, double)
TARN_TRIANGULAR_SOLVE(c, cfloat, float)
TARN_TRIANGULAR_SOLVE(z, cdouble, double)
#undef TARN_TRIANGULAR_SOLVE

}  // extern "C"
