// syr_her.cpp: the symmetric and Hermitian rank-1 updates of one triangle, A := alpha*x*x^T + A
// (ssyr, dsyr; packed sspr, dspr) and A := alpha*x*x^H + A with real alpha (cher, zher; packed
// chpr, zhpr).
#include "access.hpp"
#include "cpu.hpp"
#include "rank_update.hpp"
#include "tarnblas.h"

namespace tarn {
namespace {

// Row by row, in storage order: the row factor t = alpha*x_i is formed once, then each stored
// element (i, j) of the row gets t*x_j (Hermitian: t*conj(x_j)) added, the product first. Upper
// rows cover j = i..N-1, lower rows (any Uplo but CblasUpper) j = 0..i; the other triangle is
// never touched. The Hermitian diagonal takes the same formulas, so an imaginary part stored
// there is kept (plus the rounding residue of t*conj(x_i)). No quick return for alpha = 0.
// Full storage addresses row i at i*lda; a packed triangle is walked from offset 0 with the
// rows laid one after another.
template <class T, bool Packed>
void rank1_update(CBLAS_UPLO Uplo, std::size_t N, real_t<T> alpha, const real_t<T> *X, int incX, real_t<T> *A,
                  int lda) {
  using R = real_t<T>;
  constexpr std::ptrdiff_t width = is_complex_v<T> ? 2 : 1;
  if (N == 0) return;
  const auto row = update::row_ops_for<T>(active_isa()).rank1_conj;  // the plain product for real data
  const bool upper = Uplo == CblasUpper;
  const strided<T> x = make_vec<T>(X, incX);
  const rowmajor<T> a(A, lda);
  update::unit_runs<T> xs(X, incX, N);
  R *packed_row = A;  // start of row i in the packed array
  for (std::size_t i = 0; i < N; ++i) {
    const T t = alpha * x.load(i);
    const std::size_t lo = upper ? i : 0, hi = upper ? N : i + 1;
    R *first = Packed ? packed_row : a.at(i, lo);  // element (i, lo)
    update::for_runs(xs, lo, hi, [&](std::size_t j, std::size_t n, const R *xj) {
      row(n, t, xj, first + std::ptrdiff_t(j - lo) * width);
    });
    if constexpr (Packed) packed_row += std::ptrdiff_t(hi - lo) * width;
  }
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
