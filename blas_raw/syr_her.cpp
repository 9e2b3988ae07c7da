// syr_her.cpp: the symmetric and Hermitian rank-1 updates of one triangle, A := alpha*x*x^T + A
// (ssyr, dsyr; packed sspr, dspr) and A := alpha*x*x^H + A with real alpha (cher, zher; packed
// chpr, zhpr).
// The walks themselves are the templates of rank_update_walks.hpp, shared with the standard
// interfaces.
#include "rank_update_walks.hpp"

using tarn::cdouble;
using tarn::cfloat;

extern "C" {

void tarn_blas_raw_ssyr(CBLAS_UPLO Uplo, size_t N, float alpha, const float *X, int incX, float *A, int lda) {
  tarn::update::rank1_update<float, false>(Uplo, N, alpha, X, incX, A, lda);
}
void tarn_blas_raw_dsyr(CBLAS_UPLO Uplo, size_t N, double alpha, const double *X, int incX, double *A,
                        int lda) {
  tarn::update::rank1_update<double, false>(Uplo, N, alpha, X, incX, A, lda);
}
void tarn_blas_raw_sspr(CBLAS_UPLO Uplo, size_t N, float alpha, const float *X, int incX, float *Ap) {
  tarn::update::rank1_update<float, true>(Uplo, N, alpha, X, incX, Ap, 0);
}
void tarn_blas_raw_dspr(CBLAS_UPLO Uplo, size_t N, double alpha, const double *X, int incX, double *Ap) {
  tarn::update::rank1_update<double, true>(Uplo, N, alpha, X, incX, Ap, 0);
}
void tarn_blas_raw_cher(CBLAS_UPLO Uplo, size_t N, float alpha, const float *X, int incX, float *A, int lda) {
  tarn::update::rank1_update<cfloat, false>(Uplo, N, alpha, X, incX, A, lda);
}
void tarn_blas_raw_zher(CBLAS_UPLO Uplo, size_t N, double alpha, const double *X, int incX, double *A,
                        int lda) {
  tarn::update::rank1_update<cdouble, false>(Uplo, N, alpha, X, incX, A, lda);
}
void tarn_blas_raw_chpr(CBLAS_UPLO Uplo, size_t N, float alpha, const float *X, int incX, float *Ap) {
  tarn::update::rank1_update<cfloat, true>(Uplo, N, alpha, X, incX, Ap, 0);
}
void tarn_blas_raw_zhpr(CBLAS_UPLO Uplo, size_t N, double alpha, const double *X, int incX, double *Ap) {
  tarn::update::rank1_update<cdouble, true>(Uplo, N, alpha, X, incX, Ap, 0);
}

}  // extern "C"
