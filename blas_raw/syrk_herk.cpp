// syrk_herk.cpp: the symmetric and Hermitian rank-k updates (ssyrk, dsyrk, csyrk, zsyrk, cherk,
// zherk): C := alpha*op(A)*op(A)^T + beta*C (^H for herk) on the Uplo triangle of C, computed as
// GEMM engine calls on the rectangles of the triangle and small full diagonal blocks.
#include "level3_support.hpp"
#include "tarnblas.h"

namespace tarn {
namespace {

using l3::matref;
using l3::operand;

// syrk: any Trans other than NoTrans is the plain transpose (the result is symmetric, nothing
// is conjugated). herk: NoTrans gives A*A^H, any other value A^H*A; alpha and beta are real
// (passed with a zero imaginary part).
template <class T, bool Herm>
void rank_k(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, std::size_t N, std::size_t K, T alpha, const real_t<T> *A,
            int lda, T beta, real_t<T> *C, int ldc) {
  if (N == 0) return;
  const bool no_product = alpha == zero<T>() || K == 0;
  if (no_product && beta == one<T>()) return;
  const bool upper = Uplo == CblasUpper;
  const matref<T> c{C, ldc, 1};
  if (no_product) {
    l3::scale_triangle<T, Herm>(upper, N, beta, c);
    return;
  }
  // x = op(A) (N x K); the right factor is its transpose, conjugated when Hermitian.
  const operand<T> x = Trans == CblasNoTrans ? operand<T>{A, lda, 1, false} : operand<T>{A, 1, lda, Herm};
  operand<T> y = l3::transposed(x);
  y.conj = Herm && !x.conj;
  const l3::product_term<T> term{alpha, x, y};
  l3::update_triangle<T, Herm>(upper, N, K, &term, 1, beta, c);
}

}  // namespace
}  // namespace tarn

using tarn::cdouble;
using tarn::cfloat;
using tarn::load_scalar;

extern "C" {

TARNBLAS_API void tarn_blas_raw_ssyrk(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, size_t N, size_t K, float alpha,
                                      const float *A, int lda, float beta, float *C, int ldc) {
  tarn::rank_k<float, false>(Uplo, Trans, N, K, alpha, A, lda, beta, C, ldc);
}
TARNBLAS_API void tarn_blas_raw_dsyrk(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, size_t N, size_t K,
                                      double alpha, const double *A, int lda, double beta, double *C,
                                      int ldc) {
  tarn::rank_k<double, false>(Uplo, Trans, N, K, alpha, A, lda, beta, C, ldc);
}
TARNBLAS_API void tarn_blas_raw_csyrk(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, size_t N, size_t K,
                                      const tarn_cplx_c *alpha, const float *A, int lda,
                                      const tarn_cplx_c *beta, float *C, int ldc) {
  tarn::rank_k<cfloat, false>(Uplo, Trans, N, K, load_scalar<float>(alpha), A, lda, load_scalar<float>(beta),
                              C, ldc);
}
TARNBLAS_API void tarn_blas_raw_zsyrk(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, size_t N, size_t K,
                                      const tarn_cplx_z *alpha, const double *A, int lda,
                                      const tarn_cplx_z *beta, double *C, int ldc) {
  tarn::rank_k<cdouble, false>(Uplo, Trans, N, K, load_scalar<double>(alpha), A, lda,
                               load_scalar<double>(beta), C, ldc);
}
TARNBLAS_API void tarn_blas_raw_cherk(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, size_t N, size_t K, float alpha,
                                      const float *A, int lda, float beta, float *C, int ldc) {
  tarn::rank_k<cfloat, true>(Uplo, Trans, N, K, cfloat{alpha, 0}, A, lda, cfloat{beta, 0}, C, ldc);
}
TARNBLAS_API void tarn_blas_raw_zherk(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, size_t N, size_t K,
                                      double alpha, const double *A, int lda, double beta, double *C,
                                      int ldc) {
  tarn::rank_k<cdouble, true>(Uplo, Trans, N, K, cdouble{alpha, 0}, A, lda, cdouble{beta, 0}, C, ldc);
}

}  // extern "C"
