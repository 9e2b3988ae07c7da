// syr2_her2.cpp: the symmetric and Hermitian rank-2 updates of one triangle,
// A := alpha*x*y^T + alpha*y*x^T + A (ssyr2, dsyr2; packed sspr2, dspr2) and
// A := alpha*x*y^H + conj(alpha)*y*x^H + A (cher2, zher2; packed chpr2, zhpr2).
#include "access.hpp"
#include "cpu.hpp"
#include "rank_update.hpp"
#include "tarnblas.h"

namespace tarn {
namespace {

// Upper rows cover k = i..N-1, lower rows (any Uplo but CblasUpper)
// k = 0..i, and the other triangle is never touched. No quick return for alpha = 0, and the
// diagonal gets no special treatment (a Hermitian diagonal keeps its imaginary part).
//
// Full storage forms two row factors per row and adds per element
//   real:    (ty*x_k + tx*y_k) + A,                  tx = alpha*x_i, ty = alpha*y_i;
//   complex: (T2*conj(x_k) + A) + T1*conj(y_k),      T1 = alpha*x_i, T2 = conj(alpha)*y_i.
// A packed triangle (rows one after another from offset 0) forms the products per
// element instead: alpha*(x_i*y_k + x_k*y_i) + A, or alpha*P + conj(alpha)*Q with
// P = x_i*conj(y_k) and Q = y_i*conj(x_k), so the two storages may differ in the last bits.
//
// Rows go four at a time over the columns the four share, so each run of x and y is loaded once
// for four rows; every element is still read once and written once, with its own update.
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
  auto at = [&](std::size_t i, std::size_t k) -> R * {  // stored element (i, k)
    if constexpr (Packed) {
      return A + width * std::ptrdiff_t(upper ? packed_upper(i, k, N) : packed_lower(i, k));
    } else {
      return a.at(i, k);
    }
  };
  // Per row: x_i and y_i for the packed form; the factors of the x_k and y_k terms for full
  // storage (conj(alpha)*y_i and alpha*x_i in the complex case, alpha*y_i and alpha*x_i in the
  // real one).
  struct row_data {
    T xi, yi, t_x, t_y;
  };
  auto prepare = [&](std::size_t i) {
    row_data d;
    d.xi = x.load(i);
    d.yi = y.load(i);
    if constexpr (is_complex_v<T>) {
      d.t_x = {alpha.re * d.yi.re + alpha.im * d.yi.im, alpha.re * d.yi.im - alpha.im * d.yi.re};
    } else {
      d.t_x = alpha * d.yi;
    }
    d.t_y = alpha * d.xi;
    return d;
  };
  auto single = [&](std::size_t i, const row_data &d, std::size_t lo, std::size_t hi) {
    update::for_runs(xs, ys, lo, hi, [&](std::size_t k, std::size_t n, const R *xk, const R *yk) {
      if constexpr (Packed) {
        ops.rank2_packed(n, alpha, d.xi, d.yi, xk, yk, at(i, k));
      } else {
        ops.rank2(n, d.t_x, xk, d.t_y, yk, at(i, k));
      }
    });
  };
  std::size_t i = 0;
  for (; i + 4 <= N; i += 4) {
    const row_data d[4] = {prepare(i), prepare(i + 1), prepare(i + 2), prepare(i + 3)};
    const update::block4 b = update::triangle_block(upper, i, N);
    for (std::size_t r = 0; r < 4; ++r) single(i + r, d[r], b.rest_lo[r], b.rest_hi[r]);
    update::for_runs(xs, ys, b.lo, b.hi, [&](std::size_t k, std::size_t n, const R *xk, const R *yk) {
      R *const rows[4] = {at(i, k), at(i + 1, k), at(i + 2, k), at(i + 3, k)};
      if constexpr (Packed) {
        const T xi[4] = {d[0].xi, d[1].xi, d[2].xi, d[3].xi}, yi[4] = {d[0].yi, d[1].yi, d[2].yi, d[3].yi};
        ops.rank2_packed_x4(n, alpha, xi, yi, xk, yk, rows);
      } else {
        const T tx[4] = {d[0].t_x, d[1].t_x, d[2].t_x, d[3].t_x},
                ty[4] = {d[0].t_y, d[1].t_y, d[2].t_y, d[3].t_y};
        ops.rank2_x4(n, tx, xk, ty, yk, rows);
      }
    });
  }
  for (; i < N; ++i) single(i, prepare(i), upper ? i : 0, upper ? N : i + 1);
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
