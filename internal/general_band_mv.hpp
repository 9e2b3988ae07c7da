// general_band_mv.hpp: y := alpha*op(A)*x + beta*y for a general M x N band matrix in dense
// row-major storage, the one template behind gemv (whole rows) and gbmv (rows cut to the band).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "access.hpp"
#include "elements.hpp"
#include "scalar.hpp"
#include "tarnblas.h"

namespace tarn {
namespace l2 {
// Internal linkage: the kernels/<isa>/ sources each compile their own copy for their
// instruction set, and copies built with different flags must never be merged by the linker.
namespace {

// Four lanes of R (for double two SSE registers on the baseline instruction set): the lanes of
// one vector belong to four different rows, so its adds are four independent running sums.
template <class R>
struct lanes4_of;
template <>
struct lanes4_of<float> {
  typedef float type __attribute__((vector_size(16)));
};
template <>
struct lanes4_of<double> {
  typedef double type __attribute__((vector_size(32)));
};
template <class R>
using lanes4 = typename lanes4_of<R>::type;

// Vectors go by reference: a 32-byte vector passed by value would change the calling
// convention between instruction sets.
template <class V, class R>
inline void load4(V &v, const R *p) {
  __builtin_memcpy(&v, p, sizeof v);
}
template <class V, class R>
inline void store4(R *p, const V &v) {
  __builtin_memcpy(p, &v, sizeof v);
}

// sum[k] := (((sum[k] + p_k[0]) + p_k[1]) + p_k[2]) + p_k[3] for four rows k at once: the 4 x 4
// block of products is transposed so that column q holds p_0[q] .. p_3[q], then added column by
// column, which keeps every row's order.
template <class V>
inline void add_columns(V &sum, const V &p0, const V &p1, const V &p2, const V &p3) {
  const V t0 = __builtin_shufflevector(p0, p1, 0, 4, 1, 5), t1 = __builtin_shufflevector(p0, p1, 2, 6, 3, 7);
  const V t2 = __builtin_shufflevector(p2, p3, 0, 4, 1, 5), t3 = __builtin_shufflevector(p2, p3, 2, 6, 3, 7);
  sum = sum + __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
  sum = sum + __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
  sum = sum + __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
  sum = sum + __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

// Complex elements in 16-byte vectors, real part first: two per vector in single precision,
// one in double. A complex product t*a is formed as u*a + w*s(a), s(a) the parts swapped, with
// u and w holding the parts of t (and their negations) so that each part is the same two
// rounded products added once as in the one-element formulas (p - q being p + (-q)).
template <class R>
struct cvec_of;
template <>
struct cvec_of<float> {
  typedef float type __attribute__((vector_size(16)));
};
template <>
struct cvec_of<double> {
  typedef double type __attribute__((vector_size(16)));
};
template <class R>
using cvec = typename cvec_of<R>::type;
template <class R>
inline constexpr std::size_t cvec_elements = 16 / (2 * sizeof(R));

inline cvec<float> swap_parts(const cvec<float> &a) { return __builtin_shufflevector(a, a, 1, 0, 3, 2); }
inline cvec<double> swap_parts(const cvec<double> &a) { return __builtin_shufflevector(a, a, 1, 0); }
// (xr, xr) and (-xi, xi) per element of x.
inline void split_x(const cvec<float> &x, cvec<float> &xr, cvec<float> &xi) {
  const cvec<float> nx = -x;
  xr = __builtin_shufflevector(x, x, 0, 0, 2, 2);
  xi = __builtin_shufflevector(nx, x, 1, 5, 3, 7);
}
inline void split_x(const cvec<double> &x, cvec<double> &xr, cvec<double> &xi) {
  const cvec<double> nx = -x;
  xr = __builtin_shufflevector(x, x, 0, 0);
  xi = __builtin_shufflevector(nx, x, 1, 3);
}
// (xr, -xr) and (xi, xi) per element of x: x*conj(a) = a*(xr, -xr) + s(a)*(xi, xi).
inline void split_x_conj(const cvec<float> &x, cvec<float> &xr, cvec<float> &xi) {
  const cvec<float> nx = -x;
  xr = __builtin_shufflevector(x, nx, 0, 4, 2, 6);
  xi = __builtin_shufflevector(x, x, 1, 1, 3, 3);
}
inline void split_x_conj(const cvec<double> &x, cvec<double> &xr, cvec<double> &xi) {
  const cvec<double> nx = -x;
  xr = __builtin_shufflevector(x, nx, 0, 2);
  xi = __builtin_shufflevector(x, x, 1, 1);
}
// The split of x for products with a (split_x) or with conj(a) (split_x_conj).
template <bool Conj, class V>
inline void split_x_for(const V &x, V &xr, V &xi) {
  if constexpr (Conj) {
    split_x_conj(x, xr, xi);
  } else {
    split_x(x, xr, xi);
  }
}
// u, w with t*a = u*a + w*s(a) (Conj: t*conj(a)), repeated for every element of a vector.
template <bool Conj, class R>
inline void factor_lanes(cplx<R> t, cvec<R> &u, cvec<R> &w) {
  R uu[2 * cvec_elements<R>], ww[2 * cvec_elements<R>];
  for (std::size_t l = 0; l < 2 * cvec_elements<R>; l += 2) {
    uu[l] = t.re;  // re: tr*ar + (-ti)*ai, or tr*ar + ti*ai
    ww[l] = Conj ? t.im : -t.im;
    uu[l + 1] = Conj ? -t.re : t.re;  // im: tr*ai + ti*ar, or (-tr)*ai + ti*ar
    ww[l + 1] = t.im;
  }
  __builtin_memcpy(&u, uu, sizeof u);
  __builtin_memcpy(&w, ww, sizeof w);
}

// Rows of a narrow band are short and each starts in another page, where the hardware
// prefetcher does not follow: ask for the rows of the next block while this one is summed.
// Rows that cover much of the matrix width are read as streams and need no help.
// How many rows ahead: a few memory latencies' worth of band rows.
inline constexpr std::size_t prefetch_ahead = 16;

template <class T>
inline void prefetch_row(const real_t<T> *row, std::size_t from, std::size_t to, std::size_t n) {
  constexpr std::size_t line = 64 / sizeof(real_t<T>);
  const std::size_t reals = (to - from) * std::size_t(width_v<T>);
  if (from >= to || reals > 1024 || 4 * (to - from) > n) return;
  const real_t<T> *p = row + std::ptrdiff_t(from) * width_v<T>;
  for (std::size_t q = 0; q < reals; q += line) __builtin_prefetch(p + q);
  __builtin_prefetch(p + reals - 1);
}

// Strides in reals (element increments times the element width), in ptrdiff_t.
struct strides {
  std::ptrdiff_t lda, incx, incy;
};

// The vector bodies of the hottest loops, written with generic vectors; the kernels/<isa>/
// sources may supply their own (a struct deriving from this one that hides some members). Every
// body gives exactly the bits of the one-element loop it replaces, and returns the first index it
// did not do (its start when it does nothing).
struct generic_bodies {
  // Rows summed together without transposition: enough independent running sums to hide the
  // add latency while the row pointers, sums and factors still fit in registers.
  template <class T>
  static constexpr int rows = is_complex_v<T> ? 4 : 8;

  // The row sums below for rows at any places (row[k] + j), where a set of bodies has them;
  // these do no column and leave the loop to the caller.
  template <class R, class S>
  static std::size_t row_sums_at(std::size_t c0, std::size_t, const R *const *, const R *, S *) {
    return c0;
  }
  // The same with differences, sum[k] := sum[k] - x_j*a_k[j] (the forward substitutions), at a
  // constant distance and at any places; none here.
  template <class R, class S>
  static std::size_t row_diffs(std::size_t c0, std::size_t, const R *, std::ptrdiff_t, const R *, S *) {
    return c0;
  }
  template <class R, class S>
  static std::size_t row_diffs_at(std::size_t c0, std::size_t, const R *const *, const R *, S *) {
    return c0;
  }
  // The complex row sums (or, Sub, differences) with A conjugated, sum[k] +/- conj(a_k[j])*x_j,
  // rows at a constant distance or at any places, where a set of bodies has them; none here.
  template <bool Sub, class R, class S>
  static std::size_t conj_rows(std::size_t c0, std::size_t, const R *, std::ptrdiff_t, const R *, S *) {
    return c0;
  }
  template <bool Sub, class R, class S>
  static std::size_t conj_rows_at(std::size_t c0, std::size_t, const R *const *, const R *, S *) {
    return c0;
  }
  // Rows whose visited columns have one length and start one column apart (band rows away
  // from the edges of the matrix): sum[k] := sum[k] + X[k + t]*a[k*ld + t] for t < len in
  // increasing t, a and X at the first visited column of row 0, ld the distance between the
  // first elements of consecutive rows. Returns the count of t done; none here.
  template <class R, class S>
  static std::size_t row_sums_skewed(std::size_t, const R *, std::ptrdiff_t, const R *, S *) {
    return 0;
  }
  // Whether row_sums_skewed does the rows of element type T.
  template <class T>
  static constexpr bool skews = false;
  // Whether row_sums_pair does the rows of element type T: the real row sums of row_sums
  // below for twice rows<T> rows at once (two sets of running sums, for twice the independent
  // additions); none here.
  template <class T>
  static constexpr bool pairs = false;
  template <class R, class S>
  static std::size_t row_sums_pair(std::size_t c0, std::size_t, const R *, std::ptrdiff_t, const R *, S *) {
    return c0;
  }
  // The same with differences (the forward substitutions).
  template <class R, class S>
  static std::size_t row_diffs_pair(std::size_t c0, std::size_t, const R *, std::ptrdiff_t, const R *, S *) {
    return c0;
  }

  // Real row sums with unit x over [c0, c1) for the rows a + k*ld, k < rows<R>: sum[k] :=
  // sum[k] + x_j*a_k[j] in increasing j. Single precision takes four columns at a time, the
  // sums of each group of four rows held in the lanes of one vector; double precision gains
  // nothing from two-lane vectors here and leaves the loop to the caller.
  static std::size_t row_sums(std::size_t c0, std::size_t c1, const float *a, std::ptrdiff_t ld,
                              const float *X, float *sum) {
    constexpr int B = rows<float>, G = B / 4;
    static_assert(B % 4 == 0, "groups of four rows");
    using V = lanes4<float>;
    V acc[G], xv, p[4];
    for (int g = 0; g < G; ++g) acc[g] = V{sum[4 * g], sum[4 * g + 1], sum[4 * g + 2], sum[4 * g + 3]};
    std::size_t j = c0;
    for (; j + 4 <= c1; j += 4) {
      load4(xv, X + j);
      for (int g = 0; g < G; ++g) {
        for (int k = 0; k < 4; ++k) {
          load4(p[k], a + (4 * g + k) * ld + std::ptrdiff_t(j));
          p[k] = xv * p[k];
        }
        add_columns(acc[g], p[0], p[1], p[2], p[3]);
      }
    }
    for (int g = 0; g < G; ++g)
      for (int k = 0; k < 4; ++k) sum[4 * g + k] = acc[g][k];
    return j;
  }
  static std::size_t row_sums(std::size_t c0, std::size_t, const double *, std::ptrdiff_t, const double *,
                              double *) {
    return c0;
  }

  // Four complex running sums sum[k] := sum[k] + x_j*a_k[j] with unit x (ld in reals), x_j*a as
  // a*(xr, xr) + s(a)*(-xi, xi); on conjugated rows (row_sums_conj) sum[k] + x_j*conj(a_k[j]),
  // x_j*conj(a) as a*(xr, -xr) + s(a)*(xi, xi) (the same two rounded products per part as the
  // one-element formula). In single precision two rows share a vector (their products regrouped
  // by column); in double each row has its own. Real rows have no conjugate and are left to the
  // caller.
  static std::size_t row_sums(std::size_t c0, std::size_t c1, const float *a, std::ptrdiff_t ld,
                              const float *X, cplx<float> *sum) {
    return complex_row_sums<false>(c0, c1, a, ld, X, sum);
  }
  static std::size_t row_sums(std::size_t c0, std::size_t c1, const double *a, std::ptrdiff_t ld,
                              const double *X, cplx<double> *sum) {
    return complex_row_sums<false>(c0, c1, a, ld, X, sum);
  }
  template <class R, class S>
  static std::size_t row_sums_conj(std::size_t c0, std::size_t, const R *, std::ptrdiff_t, const R *, S *) {
    return c0;
  }
  static std::size_t row_sums_conj(std::size_t c0, std::size_t c1, const float *a, std::ptrdiff_t ld,
                                   const float *X, cplx<float> *sum) {
    return complex_row_sums<true>(c0, c1, a, ld, X, sum);
  }
  static std::size_t row_sums_conj(std::size_t c0, std::size_t c1, const double *a, std::ptrdiff_t ld,
                                   const double *X, cplx<double> *sum) {
    return complex_row_sums<true>(c0, c1, a, ld, X, sum);
  }
  template <bool Conj>
  static std::size_t complex_row_sums(std::size_t c0, std::size_t c1, const float *a, std::ptrdiff_t ld,
                                      const float *X, cplx<float> *sum) {
    static_assert(rows<cfloat> == 4, "four complex rows");
    using V = cvec<float>;
    V acc01 = {sum[0].re, sum[0].im, sum[1].re, sum[1].im},
      acc23 = {sum[2].re, sum[2].im, sum[3].re, sum[3].im};
    V xv, xr, xi, v, p[4];
    std::size_t j = c0;
    for (; j + 2 <= c1; j += 2) {
      const std::ptrdiff_t o = std::ptrdiff_t(j) * 2;
      load4(xv, X + o);
      split_x_for<Conj>(xv, xr, xi);
      for (int k = 0; k < 4; ++k) {
        load4(v, a + k * ld + o);
        p[k] = v * xr + swap_parts(v) * xi;
      }
      acc01 = acc01 + __builtin_shufflevector(p[0], p[1], 0, 1, 4, 5);
      acc01 = acc01 + __builtin_shufflevector(p[0], p[1], 2, 3, 6, 7);
      acc23 = acc23 + __builtin_shufflevector(p[2], p[3], 0, 1, 4, 5);
      acc23 = acc23 + __builtin_shufflevector(p[2], p[3], 2, 3, 6, 7);
    }
    sum[0] = {acc01[0], acc01[1]};
    sum[1] = {acc01[2], acc01[3]};
    sum[2] = {acc23[0], acc23[1]};
    sum[3] = {acc23[2], acc23[3]};
    return j;
  }
  template <bool Conj>
  static std::size_t complex_row_sums(std::size_t c0, std::size_t c1, const double *a, std::ptrdiff_t ld,
                                      const double *X, cplx<double> *sum) {
    static_assert(rows<cdouble> == 4, "four complex rows");
    using V = cvec<double>;
    V acc[4], xv, xr, xi, v;
    for (int k = 0; k < 4; ++k) acc[k] = V{sum[k].re, sum[k].im};
    std::size_t j = c0;
    for (; j < c1; ++j) {
      const std::ptrdiff_t o = std::ptrdiff_t(j) * 2;
      load4(xv, X + o);
      split_x_for<Conj>(xv, xr, xi);
      for (int k = 0; k < 4; ++k) {
        load4(v, a + k * ld + o);
        acc[k] = acc[k] + (v * xr + swap_parts(v) * xi);
      }
    }
    for (int k = 0; k < 4; ++k) sum[k] = {acc[k][0], acc[k][1]};
    return j;
  }

  // The same with differences, y_i := (((y_i - t0*op(a0_i)) - t1*op(a1_i)) - ...), for the
  // triangular solves; none here.
  template <bool Conj, class R>
  static std::size_t update4_diff(std::size_t from, std::size_t, const cplx<R> *, const R *const *, R *) {
    return from;
  }

  // Whether update8 does the real y update of eight rows of element type T (for whole rows
  // from memory); none here.
  template <class T>
  static constexpr bool eights = false;
  template <class R>
  static std::size_t update8(std::size_t from, std::size_t, const R *, const R *const *, R *) {
    return from;
  }

  // The transposed product over whole rows into a contiguous y held in registers, a stretch
  // of y at a time, for all rows (rows_axpy), for rows of up to held_bytes<T>; none here.
  template <class T>
  static constexpr std::size_t held_bytes = 0;
  template <bool Conj, class T>
  static void rows_held(std::size_t, std::size_t, T, const real_t<T> *, std::ptrdiff_t, const real_t<T> *,
                        std::ptrdiff_t, real_t<T> *) {}

  // The contiguous real y update of four rows, where a set of bodies has one; this does none
  // and leaves the loop (which the compiler vectorises) to the caller.
  template <bool Conj, class R, class = std::enable_if_t<std::is_floating_point_v<R>>>
  static std::size_t update4(std::size_t from, std::size_t, const R *, const R *const *, R *) {
    return from;
  }

  // The contiguous complex y update of four rows over [from, to): y_i := t3*op(a3_i) +
  // (t2*op(a2_i) + (t1*op(a1_i) + (t0*op(a0_i) + y_i))), op conjugating when Conj.
  template <bool Conj, class R>
  static std::size_t update4(std::size_t from, std::size_t to, const cplx<R> *t, const R *const *rows4,
                             R *Y) {
    using V = cvec<R>;
    V u[4], w[4], v, yv;
    for (int k = 0; k < 4; ++k) factor_lanes<Conj>(t[k], u[k], w[k]);
    std::size_t i = from;
    for (; i + cvec_elements<R> <= to; i += cvec_elements<R>) {
      const std::ptrdiff_t o = std::ptrdiff_t(i) * 2;
      load4(yv, Y + o);
      for (int k = 0; k < 4; ++k) {
        load4(v, rows4[k] + o);
        yv = (u[k] * v + w[k] * swap_parts(v)) + yv;
      }
      store4(Y + o, yv);
    }
    return i;
  }
};

// No transposition: y_i := alpha*sum + y_i with sum the running sum of x_j*A(i, j) (Conj:
// x_j*conj(A(i, j))) over the visited columns of row i, in increasing j, started at zero. Several rows are
// summed side by side over the columns all of them visit; each row's own head and tail columns are added
// before and after that common stretch, so every sum still runs in increasing j.
template <class T, bool Conj, class Bodies>
void rows_dot(std::size_t M, std::size_t N, std::size_t KL, std::size_t KU, T alpha, const real_t<T> *A,
              const real_t<T> *X, real_t<T> *Y, strides s) {
  using R = real_t<T>;
  constexpr std::ptrdiff_t W = width_v<T>;
  constexpr int B = Bodies::template rows<T>;
  auto x = [&](std::size_t j) { return get<T>(X + std::ptrdiff_t(j) * s.incx); };
  auto a_row = [&](std::size_t i) { return A + std::ptrdiff_t(i) * s.lda; };
  auto add_range = [&](T sum, const R *row, std::size_t from, std::size_t to) {
    for (std::size_t j = from; j < to; ++j)
      sum = sum + x(j) * maybe_conj<Conj>(get<T>(row + std::ptrdiff_t(j) * W));
    return sum;
  };
  auto finish = [&](std::size_t i, T sum) {
    R *y = Y + std::ptrdiff_t(i) * s.incy;
    put<T>(y, alpha * sum + get<T>(y));
  };
  auto lo = [&](std::size_t i) { return band_begin(i, KL); };
  auto hi = [&](std::size_t i) { return band_end(i, KU, N); };
  // No columns: every sum is its starting zero, and A (null, possibly) is not addressed at all.
  if (N == 0) {
    for (std::size_t i = 0; i < M; ++i) finish(i, zero<T>());
    return;
  }

  // The vector bodies sum the elements as they are; a conjugated complex product takes only
  // the common-stretch sums of conjugated rows (row_sums_conj), the rest in one-element loops
  // compiled for the same instruction set (the same bits either way).
  constexpr bool bodies = !(Conj && is_complex_v<T>);
  // Band rows away from the matrix edges go whole where the build can (rows as wide as the
  // matrix never qualify, and skip the test).
  const bool whole_rows = bodies && Bodies::template skews<T> && s.incx == W && KL < N && KU < N;
  // Twice the rows at once where a build can and the matrix stays in cache: there one set of
  // running sums is bound by the add latency, while from memory twice the streams are slower.
  // Each step reads part of a line of every row and the rest one step later, so the rows must
  // not crowd into a few sets of the first-level cache.
  const bool paired = bodies && Bodies::template pairs<T> && s.incx == W &&
                      M * N * sizeof(T) <= paired_bytes &&
                      rows_per_set(2 * B, std::size_t(s.lda) * sizeof(R)) <= rows_per_set_max;
  std::size_t i = 0;
  for (; i + B <= M; i += B) {
    const std::size_t c0 = lo(i + B - 1), c1 = hi(i);
    if constexpr (Bodies::template pairs<T>) {
      if (paired && i + 2 * B <= M && c0 == 0 && c1 == N && lo(i + 2 * B - 1) == 0) {  // whole rows
        T sum[2 * B];
        for (int k = 0; k < 2 * B; ++k) sum[k] = zero<T>();
        std::size_t j = Bodies::row_sums_pair(0, N, a_row(i), s.lda, X, sum);
        for (; j < N; ++j) {
          const T xj = x(j);
          const std::ptrdiff_t o = std::ptrdiff_t(j) * W;
          for (int k = 0; k < 2 * B; ++k) sum[k] = sum[k] + xj * maybe_conj<Conj>(get<T>(a_row(i + k) + o));
        }
        for (int k = 0; k < 2 * B; ++k) finish(i + k, sum[k]);
        i += B;
        continue;
      }
    }
    if (whole_rows) {
      std::size_t from[B], to[B];
      for (int k = 0; k < B; ++k) {
        from[k] = lo(i + k);
        to[k] = hi(i + k);
      }
      if (one_apart(from, to, B)) {
        T sum[B];
        for (int k = 0; k < B; ++k) sum[k] = zero<T>();
        const std::size_t len = to[0] - from[0];
        const std::ptrdiff_t at = std::ptrdiff_t(from[0]) * W;
        if (Bodies::row_sums_skewed(len, a_row(i) + at, s.lda + W, X + at, sum) == len) {
          for (int k = 0; k < B; ++k) finish(i + k, sum[k]);
          continue;
        }
      }
    }
    if (c0 >= c1) {  // no column shared by all rows of the block
      for (int k = 0; k < B; ++k) finish(i + k, add_range(zero<T>(), a_row(i + k), lo(i + k), hi(i + k)));
      continue;
    }
    for (std::size_t r = i + prefetch_ahead; r < M && r < i + prefetch_ahead + B; ++r)
      prefetch_row<T>(a_row(r), lo(r), hi(r), N);
    const R *row[B];
    T sum[B];
    for (int k = 0; k < B; ++k) {
      row[k] = a_row(i + k);
      sum[k] = add_range(zero<T>(), row[k], lo(i + k), c0);
    }
    std::size_t j = c0;
    if (s.incx == W) {
      if constexpr (bodies) {
        j = Bodies::row_sums(c0, c1, row[0], s.lda, X, sum);
      } else {
        j = Bodies::row_sums_conj(c0, c1, row[0], s.lda, X, sum);
      }
    }
    for (; j < c1; ++j) {
      const T xj = x(j);
      const std::ptrdiff_t o = std::ptrdiff_t(j) * W;
      for (int k = 0; k < B; ++k) sum[k] = sum[k] + xj * maybe_conj<Conj>(get<T>(row[k] + o));
    }
    for (int k = 0; k < B; ++k) finish(i + k, add_range(sum[k], row[k], c1, hi(i + k)));
  }
  for (; i < M; ++i) finish(i, add_range(zero<T>(), a_row(i), lo(i), hi(i)));
}

// The contiguous-y update of four rows at once: y_i := t3*A3_i + (t2*A2_i + (t1*A1_i +
// (t0*A0_i + y_i))), the rows' updates in row order. Unit stride lets the real loop vectorise;
// the complex one has its own body.
template <class T, bool Conj, bool UnitY, class Bodies>
void axpy4(std::size_t from, std::size_t to, const T *t, const real_t<T> *__restrict a0,
           const real_t<T> *__restrict a1, const real_t<T> *__restrict a2, const real_t<T> *__restrict a3,
           real_t<T> *__restrict Y, std::ptrdiff_t incy) {
  constexpr std::ptrdiff_t W = width_v<T>;
  const T t0 = t[0], t1 = t[1], t2 = t[2], t3 = t[3];
  std::size_t i = from;
  if constexpr (UnitY) {
    const real_t<T> *rows4[4] = {a0, a1, a2, a3};
    i = Bodies::template update4<Conj>(from, to, t, rows4, Y);
  }
  for (; i < to; ++i) {
    const std::ptrdiff_t o = std::ptrdiff_t(i) * W;
    real_t<T> *y = Y + (UnitY ? o : std::ptrdiff_t(i) * incy);
    T v = get<T>(y);
    v = t0 * maybe_conj<Conj>(get<T>(a0 + o)) + v;
    v = t1 * maybe_conj<Conj>(get<T>(a1 + o)) + v;
    v = t2 * maybe_conj<Conj>(get<T>(a2 + o)) + v;
    v = t3 * maybe_conj<Conj>(get<T>(a3 + o)) + v;
    put<T>(y, v);
  }
}

// The transposed real product over whole rows with a contiguous y, eight rows (those whose
// t is not zero) at a time: y_i := t7*A7_i + (... + (t0*A0_i + y_i)), every y_i taking its
// updates in increasing row order; the rows left over go one by one.
inline constexpr std::size_t long_update_bytes = 8192, streamed_bytes = std::size_t(16) << 20;
template <class T, class Bodies>
void rows_axpy8(std::size_t M, std::size_t N, T alpha, const real_t<T> *A, const real_t<T> *X, real_t<T> *Y,
                strides s) {
  using R = real_t<T>;
  const R *rows[8];
  T t[8];
  int n = 0;
  auto one_row = [&](T tk, const R *row) {
    for (std::size_t i = 0; i < N; ++i) Y[i] = tk * row[i] + Y[i];
  };
  for (std::size_t j = 0; j < M; ++j) {
    const T tj = alpha * X[std::ptrdiff_t(j) * s.incx];
    if (tj == zero<T>()) continue;
    rows[n] = A + std::ptrdiff_t(j) * s.lda;
    t[n] = tj;
    if (++n < 8) continue;
    n = 0;
    for (std::size_t i = Bodies::update8(0, N, t, rows, Y); i < N; ++i) {
      R v = Y[i];
      for (int k = 0; k < 8; ++k) v = t[k] * rows[k][i] + v;
      Y[i] = v;
    }
  }
  for (int k = 0; k < n; ++k) one_row(t[k], rows[k]);
}

// Transposition: for each row j of A, t := alpha*x_j, then y_i := t*op(A(j, i)) + y_i over the
// visited columns i of row j. Every y_i receives its updates in increasing j. The native real
// kernels skip a row whose t is zero (SkipZero); the standard interfaces' do not, so that an
// infinity or NaN in such a row still reaches y. Four rows (those not skipped) are applied together
// over the columns all four visit; heads and tails go row by row, in row order.
template <class T, bool Conj, bool SkipZero, class Bodies>
void rows_axpy(std::size_t M, std::size_t N, std::size_t KL, std::size_t KU, T alpha, const real_t<T> *A,
               const real_t<T> *X, real_t<T> *Y, strides s) {
  using R = real_t<T>;
  constexpr std::ptrdiff_t W = width_v<T>;
  // Row j of A is row j of op(A)^T: KU sub-diagonals and KL super-diagonals.
  auto lo = [&](std::size_t j) { return band_begin(j, KU); };
  auto hi = [&](std::size_t j) { return band_end(j, KL, N); };
  auto a_row = [&](std::size_t j) { return A + std::ptrdiff_t(j) * s.lda; };
  auto one_row = [&](T t, const R *row, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      R *y = Y + std::ptrdiff_t(i) * s.incy;
      put<T>(y, t * maybe_conj<Conj>(get<T>(row + std::ptrdiff_t(i) * W)) + get<T>(y));
    }
  };

  // Whole rows of a matrix too large to stay in cache, into a contiguous y, go eight at a time
  // where the build has a body for it: eight row streams each asked for ahead read faster than
  // four left to the hardware prefetcher (sgemv/dgemv transposed n = 2048-4096: 0.75-0.89 of
  // the time). An 8 MiB matrix (dgemv n = 1024) was 1.1x slower that way, hence the size test.
  const bool whole = (M == 0 || KU >= M - 1) && (N == 0 || KL >= N - 1);
  // The bodies below skip zero rows exactly for the real types; without skips the rows go
  // through the four-row walk.
  constexpr bool skips_as_bodies = SkipZero == !is_complex_v<T>;
  if constexpr (skips_as_bodies && Bodies::template eights<T>) {
    const std::size_t row_bytes = N * sizeof(T);
    if (whole && s.incy == W && row_bytes >= long_update_bytes && M >= streamed_bytes / row_bytes)
      return rows_axpy8<T, Bodies>(M, N, alpha, A, X, Y, s);
  }
  // Short whole rows into a contiguous y: y stays in registers over all rows, a stretch at a
  // time, rather than going through memory once per group of four rows. (The bodies skip the
  // rows whose t is zero for the real types, as SkipZero does here.)
  if constexpr (skips_as_bodies && 0 < Bodies::template held_bytes<T>) {
    if (whole && s.incy == W && N * sizeof(T) <= Bodies::template held_bytes<T>)
      return Bodies::template rows_held<Conj>(M, N, alpha, A, s.lda, X, s.incx, Y);
  }
  std::size_t rows[4];
  T t[4];
  int n = 0;
  for (std::size_t j = 0; j < M; ++j) {
    const T tj = alpha * get<T>(X + std::ptrdiff_t(j) * s.incx);
    if constexpr (SkipZero) {
      if (tj == zero<T>()) continue;
    }
    if (s.incy == 0) {  // every y_i is one location: keep the plain row-by-row sequence
      one_row(tj, a_row(j), lo(j), hi(j));
      continue;
    }
    rows[n] = j;
    t[n] = tj;
    if (++n < 4) continue;
    n = 0;
    for (std::size_t r = j + prefetch_ahead - 3; r < M && r <= j + prefetch_ahead; ++r)
      prefetch_row<T>(a_row(r), lo(r), hi(r), N);
    const std::size_t c0 = lo(rows[3]), c1 = hi(rows[0]);
    if (c0 >= c1) {
      for (int k = 0; k < 4; ++k) one_row(t[k], a_row(rows[k]), lo(rows[k]), hi(rows[k]));
      continue;
    }
    for (int k = 0; k < 3; ++k) one_row(t[k], a_row(rows[k]), lo(rows[k]), c0);
    const R *a0 = a_row(rows[0]), *a1 = a_row(rows[1]), *a2 = a_row(rows[2]), *a3 = a_row(rows[3]);
    if (s.incy == W) {
      axpy4<T, Conj, true, Bodies>(c0, c1, t, a0, a1, a2, a3, Y, s.incy);
    } else {
      axpy4<T, Conj, false, Bodies>(c0, c1, t, a0, a1, a2, a3, Y, s.incy);
    }
    for (int k = 1; k < 4; ++k) one_row(t[k], a_row(rows[k]), c1, hi(rows[k]));
  }
  for (int k = 0; k < n; ++k) one_row(t[k], a_row(rows[k]), lo(rows[k]), hi(rows[k]));
}

// The whole operation. Special: the real kernels and the complex band kernels return at once
// for alpha = 0 and beta = 1, skip the beta pass for beta = 1 and stop after it for alpha = 0;
// the complex full-storage kernels have none of these tests. Bodies: the vector loop bodies of
// the build (generic_bodies). ConjA: the product of conj(A) in place of A (op(conj(A)); the
// standard interfaces' column-major conjugate transpose and row-major Hermitian conjugates).
// SkipZero: whether the transposed real walk skips the rows whose factor alpha*x_j is zero.
template <class T, bool Special, class Bodies = generic_bodies, bool ConjA = false,
          bool SkipZero = !is_complex_v<T>>
void general_band_mv(CBLAS_TRANSPOSE trans, std::size_t M, std::size_t N, std::size_t KL, std::size_t KU,
                     T alpha, const real_t<T> *A, std::ptrdiff_t lda, const real_t<T> *X, std::ptrdiff_t incX,
                     T beta, real_t<T> *Y, std::ptrdiff_t incY) {
  constexpr std::ptrdiff_t W = width_v<T>;
  const strides s{lda * W, incX * W, incY * W};
  const bool notrans = trans == CblasNoTrans;
  const std::size_t leny = notrans ? M : N;

  if constexpr (Special) {
    if (alpha == zero<T>() && beta == one<T>()) return;
  }
  if (!Special || beta != one<T>()) {
    scale_each<T>(leny, Y, s.incy, beta);
  }
  if constexpr (Special) {
    if (alpha == zero<T>()) return;
  }

  constexpr bool conj_a = ConjA && is_complex_v<T>;
  if (notrans) {
    rows_dot<T, conj_a, Bodies>(M, N, KL, KU, alpha, A, X, Y, s);
  } else if (is_complex_v<T> && trans == CblasConjTrans) {
    rows_axpy<T, !conj_a && is_complex_v<T>, SkipZero, Bodies>(M, N, KL, KU, alpha, A, X, Y, s);
  } else {
    rows_axpy<T, conj_a, SkipZero, Bodies>(M, N, KL, KU, alpha, A, X, Y, s);
  }
}

}  // namespace
}  // namespace l2
}  // namespace tarn
