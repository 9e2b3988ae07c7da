// syr_her.cpp: the symmetric and Hermitian rank-1 updates of one triangle, A := alpha*x*x^T + A
// (ssyr, dsyr; packed sspr, dspr) and A := alpha*x*x^H + A with real alpha (cher, zher; packed
// chpr, zhpr).
#include "access.hpp"
#include "cpu.hpp"
#include "rank_update.hpp"
#include "tarnblas.h"

namespace tarn {
namespace {

// Row by row: the row factor t = alpha*x_i is formed once, then each stored element (i, j) of
// the row gets t*x_j (Hermitian: t*conj(x_j)) added, the product first. Upper rows cover
// j = i..N-1, lower rows (any Uplo but CblasUpper) j = 0..i; the other triangle is never touched.
// The Hermitian diagonal takes the same formulas, so an imaginary part stored there is kept
// (plus the rounding residue of t*conj(x_i)). No quick return for alpha = 0.
// Rows go four at a time over the columns the four share, so each run of x is loaded once for
// four rows; every element is still read once and written once, with its own update. A packed
// triangle holds its rows one after another (upper row i starts at i*(2N - i + 1)/2, lower row i
// at i*(i + 1)/2).
template <class T, bool Packed>
void rank1_update(CBLAS_UPLO Uplo, std::size_t N, real_t<T> alpha, const real_t<T> *X, int incX, real_t<T> *A,
                  int lda) {
  using R = real_t<T>;
  constexpr std::ptrdiff_t width = is_complex_v<T> ? 2 : 1;
  if (N == 0) return;
  const auto &ops = update::row_ops_for<T>(active_isa());
  const auto row = ops.rank1_conj;  // the plain product for real data
  const auto rows4 = ops.rank1_conj_x4;
  const bool upper = Uplo == CblasUpper;
  const strided<T> x = make_vec<T>(X, incX);
  const rowmajor<T> a(A, lda);
  update::unit_runs<T> xs(X, incX, N);
  auto at = [&](std::size_t i, std::size_t j) -> R * {  // stored element (i, j)
    if constexpr (Packed) {
      return A + width * std::ptrdiff_t(upper ? packed_upper(i, j, N) : packed_lower(i, j));
    } else {
      return a.at(i, j);
    }
  };
  auto single = [&](std::size_t i, T t, std::size_t lo, std::size_t hi) {
    update::for_runs(xs, lo, hi, [&](std::size_t j, std::size_t n, const R *xj) { row(n, t, xj, at(i, j)); });
  };
  std::size_t i = 0;
  for (; i + 4 <= N; i += 4) {
    const T t[4] = {alpha * x.load(i), alpha * x.load(i + 1), alpha * x.load(i + 2), alpha * x.load(i + 3)};
    const update::block4 b = update::triangle_block(upper, i, N);
    for (std::size_t r = 0; r < 4; ++r) single(i + r, t[r], b.rest_lo[r], b.rest_hi[r]);
    update::for_runs(xs, b.lo, b.hi, [&](std::size_t j, std::size_t n, const R *xj) {
      R *const rows[4] = {at(i, j), at(i + 1, j), at(i + 2, j), at(i + 3, j)};
      rows4(n, t, xj, rows);
    });
  }
  for (; i < N; ++i) single(i, alpha * x.load(i), upper ? i : 0, upper ? N : i + 1);
}

}  // namespace
}  // namespace tarn

using tarn::cdouble;
using tarn::cfloat;

extern "C" {

void tarn_blas_raw_ssyr(CBLAS_UPLO Uplo, size_t N, float alpha, const float *X, int incX, float *A, int lda) {
  tarn::rank1_update<float, false>(Uplo, N, alpha, X, incX, A, lda);
}
void tarn_blas_raw_dsyr(CBLAS_UPLO Uplo, size_t N, double alpha, const double *X, int incX, double *A,
                        int lda) {
  tarn::rank1_update<double, false>(Uplo, N, alpha, X, incX, A, lda);
}
void tarn_blas_raw_sspr(CBLAS_UPLO Uplo, size_t N, float alpha, const float *X, int incX, float *Ap) {
  tarn::rank1_update<float, true>(Uplo, N, alpha, X, incX, Ap, 0);
}
void tarn_blas_raw_dspr(CBLAS_UPLO Uplo, size_t N, double alpha, const double *X, int incX, double *Ap) {
  tarn::rank1_update<double, true>(Uplo, N, alpha, X, incX, Ap, 0);
}
void tarn_blas_raw_cher(CBLAS_UPLO Uplo, size_t N, float alpha, const float *X, int incX, float *A, int lda) {
  tarn::rank1_update<cfloat, false>(Uplo, N, alpha, X, incX, A, lda);
}
void tarn_blas_raw_zher(CBLAS_UPLO Uplo, size_t N, double alpha, const double *X, int incX, double *A,
                        int lda) {
  tarn::rank1_update<cdouble, false>(Uplo, N, alpha, X, incX, A, lda);
}
void tarn_blas_raw_chpr(CBLAS_UPLO Uplo, size_t N, float alpha, const float *X, int incX, float *Ap) {
  tarn::rank1_update<cfloat, true>(Uplo, N, alpha, X, incX, Ap, 0);
}
void tarn_blas_raw_zhpr(CBLAS_UPLO Uplo, size_t N, double alpha, const double *X, int incX, double *Ap) {
  tarn::rank1_update<cdouble, true>(Uplo, N, alpha, X, incX, Ap, 0);
}

}  // extern "C"
