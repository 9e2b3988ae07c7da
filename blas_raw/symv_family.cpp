// symv_family.cpp: the real symmetric products y := alpha*A*x + beta*y with one stored triangle:
// full storage (symv), dense band storage (sbmv) and rows packed (spmv), single and double, taken
// from the product table of the active instruction set.
#include "level2_products.hpp"

namespace {

// Full storage is the band with K = N - 1: every row reaches the edge of its triangle.
template <class T>
void sbmv(CBLAS_UPLO uplo, std::size_t N, std::size_t K, T alpha, const T *A, int lda, const T *X, int incX,
          T beta, T *Y, int incY) {
  tarn::l2::products<T>().sym_band(uplo == CblasUpper, N, K, alpha, A, lda, X, incX, beta, Y, incY);
}

template <class T>
void spmv(CBLAS_UPLO uplo, std::size_t N, T alpha, const T *Ap, const T *X, int incX, T beta, T *Y,
          int incY) {
  tarn::l2::products<T>().sym_packed(uplo == CblasUpper, N, alpha, Ap, X, incX, beta, Y, incY);
}

}  // namespace

extern "C" {
// clang-format off
#define TARN_SYMV_FAMILY(p, R)                                                                                  \
  TARNBLAS_API void tarn_blas_raw_##p##symv(CBLAS_UPLO Uplo, size_t N, R alpha, const R *A, int lda,           \
                                            const R *X, int incX, R beta, R *Y, int incY) {                    \
    sbmv<R>(Uplo, N, N - 1, alpha, A, lda, X, incX, beta, Y, incY);                                             \
  }                                                                                                             \
  TARNBLAS_API void tarn_blas_raw_##p##sbmv(CBLAS_UPLO Uplo, size_t N, size_t K, R alpha, const R *A, int lda, \
                                            const R *X, int incX, R beta, R *Y, int incY) {                    \
    sbmv<R>(Uplo, N, K, alpha, A, lda, X, incX, beta, Y, incY);                                                 \
  }                                                                                                             \
  TARNBLAS_API void tarn_blas_raw_##p##spmv(CBLAS_UPLO Uplo, size_t N, R alpha, const R *Ap, const R *X,       \
                                            int incX, R beta, R *Y, int incY) {                                 \
    spmv<R>(Uplo, N, alpha, Ap, X, incX, beta, Y, incY);                                                        \
  }
TARN_SYMV_FAMILY(s, float)
TARN_SYMV_FAMILY(d, double)
// clang-format on
}
