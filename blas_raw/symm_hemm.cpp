// symm_hemm.cpp: the symmetric and Hermitian matrix-matrix products (ssymm, dsymm, csymm, zsymm,
// chemm, zhemm): C := alpha*A*B + beta*C (Side Left) or alpha*B*A + beta*C, with A given by one
// triangle. One GEMM engine call whose packing reads A's stored triangle and mirrors it.
#include "level3_drivers.hpp"
#include "tarnblas.h"

namespace tarn::l3 {

template <class T, bool Herm>
void symm(bool left, bool upper, std::size_t M, std::size_t N, T alpha, operand<T> A, operand<T> B, T beta,
          matref<T> C) {
  if (M == 0 || N == 0) return;
  if (alpha == zero<T>() && beta == one<T>()) return;
  if (alpha == zero<T>()) {
    // Only the scaling: an engine call with no inner dimension, or zeros where beta assigns.
    if (beta_assigns_zero(beta)) {
      for (std::size_t i = 0; i < M; ++i)
        for (std::size_t j = 0; j < N; ++j) C.store(i, j, zero<T>());
    } else {
      gemm::gemm<T>(M, N, 0, alpha, B, B, beta, C.p, C.rs, C.cs);
    }
    return;
  }
  // A is read through its stored triangle by the engine's packing (mirrored, and conjugated
  // when Hermitian, on the other side of the diagonal).
  A.tri = upper ? gemm::stored::upper : gemm::stored::lower;
  A.herm = Herm;
  if (left) {
    gemm_into<T>(M, N, M, alpha, A, B, beta, C);
  } else {
    gemm_into<T>(M, N, N, alpha, B, A, beta, C);
  }
}

#define TARN_SYMM_INSTANTIATE(T, H) \
  template void symm<T, H>(bool, bool, std::size_t, std::size_t, T, operand<T>, operand<T>, T, matref<T>);
TARN_SYMM_INSTANTIATE(float, false)
TARN_SYMM_INSTANTIATE(double, false)
TARN_SYMM_INSTANTIATE(cfloat, false)
TARN_SYMM_INSTANTIATE(cdouble, false)
TARN_SYMM_INSTANTIATE(cfloat, true)
TARN_SYMM_INSTANTIATE(cdouble, true)
#undef TARN_SYMM_INSTANTIATE

}  // namespace tarn::l3

namespace {

// The native row-major call: element (i, j) at i*ld + j.
template <class T, bool Herm>
void symm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, std::size_t M, std::size_t N, T alpha, const tarn::real_t<T> *A,
          int lda, const tarn::real_t<T> *B, int ldb, T beta, tarn::real_t<T> *C, int ldc) {
  tarn::l3::symm<T, Herm>(Side == CblasLeft, Uplo == CblasUpper, M, N, alpha, {A, lda, 1, false},
                          {B, ldb, 1, false}, beta, {C, ldc, 1});
}

}  // namespace

using tarn::cdouble;
using tarn::cfloat;
using tarn::load_scalar;

extern "C" {

TARNBLAS_API void tarn_blas_raw_ssymm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, size_t M, size_t N, float alpha,
                                      const float *A, int lda, const float *B, int ldb, float beta, float *C,
                                      int ldc) {
  symm<float, false>(Side, Uplo, M, N, alpha, A, lda, B, ldb, beta, C, ldc);
}
TARNBLAS_API void tarn_blas_raw_dsymm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, size_t M, size_t N, double alpha,
                                      const double *A, int lda, const double *B, int ldb, double beta,
                                      double *C, int ldc) {
  symm<double, false>(Side, Uplo, M, N, alpha, A, lda, B, ldb, beta, C, ldc);
}
TARNBLAS_API void tarn_blas_raw_csymm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, size_t M, size_t N,
                                      const tarn_cplx_c *alpha, const float *A, int lda, const float *B,
                                      int ldb, const tarn_cplx_c *beta, float *C, int ldc) {
  symm<cfloat, false>(Side, Uplo, M, N, load_scalar<float>(alpha), A, lda, B, ldb, load_scalar<float>(beta),
                      C, ldc);
}
TARNBLAS_API void tarn_blas_raw_zsymm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, size_t M, size_t N,
                                      const tarn_cplx_z *alpha, const double *A, int lda, const double *B,
                                      int ldb, const tarn_cplx_z *beta, double *C, int ldc) {
  symm<cdouble, false>(Side, Uplo, M, N, load_scalar<double>(alpha), A, lda, B, ldb,
                       load_scalar<double>(beta), C, ldc);
}
TARNBLAS_API void tarn_blas_raw_chemm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, size_t M, size_t N,
                                      const tarn_cplx_c *alpha, const float *A, int lda, const float *B,
                                      int ldb, const tarn_cplx_c *beta, float *C, int ldc) {
  symm<cfloat, true>(Side, Uplo, M, N, load_scalar<float>(alpha), A, lda, B, ldb, load_scalar<float>(beta), C,
                     ldc);
}
TARNBLAS_API void tarn_blas_raw_zhemm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, size_t M, size_t N,
                                      const tarn_cplx_z *alpha, const double *A, int lda, const double *B,
                                      int ldb, const tarn_cplx_z *beta, double *C, int ldc) {
  symm<cdouble, true>(Side, Uplo, M, N, load_scalar<double>(alpha), A, lda, B, ldb, load_scalar<double>(beta),
                      C, ldc);
}

}  // extern "C"
