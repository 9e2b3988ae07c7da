// symm_hemm.cpp: the symmetric and Hermitian matrix-matrix products (ssymm, dsymm, csymm, zsymm,
// chemm, zhemm): C := alpha*A*B + beta*C (Side Left) or alpha*B*A + beta*C, with A given by one
// triangle. One GEMM engine call whose packing reads A's stored triangle and mirrors it.
#include "level3_support.hpp"
#include "tarnblas.h"

namespace tarn {
namespace {

using l3::matref;
using l3::operand;

template <class T, bool Herm>
void symm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, std::size_t M, std::size_t N, T alpha, const real_t<T> *A,
          int lda, const real_t<T> *B, int ldb, T beta, real_t<T> *C, int ldc) {
  if (M == 0 || N == 0) return;
  if (alpha == zero<T>() && beta == one<T>()) return;
  const matref<T> c{C, ldc, 1};
  const operand<T> b{B, ldb, 1, false};
  if (alpha == zero<T>()) {
    // Only the scaling: an engine call with no inner dimension.
    gemm::gemm<T>(M, N, 0, alpha, b, b, beta, C, ldc, 1);
    return;
  }
  // A is read through its stored triangle by the engine's packing (mirrored, and conjugated
  // when Hermitian, on the other side of the diagonal).
  const operand<T> a{A, lda, 1, false, Uplo == CblasUpper ? gemm::stored::upper : gemm::stored::lower, Herm};
  if (Side == CblasLeft) {
    l3::gemm_into<T>(M, N, M, alpha, a, b, beta, c);
  } else {
    l3::gemm_into<T>(M, N, N, alpha, b, a, beta, c);
  }
}

}  // namespace
}  // namespace tarn

using tarn::cdouble;
using tarn::cfloat;
using tarn::load_scalar;

extern "C" {

TARNBLAS_API void tarn_blas_raw_ssymm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, size_t M, size_t N, float alpha,
                                      const float *A, int lda, const float *B, int ldb, float beta, float *C,
                                      int ldc) {
  tarn::symm<float, false>(Side, Uplo, M, N, alpha, A, lda, B, ldb, beta, C, ldc);
}
TARNBLAS_API void tarn_blas_raw_dsymm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, size_t M, size_t N, double alpha,
                                      const double *A, int lda, const double *B, int ldb, double beta,
                                      double *C, int ldc) {
  tarn::symm<double, false>(Side, Uplo, M, N, alpha, A, lda, B, ldb, beta, C, ldc);
}
TARNBLAS_API void tarn_blas_raw_csymm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, size_t M, size_t N,
                                      const tarn_cplx_c *alpha, const float *A, int lda, const float *B,
                                      int ldb, const tarn_cplx_c *beta, float *C, int ldc) {
  tarn::symm<cfloat, false>(Side, Uplo, M, N, load_scalar<float>(alpha), A, lda, B, ldb,
                            load_scalar<float>(beta), C, ldc);
}
TARNBLAS_API void tarn_blas_raw_zsymm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, size_t M, size_t N,
                                      const tarn_cplx_z *alpha, const double *A, int lda, const double *B,
                                      int ldb, const tarn_cplx_z *beta, double *C, int ldc) {
  tarn::symm<cdouble, false>(Side, Uplo, M, N, load_scalar<double>(alpha), A, lda, B, ldb,
                             load_scalar<double>(beta), C, ldc);
}
TARNBLAS_API void tarn_blas_raw_chemm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, size_t M, size_t N,
                                      const tarn_cplx_c *alpha, const float *A, int lda, const float *B,
                                      int ldb, const tarn_cplx_c *beta, float *C, int ldc) {
  tarn::symm<cfloat, true>(Side, Uplo, M, N, load_scalar<float>(alpha), A, lda, B, ldb,
                           load_scalar<float>(beta), C, ldc);
}
TARNBLAS_API void tarn_blas_raw_zhemm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, size_t M, size_t N,
                                      const tarn_cplx_z *alpha, const double *A, int lda, const double *B,
                                      int ldb, const tarn_cplx_z *beta, double *C, int ldc) {
  tarn::symm<cdouble, true>(Side, Uplo, M, N, load_scalar<double>(alpha), A, lda, B, ldb,
                            load_scalar<double>(beta), C, ldc);
}

}  // extern "C"
