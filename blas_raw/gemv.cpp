// gemv.cpp: the general matrix-vector product y := alpha*op(A)*x + beta*y in full storage, the
// band walk of general_band_mv.hpp over whole rows, in the four precisions, taken from the
// product table of the active instruction set.
#include <cstdint>

#include "level2_products.hpp"
#include "thread_budget.hpp"
#include "thread_pool.hpp"

namespace {

// Matrices of at least this many bytes are read by several threads when the calling thread's
// budget allows (the standard interfaces): several cores stream memory faster than one.
constexpr std::size_t kThreadedBytes = std::size_t(4) << 20;
// The smallest part of A one member takes at a time, so that each still streams a long run.
constexpr std::size_t kPartBytes = std::size_t(256) << 10;

// Whole rows: bandwidths of SIZE_MAX reach every column. The real kernels keep the quick
// return and the zero skips; the complex ones make every pass. On several threads each takes
// a range of the elements of y (rows of A, or columns with a transposition) and computes each
// of them as the whole call would, in the same order.
template <class T>
void gemv(CBLAS_TRANSPOSE trans, std::size_t M, std::size_t N, T alpha, const tarn::real_t<T> *A, int lda,
          const tarn::real_t<T> *X, int incX, T beta, tarn::real_t<T> *Y, int incY) {
  const auto &ops = tarn::l2::products<T>();
  const auto op = tarn::is_complex_v<T> ? ops.general_plain : ops.general_special;
  const int budget = tarn::threads::budget();
  if (budget <= 1 || M * N * sizeof(T) < kThreadedBytes) {
    op(trans, M, N, SIZE_MAX, SIZE_MAX, alpha, A, lda, X, incX, beta, Y, incY);
    return;
  }
  constexpr std::ptrdiff_t w = tarn::is_complex_v<T> ? 2 : 1;
  const bool by_rows = trans == CblasNoTrans;
  // The selector goes to the parts as the integer it is: any value is valid here (every one but
  // CblasNoTrans transposes), and a stored copy of an enumeration outside its enumerators is
  // not a valid value of that type.
  const int selector = trans;
  // The members claim parts of at least kPartBytes of A in turn (see threads::for_claimed_parts):
  // a member whose core is held by another process leaves its share to the others.
  const std::size_t count = by_rows ? M : N, unit_bytes = 64 * (by_rows ? N : M) * sizeof(T);
  const std::size_t min_units = (kPartBytes + unit_bytes - 1) / unit_bytes;
  tarn::threads::for_claimed_parts(budget, count, 64, min_units, [&](std::size_t lo, std::size_t hi) {
    const std::ptrdiff_t off = std::ptrdiff_t(lo) * (by_rows ? std::ptrdiff_t(lda) : 1) * w;
    op(static_cast<CBLAS_TRANSPOSE>(selector), by_rows ? hi - lo : M, by_rows ? N : hi - lo, SIZE_MAX,
       SIZE_MAX, alpha, A + off, lda, X, incX, beta, Y + std::ptrdiff_t(lo) * incY * w, incY);
  });
}

template <class R>
tarn::cplx<R> scalar(const void *p) {
  return tarn::load_scalar<R>(p);
}

}  // namespace

extern "C" {
// clang-format off
#define TARN_REAL_GEMV(p, R)                                                                                    \
  TARNBLAS_API void tarn_blas_raw_##p##gemv(CBLAS_TRANSPOSE TransA, size_t M, size_t N, R alpha, const R *A,   \
                                            int lda, const R *X, int incX, R beta, R *Y, int incY) {           \
    gemv<R>(TransA, M, N, alpha, A, lda, X, incX, beta, Y, incY);                                               \
  }
#define TARN_CPLX_GEMV(p, R, S)                                                                                 \
  TARNBLAS_API void tarn_blas_raw_##p##gemv(CBLAS_TRANSPOSE TransA, size_t M, size_t N, const S *alpha,        \
                                            const R *A, int lda, const R *X, int incX, const S *beta, R *Y,    \
                                            int incY) {                                                         \
    gemv<tarn::cplx<R>>(TransA, M, N, scalar<R>(alpha), A, lda, X, incX, scalar<R>(beta), Y, incY);            \
  }
TARN_REAL_GEMV(s, float)
TARN_REAL_GEMV(d, double)
TARN_CPLX_GEMV(c, float, tarn_cplx_c)
TARN_CPLX_GEMV(z, double, tarn_cplx_z)
// clang-format on
}
