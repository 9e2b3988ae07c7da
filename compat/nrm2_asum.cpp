// nrm2_asum.cpp: the standard Euclidean norms (snrm2, dnrm2, scnrm2, dznrm2) and sums of
// magnitudes (sasum, dasum, scasum, dzasum) through the Fortran interface, its subroutine forms
// (snrm2sub_, sasumsub_, ...) and CBLAS. As in the reference: n <= 0 gives zero; the norms take
// every increment (a negative one from the lowest address, zero repeating one element), the
// sums give zero for an increment <= 0. The sums are the free-order kernels' (free_order.hpp): a
// fixed blocked order of their own, the same bits on every CPU.
#include "free_order.hpp"
#include "standard_abi.hpp"

namespace tarn::compat {
namespace {

template <class T>
real_t<T> nrm2(blas_int n, const real_t<T> *x, blas_int incx) {
  if (n <= 0) return 0;
  const real_t<T> *x0 = first(x, n, incx, width<T>);
  if constexpr (is_complex_v<T>) {
    return free_order::nrm2_complex<real_t<T>>(std::size_t(n), x0, incx);
  } else {
    return free_order::nrm2<T>(std::size_t(n), x0, incx);
  }
}

template <class T>
real_t<T> asum(blas_int n, const real_t<T> *x, blas_int incx) {
  if (n <= 0 || incx <= 0) return 0;
  if constexpr (is_complex_v<T>) {
    return free_order::asum_complex<real_t<T>>(std::size_t(n), x, incx);
  } else {
    return free_order::asum<T>(std::size_t(n), x, incx);
  }
}

}  // namespace
}  // namespace tarn::compat

using tarn::cdouble;
using tarn::cfloat;

// name: the Fortran function (and name##sub_, cblas_##name); A: the array type of CBLAS.
#define TB_NORM(name, op, T, A)                                                                             \
  TB_EXPORT tarn::real_t<T> TB_F(name)(const blas_int *n, const tarn::real_t<T> *x, const blas_int *incx) { \
    return tarn::compat::op<T>(*n, x, *incx);                                                               \
  }                                                                                                         \
  TB_EXPORT void TB_F(name##sub)(const blas_int *n, const tarn::real_t<T> *x, const blas_int *incx,         \
                                 tarn::real_t<T> *result) {                                                 \
    *result = tarn::compat::op<T>(*n, x, *incx);                                                            \
  }                                                                                                         \
  TB_EXPORT tarn::real_t<T> TB_C(cblas_##name)(blas_int n, const A *x, blas_int incx) {                     \
    return tarn::compat::op<T>(n, static_cast<const tarn::real_t<T> *>(x), incx);                           \
  }
TB_NORM(snrm2, nrm2, float, float)
TB_NORM(dnrm2, nrm2, double, double)
TB_NORM(scnrm2, nrm2, cfloat, void)
TB_NORM(dznrm2, nrm2, cdouble, void)
TB_NORM(sasum, asum, float, float)
TB_NORM(dasum, asum, double, double)
TB_NORM(scasum, asum, cfloat, void)
TB_NORM(dzasum, asum, cdouble, void)
#undef TB_NORM
