// swap_copy_axpy.cpp: the standard two-vector updates ?swap, ?copy and ?axpy (s, d, c, z)
// through the Fortran interface and CBLAS, on the native kernels. n <= 0 does nothing; a
// negative increment starts at the lowest address, a zero one makes every element one
// location. axpy returns at once for alpha = 0 (real; complex: |re| + |im| = 0), as the
// reference does, so x is then not read: a NaN or an infinity in x leaves y as it is.
#include "level1_kernels.hpp"
#include "standard_abi.hpp"

namespace tarn::compat {
namespace {

template <class T>
void swap(blas_int n, real_t<T> *x, blas_int incx, real_t<T> *y, blas_int incy) {
  if (n <= 0) return;
  level1::routed::swap<T>(std::size_t(n), first(x, n, incx, width<T>), incx, first(y, n, incy, width<T>),
                          incy);
}

template <class T>
void copy(blas_int n, const real_t<T> *x, blas_int incx, real_t<T> *y, blas_int incy) {
  if (n <= 0) return;
  level1::routed::copy<T>(std::size_t(n), first(x, n, incx, width<T>), incx, first(y, n, incy, width<T>),
                          incy);
}

template <class T>
void axpy(blas_int n, T alpha, const real_t<T> *x, blas_int incx, real_t<T> *y, blas_int incy) {
  if (n <= 0 || abs1(alpha) == real_t<T>(0)) return;
  level1::routed::axpy<T>(std::size_t(n), alpha, first(x, n, incx, width<T>), incx,
                          first(y, n, incy, width<T>), incy);
}

}  // namespace
}  // namespace tarn::compat

using tarn::cdouble;
using tarn::cfloat;
using tarn::compat::scalar;

// A: the array type of CBLAS; S: the scalar as CBLAS passes it (by value real, by pointer
// complex); ALPHA: that scalar as an element.
#define TB_SWAP_COPY_AXPY(p, T, A, S, ALPHA)                                                         \
  TB_EXPORT void TB_F(p##swap)(const blas_int *n, tarn::real_t<T> *x, const blas_int *incx,          \
                               tarn::real_t<T> *y, const blas_int *incy) {                           \
    tarn::compat::swap<T>(*n, x, *incx, y, *incy);                                                   \
  }                                                                                                  \
  TB_EXPORT void TB_F(p##copy)(const blas_int *n, const tarn::real_t<T> *x, const blas_int *incx,    \
                               tarn::real_t<T> *y, const blas_int *incy) {                           \
    tarn::compat::copy<T>(*n, x, *incx, y, *incy);                                                   \
  }                                                                                                  \
  TB_EXPORT void TB_F(p##axpy)(const blas_int *n, const void *alpha, const tarn::real_t<T> *x,       \
                               const blas_int *incx, tarn::real_t<T> *y, const blas_int *incy) {     \
    tarn::compat::axpy<T>(*n, scalar<T>(alpha), x, *incx, y, *incy);                                 \
  }                                                                                                  \
  TB_EXPORT void TB_C(cblas_##p##swap)(blas_int n, A * x, blas_int incx, A * y, blas_int incy) {     \
    using R = tarn::real_t<T>;                                                                       \
    tarn::compat::swap<T>(n, static_cast<R *>(x), incx, static_cast<R *>(y), incy);                  \
  }                                                                                                  \
  TB_EXPORT void TB_C(cblas_##p##copy)(blas_int n, const A *x, blas_int incx, A *y, blas_int incy) { \
    using R = tarn::real_t<T>;                                                                       \
    tarn::compat::copy<T>(n, static_cast<const R *>(x), incx, static_cast<R *>(y), incy);            \
  }                                                                                                  \
  TB_EXPORT void TB_C(cblas_##p##axpy)(blas_int n, S alpha, const A *x, blas_int incx, A *y,         \
                                       blas_int incy) {                                              \
    using R = tarn::real_t<T>;                                                                       \
    tarn::compat::axpy<T>(n, ALPHA, static_cast<const R *>(x), incx, static_cast<R *>(y), incy);     \
  }
TB_SWAP_COPY_AXPY(s, float, float, float, alpha)
TB_SWAP_COPY_AXPY(d, double, double, double, alpha)
TB_SWAP_COPY_AXPY(c, cfloat, void, const void *, scalar<cfloat>(alpha))
TB_SWAP_COPY_AXPY(z, cdouble, void, const void *, scalar<cdouble>(alpha))
#undef TB_SWAP_COPY_AXPY
