// nrm2_asum.cpp: the raw Euclidean norms (snrm2, dnrm2, scnrm2, dznrm2) and sums of magnitudes
// (sasum, dasum, scasum, dzasum): shims onto the level-1 nrm2 and asum templates.
#include "level1_kernels.hpp"
#include "tarnblas.h"

using tarn::cdouble;
using tarn::cfloat;

float tarn_blas_raw_snrm2(size_t N, const float *X, int incX) {
  return tarn::level1::routed::nrm2<float>(N, X, incX);
}
double tarn_blas_raw_dnrm2(size_t N, const double *X, int incX) {
  return tarn::level1::routed::nrm2<double>(N, X, incX);
}
float tarn_blas_raw_scnrm2(size_t N, const float *X, int incX) {
  return tarn::level1::routed::nrm2<cfloat>(N, X, incX);
}
double tarn_blas_raw_dznrm2(size_t N, const double *X, int incX) {
  return tarn::level1::routed::nrm2<cdouble>(N, X, incX);
}

float tarn_blas_raw_sasum(size_t N, const float *X, int incX) {
  return tarn::level1::routed::asum<float>(N, X, incX);
}
double tarn_blas_raw_dasum(size_t N, const double *X, int incX) {
  return tarn::level1::routed::asum<double>(N, X, incX);
}
float tarn_blas_raw_scasum(size_t N, const float *X, int incX) {
  return tarn::level1::routed::asum<cfloat>(N, X, incX);
}
double tarn_blas_raw_dzasum(size_t N, const double *X, int incX) {
  return tarn::level1::routed::asum<cdouble>(N, X, incX);
}
