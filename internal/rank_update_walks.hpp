// rank_update_walks.hpp: the whole rank-1 and rank-2 updates (ger, syr/spr/her/hpr,
// syr2/spr2/her2/hpr2) of a row-major matrix or triangle, walked row by row over the row
// operations of rank_update.hpp: one template per family for all precisions, with the options
// the standard interfaces need beside the native behaviour (the defaults).
#pragma once

#include <cstddef>

#include "access.hpp"
#include "cpu.hpp"
#include "rank_update.hpp"
#include "tarnblas.h"

namespace tarn::update {
namespace {

// Options of the walks for the standard interfaces (all false: the native operations).
struct walk_options {
  // Row i gets nothing when its own vector element is zero (both elements for rank 2), as the
  // reference leaves a column alone whose element is zero: an infinity or NaN elsewhere does
  // not reach that row then.
  bool skip_zero_rows = false;
  // The imaginary parts of a Hermitian diagonal are set to zero (after the update).
  bool real_diagonal = false;
};

// ger: row i gets t*y_j (or t*conj(y_j)) added to element j, t = alpha*x_i formed once (ConjX:
// t = alpha*conj(x_i), for a column-major matrix read by rows, where the conjugated vector is
// the one along the rows), the product first. Rows go four at a time, so each run of y is
// loaded once for four rows; every element is still read once and written once, with its own
// update. There is no quick return: alpha = 0 still rewrites A, so infinities and NaN in x or y
// reach it.
template <class T, bool ConjY, bool ConjX = false>
void ger(std::size_t M, std::size_t N, T alpha, const real_t<T> *X, std::ptrdiff_t incX, const real_t<T> *Y,
         std::ptrdiff_t incY, real_t<T> *A, std::ptrdiff_t lda, walk_options opt = {}) {
  using R = real_t<T>;
  if (M == 0 || N == 0) return;
  const auto &ops = row_ops_for<T>(active_isa());
  const auto row = ConjY ? ops.rank1_conj : ops.rank1;
  const auto rows4 = ConjY ? ops.rank1_conj_x4 : ops.rank1_x4;
  const strided<T> x = make_vec<T>(X, incX);
  const rowmajor<T> a(A, lda);
  unit_runs<T> y(Y, incY, N);
  auto factor = [&](std::size_t i) { return alpha * (ConjX ? conj(x.load(i)) : x.load(i)); };
  auto skipped = [&](std::size_t i) { return opt.skip_zero_rows && x.load(i) == zero<T>(); };
  auto one = [&](std::size_t i) {
    if (skipped(i)) return;
    const T t = factor(i);
    for_runs(y, 0, N, [&](std::size_t j, std::size_t n, const R *ys) { row(n, t, ys, a.at(i, j)); });
  };
  std::size_t i = 0;
  for (; i + 4 <= M; i += 4) {
    if (skipped(i) || skipped(i + 1) || skipped(i + 2) || skipped(i + 3)) {
      for (std::size_t r = i; r < i + 4; ++r) one(r);
      continue;
    }
    const T t[4] = {factor(i), factor(i + 1), factor(i + 2), factor(i + 3)};
    for_runs(y, 0, N, [&](std::size_t j, std::size_t n, const R *ys) {
      R *const rows[4] = {a.at(i, j), a.at(i + 1, j), a.at(i + 2, j), a.at(i + 3, j)};
      rows4(n, t, ys, rows);
    });
  }
  for (; i < M; ++i) one(i);
}

// Stored element (i, j) of a triangle: packed rows one after another from offset 0 (upper row i
// at i*(2N - i + 1)/2, lower row i at i*(i + 1)/2), or full storage with leading dimension lda.
template <class T, bool Packed>
struct triangle_at {
  real_t<T> *A;
  rowmajor<T> a;
  bool upper;
  std::size_t N;
  real_t<T> *operator()(std::size_t i, std::size_t j) const {
    constexpr std::ptrdiff_t width = is_complex_v<T> ? 2 : 1;
    if constexpr (Packed) {
      return A + width * std::ptrdiff_t(upper ? packed_upper(i, j, N) : packed_lower(i, j));
    } else {
      return a.at(i, j);
    }
  }
};

// syr, spr, her, hpr: row by row, the row factor t = alpha*x_i is formed once, then each stored
// element (i, j) of the row gets t*x_j (Hermitian: t*conj(x_j)) added, the product first
// (ConjX: t = alpha*conj(x_i) and t*x_j, for a column-major triangle read by rows). Upper rows
// cover j = i..N-1, lower rows (any Uplo but CblasUpper) j = 0..i; the other triangle is never
// touched. The native Hermitian diagonal takes the same formulas, so an imaginary part stored
// there is kept (plus the rounding residue of t*conj(x_i)). No quick return for alpha = 0.
// Rows go four at a time over the columns the four share, so each run of x is loaded once for
// four rows; every element is still read once and written once, with its own update.
template <class T, bool Packed, bool ConjX = false>
void rank1_update(CBLAS_UPLO Uplo, std::size_t N, real_t<T> alpha, const real_t<T> *X, std::ptrdiff_t incX,
                  real_t<T> *A, std::ptrdiff_t lda, walk_options opt = {}) {
  using R = real_t<T>;
  if (N == 0) return;
  const auto &ops = row_ops_for<T>(active_isa());
  const auto row = ConjX ? ops.rank1 : ops.rank1_conj;  // the plain product for real data
  const auto rows4 = ConjX ? ops.rank1_x4 : ops.rank1_conj_x4;
  const bool upper = Uplo == CblasUpper;
  const strided<T> x = make_vec<T>(X, incX);
  const triangle_at<T, Packed> at{A, rowmajor<T>(A, lda), upper, N};
  unit_runs<T> xs(X, incX, N);
  auto factor = [&](std::size_t i) { return alpha * (ConjX ? conj(x.load(i)) : x.load(i)); };
  auto skipped = [&](std::size_t i) { return opt.skip_zero_rows && x.load(i) == zero<T>(); };
  auto single = [&](std::size_t i, T t, std::size_t lo, std::size_t hi) {
    for_runs(xs, lo, hi, [&](std::size_t j, std::size_t n, const R *xj) { row(n, t, xj, at(i, j)); });
  };
  std::size_t i = 0;
  for (; i + 4 <= N; i += 4) {
    if (skipped(i) || skipped(i + 1) || skipped(i + 2) || skipped(i + 3)) {
      for (std::size_t r = i; r < i + 4; ++r)
        if (!skipped(r)) single(r, factor(r), upper ? r : 0, upper ? N : r + 1);
      continue;
    }
    const T t[4] = {factor(i), factor(i + 1), factor(i + 2), factor(i + 3)};
    const block4 b = triangle_block(upper, i, N);
    for (std::size_t r = 0; r < 4; ++r) single(i + r, t[r], b.rest_lo[r], b.rest_hi[r]);
    for_runs(xs, b.lo, b.hi, [&](std::size_t j, std::size_t n, const R *xj) {
      R *const rows[4] = {at(i, j), at(i + 1, j), at(i + 2, j), at(i + 3, j)};
      rows4(n, t, xj, rows);
    });
  }
  for (; i < N; ++i)
    if (!skipped(i)) single(i, factor(i), upper ? i : 0, upper ? N : i + 1);
  if constexpr (is_complex_v<T>) {
    if (opt.real_diagonal)
      for (std::size_t d = 0; d < N; ++d) at(d, d)[1] = R(0);
  }
}

// syr2, spr2, her2, hpr2. Upper rows cover k = i..N-1, lower rows (any Uplo but CblasUpper)
// k = 0..i, and the other triangle is never touched. No quick return for alpha = 0, and the
// native diagonal gets no special treatment (a Hermitian diagonal keeps its imaginary part).
//
// Full storage forms two row factors per row and adds per element
//   real:    (ty*x_k + tx*y_k) + A,                  tx = alpha*x_i, ty = alpha*y_i;
//   complex: (T2*conj(x_k) + A) + T1*conj(y_k),      T1 = alpha*x_i, T2 = conj(alpha)*y_i.
// A packed triangle (rows one after another from offset 0) forms the products per
// element instead: alpha*(x_i*y_k + x_k*y_i) + A, or alpha*P + conj(alpha)*Q with
// P = x_i*conj(y_k) and Q = y_i*conj(x_k), so the two storages may differ in the last bits.
//
// ConjXY (complex): the update of conj(A) that a column-major Hermitian triangle read by rows
// needs, conj(alpha)*conj(x)*y^T + alpha*conj(y)*x^T: full storage adds
// (T2*y_k + A) + T1*x_k with T2 = conj(alpha)*conj(x_i), T1 = alpha*conj(y_i); packed storage
// alpha*P + conj(alpha)*Q with P = conj(y_i)*x_k and Q = conj(x_i)*y_k.
//
// Rows go four at a time over the columns the four share, so each run of x and y is loaded once
// for four rows; every element is still read once and written once, with its own update.
template <class T, bool Packed, bool ConjXY = false>
void rank2_update(CBLAS_UPLO Uplo, std::size_t N, T alpha, const real_t<T> *X, std::ptrdiff_t incX,
                  const real_t<T> *Y, std::ptrdiff_t incY, real_t<T> *A, std::ptrdiff_t lda,
                  walk_options opt = {}) {
  using R = real_t<T>;
  constexpr bool cxy = ConjXY && is_complex_v<T>;
  if (N == 0) return;
  const auto &ops = row_ops_for<T>(active_isa());
  const auto rank2 = cxy ? ops.rank2_plain : ops.rank2;
  const auto rank2_x4 = cxy ? ops.rank2_plain_x4 : ops.rank2_x4;
  const auto packed = cxy ? ops.rank2_packed_plain : ops.rank2_packed;
  const auto packed_x4 = cxy ? ops.rank2_packed_plain_x4 : ops.rank2_packed_x4;
  const bool upper = Uplo == CblasUpper;
  const strided<T> x = make_vec<T>(X, incX), y = make_vec<T>(Y, incY);
  const triangle_at<T, Packed> at{A, rowmajor<T>(A, lda), upper, N};
  // The conjugated form passes the vectors to the row operations exchanged (y first).
  unit_runs<T> us(cxy ? Y : X, cxy ? incY : incX, N), vs(cxy ? X : Y, cxy ? incX : incY, N);
  // Per row: the two scalars for the packed form (pi, qi: x_i and y_i, or conj(y_i) and
  // conj(x_i)); the factors of the u_k and v_k terms for full storage.
  struct row_data {
    T pi, qi, t_u, t_v;
  };
  auto prepare = [&](std::size_t i) {
    row_data d;
    const T xi = x.load(i), yi = y.load(i);
    if constexpr (cxy) {
      d.pi = conj(yi);
      d.qi = conj(xi);
      d.t_u = conj(alpha) * conj(xi);
      d.t_v = alpha * conj(yi);
    } else if constexpr (is_complex_v<T>) {
      d.pi = xi;
      d.qi = yi;
      d.t_u = {alpha.re * yi.re + alpha.im * yi.im, alpha.re * yi.im - alpha.im * yi.re};
      d.t_v = alpha * xi;
    } else {
      d.pi = xi;
      d.qi = yi;
      d.t_u = alpha * yi;
      d.t_v = alpha * xi;
    }
    return d;
  };
  auto skipped = [&](std::size_t i) {
    return opt.skip_zero_rows && x.load(i) == zero<T>() && y.load(i) == zero<T>();
  };
  auto single = [&](std::size_t i, const row_data &d, std::size_t lo, std::size_t hi) {
    for_runs(us, vs, lo, hi, [&](std::size_t k, std::size_t n, const R *uk, const R *vk) {
      if constexpr (Packed) {
        packed(n, alpha, d.pi, d.qi, uk, vk, at(i, k));
      } else {
        rank2(n, d.t_u, uk, d.t_v, vk, at(i, k));
      }
    });
  };
  std::size_t i = 0;
  for (; i + 4 <= N; i += 4) {
    if (skipped(i) || skipped(i + 1) || skipped(i + 2) || skipped(i + 3)) {
      for (std::size_t r = i; r < i + 4; ++r)
        if (!skipped(r)) single(r, prepare(r), upper ? r : 0, upper ? N : r + 1);
      continue;
    }
    const row_data d[4] = {prepare(i), prepare(i + 1), prepare(i + 2), prepare(i + 3)};
    const block4 b = triangle_block(upper, i, N);
    for (std::size_t r = 0; r < 4; ++r) single(i + r, d[r], b.rest_lo[r], b.rest_hi[r]);
    for_runs(us, vs, b.lo, b.hi, [&](std::size_t k, std::size_t n, const R *uk, const R *vk) {
      R *const rows[4] = {at(i, k), at(i + 1, k), at(i + 2, k), at(i + 3, k)};
      if constexpr (Packed) {
        const T pi[4] = {d[0].pi, d[1].pi, d[2].pi, d[3].pi}, qi[4] = {d[0].qi, d[1].qi, d[2].qi, d[3].qi};
        packed_x4(n, alpha, pi, qi, uk, vk, rows);
      } else {
        const T tu[4] = {d[0].t_u, d[1].t_u, d[2].t_u, d[3].t_u},
                tv[4] = {d[0].t_v, d[1].t_v, d[2].t_v, d[3].t_v};
        rank2_x4(n, tu, uk, tv, vk, rows);
      }
    });
  }
  for (; i < N; ++i)
    if (!skipped(i)) single(i, prepare(i), upper ? i : 0, upper ? N : i + 1);
  if constexpr (is_complex_v<T>) {
    if (opt.real_diagonal)
      for (std::size_t d = 0; d < N; ++d) at(d, d)[1] = R(0);
  }
}

}  // namespace
}  // namespace tarn::update
