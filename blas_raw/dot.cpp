// dot.cpp: the raw dot-product kernels sdsdot, dsdot, sdot, ddot, cdotu, cdotc, zdotu, zdotc:
// shims onto the level-1 dot (the template fixes the precision and order of each running sum).
#include "level1_kernels.hpp"
#include "tarnblas.h"

using tarn::cdouble;
using tarn::cfloat;
using tarn::level1::routed::dot;

// sdsdot keeps its sum in double from alpha on and rounds to float once, at the end: the extra
// precision is the point of the operation.
float tarn_blas_raw_sdsdot(size_t N, float alpha, const float *X, int incX, const float *Y, int incY) {
  return float(dot<float, double, false>(N, double(alpha), X, incX, Y, incY));
}
double tarn_blas_raw_dsdot(size_t N, const float *X, int incX, const float *Y, int incY) {
  return dot<float, double, false>(N, 0.0, X, incX, Y, incY);
}
float tarn_blas_raw_sdot(size_t N, const float *X, int incX, const float *Y, int incY) {
  return dot<float, float, false>(N, 0.0f, X, incX, Y, incY);
}
double tarn_blas_raw_ddot(size_t N, const double *X, int incX, const double *Y, int incY) {
  return dot<double, double, false>(N, 0.0, X, incX, Y, incY);
}

// The complex products write the result at the end only, also for N = 0.
namespace {
template <class T, bool Conj, class Out>
void complex_dot(size_t N, const tarn::real_t<T> *X, int incX, const tarn::real_t<T> *Y, int incY,
                 Out *result) {
  const T sum = dot<T, T, Conj>(N, tarn::zero<T>(), X, incX, Y, incY);
  result->re = sum.re;
  result->im = sum.im;
}
}  // namespace

void tarn_blas_raw_cdotu(size_t N, const float *X, int incX, const float *Y, int incY, tarn_cplx_c *result) {
  complex_dot<cfloat, false>(N, X, incX, Y, incY, result);
}
void tarn_blas_raw_cdotc(size_t N, const float *X, int incX, const float *Y, int incY, tarn_cplx_c *result) {
  complex_dot<cfloat, true>(N, X, incX, Y, incY, result);
}
void tarn_blas_raw_zdotu(size_t N, const double *X, int incX, const double *Y, int incY,
                         tarn_cplx_z *result) {
  complex_dot<cdouble, false>(N, X, incX, Y, incY, result);
}
void tarn_blas_raw_zdotc(size_t N, const double *X, int incX, const double *Y, int incY,
                         tarn_cplx_z *result) {
  complex_dot<cdouble, true>(N, X, incX, Y, incY, result);
}
