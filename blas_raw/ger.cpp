// ger.cpp: the general rank-1 updates A := alpha*x*y^T + A (sger, dger, cgeru, zgeru) and
// A := alpha*x*y^H + A (cgerc, zgerc) of a row-major M x N matrix.
#include "access.hpp"
#include "cpu.hpp"
#include "rank_update.hpp"
#include "tarnblas.h"
#include "thread_budget.hpp"
#include "thread_pool.hpp"

namespace tarn {
namespace {

// Row by row: the row factor t = alpha*x_i is formed once, then every element of the row gets
// t*y_j (or t*conj(y_j)) added, the product first. Rows go four at a time, so each run of y is
// loaded once for four rows; every element is still read once and written once, with its own
// update. There is no quick return: alpha = 0 still rewrites A, so infinities and NaN in x or y
// reach it.
template <class T, bool Conj>
void ger_rows(std::size_t M, std::size_t N, T alpha, const real_t<T> *X, int incX, const real_t<T> *Y,
              int incY, real_t<T> *A, int lda) {
  using R = real_t<T>;
  const auto &ops = update::row_ops_for<T>(active_isa());
  const auto row = Conj ? ops.rank1_conj : ops.rank1;
  const auto rows4 = Conj ? ops.rank1_conj_x4 : ops.rank1_x4;
  const strided<T> x = make_vec<T>(X, incX);
  const rowmajor<T> a(A, lda);
  update::unit_runs<T> y(Y, incY, N);
  std::size_t i = 0;
  for (; i + 4 <= M; i += 4) {
    const T t[4] = {alpha * x.load(i), alpha * x.load(i + 1), alpha * x.load(i + 2), alpha * x.load(i + 3)};
    update::for_runs(y, 0, N, [&](std::size_t j, std::size_t n, const R *ys) {
      R *const rows[4] = {a.at(i, j), a.at(i + 1, j), a.at(i + 2, j), a.at(i + 3, j)};
      rows4(n, t, ys, rows);
    });
  }
  for (; i < M; ++i) {
    const T t = alpha * x.load(i);
    update::for_runs(y, 0, N, [&](std::size_t j, std::size_t n, const R *ys) { row(n, t, ys, a.at(i, j)); });
  }
}

// Matrices of at least this many bytes are updated by several threads when the calling
// thread's budget allows (the standard interfaces), each on its own rows (starting on a
// multiple of four, so the rows go in the same groups) with the updates of one thread.
constexpr std::size_t kThreadedBytes = std::size_t(4) << 20;

template <class T, bool Conj>
void ger(std::size_t M, std::size_t N, T alpha, const real_t<T> *X, int incX, const real_t<T> *Y, int incY,
         real_t<T> *A, int lda) {
  if (M == 0 || N == 0) return;
  const int budget = threads::budget();
  if (budget <= 1 || M * N * sizeof(T) < kThreadedBytes) {
    ger_rows<T, Conj>(M, N, alpha, X, incX, Y, incY, A, lda);
    return;
  }
  constexpr std::ptrdiff_t w = is_complex_v<T> ? 2 : 1;
  threads::for_parts(budget, M, 64, [&](std::size_t lo, std::size_t hi) {
    ger_rows<T, Conj>(hi - lo, N, alpha, X + std::ptrdiff_t(lo) * incX * w, incX, Y, incY,
                      A + std::ptrdiff_t(lo) * std::ptrdiff_t(lda) * w, lda);
  });
}

}  // namespace
}  // namespace tarn

using tarn::cdouble;
using tarn::cfloat;
using tarn::load_scalar;

extern "C" {

void tarn_blas_raw_sger(size_t M, size_t N, float alpha, const float *X, int incX, const float *Y, int incY,
                        float *A, int lda) {
  tarn::ger<float, false>(M, N, alpha, X, incX, Y, incY, A, lda);
}
void tarn_blas_raw_dger(size_t M, size_t N, double alpha, const double *X, int incX, const double *Y,
                        int incY, double *A, int lda) {
  tarn::ger<double, false>(M, N, alpha, X, incX, Y, incY, A, lda);
}
void tarn_blas_raw_cgeru(size_t M, size_t N, const tarn_cplx_c *alpha, const float *X, int incX,
                         const float *Y, int incY, float *A, int lda) {
  tarn::ger<cfloat, false>(M, N, load_scalar<float>(alpha), X, incX, Y, incY, A, lda);
}
void tarn_blas_raw_zgeru(size_t M, size_t N, const tarn_cplx_z *alpha, const double *X, int incX,
                         const double *Y, int incY, double *A, int lda) {
  tarn::ger<cdouble, false>(M, N, load_scalar<double>(alpha), X, incX, Y, incY, A, lda);
}
void tarn_blas_raw_cgerc(size_t M, size_t N, const tarn_cplx_c *alpha, const float *X, int incX,
                         const float *Y, int incY, float *A, int lda) {
  tarn::ger<cfloat, true>(M, N, load_scalar<float>(alpha), X, incX, Y, incY, A, lda);
}
void tarn_blas_raw_zgerc(size_t M, size_t N, const tarn_cplx_z *alpha, const double *X, int incX,
                         const double *Y, int incY, double *A, int lda) {
  tarn::ger<cdouble, true>(M, N, load_scalar<double>(alpha), X, incX, Y, incY, A, lda);
}

}  // extern "C"
