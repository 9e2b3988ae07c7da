// dot.cpp: the standard dot products (sdot, ddot, dsdot, sdsdot, cdotu, cdotc, zdotu, zdotc)
// through the Fortran interface, its subroutine forms (sdotsub_, ..., which the reference
// CBLAS calls and programs link against) and CBLAS. n <= 0 gives zero (sdsdot: its alpha);
// a negative increment starts at the lowest address, a zero one repeats one element.
#include <cstring>

#include "free_order.hpp"
#include "level1_kernels.hpp"
#include "standard_abi.hpp"

namespace tarn::compat {
namespace {

// start + sum of op(x_i)*y_i, the running sum kept in S (see level1::dot_step).
// The sums are the free-order kernels' (free_order.hpp): a fixed lane-and-tree order of their
// own, the same bits on every CPU. The start (sdsdot's alpha) is added to the finished sum.
template <class T, class S, bool Conj>
S dot(blas_int n, S start, const real_t<T> *x, blas_int incx, const real_t<T> *y, blas_int incy) {
  if (n <= 0) return start;
  const std::size_t un = std::size_t(n);
  const real_t<T> *x0 = first(x, n, incx, width<T>), *y0 = first(y, n, incy, width<T>);
  if constexpr (is_complex_v<T>) {
    return Conj ? free_order::dotc<real_t<T>>(un, x0, incx, y0, incy)
                : free_order::dotu<real_t<T>>(un, x0, incx, y0, incy);
  } else if constexpr (std::is_same_v<S, double> && std::is_same_v<T, float>) {
    return start + free_order::dsdot(un, x0, incx, y0, incy);
  } else {
    return start + free_order::dot<T>(un, x0, incx, y0, incy);
  }
}

// gfortran returns COMPLEX and COMPLEX*16 functions as C's float _Complex / double _Complex
// (in registers), which have the layout of our pair.
inline float _Complex fortran_complex(cfloat v) {
  float _Complex r;
  std::memcpy(&r, &v, sizeof r);
  return r;
}
inline double _Complex fortran_complex(cdouble v) {
  double _Complex r;
  std::memcpy(&r, &v, sizeof r);
  return r;
}
template <class T>
void store_complex(void *p, T v) {
  std::memcpy(p, &v, sizeof v);
}

}  // namespace
}  // namespace tarn::compat

using tarn::cdouble;
using tarn::cfloat;
using tarn::compat::dot;

// sdot, ddot, dsdot (x, y real; the result R in the sum's precision S).
#define TB_REAL_DOT(name, T, S)                                                                      \
  TB_EXPORT S TB_F(name)(const blas_int *n, const T *x, const blas_int *incx, const T *y,            \
                         const blas_int *incy) {                                                     \
    return dot<T, S, false>(*n, S(0), x, *incx, y, *incy);                                           \
  }                                                                                                  \
  TB_EXPORT void TB_F(name##sub)(const blas_int *n, const T *x, const blas_int *incx, const T *y,    \
                                 const blas_int *incy, S *result) {                                  \
    *result = dot<T, S, false>(*n, S(0), x, *incx, y, *incy);                                        \
  }                                                                                                  \
  TB_EXPORT S TB_C(cblas_##name)(blas_int n, const T *x, blas_int incx, const T *y, blas_int incy) { \
    return dot<T, S, false>(n, S(0), x, incx, y, incy);                                              \
  }
TB_REAL_DOT(sdot, float, float)
TB_REAL_DOT(ddot, double, double)
TB_REAL_DOT(dsdot, float, double)
#undef TB_REAL_DOT

// sdsdot: alpha + x.y, summed in double from alpha on and rounded to float once.
TB_EXPORT float TB_F(sdsdot)(const blas_int *n, const float *alpha, const float *x, const blas_int *incx,
                             const float *y, const blas_int *incy) {
  return float(dot<float, double, false>(*n, double(*alpha), x, *incx, y, *incy));
}
TB_EXPORT void TB_F(sdsdotsub)(const blas_int *n, const float *alpha, const float *x, const blas_int *incx,
                               const float *y, const blas_int *incy, float *result) {
  *result = float(dot<float, double, false>(*n, double(*alpha), x, *incx, y, *incy));
}
TB_EXPORT float TB_C(cblas_sdsdot)(blas_int n, float alpha, const float *x, blas_int incx, const float *y,
                                   blas_int incy) {
  return float(dot<float, double, false>(n, double(alpha), x, incx, y, incy));
}

// cdotu, cdotc, zdotu, zdotc: the function returns the value as gfortran does, the
// subroutine and CBLAS forms store it as a (re, im) pair.
#define TB_COMPLEX_DOT(p, op, T, CT, CONJ)                                                                   \
  TB_EXPORT CT _Complex TB_F(p##dot##op)(const blas_int *n, const tarn::real_t<T> *x, const blas_int *incx,  \
                                         const tarn::real_t<T> *y, const blas_int *incy) {                   \
    return tarn::compat::fortran_complex(dot<T, T, CONJ>(*n, tarn::zero<T>(), x, *incx, y, *incy));          \
  }                                                                                                          \
  TB_EXPORT void TB_F(p##dot##op##sub)(const blas_int *n, const tarn::real_t<T> *x, const blas_int *incx,    \
                                       const tarn::real_t<T> *y, const blas_int *incy, void *result) {       \
    tarn::compat::store_complex(result, dot<T, T, CONJ>(*n, tarn::zero<T>(), x, *incx, y, *incy));           \
  }                                                                                                          \
  TB_EXPORT void TB_C(cblas_##p##dot##op##_sub)(blas_int n, const void *x, blas_int incx, const void *y,     \
                                                blas_int incy, void *result) {                               \
    using R = tarn::real_t<T>;                                                                               \
    tarn::compat::store_complex(result, dot<T, T, CONJ>(n, tarn::zero<T>(), static_cast<const R *>(x), incx, \
                                                        static_cast<const R *>(y), incy));                   \
  }
TB_COMPLEX_DOT(c, u, cfloat, float, false)
TB_COMPLEX_DOT(c, c, cfloat, float, true)
TB_COMPLEX_DOT(z, u, cdouble, double, false)
TB_COMPLEX_DOT(z, c, cdouble, double, true)
#undef TB_COMPLEX_DOT
