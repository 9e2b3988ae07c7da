// free_order_common.hpp: what every path of the free-order kernels shares: the lane counts and
// block sizes that define the orders of free_order.hpp, the lane trees, the element helpers and
// the scalar parts of the solves (the substitutions inside a diagonal block). Included by the
// portable kernels and by the vector kernels of each ISA; internal linkage throughout (see
// ukernel_simd.hpp), and scalar code only, compiled without contraction, so every copy rounds
// the same way.
#pragma once

#include <cstddef>
#include <type_traits>

#include "free_order_kernels.hpp"
#include "scalar.hpp"

namespace {

using tarn::cplx;
using tarn::free_order::line_of;
using tarn::free_order::solve_args;

// The scalar parts of the solves are kept apart and out of reach of GCC's vectoriser: vectorising
// a complex quotient, GCC 12 forms fused multiply-adds (vfmsubadd) even under -ffp-contract=off,
// which would change the bits of the vector paths against the portable one.
#if defined(__GNUC__) && !defined(__clang__)
#define FREE_ORDER_SCALAR __attribute__((noinline, optimize("no-tree-vectorize")))
#else
#define FREE_ORDER_SCALAR __attribute__((noinline))
#endif

// Lanes of the level-1 sums (reals of data of this size), and of the row form's dot products.
template <class R>
constexpr int sum_lanes = sizeof(R) == 4 ? 64 : 32;
template <class R>
constexpr int row_lanes = sizeof(R) == 4 ? 32 : 16;
// Rows per block of the row form. Each row's terms inside its block form one chain of
// subtractions ahead of its quotient; with 32 rows the chains set the pace (dtrsv transposed
// upper, n = 256: 4.4 us, with 8 rows 3.3-3.8 us; 4 rows gained nothing more).
constexpr std::size_t row_block = 8;

// lanes[0] after lane l += lane l + h for h = L/2, .., 1.
template <class R, int L>
inline R tree(R *lanes) {
  for (int h = L / 2; h >= 1; h /= 2) {
    for (int l = 0; l < h; ++l) lanes[l] = lanes[l] + lanes[l + h];
  }
  return lanes[0];
}
// The same down to two lanes (h = L/2, .., 2): lanes[0] and lanes[1] hold the sums of the even
// and of the odd lanes.
template <class R, int L>
inline void tree2(R *lanes) {
  for (int h = L / 2; h >= 2; h /= 2) {
    for (int l = 0; l < h; ++l) lanes[l] = lanes[l] + lanes[l + h];
  }
}

// The complex result of the two lane sets: x y or conj(x) y.
template <class R, int L>
inline cplx<R> complex_result(R *p, R *q, bool conj) {
  tree2<R, L>(p);
  tree2<R, L>(q);
  return conj ? cplx<R>{p[0] + p[1], q[0] - q[1]} : cplx<R>{p[0] - p[1], q[0] + q[1]};
}

template <class T>
constexpr std::ptrdiff_t width_of = tarn::is_complex_v<T> ? 2 : 1;

template <class T>
inline T get(const tarn::real_t<T> *p) {
  if constexpr (tarn::is_complex_v<T>) {
    return T{p[0], p[1]};
  } else {
    return *p;
  }
}
template <class T>
inline void put(tarn::real_t<T> *p, T v) {
  if constexpr (tarn::is_complex_v<T>) {
    p[0] = v.re;
    p[1] = v.im;
  } else {
    *p = v;
  }
}

// Products and differences by scalar.hpp's formulas ((a + bi)(c + di) = (ac - bd) + (ad + bc)i,
// each product rounded), here with internal linkage: its operators are mergeable definitions,
// which an unoptimised build would emit in this file's ISA objects too.
template <class T>
inline T times(T a, T b) {
  if constexpr (tarn::is_complex_v<T>) {
    return T{a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
  } else {
    return a * b;
  }
}
template <class T>
inline T minus(T a, T b) {
  if constexpr (tarn::is_complex_v<T>) {
    return T{a.re - b.re, a.im - b.im};
  } else {
    return a - b;
  }
}

// Element of M, conjugated on request.
template <class T>
inline T melem(const tarn::real_t<T> *p, bool conj) {
  const T v = get<T>(p);
  if constexpr (tarn::is_complex_v<T>) {
    return conj ? T{v.re, -v.im} : v;
  } else {
    (void)conj;
    return v;
  }
}

// s / d; for complex the textbook quotient with one denominator (as the native solves).
template <class T>
inline T quotient(T s, T d) {
  if constexpr (tarn::is_complex_v<T>) {
    const tarn::real_t<T> den = d.re * d.re + d.im * d.im;
    return T{(s.re * d.re + s.im * d.im) / den, (d.re * s.im - d.im * s.re) / den};
  } else {
    return s / d;
  }
}

// The valid index range [first, last] of line l (row form: columns of row l; column form: rows
// of column l), from the triangle and the band.
template <class R>
inline std::size_t line_first(const solve_args<R> &s, std::size_t l) {
  const bool low_side = s.lower != s.column_form;  // indices below l are stored
  if (!low_side) return l;
  return l > s.k ? l - s.k : 0;
}
template <class R>
inline std::size_t line_end(const solve_args<R> &s, std::size_t l) {
  const bool low_side = s.lower != s.column_form;
  if (low_side) return l + 1;
  return s.k >= s.n - 1 - l ? s.n : l + s.k + 1;
}

// Row form, row i of the block [i0, i1): y = x_i - dot (the lane sum of its part outside the
// block), then the terms of the block's columns in the order of the solve (ascending for lower,
// descending for upper), then the quotient.
template <class T>
FREE_ORDER_SCALAR void row_finish(const solve_args<tarn::real_t<T>> &s, std::size_t i, std::size_t i0,
                                  std::size_t i1, T dot) {
  using R = tarn::real_t<T>;
  const R *row = line_of(s.m, i);
  R *xi = s.x + std::ptrdiff_t(i) * s.incx;
  T y = minus(get<T>(xi), dot);
  const std::size_t first = line_first(s, i), end = line_end(s, i);
  // The block's columns towards the diagonal, so that the element solved last comes last and
  // the earlier terms are subtracted while it is being solved.
  const auto term = [&](std::size_t j) {
    y = minus(y, times(melem<T>(row + std::ptrdiff_t(j) * s.m.step, s.conj),
                       get<T>(s.x + std::ptrdiff_t(j) * s.incx)));
  };
  if (s.lower) {
    for (std::size_t j = first > i0 ? first : i0; j < i; ++j) term(j);
  } else {
    for (std::size_t j = end < i1 ? end : i1; j-- > i + 1;) term(j);
  }
  if (!s.unit) y = quotient(y, melem<T>(row + std::ptrdiff_t(i) * s.m.step, s.conj));
  put<T>(xi, y);
}

// Column form, column j: x_j := x_j / M(j, j), then x_i := x_i - M(i, j) x_j for the rows i of
// [lo, hi) on the triangle's side (the caller clips the range to the band).
template <class T>
FREE_ORDER_SCALAR T column_pivot_value(const solve_args<tarn::real_t<T>> &s, std::size_t j) {
  const T v = get<T>(s.x + std::ptrdiff_t(j) * s.incx);
  return s.unit ? v : quotient(v, melem<T>(line_of(s.m, j) + std::ptrdiff_t(j) * s.m.step, s.conj));
}
template <class T>
inline T column_pivot(const solve_args<tarn::real_t<T>> &s, std::size_t j) {
  const T v = column_pivot_value<T>(s, j);
  put<T>(s.x + std::ptrdiff_t(j) * s.incx, v);
  return v;
}
template <class T>
FREE_ORDER_SCALAR void column_update(const solve_args<tarn::real_t<T>> &s, std::size_t j, T xj,
                                     std::size_t lo, std::size_t hi) {
  using R = tarn::real_t<T>;
  const R *col = line_of(s.m, j);
  for (std::size_t i = lo; i < hi; ++i) {
    R *xi = s.x + std::ptrdiff_t(i) * s.incx;
    put<T>(xi, minus(get<T>(xi), times(melem<T>(col + std::ptrdiff_t(i) * s.m.step, s.conj), xj)));
  }
}

// The rows of column j that its update reaches, clipped to [lo, hi).
template <class R>
inline void column_rows(const solve_args<R> &s, std::size_t j, std::size_t &lo, std::size_t &hi) {
  const std::size_t first = line_first(s, j), end = line_end(s, j);
  if (s.lower) {
    lo = j + 1 > lo ? j + 1 : lo;
    hi = end < hi ? end : hi;
  } else {
    lo = first > lo ? first : lo;
    hi = j < hi ? j : hi;
  }
}

// The diagonal block [j0, j1) of the column form: its columns in the solve's order, each
// updating the block's rows only.
template <class T>
inline void column_block_diag(const solve_args<tarn::real_t<T>> &s, std::size_t j0, std::size_t j1) {
  if (s.lower) {
    for (std::size_t j = j0; j < j1; ++j) {
      const T v = column_pivot<T>(s, j);
      std::size_t lo = j0, hi = j1;
      column_rows(s, j, lo, hi);
      column_update<T>(s, j, v, lo, hi);
    }
  } else {
    for (std::size_t j = j1; j-- > j0;) {
      const T v = column_pivot<T>(s, j);
      std::size_t lo = j0, hi = j1;
      column_rows(s, j, lo, hi);
      column_update<T>(s, j, v, lo, hi);
    }
  }
}

// A whole block of B contiguous lines from line b0 and its B values of x (element steps of
// one) held in registers: v[q] is x_(b0 + q), elem(q, c) the element c of line b0 + q past
// index b0 (conjugated on request).
template <class T, std::size_t B>
struct register_block {
  using R = tarn::real_t<T>;
  static constexpr std::ptrdiff_t w = width_of<T>;
  T v[B];
  const R *line[B];
  R *x;
  bool conj;
  __attribute__((always_inline)) register_block(const solve_args<R> &s, std::size_t b0)
      : x(s.x + std::ptrdiff_t(b0) * w), conj(s.conj) {
#pragma GCC unroll 16
    for (std::size_t q = 0; q < B; ++q) {
      v[q] = get<T>(x + std::ptrdiff_t(q) * w);
      line[q] = line_of(s.m, b0 + q) + std::ptrdiff_t(b0) * w;
    }
  }
  __attribute__((always_inline)) T elem(std::size_t q, std::size_t c) const {
    return melem<T>(line[q] + std::ptrdiff_t(c) * w, conj);
  }
  __attribute__((always_inline)) void store() const {
#pragma GCC unroll 16
    for (std::size_t q = 0; q < B; ++q) put<T>(x + std::ptrdiff_t(q) * w, v[q]);
  }
};

// The same as column_block_diag for a whole block [j0, j0 + B) (the lines are its columns) in
// registers: each pivot, then that column's terms on the block's rows past it, clipped to the
// band when Clip, without a store and a load of x between one column's term and the next
// column's pivot, which would lengthen the chain the block is solved along.
template <class T, std::size_t B, bool Clip>
FREE_ORDER_SCALAR void column_block_diag_fixed(const solve_args<tarn::real_t<T>> &s, std::size_t j0) {
  register_block<T, B> b(s, j0);
  const std::size_t k = s.k;
  if (s.lower) {
#pragma GCC unroll 16
    for (std::size_t q = 0; q < B; ++q) {
      if (!s.unit) b.v[q] = quotient(b.v[q], b.elem(q, q));
#pragma GCC unroll 16
      for (std::size_t i = q + 1; i < B; ++i) {
        if (!Clip || i - q <= k) b.v[i] = minus(b.v[i], times(b.elem(q, i), b.v[q]));
      }
    }
  } else {
#pragma GCC unroll 16
    for (std::size_t r = 0; r < B; ++r) {
      const std::size_t q = B - 1 - r;
      if (!s.unit) b.v[q] = quotient(b.v[q], b.elem(q, q));
#pragma GCC unroll 16
      for (std::size_t i = 0; i < q; ++i) {
        if (!Clip || q - i <= k) b.v[i] = minus(b.v[i], times(b.elem(q, i), b.v[q]));
      }
    }
  }
  b.store();
}

// Row form, a whole block [i0, i0 + B) (the lines are its rows) in registers: row_finish for
// each row in the solve's order (y = x_i - dots[i - i0], then the terms of the block's columns
// in the order they were solved, clipped to the band when Clip, then the quotient).
template <class T, std::size_t B, bool Clip>
FREE_ORDER_SCALAR void row_block_fixed(const solve_args<tarn::real_t<T>> &s, std::size_t i0, const T *dots) {
  register_block<T, B> b(s, i0);
  const std::size_t k = s.k;
  if (s.lower) {
#pragma GCC unroll 16
    for (std::size_t q = 0; q < B; ++q) {
      T y = minus(b.v[q], dots[q]);
#pragma GCC unroll 16
      for (std::size_t c = 0; c < q; ++c) {
        if (!Clip || q - c <= k) y = minus(y, times(b.elem(q, c), b.v[c]));
      }
      b.v[q] = s.unit ? y : quotient(y, b.elem(q, q));
    }
  } else {
#pragma GCC unroll 16
    for (std::size_t r = 0; r < B; ++r) {
      const std::size_t q = B - 1 - r;
      T y = minus(b.v[q], dots[q]);
#pragma GCC unroll 16
      for (std::size_t d = 0; d + q + 1 < B; ++d) {
        const std::size_t c = B - 1 - d;  // the block's columns from the last one down
        if (!Clip || c - q <= k) y = minus(y, times(b.elem(q, c), b.v[c]));
      }
      b.v[q] = s.unit ? y : quotient(y, b.elem(q, q));
    }
  }
  b.store();
}

}  // namespace
