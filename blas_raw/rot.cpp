// rot.cpp: the raw plane rotations in single and double precision: construction (rotg),
// application (rot), and the modified rotation's construction (rotmg) and application (rotm).
#include "level1_kernels.hpp"
#include "tarnblas.h"

using namespace tarn::level1;

void tarn_blas_raw_srotg(float *a, float *b, float *c, float *s) { rotg(a, b, c, s); }
void tarn_blas_raw_drotg(double *a, double *b, double *c, double *s) { rotg(a, b, c, s); }

void tarn_blas_raw_srot(size_t N, float *X, int incX, float *Y, int incY, float c, float s) {
  routed::rot(N, X, incX, Y, incY, c, s);
}
void tarn_blas_raw_drot(size_t N, double *X, int incX, double *Y, int incY, double c, double s) {
  routed::rot(N, X, incX, Y, incY, c, s);
}

void tarn_blas_raw_srotmg(float *d1, float *d2, float *b1, float b2, float *P) { rotmg(d1, d2, b1, b2, P); }
void tarn_blas_raw_drotmg(double *d1, double *d2, double *b1, double b2, double *P) {
  rotmg(d1, d2, b1, b2, P);
}

void tarn_blas_raw_srotm(size_t N, float *X, int incX, float *Y, int incY, const float *P) {
  routed::rotm(N, X, incX, Y, incY, P);
}
void tarn_blas_raw_drotm(size_t N, double *X, int incX, double *Y, int incY, const double *P) {
  routed::rotm(N, X, incX, Y, incY, P);
}
