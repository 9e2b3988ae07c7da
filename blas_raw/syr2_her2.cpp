// syr2_her2.cpp: the symmetric and Hermitian rank-2 updates of one triangle,
// A := alpha*x*y^T + alpha*y*x^T + A (ssyr2, dsyr2; packed sspr2, dspr2) and
// A := alpha*x*y^H + conj(alpha)*y*x^H + A (cher2, zher2; packed chpr2, zhpr2).
#include "access.hpp"
#include "cpu.hpp"
#include "rank_update.hpp"
#include "tarnblas.h"

namespace tarn {
namespace {

// Rows in storage order; upper rows cover k = i..N-1, lower rows (any Uplo but CblasUpper)
// k = 0..i, and the other triangle is never touched. No quick return for alpha = 0, and the
// diagonal gets no special treatment (a Hermitian diagonal keeps its imaginary part).
//
// Full storage forms two row factors per row and adds per element
//   real:    (ty*x_k + tx*y_k) + A,                  tx = alpha*x_i, ty = alpha*y_i;
//   complex: (T2*conj(x_k) + A) + T1*conj(y_k),      T1 = alpha*x_i, T2 = conj(alpha)*y_i.
// A packed triangle (walked from offset 0, rows one after another) forms the products per
// element instead: alpha*(x_i*y_k + x_k*y_i) + A, or alpha*P + conj(alpha)*Q with
// P = x_i*conj(y_k) and Q = y_i*conj(x_k), so the two storages may differ in the last bits.
template <class T, bool Packed>
void rank2_update(CBLAS_UPLO Uplo, std::size_t N, T alpha, const real_t<T> *X, int incX, const real_t<T> *Y,
                  int incY, real_t<T> *A, int lda) {
  using R = real_t<T>;
  constexpr std::ptrdiff_t width = is_complex_v<T> ? 2 : 1;
  if (N == 0) return;
  const auto &ops = update::row_ops_for<T>(active_isa());
  const bool upper = Uplo == CblasUpper;
  const strided<T> x = make_vec<T>(X, incX), y = make_vec<T>(Y, incY);
  const rowmajor<T> a(A, lda);
  update::unit_runs<T> xs(X, incX, N), ys(Y, incY, N);
  R *packed_row = A;  // start of row i in the packed array
  for (std::size_t i = 0; i < N; ++i) {
    const T xi = x.load(i), yi = y.load(i);
    const std::size_t lo = upper ? i : 0, hi = upper ? N : i + 1;
    R *first = Packed ? packed_row : a.at(i, lo);  // element (i, lo)
    if constexpr (Packed) {
      update::for_runs(xs, ys, lo, hi, [&](std::size_t k, std::size_t n, const R *xk, const R *yk) {
        ops.rank2_packed(n, alpha, xi, yi, xk, yk, first + std::ptrdiff_t(k - lo) * width);
      });
      packed_row += std::ptrdiff_t(hi - lo) * width;
    } else {
      T t_x, t_y;  // the factors of the x_k term and of the y_k term
      if constexpr (is_complex_v<T>) {
        t_x = {alpha.re * yi.re + alpha.im * yi.im, alpha.re * yi.im - alpha.im * yi.re};  // conj(alpha)*y_i
        t_y = alpha * xi;
      } else {
        t_x = alpha * yi;
        t_y = alpha * xi;
      }
      update::for_runs(xs, ys, lo, hi, [&](std::size_t k, std::size_t n, const R *xk, const R *yk) {
        ops.rank2(n, t_x, xk, t_y, yk, first + std::ptrdiff_t(k - lo) * width);
      });
    }
  }
}

}  // namespace
}  // namespace tarn

using tarn::cdouble;
using tarn::cfloat;
using tarn::load_scalar;

extern "C" {

void tarn_blas_raw_ssyr2(CBLAS_UPLO Uplo, size_t N, float alpha, const float *X, int incX, const float *Y,
                         int incY, float *A, int lda) {
  tarn::rank2_update<float, false>(Uplo, N, alpha, X, incX, Y, incY, A, lda);
}
void tarn_blas_raw_dsyr2(CBLAS_UPLO Uplo, size_t N, double alpha, const double *X, int incX, const double *Y,
                         int incY, double *A, int lda) {
  tarn::rank2_update<double, false>(Uplo, N, alpha, X, incX, Y, incY, A, lda);
}
void tarn_blas_raw_sspr2(CBLAS_UPLO Uplo, size_t N, float alpha, const float *X, int incX, const float *Y,
                         int incY, float *Ap) {
  tarn::rank2_update<float, true>(Uplo, N, alpha, X, incX, Y, incY, Ap, 0);
}
void tarn_blas_raw_dspr2(CBLAS_UPLO Uplo, size_t N, double alpha, const double *X, int incX, const double *Y,
                         int incY, double *Ap) {
  tarn::rank2_update<double, true>(Uplo, N, alpha, X, incX, Y, incY, Ap, 0);
}
void tarn_blas_raw_cher2(CBLAS_UPLO Uplo, size_t N, const tarn_cplx_c *alpha, const float *X, int incX,
                         const float *Y, int incY, float *A, int lda) {
  tarn::rank2_update<cfloat, false>(Uplo, N, load_scalar<float>(alpha), X, incX, Y, incY, A, lda);
}
void tarn_blas_raw_zher2(CBLAS_UPLO Uplo, size_t N, const tarn_cplx_z *alpha, const double *X, int incX,
                         const double *Y, int incY, double *A, int lda) {
  tarn::rank2_update<cdouble, false>(Uplo, N, load_scalar<double>(alpha), X, incX, Y, incY, A, lda);
}
void tarn_blas_raw_chpr2(CBLAS_UPLO Uplo, size_t N, const tarn_cplx_c *alpha, const float *X, int incX,
                         const float *Y, int incY, float *Ap) {
  tarn::rank2_update<cfloat, true>(Uplo, N, load_scalar<float>(alpha), X, incX, Y, incY, Ap, 0);
}
void tarn_blas_raw_zhpr2(CBLAS_UPLO Uplo, size_t N, const tarn_cplx_z *alpha, const double *X, int incX,
                         const double *Y, int incY, double *Ap) {
  tarn::rank2_update<cdouble, true>(Uplo, N, load_scalar<double>(alpha), X, incX, Y, incY, Ap, 0);
}

}  // extern "C"
