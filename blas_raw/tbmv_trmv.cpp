// tbmv_trmv.cpp: the triangular products x := op(A) x with a dense band matrix (tbmv) and with
// a full triangle (trmv, which is the band product with K = N - 1), all four precisions.
#include "tarnblas.h"
#include "triangular.hpp"

namespace tarn {
namespace {

// Each element's running value starts at +0, takes its off-diagonal terms in increasing index
// and then the diagonal term (or x_i itself for a unit diagonal).
template <class T>
void tbmv(CBLAS_UPLO uplo, CBLAS_TRANSPOSE trans, CBLAS_DIAG diag, std::size_t N, std::size_t K,
          const real_t<T> *A, int lda, real_t<T> *X, int incX) {
  const tri::band_layout lay{tri::idx(lda), K, N};
  const tri::operands<T> op{A, X, tri::idx(incX) * width_v<T>};
  tri::with_conj<T>(trans, [&](auto conj) {
    tri::product<T, decltype(conj)::value, false>(uplo == CblasUpper, trans != CblasNoTrans,
                                                  diag != CblasNonUnit, N, lay, op);
  });
}

}  // namespace
}  // namespace tarn

using tarn::cdouble;
using tarn::cfloat;

extern "C" {

// The full-storage products are the band product with the widest band (K = N - 1; for N = 0
// the band product touches nothing).
#define TARN_TRIANGULAR_PRODUCT(p, T, R)                                                                     \
  void tarn_blas_raw_##p##tbmv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t N, size_t K, \
                               const R *A, int lda, R *X, int incX) {                                        \
    tarn::tbmv<T>(Uplo, TransA, Diag, N, K, A, lda, X, incX);                                                \
  }                                                                                                          \
  void tarn_blas_raw_##p##trmv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t N,           \
                               const R *A, int lda, R *X, int incX) {                                        \
    tarn::tbmv<T>(Uplo, TransA, Diag, N, N - 1, A, lda, X, incX);                                            \
  }
TARN_TRIANGULAR_PRODUCT(s, float, float)
TARN_TRIANGULAR_PRODUCT(d, double, double)
TARN_TRIANGULAR_PRODUCT(c, cfloat, float)
TARN_TRIANGULAR_PRODUCT(z, cdouble, double)
#undef TARN_TRIANGULAR_PRODUCT

}  // extern "C"
