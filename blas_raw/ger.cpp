// ger.cpp: the general rank-1 updates A := alpha*x*y^T + A (sger, dger, cgeru, zgeru) and
// A := alpha*x*y^H + A (cgerc, zgerc) of a row-major M x N matrix.
// The walks themselves are the templates of rank_update_walks.hpp, shared with the standard
// interfaces.
#include "rank_update_walks.hpp"

using tarn::cdouble;
using tarn::cfloat;
using tarn::load_scalar;

extern "C" {

void tarn_blas_raw_sger(size_t M, size_t N, float alpha, const float *X, int incX, const float *Y, int incY,
                        float *A, int lda) {
  tarn::update::ger<float, false>(M, N, alpha, X, incX, Y, incY, A, lda);
}
void tarn_blas_raw_dger(size_t M, size_t N, double alpha, const double *X, int incX, const double *Y,
                        int incY, double *A, int lda) {
  tarn::update::ger<double, false>(M, N, alpha, X, incX, Y, incY, A, lda);
}
void tarn_blas_raw_cgeru(size_t M, size_t N, const tarn_cplx_c *alpha, const float *X, int incX,
                         const float *Y, int incY, float *A, int lda) {
  tarn::update::ger<cfloat, false>(M, N, load_scalar<float>(alpha), X, incX, Y, incY, A, lda);
}
void tarn_blas_raw_zgeru(size_t M, size_t N, const tarn_cplx_z *alpha, const double *X, int incX,
                         const double *Y, int incY, double *A, int lda) {
  tarn::update::ger<cdouble, false>(M, N, load_scalar<double>(alpha), X, incX, Y, incY, A, lda);
}
void tarn_blas_raw_cgerc(size_t M, size_t N, const tarn_cplx_c *alpha, const float *X, int incX,
                         const float *Y, int incY, float *A, int lda) {
  tarn::update::ger<cfloat, true>(M, N, load_scalar<float>(alpha), X, incX, Y, incY, A, lda);
}
void tarn_blas_raw_zgerc(size_t M, size_t N, const tarn_cplx_z *alpha, const double *X, int incX,
                         const double *Y, int incY, double *A, int lda) {
  tarn::update::ger<cdouble, true>(M, N, load_scalar<double>(alpha), X, incX, Y, incY, A, lda);
}

}  // extern "C"
