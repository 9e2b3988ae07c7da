// tpsv.cpp: the packed triangular solve op(A) x = b, A a triangle packed by rows, all four
// precisions.
#include "tarnblas.h"
#include "triangular.hpp"

namespace tarn {
namespace {

// The substitution of the full-storage solve, with the packed offsets in place of i*lda + j.
template <class T>
void tpsv(CBLAS_UPLO uplo, CBLAS_TRANSPOSE trans, CBLAS_DIAG diag, std::size_t N, const real_t<T> *Ap,
          real_t<T> *X, int incX) {
  const tri::packed_layout lay{N};
  const tri::operands<T> op{Ap, X, tri::idx(incX) * width_v<T>};
  tri::with_conj<T>(trans, [&](auto conj) {
    tri::solve<T, decltype(conj)::value>(uplo == CblasUpper, trans != CblasNoTrans, diag != CblasNonUnit, N,
                                         lay, op);
  });
}

}  // namespace
}  // namespace tarn

using tarn::cdouble;
using tarn::cfloat;

extern "C" {

#define TARN_PACKED_SOLVE(p, T, R)                                                                 \
  void tarn_blas_raw_##p##tpsv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t N, \
                               const R *Ap, R *X, int incX) {                                      \
    tarn::tpsv<T>(Uplo, TransA, Diag, N, Ap, X, incX);                                             \
  }
TARN_PACKED_SOLVE(s, float, float)
TARN_PACKED_SOLVE(d, double, double)
TARN_PACKED_SOLVE(c, cfloat, float)
TARN_PACKED_SOLVE(z, cdouble, double)
#undef TARN_PACKED_SOLVE

}  // extern "C"
