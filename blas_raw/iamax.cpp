// iamax.cpp: the raw index-of-largest-magnitude kernels isamax, idamax, icamax, izamax: shims
// onto the level-1 iamax template (positions count from 0).
#include "level1.hpp"
#include "tarnblas.h"

using tarn::cdouble;
using tarn::cfloat;

size_t tarn_blas_raw_isamax(size_t N, const float *X, int incX) {
  return tarn::level1::iamax<float>(N, X, incX);
}
size_t tarn_blas_raw_idamax(size_t N, const double *X, int incX) {
  return tarn::level1::iamax<double>(N, X, incX);
}
size_t tarn_blas_raw_icamax(size_t N, const float *X, int incX) {
  return tarn::level1::iamax<cfloat>(N, X, incX);
}
size_t tarn_blas_raw_izamax(size_t N, const double *X, int incX) {
  return tarn::level1::iamax<cdouble>(N, X, incX);
}
