// tpmv.cpp: the packed triangular product x := op(A) x, A a triangle packed by rows, all four
// precisions.
#include "tarnblas.h"
#include "triangular.hpp"

namespace tarn {
namespace {

// Each element's running value starts from its diagonal term (x_i itself for a unit diagonal)
// and then takes the off-diagonal terms in increasing index.
template <class T>
void tpmv(CBLAS_UPLO uplo, CBLAS_TRANSPOSE trans, CBLAS_DIAG diag, std::size_t N, const real_t<T> *Ap,
          real_t<T> *X, int incX) {
  const tri::packed_layout lay{N};
  const tri::operands<T> op{Ap, X, tri::idx(incX) * width_v<T>};
  tri::with_conj<T>(trans, [&](auto conj) {
    tri::product<T, decltype(conj)::value, true>(uplo == CblasUpper, trans != CblasNoTrans,
                                                 diag != CblasNonUnit, N, lay, op);
  });
}

}  // namespace
}  // namespace tarn

using tarn::cdouble;
using tarn::cfloat;

extern "C" {

#define TARN_PACKED_PRODUCT(p, T, R)                                                               \
  void tarn_blas_raw_##p##tpmv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t N, \
                               const R *Ap, R *X, int incX) {                                      \
    tarn::tpmv<T>(Uplo, TransA, Diag, N, Ap, X, incX);                                             \
  }
TARN_PACKED_PRODUCT(s, float, float)
TARN_PACKED_PRODUCT(d, double, double)
TARN_PACKED_PRODUCT(c, cfloat, float)
TARN_PACKED_PRODUCT(z, cdouble, double)
#undef TARN_PACKED_PRODUCT

}  // extern "C"
