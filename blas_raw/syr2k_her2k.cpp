// syr2k_her2k.cpp: the symmetric and Hermitian rank-2k updates (ssyr2k, dsyr2k, csyr2k, zsyr2k,
// cher2k, zher2k): C := alpha*op(A)*op(B)^T + alpha*op(B)*op(A)^T + beta*C (her2k: ^H and
// conj(alpha) on the second term, real beta) on the Uplo triangle of C, as two GEMM engine
// calls per rectangle of the triangle and small full diagonal blocks.
#include "level3_support.hpp"
#include "tarnblas.h"

namespace tarn {
namespace {

using l3::matref;
using l3::operand;

// syr2k: any Trans other than NoTrans is the plain transpose. her2k: NoTrans gives
// alpha*A*B^H + conj(alpha)*B*A^H, any other value alpha*A^H*B + conj(alpha)*B^H*A.
template <class T, bool Herm>
void rank_2k(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, std::size_t N, std::size_t K, T alpha,
             const real_t<T> *A, int lda, const real_t<T> *B, int ldb, T beta, real_t<T> *C, int ldc) {
  if (N == 0) return;
  const bool no_product = alpha == zero<T>() || K == 0;
  if (no_product && beta == one<T>()) return;
  const bool upper = Uplo == CblasUpper;
  const matref<T> c{C, ldc, 1};
  if (no_product) {
    l3::scale_triangle<T, Herm>(upper, N, beta, c);
    return;
  }
  const bool notrans = Trans == CblasNoTrans;
  // xa = op(A), xb = op(B) (N x K); the right factors are their transposes, conjugated when
  // Hermitian.
  const operand<T> xa = notrans ? operand<T>{A, lda, 1, false} : operand<T>{A, 1, lda, Herm};
  const operand<T> xb = notrans ? operand<T>{B, ldb, 1, false} : operand<T>{B, 1, ldb, Herm};
  operand<T> ya = l3::transposed(xa), yb = l3::transposed(xb);
  ya.conj = Herm && !xa.conj;
  yb.conj = Herm && !xb.conj;
  const l3::product_term<T> terms[2] = {{alpha, xa, yb}, {Herm ? conj(alpha) : alpha, xb, ya}};
  l3::update_triangle<T, Herm>(upper, N, K, terms, 2, beta, c);
}

}  // namespace
}  // namespace tarn

using tarn::cdouble;
using tarn::cfloat;
using tarn::load_scalar;

extern "C" {

TARNBLAS_API void tarn_blas_raw_ssyr2k(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, size_t N, size_t K,
                                       float alpha, const float *A, int lda, const float *B, int ldb,
                                       float beta, float *C, int ldc) {
  tarn::rank_2k<float, false>(Uplo, Trans, N, K, alpha, A, lda, B, ldb, beta, C, ldc);
}
TARNBLAS_API void tarn_blas_raw_dsyr2k(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, size_t N, size_t K,
                                       double alpha, const double *A, int lda, const double *B, int ldb,
                                       double beta, double *C, int ldc) {
  tarn::rank_2k<double, false>(Uplo, Trans, N, K, alpha, A, lda, B, ldb, beta, C, ldc);
}
TARNBLAS_API void tarn_blas_raw_csyr2k(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, size_t N, size_t K,
                                       const tarn_cplx_c *alpha, const float *A, int lda, const float *B,
                                       int ldb, const tarn_cplx_c *beta, float *C, int ldc) {
  tarn::rank_2k<cfloat, false>(Uplo, Trans, N, K, load_scalar<float>(alpha), A, lda, B, ldb,
                               load_scalar<float>(beta), C, ldc);
}
TARNBLAS_API void tarn_blas_raw_zsyr2k(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, size_t N, size_t K,
                                       const tarn_cplx_z *alpha, const double *A, int lda, const double *B,
                                       int ldb, const tarn_cplx_z *beta, double *C, int ldc) {
  tarn::rank_2k<cdouble, false>(Uplo, Trans, N, K, load_scalar<double>(alpha), A, lda, B, ldb,
                                load_scalar<double>(beta), C, ldc);
}
TARNBLAS_API void tarn_blas_raw_cher2k(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, size_t N, size_t K,
                                       const tarn_cplx_c *alpha, const float *A, int lda, const float *B,
                                       int ldb, float beta, float *C, int ldc) {
  tarn::rank_2k<cfloat, true>(Uplo, Trans, N, K, load_scalar<float>(alpha), A, lda, B, ldb, cfloat{beta, 0},
                              C, ldc);
}
TARNBLAS_API void tarn_blas_raw_zher2k(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, size_t N, size_t K,
                                       const tarn_cplx_z *alpha, const double *A, int lda, const double *B,
                                       int ldb, double beta, double *C, int ldc) {
  tarn::rank_2k<cdouble, true>(Uplo, Trans, N, K, load_scalar<double>(alpha), A, lda, B, ldb,
                               cdouble{beta, 0}, C, ldc);
}

}  // extern "C"
