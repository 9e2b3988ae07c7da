// iamax.cpp: the standard index of the largest magnitude (isamax, idamax, icamax, izamax;
// |re| + |im| for complex) through the Fortran interface, its subroutine forms (isamaxsub_, ...)
// and CBLAS. Fortran counts from 1, CBLAS from 0; n < 1 or an increment <= 0 gives 0. The
// search is the native kernel's (the first of equal maxima wins), with the reference's one
// difference of start: it takes the first element's magnitude as the maximum so far, so a NaN
// there is never exceeded and its index is the result.
#include <cmath>

#include "level1_kernels.hpp"
#include "standard_abi.hpp"

namespace tarn::compat {
namespace {

template <class T>
blas_int iamax(blas_int n, const real_t<T> *x, blas_int incx) {
  if (n < 1 || incx <= 0) return 0;
  if (std::isnan(abs1(get<T>(x)))) return 1;
  return blas_int(level1::routed::iamax<T>(std::size_t(n), x, incx)) + 1;
}

}  // namespace
}  // namespace tarn::compat

using tarn::cdouble;
using tarn::cfloat;

#define TB_IAMAX(p, T, A)                                                                                  \
  TB_EXPORT blas_int TB_F(i##p##amax)(const blas_int *n, const tarn::real_t<T> *x, const blas_int *incx) { \
    return tarn::compat::iamax<T>(*n, x, *incx);                                                           \
  }                                                                                                        \
  TB_EXPORT void TB_F(i##p##amaxsub)(const blas_int *n, const tarn::real_t<T> *x, const blas_int *incx,    \
                                     blas_int *result) {                                                   \
    *result = tarn::compat::iamax<T>(*n, x, *incx);                                                        \
  }                                                                                                        \
  TB_EXPORT CBLAS_INDEX TB_C(cblas_i##p##amax)(blas_int n, const A *x, blas_int incx) {                    \
    const blas_int i = tarn::compat::iamax<T>(n, static_cast<const tarn::real_t<T> *>(x), incx);           \
    return i > 0 ? CBLAS_INDEX(i - 1) : 0;                                                                 \
  }
TB_IAMAX(s, float, float)
TB_IAMAX(d, double, double)
TB_IAMAX(c, cfloat, void)
TB_IAMAX(z, cdouble, void)
#undef TB_IAMAX
