// syrk_herk.cpp: the symmetric and Hermitian rank-k updates (ssyrk, dsyrk, csyrk, zsyrk, cherk,
// zherk): C := alpha*op(A)*op(A)^T + beta*C (^H for herk) on the Uplo triangle of C, computed as
// GEMM engine calls on the rectangles of the triangle and small full diagonal blocks.
#include "level3_drivers.hpp"
#include "tarnblas.h"

namespace tarn::l3 {

// syrk: a transposed op(A) is the plain transpose (the result is symmetric, nothing is
// conjugated). herk: op(A) = A gives A*A^H, the transposed one A^H*A.
template <class T, bool Herm>
void rank_k(bool upper, bool trans, std::size_t N, std::size_t K, T alpha, operand<T> A, T beta,
            matref<T> C) {
  // x = op(A) (N x K); the right factor is its transpose, conjugated when Hermitian.
  const operand<T> x = !trans ? operand<T>{A.p, A.rs, A.cs, false} : operand<T>{A.p, A.cs, A.rs, Herm};
  operand<T> y = transposed(x);
  y.conj = Herm && !x.conj;
  const product_term<T> term{alpha, x, y};
  update_triangle<T, Herm>(upper, N, K, &term, 1, beta, C);
}

#define TARN_RANK_K_INSTANTIATE(T, H) \
  template void rank_k<T, H>(bool, bool, std::size_t, std::size_t, T, operand<T>, T, matref<T>);
TARN_RANK_K_INSTANTIATE(float, false)
TARN_RANK_K_INSTANTIATE(double, false)
TARN_RANK_K_INSTANTIATE(cfloat, false)
TARN_RANK_K_INSTANTIATE(cdouble, false)
TARN_RANK_K_INSTANTIATE(cfloat, true)
TARN_RANK_K_INSTANTIATE(cdouble, true)
#undef TARN_RANK_K_INSTANTIATE

}  // namespace tarn::l3

namespace {

// The native row-major call: any Trans other than NoTrans transposes; herk's alpha and beta are
// real (passed with a zero imaginary part).
template <class T, bool Herm>
void rank_k(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, std::size_t N, std::size_t K, T alpha,
            const tarn::real_t<T> *A, int lda, T beta, tarn::real_t<T> *C, int ldc) {
  tarn::l3::rank_k<T, Herm>(Uplo == CblasUpper, Trans != CblasNoTrans, N, K, alpha, {A, lda, 1, false}, beta,
                            {C, ldc, 1});
}

}  // namespace

using tarn::cdouble;
using tarn::cfloat;
using tarn::load_scalar;

extern "C" {

TARNBLAS_API void tarn_blas_raw_ssyrk(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, size_t N, size_t K, float alpha,
                                      const float *A, int lda, float beta, float *C, int ldc) {
  rank_k<float, false>(Uplo, Trans, N, K, alpha, A, lda, beta, C, ldc);
}
TARNBLAS_API void tarn_blas_raw_dsyrk(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, size_t N, size_t K,
                                      double alpha, const double *A, int lda, double beta, double *C,
                                      int ldc) {
  rank_k<double, false>(Uplo, Trans, N, K, alpha, A, lda, beta, C, ldc);
}
TARNBLAS_API void tarn_blas_raw_csyrk(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, size_t N, size_t K,
                                      const tarn_cplx_c *alpha, const float *A, int lda,
                                      const tarn_cplx_c *beta, float *C, int ldc) {
  rank_k<cfloat, false>(Uplo, Trans, N, K, load_scalar<float>(alpha), A, lda, load_scalar<float>(beta), C,
                        ldc);
}
TARNBLAS_API void tarn_blas_raw_zsyrk(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, size_t N, size_t K,
                                      const tarn_cplx_z *alpha, const double *A, int lda,
                                      const tarn_cplx_z *beta, double *C, int ldc) {
  rank_k<cdouble, false>(Uplo, Trans, N, K, load_scalar<double>(alpha), A, lda, load_scalar<double>(beta), C,
                         ldc);
}
TARNBLAS_API void tarn_blas_raw_cherk(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, size_t N, size_t K, float alpha,
                                      const float *A, int lda, float beta, float *C, int ldc) {
  rank_k<cfloat, true>(Uplo, Trans, N, K, cfloat{alpha, 0}, A, lda, cfloat{beta, 0}, C, ldc);
}
TARNBLAS_API void tarn_blas_raw_zherk(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, size_t N, size_t K,
                                      double alpha, const double *A, int lda, double beta, double *C,
                                      int ldc) {
  rank_k<cdouble, true>(Uplo, Trans, N, K, cdouble{alpha, 0}, A, lda, cdouble{beta, 0}, C, ldc);
}

}  // extern "C"
