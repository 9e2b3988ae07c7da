// gbmv.cpp: the general band matrix-vector product y := alpha*op(A)*x + beta*y, A stored densely
// and visited only within KL sub- and KU super-diagonals of op(A), in the four precisions, taken
// from the product table of the active instruction set.
#include "level2_products.hpp"

namespace {

// Every precision has the quick return, the beta = 1 skip and the alpha = 0 stop here.
template <class T>
void gbmv(CBLAS_TRANSPOSE trans, std::size_t M, std::size_t N, std::size_t KL, std::size_t KU, T alpha,
          const tarn::real_t<T> *A, int lda, const tarn::real_t<T> *X, int incX, T beta, tarn::real_t<T> *Y,
          int incY) {
  // Without transposition a narrow band leaves the common-stretch row sums only short shared
  // stretches per block of rows; unless the build sums band rows whole, the portable build's
  // row-by-row heads and tails measure faster there (same bits either way).
  const auto &active = tarn::l2::products<T>();
  const bool narrow = trans == CblasNoTrans && KL < 64 && KU < 64 && !active.whole_band_rows;
  const auto &ops = narrow ? tarn::l2::product_ops_portable<T>() : active;
  ops.general_special(trans, M, N, KL, KU, alpha, A, lda, X, incX, beta, Y, incY);
}

template <class R>
tarn::cplx<R> scalar(const void *p) {
  return tarn::load_scalar<R>(p);
}

}  // namespace

extern "C" {
// clang-format off
#define TARN_REAL_GBMV(p, R)                                                                                    \
  TARNBLAS_API void tarn_blas_raw_##p##gbmv(CBLAS_TRANSPOSE TransA, size_t M, size_t N, size_t KL, size_t KU,  \
                                            R alpha, const R *A, int lda, const R *X, int incX, R beta, R *Y,  \
                                            int incY) {                                                         \
    gbmv<R>(TransA, M, N, KL, KU, alpha, A, lda, X, incX, beta, Y, incY);                                       \
  }
#define TARN_CPLX_GBMV(p, R, S)                                                                                 \
  TARNBLAS_API void tarn_blas_raw_##p##gbmv(CBLAS_TRANSPOSE TransA, size_t M, size_t N, size_t KL, size_t KU,  \
                                            const S *alpha, const R *A, int lda, const R *X, int incX,         \
                                            const S *beta, R *Y, int incY) {                                    \
    gbmv<tarn::cplx<R>>(TransA, M, N, KL, KU, scalar<R>(alpha), A, lda, X, incX, scalar<R>(beta), Y, incY);    \
  }
TARN_REAL_GBMV(s, float)
TARN_REAL_GBMV(d, double)
TARN_CPLX_GBMV(c, float, tarn_cplx_c)
TARN_CPLX_GBMV(z, double, tarn_cplx_z)
// clang-format on
}
