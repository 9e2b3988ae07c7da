// syr2k_her2k.cpp: the symmetric and Hermitian rank-2k updates (ssyr2k, dsyr2k, csyr2k, zsyr2k,
// cher2k, zher2k): C := alpha*op(A)*op(B)^T + alpha*op(B)*op(A)^T + beta*C (her2k: ^H and
// conj(alpha) on the second term, real beta) on the Uplo triangle of C, as two GEMM engine
// calls per rectangle of the triangle and small full diagonal blocks.
#include "level3_drivers.hpp"
#include "tarnblas.h"

namespace tarn::l3 {

// syr2k: a transposed op is the plain transpose. her2k: op = identity gives
// alpha*A*B^H + conj(alpha)*B*A^H, the transposed one alpha*A^H*B + conj(alpha)*B^H*A.
template <class T, bool Herm>
void rank_2k(bool upper, bool trans, std::size_t N, std::size_t K, T alpha, operand<T> A, operand<T> B,
             T beta, matref<T> C) {
  // xa = op(A), xb = op(B) (N x K); the right factors are their transposes, conjugated when
  // Hermitian.
  const operand<T> xa = !trans ? operand<T>{A.p, A.rs, A.cs, false} : operand<T>{A.p, A.cs, A.rs, Herm};
  const operand<T> xb = !trans ? operand<T>{B.p, B.rs, B.cs, false} : operand<T>{B.p, B.cs, B.rs, Herm};
  operand<T> ya = transposed(xa), yb = transposed(xb);
  ya.conj = Herm && !xa.conj;
  yb.conj = Herm && !xb.conj;
  const product_term<T> terms[2] = {{alpha, xa, yb}, {Herm ? conj(alpha) : alpha, xb, ya}};
  update_triangle<T, Herm>(upper, N, K, terms, 2, beta, C);
}

#define TARN_RANK_2K_INSTANTIATE(T, H) \
  template void rank_2k<T, H>(bool, bool, std::size_t, std::size_t, T, operand<T>, operand<T>, T, matref<T>);
TARN_RANK_2K_INSTANTIATE(float, false)
TARN_RANK_2K_INSTANTIATE(double, false)
TARN_RANK_2K_INSTANTIATE(cfloat, false)
TARN_RANK_2K_INSTANTIATE(cdouble, false)
TARN_RANK_2K_INSTANTIATE(cfloat, true)
TARN_RANK_2K_INSTANTIATE(cdouble, true)
#undef TARN_RANK_2K_INSTANTIATE

}  // namespace tarn::l3

namespace {

// The native row-major call: any Trans other than NoTrans transposes.
template <class T, bool Herm>
void rank_2k(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, std::size_t N, std::size_t K, T alpha,
             const tarn::real_t<T> *A, int lda, const tarn::real_t<T> *B, int ldb, T beta, tarn::real_t<T> *C,
             int ldc) {
  tarn::l3::rank_2k<T, Herm>(Uplo == CblasUpper, Trans != CblasNoTrans, N, K, alpha, {A, lda, 1, false},
                             {B, ldb, 1, false}, beta, {C, ldc, 1});
}

}  // namespace

using tarn::cdouble;
using tarn::cfloat;
using tarn::load_scalar;

extern "C" {

TARNBLAS_API void tarn_blas_raw_ssyr2k(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, size_t N, size_t K,
                                       float alpha, const float *A, int lda, const float *B, int ldb,
                                       float beta, float *C, int ldc) {
  rank_2k<float, false>(Uplo, Trans, N, K, alpha, A, lda, B, ldb, beta, C, ldc);
}
TARNBLAS_API void tarn_blas_raw_dsyr2k(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, size_t N, size_t K,
                                       double alpha, const double *A, int lda, const double *B, int ldb,
                                       double beta, double *C, int ldc) {
  rank_2k<double, false>(Uplo, Trans, N, K, alpha, A, lda, B, ldb, beta, C, ldc);
}
TARNBLAS_API void tarn_blas_raw_csyr2k(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, size_t N, size_t K,
                                       const tarn_cplx_c *alpha, const float *A, int lda, const float *B,
                                       int ldb, const tarn_cplx_c *beta, float *C, int ldc) {
  rank_2k<cfloat, false>(Uplo, Trans, N, K, load_scalar<float>(alpha), A, lda, B, ldb,
                         load_scalar<float>(beta), C, ldc);
}
TARNBLAS_API void tarn_blas_raw_zsyr2k(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, size_t N, size_t K,
                                       const tarn_cplx_z *alpha, const double *A, int lda, const double *B,
                                       int ldb, const tarn_cplx_z *beta, double *C, int ldc) {
  rank_2k<cdouble, false>(Uplo, Trans, N, K, load_scalar<double>(alpha), A, lda, B, ldb,
                          load_scalar<double>(beta), C, ldc);
}
TARNBLAS_API void tarn_blas_raw_cher2k(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, size_t N, size_t K,
                                       const tarn_cplx_c *alpha, const float *A, int lda, const float *B,
                                       int ldb, float beta, float *C, int ldc) {
  rank_2k<cfloat, true>(Uplo, Trans, N, K, load_scalar<float>(alpha), A, lda, B, ldb, cfloat{beta, 0}, C,
                        ldc);
}
TARNBLAS_API void tarn_blas_raw_zher2k(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, size_t N, size_t K,
                                       const tarn_cplx_z *alpha, const double *A, int lda, const double *B,
                                       int ldb, double beta, double *C, int ldc) {
  rank_2k<cdouble, true>(Uplo, Trans, N, K, load_scalar<double>(alpha), A, lda, B, ldb, cdouble{beta, 0}, C,
                         ldc);
}

}  // extern "C"
