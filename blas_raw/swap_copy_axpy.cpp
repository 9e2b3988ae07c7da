// swap_copy_axpy.cpp: the raw element-wise two-vector kernels: swap, copy and axpy in the four
// precisions, shims onto the level-1 templates (the vector bodies for unit increments).
#include "level1_kernels.hpp"
#include "tarnblas.h"

using tarn::cdouble;
using tarn::cfloat;
using tarn::load_scalar;

// p is pasted into the function names, T picks the template instance and R is the type behind the
// pointers. For example, (c, cfloat, float) defines tarn_blas_raw_cswap and tarn_blas_raw_ccopy,
// which take float pointers but run swap<cfloat> and copy<cfloat>.
#define TARN_SWAP_COPY(p, T, R)                                                  \
  void tarn_blas_raw_##p##swap(size_t N, R *X, int incX, R *Y, int incY) {       \
    tarn::level1::routed::swap<T>(N, X, incX, Y, incY);                          \
  }                                                                              \
  void tarn_blas_raw_##p##copy(size_t N, const R *X, int incX, R *Y, int incY) { \
    tarn::level1::routed::copy<T>(N, X, incX, Y, incY);                          \
  }
// The s and c variants pass identical argument types, so only the explicit T tells real data from
// complex.
TARN_SWAP_COPY(s, float, float)
TARN_SWAP_COPY(d, double, double)
TARN_SWAP_COPY(c, cfloat, float)
TARN_SWAP_COPY(z, cdouble, double)
#undef TARN_SWAP_COPY

void tarn_blas_raw_saxpy(size_t N, float alpha, const float *X, int incX, float *Y, int incY) {
  tarn::level1::routed::axpy<float>(N, alpha, X, incX, Y, incY);
}
void tarn_blas_raw_daxpy(size_t N, double alpha, const double *X, int incX, double *Y, int incY) {
  tarn::level1::routed::axpy<double>(N, alpha, X, incX, Y, incY);
}
void tarn_blas_raw_caxpy(size_t N, const tarn_cplx_c *alpha, const float *X, int incX, float *Y, int incY) {
  // The pointed-to alpha becomes a cfloat value before axpy is entered, so load_scalar runs even
  // when N is 0.
  tarn::level1::routed::axpy<cfloat>(N, load_scalar<float>(alpha), X, incX, Y, incY);
}
void tarn_blas_raw_zaxpy(size_t N, const tarn_cplx_z *alpha, const double *X, int incX, double *Y, int incY) {
  // load_scalar is given the real component type, axpy the complex element type.
  tarn::level1::routed::axpy<cdouble>(N, load_scalar<double>(alpha), X, incX, Y, incY);
}
