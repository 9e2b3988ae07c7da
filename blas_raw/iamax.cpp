// iamax.cpp: the raw index-of-largest-magnitude kernels isamax, idamax, icamax, izamax: shims
// onto the level-1 iamax template (positions count from 0).
#include "level1_kernels.hpp"
#include "tarnblas.h"

using tarn::cdouble;
using tarn::cfloat;

size_t tarn_blas_raw_isamax(size_t N, const float *X, int incX) {
  return tarn::level1::routed::iamax<float>(N, X, incX);
}
size_t tarn_blas_raw_idamax(size_t N, const double *X, int incX) {
  return tarn::level1::routed::iamax<double>(N, X, incX);
}
size_t tarn_blas_raw_icamax(size_t N, const float *X, int incX) {
  return tarn::level1::routed::iamax<cfloat>(N, X, incX);
}
size_t tarn_blas_raw_izamax(size_t N, const double *X, int incX) {
  return tarn::level1::routed::iamax<cdouble>(N, X, incX);
}
