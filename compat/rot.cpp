// rot.cpp: the standard applications of plane rotations through the Fortran interface and
// CBLAS: srot and drot, csrot and zdrot (real c and s on complex vectors), srotm and drotm
// (the modified rotation coded in P). n <= 0 does nothing; a negative increment starts at the
// lowest address, a zero one makes every element one location. The real ones and rotm are the
// native kernels (the same formulas as the reference).
#include "level1_kernels.hpp"
#include "standard_abi.hpp"

namespace tarn::compat {
namespace {

template <class R>
void rot(blas_int n, R *x, blas_int incx, R *y, blas_int incy, R c, R s) {
  if (n <= 0) return;
  level1::routed::rot<R>(std::size_t(n), first(x, n, incx), incx, first(y, n, incy), incy, c, s);
}

// x_i := c*x_i + s*y_i, y_i := c*y_i - s*x_i for complex x and y, both from the old pair, y_i
// stored first. The reference forms c*x_i as the complex product of (c, 0) and x_i, so we do:
// (c*re - 0*im, c*im + 0*re) differs from scaling the parts where a part is infinite (0 times
// it is NaN) and in the sign of zero results.
template <class T>
void rot_complex(blas_int n, real_t<T> *x, blas_int incx, real_t<T> *y, blas_int incy, real_t<T> c,
                 real_t<T> s) {
  using R = real_t<T>;
  if (n <= 0) return;
  const T cc{c, R(0)}, ss{s, R(0)};
  const strided<T> xs(first(x, n, incx, 2), incx), ys(first(y, n, incy, 2), incy);
  level1::each(std::size_t(n), xs, ys, [cc, ss](R *p, R *q) {
    const T xi = get<T>(p), yi = get<T>(q);
    const T xn = cc * xi + ss * yi;
    put<T>(q, cc * yi - ss * xi);
    put<T>(p, xn);
  });
}

template <class R>
void rotm(blas_int n, R *x, blas_int incx, R *y, blas_int incy, const R *param) {
  if (n <= 0) return;
  level1::routed::rotm<R>(std::size_t(n), first(x, n, incx), incx, first(y, n, incy), incy, param);
}

}  // namespace
}  // namespace tarn::compat

using tarn::cdouble;
using tarn::cfloat;

#define TB_ROT(p, R)                                                                                      \
  TB_EXPORT void TB_F(p##rot)(const blas_int *n, R *x, const blas_int *incx, R *y, const blas_int *incy,  \
                              const R *c, const R *s) {                                                   \
    tarn::compat::rot<R>(*n, x, *incx, y, *incy, *c, *s);                                                 \
  }                                                                                                       \
  TB_EXPORT void TB_C(cblas_##p##rot)(blas_int n, R * x, blas_int incx, R * y, blas_int incy, R c, R s) { \
    tarn::compat::rot<R>(n, x, incx, y, incy, c, s);                                                      \
  }                                                                                                       \
  TB_EXPORT void TB_F(p##rotm)(const blas_int *n, R *x, const blas_int *incx, R *y, const blas_int *incy, \
                               const R *param) {                                                          \
    tarn::compat::rotm<R>(*n, x, *incx, y, *incy, param);                                                 \
  }                                                                                                       \
  TB_EXPORT void TB_C(cblas_##p##rotm)(blas_int n, R * x, blas_int incx, R * y, blas_int incy,            \
                                       const R *param) {                                                  \
    tarn::compat::rotm<R>(n, x, incx, y, incy, param);                                                    \
  }
TB_ROT(s, float)
TB_ROT(d, double)
#undef TB_ROT

#define TB_COMPLEX_ROT(name, T)                                                                              \
  TB_EXPORT void TB_F(name)(const blas_int *n, tarn::real_t<T> *x, const blas_int *incx, tarn::real_t<T> *y, \
                            const blas_int *incy, const tarn::real_t<T> *c, const tarn::real_t<T> *s) {      \
    tarn::compat::rot_complex<T>(*n, x, *incx, y, *incy, *c, *s);                                            \
  }                                                                                                          \
  TB_EXPORT void TB_C(cblas_##name)(blas_int n, void *x, blas_int incx, void *y, blas_int incy,              \
                                    tarn::real_t<T> c, tarn::real_t<T> s) {                                  \
    using R = tarn::real_t<T>;                                                                               \
    tarn::compat::rot_complex<T>(n, static_cast<R *>(x), incx, static_cast<R *>(y), incy, c, s);             \
  }
TB_COMPLEX_ROT(csrot, cfloat)
TB_COMPLEX_ROT(zdrot, cdouble)
#undef TB_COMPLEX_ROT
