// cabs1.cpp: scabs1 and dcabs1, |re| + |im| of one complex number (the magnitude the level-1
// searches and sums use), through the Fortran interface, its subroutine forms and CBLAS.
#include "standard_abi.hpp"

using tarn::cdouble;
using tarn::cfloat;

#define TB_CABS1(name, T)                                                                                \
  TB_EXPORT tarn::real_t<T> TB_F(name)(const void *z) { return tarn::abs1(tarn::compat::scalar<T>(z)); } \
  TB_EXPORT void TB_F(name##sub)(const void *z, tarn::real_t<T> *result) {                               \
    *result = tarn::abs1(tarn::compat::scalar<T>(z));                                                    \
  }                                                                                                      \
  TB_EXPORT tarn::real_t<T> TB_C(cblas_##name)(const void *z) {                                          \
    return tarn::abs1(tarn::compat::scalar<T>(z));                                                       \
  }
TB_CABS1(scabs1, cfloat)
TB_CABS1(dcabs1, cdouble)
#undef TB_CABS1
