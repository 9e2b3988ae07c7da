// scal.cpp: the standard scalings x := alpha*x (sscal, dscal, cscal, zscal, and csscal, zdscal
// with a real alpha on complex x) through the Fortran interface and CBLAS, on the native
// kernel. As in the reference: n <= 0 or an increment <= 0 does nothing, and alpha = 1 returns
// at once (x is left as it is, bit for bit, a signalling NaN too); every other alpha, 0 among
// them, multiplies each element, so 0 times a NaN or an infinity gives NaN.
#include "level1_kernels.hpp"
#include "standard_abi.hpp"

namespace tarn::compat {
namespace {

// A: the type of alpha (T, or the real type for csscal and zdscal).
template <class T, class A>
void scal(blas_int n, A alpha, real_t<T> *x, blas_int incx) {
  if (n <= 0 || incx <= 0 || alpha == one<A>()) return;
  level1::routed::scal<T, A>(std::size_t(n), alpha, x, incx);
}

}  // namespace
}  // namespace tarn::compat

using tarn::cdouble;
using tarn::cfloat;
using tarn::compat::scalar;

// name: the routine; T: the element; A: alpha's type; CA, CS: the array and the scalar as
// CBLAS passes them; ALPHA: that scalar as an A.
#define TB_SCAL(name, T, A, CA, CS, ALPHA)                                            \
  TB_EXPORT void TB_F(name)(const blas_int *n, const void *alpha, tarn::real_t<T> *x, \
                            const blas_int *incx) {                                   \
    tarn::compat::scal<T, A>(*n, scalar<A>(alpha), x, *incx);                         \
  }                                                                                   \
  TB_EXPORT void TB_C(cblas_##name)(blas_int n, CS alpha, CA * x, blas_int incx) {    \
    tarn::compat::scal<T, A>(n, ALPHA, static_cast<tarn::real_t<T> *>(x), incx);      \
  }
TB_SCAL(sscal, float, float, float, float, alpha)
TB_SCAL(dscal, double, double, double, double, alpha)
TB_SCAL(cscal, cfloat, cfloat, void, const void *, scalar<cfloat>(alpha))
TB_SCAL(zscal, cdouble, cdouble, void, const void *, scalar<cdouble>(alpha))
TB_SCAL(csscal, cfloat, float, void, float, alpha)
TB_SCAL(zdscal, cdouble, double, void, double, alpha)
#undef TB_SCAL
