// syr2_her2.cpp: the symmetric and Hermitian rank-2 updates of one triangle,
// A := alpha*x*y^T + alpha*y*x^T + A (ssyr2, dsyr2; packed sspr2, dspr2) and
// A := alpha*x*y^H + conj(alpha)*y*x^H + A (cher2, zher2; packed chpr2, zhpr2).
// The walks themselves are the templates of rank_update_walks.hpp, shared with the standard
// interfaces.
#include "rank_update_walks.hpp"

using tarn::cdouble;
using tarn::cfloat;
using tarn::load_scalar;

extern "C" {

// Each entry point makes one call to the same rank-2 template, choosing the element type by the
// first template argument and full or packed storage by the second. Sizes, strides and Uplo are
// forwarded as given with no check at this level, so a change to the walk reaches all eight
// routines.
void tarn_blas_raw_ssyr2(CBLAS_UPLO Uplo, size_t N, float alpha, const float *X, int incX, const float *Y,
                         int incY, float *A, int lda) {
  tarn::update::rank2_update<float, false>(Uplo, N, alpha, X, incX, Y, incY, A, lda);
}
void tarn_blas_raw_dsyr2(CBLAS_UPLO Uplo, size_t N, double alpha, const double *X, int incX, const double *Y,
                         int incY, double *A, int lda) {
  tarn::update::rank2_update<double, false>(Uplo, N, alpha, X, incX, Y, incY, A, lda);
}
void tarn_blas_raw_sspr2(CBLAS_UPLO Uplo, size_t N, float alpha, const float *X, int incX, const float *Y,
                         int incY, float *Ap) {
  // A packed triangle has no leading dimension, so 0 only fills the lda position; for N = 3 the
  // triangle is 3 + 2 + 1 = 6 consecutive elements.
  tarn::update::rank2_update<float, true>(Uplo, N, alpha, X, incX, Y, incY, Ap, 0);
}
void tarn_blas_raw_dspr2(CBLAS_UPLO Uplo, size_t N, double alpha, const double *X, int incX, const double *Y,
                         int incY, double *Ap) {
  tarn::update::rank2_update<double, true>(Uplo, N, alpha, X, incX, Y, incY, Ap, 0);
}
// No flag asks for the Hermitian form, unlike the Herm parameter of rank_2k: the complex element
// type alone selects it.
void tarn_blas_raw_cher2(CBLAS_UPLO Uplo, size_t N, const tarn_cplx_c *alpha, const float *X, int incX,
                         const float *Y, int incY, float *A, int lda) {
  tarn::update::rank2_update<cfloat, false>(Uplo, N, load_scalar<float>(alpha), X, incX, Y, incY, A, lda);
}
void tarn_blas_raw_zher2(CBLAS_UPLO Uplo, size_t N, const tarn_cplx_z *alpha, const double *X, int incX,
                         const double *Y, int incY, double *A, int lda) {
  // The complex alpha comes by pointer and is loaded before the walk is entered, so this happens
  // whatever N is.
  tarn::update::rank2_update<cdouble, false>(Uplo, N, load_scalar<double>(alpha), X, incX, Y, incY, A, lda);
}
void tarn_blas_raw_chpr2(CBLAS_UPLO Uplo, size_t N, const tarn_cplx_c *alpha, const float *X, int incX,
                         const float *Y, int incY, float *Ap) {
  tarn::update::rank2_update<cfloat, true>(Uplo, N, load_scalar<float>(alpha), X, incX, Y, incY, Ap, 0);
}
void tarn_blas_raw_zhpr2(CBLAS_UPLO Uplo, size_t N, const tarn_cplx_z *alpha, const double *X, int incX,
                         const double *Y, int incY, double *Ap) {
  // Combines both variations: alpha loaded by value first, and 0 in the unused lda position.
  tarn::update::rank2_update<cdouble, true>(Uplo, N, load_scalar<double>(alpha), X, incX, Y, incY, Ap, 0);
}

}  // extern "C"
