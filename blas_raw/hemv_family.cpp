// hemv_family.cpp: the Hermitian products y := alpha*A*x + beta*y with one stored triangle:
// dense band storage (hbmv, and hemv, which is the band kernel with K = N - 1) and rows packed
// (hpmv), single and double complex, taken from the product table of the active instruction set.
#include "level2_products.hpp"

namespace {

// The band kernel reads only the real part of each diagonal element.
template <class R>
void hbmv(CBLAS_UPLO uplo, std::size_t N, std::size_t K, const void *alpha, const R *A, int lda, const R *X,
          int incX, const void *beta, R *Y, int incY) {
  tarn::l2::products<tarn::cplx<R>>().sym_band(uplo == CblasUpper, N, K, tarn::load_scalar<R>(alpha), A, lda,
                                               X, incX, tarn::load_scalar<R>(beta), Y, incY);
}

// The packed kernel multiplies by the whole complex diagonal element.
template <class R>
void hpmv(CBLAS_UPLO uplo, std::size_t N, const void *alpha, const R *Ap, const R *X, int incX,
          const void *beta, R *Y, int incY) {
  tarn::l2::products<tarn::cplx<R>>().sym_packed(uplo == CblasUpper, N, tarn::load_scalar<R>(alpha), Ap, X,
                                                 incX, tarn::load_scalar<R>(beta), Y, incY);
}

}  // namespace

extern "C" {
// clang-format off
#define TARN_HEMV_FAMILY(p, R, S)                                                                               \
  TARNBLAS_API void tarn_blas_raw_##p##hbmv(CBLAS_UPLO Uplo, size_t N, size_t K, const S *alpha, const R *A,   \
                                            int lda, const R *X, int incX, const S *beta, R *Y, int incY) {    \
    hbmv<R>(Uplo, N, K, alpha, A, lda, X, incX, beta, Y, incY);                                                 \
  }                                                                                                             \
  TARNBLAS_API void tarn_blas_raw_##p##hemv(CBLAS_UPLO Uplo, size_t N, const S *alpha, const R *A, int lda,    \
                                            const R *X, int incX, const S *beta, R *Y, int incY) {             \
    tarn_blas_raw_##p##hbmv(Uplo, N, N - 1, alpha, A, lda, X, incX, beta, Y, incY);                             \
  }                                                                                                             \
  TARNBLAS_API void tarn_blas_raw_##p##hpmv(CBLAS_UPLO Uplo, size_t N, const S *alpha, const R *Ap,            \
                                            const R *X, int incX, const S *beta, R *Y, int incY) {             \
    hpmv<R>(Uplo, N, alpha, Ap, X, incX, beta, Y, incY);                                                        \
  }
TARN_HEMV_FAMILY(c, float, tarn_cplx_c)
TARN_HEMV_FAMILY(z, double, tarn_cplx_z)
// clang-format on
}
