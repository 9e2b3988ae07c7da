// gemm.cpp: the raw gemm entry points: map the row-major arrays and the CBLAS transpose
// selectors onto the strided operands of the GEMM engine.
#include "gemm_engine.hpp"
#include "tarnblas.h"

namespace {

using tarn::real_t;

// op(X) of a row-major array: X itself for CblasNoTrans, its transpose for any other value,
// conjugated as well for complex data and exactly CblasConjTrans.
template <class T>
tarn::gemm::operand<T> op(CBLAS_TRANSPOSE trans, const real_t<T> *p, int ld) {
  const bool no_trans = trans == CblasNoTrans;
  const std::ptrdiff_t lead = ld;
  return {p, no_trans ? lead : 1, no_trans ? 1 : lead, tarn::is_complex_v<T> && trans == CblasConjTrans};
}

// Complex scalars come by pointer and are read only when there is something to compute.
template <class T>
T scalar(T x) {
  return x;
}
template <class T>
T scalar(const void *p) {
  return tarn::load_scalar<real_t<T>>(p);
}

template <class T, class S>
void gemm(CBLAS_TRANSPOSE TransA, CBLAS_TRANSPOSE TransB, size_t M, size_t N, size_t K, S alpha,
          const real_t<T> *A, int lda, const real_t<T> *B, int ldb, S beta, real_t<T> *C, int ldc) {
  if (M == 0 || N == 0) return;
  tarn::gemm::gemm<T>(M, N, K, scalar<T>(alpha), op<T>(TransA, A, lda), op<T>(TransB, B, ldb),
                      scalar<T>(beta), C, ldc, 1);
}

}  // namespace

extern "C" {

TARNBLAS_API void tarn_blas_raw_sgemm(CBLAS_TRANSPOSE TransA, CBLAS_TRANSPOSE TransB, size_t M, size_t N,
                                      size_t K, float alpha, const float *A, int lda, const float *B, int ldb,
                                      float beta, float *C, int ldc) {
  gemm<float, float>(TransA, TransB, M, N, K, alpha, A, lda, B, ldb, beta, C, ldc);
}
TARNBLAS_API void tarn_blas_raw_dgemm(CBLAS_TRANSPOSE TransA, CBLAS_TRANSPOSE TransB, size_t M, size_t N,
                                      size_t K, double alpha, const double *A, int lda, const double *B,
                                      int ldb, double beta, double *C, int ldc) {
  gemm<double, double>(TransA, TransB, M, N, K, alpha, A, lda, B, ldb, beta, C, ldc);
}
TARNBLAS_API void tarn_blas_raw_cgemm(CBLAS_TRANSPOSE TransA, CBLAS_TRANSPOSE TransB, size_t M, size_t N,
                                      size_t K, const tarn_cplx_c *alpha, const float *A, int lda,
                                      const float *B, int ldb, const tarn_cplx_c *beta, float *C, int ldc) {
  gemm<tarn::cfloat, const void *>(TransA, TransB, M, N, K, alpha, A, lda, B, ldb, beta, C, ldc);
}
TARNBLAS_API void tarn_blas_raw_zgemm(CBLAS_TRANSPOSE TransA, CBLAS_TRANSPOSE TransB, size_t M, size_t N,
                                      size_t K, const tarn_cplx_z *alpha, const double *A, int lda,
                                      const double *B, int ldb, const tarn_cplx_z *beta, double *C, int ldc) {
  gemm<tarn::cdouble, const void *>(TransA, TransB, M, N, K, alpha, A, lda, B, ldb, beta, C, ldc);
}

}  // extern "C"
