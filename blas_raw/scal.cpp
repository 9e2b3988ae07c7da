// scal.cpp: the raw scaling kernels sscal, dscal, cscal, zscal, csscal, zdscal: shims onto the
// level-1 scal template (every element multiplied, no shortcut for alpha = 0 or 1).
#include "level1_kernels.hpp"
#include "tarnblas.h"

using tarn::cdouble;
using tarn::cfloat;
using tarn::level1::routed::scal;

void tarn_blas_raw_sscal(size_t N, float alpha, float *X, int incX) { scal<float>(N, alpha, X, incX); }
void tarn_blas_raw_dscal(size_t N, double alpha, double *X, int incX) { scal<double>(N, alpha, X, incX); }
void tarn_blas_raw_cscal(size_t N, const tarn_cplx_c *alpha, float *X, int incX) {
  scal<cfloat>(N, tarn::load_scalar<float>(alpha), X, incX);
}
void tarn_blas_raw_zscal(size_t N, const tarn_cplx_z *alpha, double *X, int incX) {
  scal<cdouble>(N, tarn::load_scalar<double>(alpha), X, incX);
}
void tarn_blas_raw_csscal(size_t N, float alpha, float *X, int incX) { scal<cfloat>(N, alpha, X, incX); }
void tarn_blas_raw_zdscal(size_t N, double alpha, double *X, int incX) { scal<cdouble>(N, alpha, X, incX); }
