// level2_products_bodies_avx512.hpp: the AVX-512 loop bodies of the matrix-vector products
// (double row sums of eight rows and single row sums of sixteen rows in 64-byte vectors, the
// transposed products' y updates, the symmetric stretches of eight double or sixteen single
// rows), extending the AVX2 bodies, with the bits of the one-element loops. Included by the
// AVX-512 product and triangular sources, each compiling its own copy (internal linkage).
#pragma once

#include <utility>

#include "../avx2/level2_products_bodies.hpp"

namespace tarn::l2 {
namespace {

// (GCC vector types for the shuffles: the intrinsics pass an undefined source through their
// masked builtins, which GCC 12 reports as possibly uninitialised.)
typedef double v4d __attribute__((vector_size(32)));
typedef double v8d __attribute__((vector_size(64)));
typedef float v8f __attribute__((vector_size(32)));
typedef float v16f __attribute__((vector_size(64)));

// v[k] holds four consecutive columns of row k in its low half and of row k + 4 in its high
// half (k < 4); col[q] := column q of the eight rows, lanes in the row order (0, 1, 4, 5, 2, 3,
// 6, 7): the 4 x 4 transposes inside both halves.
inline void columns(const v8d *v, v8d *col) {
  const v8d t0 = __builtin_shufflevector(v[0], v[1], 0, 8, 2, 10, 4, 12, 6, 14);
  const v8d t1 = __builtin_shufflevector(v[0], v[1], 1, 9, 3, 11, 5, 13, 7, 15);
  const v8d t2 = __builtin_shufflevector(v[2], v[3], 0, 8, 2, 10, 4, 12, 6, 14);
  const v8d t3 = __builtin_shufflevector(v[2], v[3], 1, 9, 3, 11, 5, 13, 7, 15);
  col[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5, 8, 9, 12, 13);
  col[1] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5, 8, 9, 12, 13);
  col[2] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7, 10, 11, 14, 15);
  col[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7, 10, 11, 14, 15);
}

// Rows 0..7 to the lane order of columns() and back (the permutation is its own inverse).
inline v8d in_lane_order(const v8d &s) { return __builtin_shufflevector(s, s, 0, 1, 4, 5, 2, 3, 6, 7); }

// 64-byte vectors of R for avx2_bodies::held_rows.
template <class R>
struct zmm_lanes {
  using vec = std::conditional_t<std::is_same_v<R, float>, v16f, v8d>;
  using mask = __mmask16;
  static constexpr int lanes = 64 / sizeof(R);
  static mask first(int tail) { return mask((1u << tail) - 1); }
  static vec splat(R t) {
    if constexpr (lanes == 16) {
      return vec(_mm512_set1_ps(t));
    } else {
      return vec(_mm512_set1_pd(t));
    }
  }
  static vec splat(R a, R b) {
    if constexpr (lanes == 16) {
      return vec(_mm512_setr_ps(a, b, a, b, a, b, a, b, a, b, a, b, a, b, a, b));
    } else {
      return vec(_mm512_setr_pd(a, b, a, b, a, b, a, b));
    }
  }
  static vec swap(vec v) {
    if constexpr (lanes == 16) {
      return __builtin_shufflevector(v, v, 1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
    } else {
      return __builtin_shufflevector(v, v, 1, 0, 3, 2, 5, 4, 7, 6);
    }
  }
  static vec load(const R *p) {
    vec v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
  }
  static vec load(const R *p, mask m) {
    if constexpr (lanes == 16) {
      return vec(_mm512_maskz_loadu_ps(m, p));
    } else {
      return vec(_mm512_maskz_loadu_pd(__mmask8(m), p));
    }
  }
  static void store(R *p, vec v) { __builtin_memcpy(p, &v, sizeof v); }
  static void store(R *p, mask m, vec v) {
    if constexpr (lanes == 16) {
      _mm512_mask_storeu_ps(p, m, __m512(v));
    } else {
      _mm512_mask_storeu_pd(p, __mmask8(m), __m512d(v));
    }
  }
};

struct avx512_bodies : avx2_bodies {
  using avx2_bodies::row_sums;

  // Double rows go eight at a time, one vector of running sums (sixteen, in two vectors, are
  // slower once the matrix streams from memory; the general product takes two groups together
  // in cache, row_sums_pair); single rows sixteen.
  template <class T>
  static constexpr int rows = std::is_same_v<T, double> ? 8 : avx2_bodies::rows<T>;
  static_assert(avx2_bodies::rows<float> == 16, "sixteen single rows");

  // The places of columns j..j+3 of rows k and k + 4 (k < 4): rows ld apart, or at row[k].
  static auto spaced(const double *a, std::ptrdiff_t ld) {
    return [=](int k, std::size_t j) {
      const double *p = a + k * ld + std::ptrdiff_t(j);
      return std::pair<const double *, const double *>(p, p + 4 * ld);
    };
  }
  static auto placed(const double *const *row) {
    return [=](int k, std::size_t j) {
      return std::pair<const double *, const double *>(row[k] + j, row[k + 4] + j);
    };
  }
  // The same for sixteen single rows: rows(j, off, f) calls f(k, p, q) for k < 8 with p, q at
  // column j of rows k and k + 8, both moved by `off` reals. (Spaced rows step from one to the
  // next: computing each place from k anew made sgemv a tenth slower.)
  struct spaced_rows {
    const float *a;
    std::ptrdiff_t ld;
    template <class F>
    void rows(std::size_t j, std::ptrdiff_t off, F f) const {
      const float *p = a + off + std::ptrdiff_t(j);
      const std::ptrdiff_t ld8 = 8 * ld;
#pragma GCC unroll 8
      for (int k = 0; k < 8; ++k, p += ld) f(k, p, p + ld8);
    }
  };
  struct placed_rows {
    const float *const *row;
    template <class F>
    void rows(std::size_t j, std::ptrdiff_t off, F f) const {
#pragma GCC unroll 8
      for (int k = 0; k < 8; ++k)
        f(k, row[k] + off + std::ptrdiff_t(j), row[k + 8] + off + std::ptrdiff_t(j));
    }
  };
  static spaced_rows spaced(const float *a, std::ptrdiff_t ld) { return {a, ld}; }
  static placed_rows placed(const float *const *row) { return {row}; }

  // Double row sums, four columns per step, transposed by columns() and added in increasing j,
  // so each row still sums in the order of the one-element loop.
  static std::size_t row_sums(std::size_t c0, std::size_t c1, const double *a, std::ptrdiff_t ld,
                              const double *X, double *sum) {
    return double_sums<false>(c0, c1, X, sum, spaced(a, ld));
  }
  // The same for rows at any places (row[k] + j): the packed triangles.
  using avx2_bodies::row_sums_at;
  static std::size_t row_sums_at(std::size_t c0, std::size_t c1, const double *const *row, const double *X,
                                 double *sum) {
    return double_sums<false>(c0, c1, X, sum, placed(row));
  }
  // Differences sum[k] - x_j*a_k[j] for the forward substitutions.
  using avx2_bodies::row_diffs;
  static std::size_t row_diffs(std::size_t c0, std::size_t c1, const double *a, std::ptrdiff_t ld,
                               const double *X, double *sum) {
    return double_sums<true>(c0, c1, X, sum, spaced(a, ld));
  }
  using avx2_bodies::row_diffs_at;
  static std::size_t row_diffs_at(std::size_t c0, std::size_t c1, const double *const *row, const double *X,
                                  double *sum) {
    return double_sums<true>(c0, c1, X, sum, placed(row));
  }
  // Band rows one column apart, as generic_bodies::row_sums_skewed: the loads start each row at
  // its own first column, so after the transpose lane k holds column t of row k's range and
  // x_(k + t) comes as one vector; every row runs its whole range in vector steps (the last one
  // masked), with no head or tail of its own. The rows are loaded in the order that columns()
  // undoes (its lane order is its own inverse), so the lanes come out in row order.
  template <class T>
  static constexpr bool skews = std::is_same_v<T, double>;
  // The 32 bytes at p, or only the elements `in` selects (the rest zero, not read).
  template <class R, class V = std::conditional_t<std::is_same_v<R, double>, v4d, v8f>>
  static V head(const R *p, __mmask8 in, bool whole) {
    V v;
    if (whole) {
      __builtin_memcpy(&v, p, sizeof v);
    } else if constexpr (std::is_same_v<R, double>) {
      v = V(_mm256_maskz_loadu_pd(in, p));
    } else {
      v = V(_mm256_maskz_loadu_ps(in, p));
    }
    return v;
  }
  template <class R, class S>
  static std::size_t row_sums_skewed(std::size_t len, const R *a, std::ptrdiff_t ld, const R *X, S *sum) {
    if constexpr (std::is_same_v<R, double> && std::is_same_v<S, double>) {
      constexpr int first[4] = {0, 1, 4, 5}, second[4] = {2, 3, 6, 7};
      v8d acc;
      __builtin_memcpy(&acc, sum, sizeof acc);
      // Columns t..t+3 of every row (only the first `count` of them when count < 4), added.
      auto step = [&](std::size_t t, std::size_t count) {
        const __mmask8 in = __mmask8((1u << count) - 1u);
        v8d v[4];
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
          const double *p = a + first[k] * ld + std::ptrdiff_t(t),
                       *q = a + second[k] * ld + std::ptrdiff_t(t);
          const v4d lo = head(p, in, count == 4), hi = head(q, in, count == 4);
          v[k] = __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7);
        }
        v8d col[4];
        columns(v, col);
#pragma GCC unroll 4
        for (std::size_t c = 0; c < 4; ++c) {
          if (c == count) break;
          v8d xc;
          __builtin_memcpy(&xc, X + t + c, sizeof xc);
          acc = acc + xc * col[c];
        }
      };
      std::size_t t = 0;
      for (; t + 4 <= len; t += 4) step(t, 4);
      if (t < len) step(t, len - t);  // the last one to three columns, the same for every row
      __builtin_memcpy(sum, &acc, sizeof acc);
      return len;
    } else if constexpr (std::is_same_v<R, float> && std::is_same_v<S, float>) {
      // Sixteen single rows: eight columns per step, rows k and k + 8 in one vector and turned
      // into columns as in float_sums; column c of the step takes x_(k + t + c) in lane k. (The
      // banded triangular products had no body here: sixteen rows share only K + 1 - 15 of their
      // columns, and the heads and tails outside them went one row at a time.)
      v16f acc;
      __builtin_memcpy(&acc, sum, sizeof acc);
      auto step = [&](std::size_t t, std::size_t count) {
        const __mmask8 in = __mmask8((1u << count) - 1u);
        v16f w[8];
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k) {
          const float *p = a + k * ld + std::ptrdiff_t(t), *q = p + 8 * ld;
          const v8f lo = head(p, in, count == 8), hi = head(q, in, count == 8);
          w[k] = __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        }
        v16f c[4], d[4];
        quarters(w, c);
        quarters(w + 4, d);
        auto add = [&](std::size_t col, const v16f &v) {
          v16f xc;
          __builtin_memcpy(&xc, X + t + col, sizeof xc);
          acc = acc + xc * v;
        };
#pragma GCC unroll 4
        for (std::size_t q = 0; q < 4; ++q) {
          if (q == count) break;
          add(q,
              __builtin_shufflevector(c[q], d[q], 0, 1, 2, 3, 16, 17, 18, 19, 8, 9, 10, 11, 24, 25, 26, 27));
        }
#pragma GCC unroll 4
        for (std::size_t q = 0; q < 4; ++q) {
          if (q + 4 >= count) break;
          add(q + 4, __builtin_shufflevector(c[q], d[q], 4, 5, 6, 7, 20, 21, 22, 23, 12, 13, 14, 15, 28, 29,
                                             30, 31));
        }
      };
      std::size_t t = 0;
      for (; t + 8 <= len; t += 8) step(t, 8);
      if (t < len) step(t, len - t);  // the last one to seven columns, the same for every row
      __builtin_memcpy(sum, &acc, sizeof acc);
      return len;
    } else {
      return generic_bodies::row_sums_skewed(len, a, ld, X, sum);
    }
  }

  // The contiguous real y update of four rows, y_i := t3*a3_i + (t2*a2_i + (t1*a1_i + (t0*a0_i +
  // y_i))), one vector of y at a time; the caller's loop does the rest. The compiler's own
  // loop spent about as long on its peeled head and tail as on the vectors for rows of up to a
  // few hundred (sgemv transposed, n = 64-256: 0.87-0.90 of the time with this body). A masked
  // last vector instead of the rest was slower for band rows from memory (1.1-1.3x for dgbmv
  // transposed, n = 4096, K = 32).
  using avx2_bodies::update4;
  template <bool Conj, class R, class = std::enable_if_t<std::is_floating_point_v<R>>>
  static std::size_t update4(std::size_t from, std::size_t to, const R *t, const R *const *rows4, R *Y) {
    return real_updates<4, false>(from, to, t, rows4, Y);
  }
  // The same for eight rows (whole rows of a matrix too large for the cache; see rows_axpy),
  // each row's data asked for 1 KiB ahead, once per line.
  template <class T>
  static constexpr bool eights = std::is_same_v<T, float> || std::is_same_v<T, double>;
  template <class R, class = std::enable_if_t<std::is_floating_point_v<R>>>
  static std::size_t update8(std::size_t from, std::size_t to, const R *t, const R *const *rows8, R *Y) {
    return real_updates<8, true>(from, to, t, rows8, Y);
  }
  template <int Rows, bool Ahead, class R>
  static std::size_t real_updates(std::size_t from, std::size_t to, const R *t, const R *const *row, R *Y) {
    using V = std::conditional_t<std::is_same_v<R, float>, v16f, v8d>;
    constexpr std::size_t L = sizeof(V) / sizeof(R);
    V u[Rows];
#pragma GCC unroll 8
    for (int k = 0; k < Rows; ++k) {
      if constexpr (L == 16) {
        u[k] = V(_mm512_set1_ps(t[k]));
      } else {
        u[k] = V(_mm512_set1_pd(t[k]));
      }
    }
    std::size_t i = from;
    for (; i + L <= to; i += L) {
      V y, a;
      __builtin_memcpy(&y, Y + i, sizeof y);
#pragma GCC unroll 8
      for (int k = 0; k < Rows; ++k) {
        if (Ahead) __builtin_prefetch(reinterpret_cast<const char *>(row[k] + i) + 1024);
        __builtin_memcpy(&a, row[k] + i, sizeof a);
        y = u[k] * a + y;
      }
      __builtin_memcpy(Y + i, &y, sizeof y);
    }
    return i;
  }

  // y held sixteen 64-byte vectors at a time (see avx2_bodies::rows_held), real rows of up to
  // two such stretches (sgemv/dgemv transposed n = 64-128 took 0.35-0.55 of the time, two
  // stretches 0.88-0.9, four 0.95-1.1), complex rows of one (cgemv n = 16-128 0.65-0.86, zgemv
  // n = 16-64 0.69-0.88; two stretches 1.1-1.3x slower).
  template <class T>
  static constexpr std::size_t held_bytes = is_complex_v<T> ? 16 * 64 : 2048;
  template <bool Conj, class T>
  static void rows_held(std::size_t M, std::size_t N, T alpha, const real_t<T> *A, std::ptrdiff_t lda,
                        const real_t<T> *X, std::ptrdiff_t incx, real_t<T> *Y) {
    held_stretches<zmm_lanes<real_t<T>>, 16, Conj>(M, N, alpha, A, lda, X, incx, Y);
  }

  // Sixteen double rows at a constant distance as two groups of eight side by side: two add
  // chains instead of one, for the general product when the whole matrix stays in cache, where
  // the chain is what limits the loop (from memory, sixteen streams are slower than eight; see
  // rows_dot). Each row still sums in increasing j.
  template <class T>
  static constexpr bool pairs = std::is_same_v<T, double> || std::is_same_v<T, float>;
  using avx2_bodies::row_sums_pair;
  static std::size_t row_sums_pair(std::size_t c0, std::size_t c1, const double *a, std::ptrdiff_t ld,
                                   const double *X, double *sum) {
    return double_sums<false, false, 2>(c0, c1, X, sum, spaced(a, ld), 8 * ld);
  }
  using avx2_bodies::row_diffs_pair;
  static std::size_t row_diffs_pair(std::size_t c0, std::size_t c1, const double *a, std::ptrdiff_t ld,
                                    const double *X, double *sum) {
    return double_sums<true, false, 2>(c0, c1, X, sum, spaced(a, ld), 8 * ld);
  }

  // at(k, j): columns j..j+3 of rows k and k + 4 (k < 4) of the first group, the other groups
  // `apart` further each. Sub: subtract the products.
  template <bool Sub, class At>
  static std::size_t double_sums(std::size_t c0, std::size_t c1, const double *X, double *sum, At at) {
    if ((c1 - c0) * sizeof(double) >= long_run_bytes) return double_sums<Sub, true, 1>(c0, c1, X, sum, at);
    return double_sums<Sub, false, 1>(c0, c1, X, sum, at);
  }
  template <bool Sub, bool Ahead, int G, class At>
  static std::size_t double_sums(std::size_t c0, std::size_t c1, const double *X, double *sum, At at,
                                 std::ptrdiff_t apart = 0) {
    v8d acc[G];
#pragma GCC unroll 2
    for (int g = 0; g < G; ++g) {
      __builtin_memcpy(&acc[g], sum + 8 * g, sizeof acc[g]);
      acc[g] = in_lane_order(acc[g]);
    }
    std::size_t j = c0;
    for (; j + 4 <= c1; j += 4) {
      if (Ahead && ((j - c0) & 4) == 0)  // a step reads half a line of each row
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
          const auto p = at(k, j);
          ask_ahead(p.first);
          ask_ahead(p.second);
        }
#pragma GCC unroll 2
      for (int g = 0; g < G; ++g) {
        v8d v[4];
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
          const auto p = at(k, j);
          v4d lo, hi;
          __builtin_memcpy(&lo, p.first + g * apart, sizeof lo);
          __builtin_memcpy(&hi, p.second + g * apart, sizeof hi);
          v[k] = __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7);
        }
        v8d col[4];
        columns(v, col);
#pragma GCC unroll 4
        for (int q = 0; q < 4; ++q) {
          if constexpr (Sub) {
            acc[g] = acc[g] - col[q] * X[j + q];
          } else {
            acc[g] = acc[g] + X[j + q] * col[q];
          }
        }
      }
    }
#pragma GCC unroll 2
    for (int g = 0; g < G; ++g) {
      acc[g] = in_lane_order(acc[g]);
      __builtin_memcpy(sum + 8 * g, &acc[g], sizeof acc[g]);
    }
    return j;
  }

  // Single row sums, sixteen rows per vector, eight columns per step. w[k] holds columns
  // j..j+7 of row k in its low half and of row k + 8 in its high half. 4 x 4 transposes inside
  // every 16-byte quarter of w[0..3] (rows 0-3 and 8-11) and of w[4..7] (rows 4-7 and 12-15)
  // leave, in quarter order, rows 0-3 at column j+q, rows 0-3 at j+4+q, rows 8-11 at j+q, rows
  // 8-11 at j+4+q (and the same for the other rows); two quarter shuffles then give each
  // column of the sixteen rows in row order, added in increasing j.
  static void quarters(const v16f *w, v16f *c) {
    const v16f t0 =
        __builtin_shufflevector(w[0], w[1], 0, 16, 1, 17, 4, 20, 5, 21, 8, 24, 9, 25, 12, 28, 13, 29);
    const v16f t1 =
        __builtin_shufflevector(w[0], w[1], 2, 18, 3, 19, 6, 22, 7, 23, 10, 26, 11, 27, 14, 30, 15, 31);
    const v16f t2 =
        __builtin_shufflevector(w[2], w[3], 0, 16, 1, 17, 4, 20, 5, 21, 8, 24, 9, 25, 12, 28, 13, 29);
    const v16f t3 =
        __builtin_shufflevector(w[2], w[3], 2, 18, 3, 19, 6, 22, 7, 23, 10, 26, 11, 27, 14, 30, 15, 31);
    c[0] = __builtin_shufflevector(t0, t2, 0, 1, 16, 17, 4, 5, 20, 21, 8, 9, 24, 25, 12, 13, 28, 29);
    c[1] = __builtin_shufflevector(t0, t2, 2, 3, 18, 19, 6, 7, 22, 23, 10, 11, 26, 27, 14, 15, 30, 31);
    c[2] = __builtin_shufflevector(t1, t3, 0, 1, 16, 17, 4, 5, 20, 21, 8, 9, 24, 25, 12, 13, 28, 29);
    c[3] = __builtin_shufflevector(t1, t3, 2, 3, 18, 19, 6, 7, 22, 23, 10, 11, 26, 27, 14, 15, 30, 31);
  }
  // col[q] := column j + q of the sixteen rows of w (w[k]: rows k and k + 8, columns j..j+7),
  // lanes in row order.
  static void columns16(const v16f *w, v16f *col) {
    v16f c[4], d[4];
    quarters(w, c);
    quarters(w + 4, d);
#pragma GCC unroll 4
    for (int q = 0; q < 4; ++q) {
      col[q] = __builtin_shufflevector(c[q], d[q], 0, 1, 2, 3, 16, 17, 18, 19, 8, 9, 10, 11, 24, 25, 26, 27);
      col[q + 4] =
          __builtin_shufflevector(c[q], d[q], 4, 5, 6, 7, 20, 21, 22, 23, 12, 13, 14, 15, 28, 29, 30, 31);
    }
  }
  // Whether sixteen single rows ld apart crowd into few sets of the first-level cache: a step
  // reads the same place of every row, and sixteen lines of one set (with the lines asked for
  // after them) are more than its ways hold. Reading whole lines instead of halves does not
  // help (measured); spreading the rows over the sets does.
  static bool crowded(std::ptrdiff_t ld) {
    return rows_crowd(16, std::size_t(ld < 0 ? -ld : ld) * sizeof(float));
  }
  // Sixteen rows side by side; long rows ask for their data ahead (read this way, sixteen
  // rows streamed from the third-level cache or memory ran in 0.75-0.9 of the time of the AVX2
  // body's two groups of eight one after the other). Crowded rows (above) go lagged
  // (float_lagged, below): sgemv with lda = n = 1024 / 2048 / 4096 in 0.65-0.79 / 0.88-0.96 /
  // 0.82-0.87 of the time of the plain sixteen rows (short) or the AVX2 body's eight (long).
  static std::size_t row_sums(std::size_t c0, std::size_t c1, const float *a, std::ptrdiff_t ld,
                              const float *X, float *sum) {
    return float_rows<false>(c0, c1, a, ld, X, sum);
  }
  static std::size_t row_diffs(std::size_t c0, std::size_t c1, const float *a, std::ptrdiff_t ld,
                               const float *X, float *sum) {
    return float_rows<true>(c0, c1, a, ld, X, sum);
  }
  template <bool Sub>
  static std::size_t float_rows(std::size_t c0, std::size_t c1, const float *a, std::ptrdiff_t ld,
                                const float *X, float *sum) {
    const bool long_run = (c1 - c0) * sizeof(float) >= long_run_bytes;
    if (crowded(ld) && c1 - c0 >= lagged_min_columns)
      return long_run ? float_lagged<Sub, true>(c0, c1, a, ld, X, sum)
                      : float_lagged<Sub, false>(c0, c1, a, ld, X, sum);
    if (!long_run) return float_sums<1, Sub, false>(c0, c1, X, sum, spaced(a, ld));
    return float_sums<1, Sub, true>(c0, c1, X, sum, spaced(a, ld));
  }
  // Crowded rows with the second eight lagging lag_columns behind the first: a step's reads
  // then fall into two groups of sets, eight rows each, which the first-level cache holds
  // (sixteen rows 4 KiB apart, stand-alone from the second-level cache: 0.6 of the time). The
  // halves no longer share columns, so each row's eight products are formed with its half's
  // x before the transpose; in the first and last lag_columns only one half adds (the other
  // reads a block inside the run and drops it). Uncrowded rows are faster without the lag.
  static constexpr std::size_t lag_columns = 64, lagged_min_columns = 256;
  template <bool Sub, bool Ahead>
  static std::size_t float_lagged(std::size_t c0, std::size_t c1, const float *a, std::ptrdiff_t ld,
                                  const float *X, float *sum) {
    typedef int v16i __attribute__((vector_size(64)));
    // in steps; long runs that ask ahead lag twice as far, beyond the first half's requests
    constexpr std::size_t lag = (Ahead ? 2 : 1) * lag_columns / 8;
    const std::size_t steps = (c1 - c0) / 8;
    v16f acc;
    __builtin_memcpy(&acc, sum, sizeof acc);
    // Part 0: both halves; 1: the first half only (the start); 2: the second half only (the end).
    auto step_at = [&](std::size_t t, auto part) __attribute__((always_inline)) {
      constexpr int P = decltype(part)::value;
      const std::size_t jl = c0 + 8 * (P == 2 ? steps - 1 : t), jh = c0 + 8 * (P == 1 ? 0 : t - lag);
      v8f xl, xh;
      __builtin_memcpy(&xl, X + jl, sizeof xl);
      __builtin_memcpy(&xh, X + jh, sizeof xh);
      const float *p = a + std::ptrdiff_t(jl), *q = a + 8 * ld + std::ptrdiff_t(jh);
      if (Ahead && (t & 1) == 0)
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k) {
          ask_ahead(p + k * ld);
          ask_ahead(q + k * ld);
        }
      v16f w[8];
#pragma GCC unroll 8
      for (int k = 0; k < 8; ++k, p += ld, q += ld) {
        v8f lo, hi;
        __builtin_memcpy(&lo, p, sizeof lo);
        __builtin_memcpy(&hi, q, sizeof hi);
        lo = xl * lo;
        hi = xh * hi;
        w[k] = __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
      }
      v16f col[8];
      columns16(w, col);
      if constexpr (P == 0) {
#pragma GCC unroll 8
        for (int r = 0; r < 8; ++r) acc = step<Sub>(acc, col[r]);
      } else {
        const v16i lane = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        const v16i in = P == 1 ? lane < 8 : lane >= 8;
#pragma GCC unroll 8
        for (int r = 0; r < 8; ++r) acc = in ? step<Sub>(acc, col[r]) : acc;
      }
    };
    std::size_t t = 0;
    for (; t < lag; ++t) step_at(t, std::integral_constant<int, 1>());
    for (; t < steps; ++t) step_at(t, std::integral_constant<int, 0>());
    for (; t < steps + lag; ++t) step_at(t, std::integral_constant<int, 2>());
    __builtin_memcpy(sum, &acc, sizeof acc);
    return c0 + 8 * steps;
  }
  // Thirty-two single rows as two groups of sixteen side by side (see the double row_sums_pair).
  static std::size_t row_sums_pair(std::size_t c0, std::size_t c1, const float *a, std::ptrdiff_t ld,
                                   const float *X, float *sum) {
    return float_sums<2, false, false>(c0, c1, X, sum, spaced(a, ld), 16 * ld);
  }
  static std::size_t row_diffs_pair(std::size_t c0, std::size_t c1, const float *a, std::ptrdiff_t ld,
                                    const float *X, float *sum) {
    return float_sums<2, true, false>(c0, c1, X, sum, spaced(a, ld), 16 * ld);
  }
  // Sixteen single rows at any places (the packed triangles); long runs ask for the rows ahead.
  static std::size_t row_sums_at(std::size_t c0, std::size_t c1, const float *const *row, const float *X,
                                 float *sum) {
    if ((c1 - c0) * sizeof(float) >= long_run_bytes)
      return float_sums<1, false, true>(c0, c1, X, sum, placed(row));
    return float_sums<1, false, false>(c0, c1, X, sum, placed(row));
  }
  static std::size_t row_diffs_at(std::size_t c0, std::size_t c1, const float *const *row, const float *X,
                                  float *sum) {
    if ((c1 - c0) * sizeof(float) >= long_run_bytes)
      return float_sums<1, true, true>(c0, c1, X, sum, placed(row));
    return float_sums<1, true, false>(c0, c1, X, sum, placed(row));
  }
  template <bool Sub>
  static v16f step(const v16f &acc, const v16f &p) {
    return Sub ? acc - p : acc + p;
  }
  // G groups of sixteen rows (Rows: spaced_rows or placed_rows for the first group, the other
  // groups `apart` further each). Sub: subtract the products. Ahead: ask for every row's data
  // ahead, once per line.
  template <int G, bool Sub, bool Ahead, class Rows>
  static std::size_t float_sums(std::size_t c0, std::size_t c1, const float *X, float *sum, Rows at,
                                std::ptrdiff_t apart = 0) {
    v16f acc[G];
    __builtin_memcpy(&acc, sum, sizeof acc);
    std::size_t j = c0;
    for (; j + 8 <= c1; j += 8) {
      if (Ahead && ((j - c0) & 8) == 0)  // a step reads half a line of each row
        at.rows(j, 0, [](int, const float *p, const float *q) {
          ask_ahead(p);
          ask_ahead(q);
        });
#pragma GCC unroll 2
      for (int g = 0; g < G; ++g) {
        v16f w[8];
        at.rows(j, g * apart, [&](int k, const float *p, const float *q) {
          v8f lo, hi;
          __builtin_memcpy(&lo, p, sizeof lo);
          __builtin_memcpy(&hi, q, sizeof hi);
          w[k] = __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        });
        v16f col[8];
        columns16(w, col);
#pragma GCC unroll 8
        for (int q = 0; q < 8; ++q) acc[g] = step<Sub>(acc[g], X[j + q] * col[q]);
      }
    }
    __builtin_memcpy(sum, &acc, sizeof acc);
    return j;
  }
};

// c[q] := column q of the 8 x 8 block p (lane k = p[k] lane q): pairs, then quadruples inside
// each 32-byte half, then the halves.
inline void transpose8(const v8d *p, v8d *c) {
  v8d t[8], u[8];
#pragma GCC unroll 4
  for (int k = 0; k < 8; k += 2) {
    t[k] = __builtin_shufflevector(p[k], p[k + 1], 0, 8, 2, 10, 4, 12, 6, 14);      // columns 0 2 4 6
    t[k + 1] = __builtin_shufflevector(p[k], p[k + 1], 1, 9, 3, 11, 5, 13, 7, 15);  // columns 1 3 5 7
  }
#pragma GCC unroll 2
  for (int h = 0; h < 8; h += 4) {
#pragma GCC unroll 2
    for (int o = 0; o < 2; ++o) {
      u[h + o] = __builtin_shufflevector(t[h + o], t[h + o + 2], 0, 1, 8, 9, 4, 5, 12, 13);  // 0 4 / 1 5
      u[h + o + 2] =
          __builtin_shufflevector(t[h + o], t[h + o + 2], 2, 3, 10, 11, 6, 7, 14, 15);  // 2 6 / 3 7
    }
  }
  // u[0..3] hold rows 0-3 of columns (0|4), (1|5), (2|6), (3|7); u[4..7] the same of rows 4-7.
#pragma GCC unroll 4
  for (int q = 0; q < 4; ++q) {
    c[q] = __builtin_shufflevector(u[q], u[q + 4], 0, 1, 2, 3, 8, 9, 10, 11);
    c[q + 4] = __builtin_shufflevector(u[q], u[q + 4], 4, 5, 6, 7, 12, 13, 14, 15);
  }
}

// The shared stretches of the symmetric products: blocks of L rows (eight double, sixteen
// single), L columns per step. y_j := t1_k*a_k[j] + y_j for k = 0..L-1 in order on a vector of
// consecutive y; the products a_k[j]*x_j, transposed so that lane k of the running-sum vector
// belongs to row k, added column by column.
struct avx512_sym_bodies : avx2_sym_bodies {
  using avx2_sym_bodies::stretch;

  template <class T>
  static constexpr int rows = std::is_same_v<T, double>  ? 8
                              : std::is_same_v<T, float> ? 16
                                                         : avx2_sym_bodies::rows<T>;

  static std::size_t stretch(std::size_t c0, std::size_t c1, const double *t1, const double *const *row,
                             const double *X, double *Y, double *t2) {
    return square_stretch<8, v8d>(c0, c1, t1, row, X, Y, t2, transpose8);
  }
  // Single precision: blocks of sixteen rows, sixteen columns per step. Each y_j takes sixteen
  // updates in a row and each running sum one addition per column, so both chains advance
  // sixteen elements a step (eight rows by eight columns in 32-byte vectors did half of that).
  static std::size_t stretch(std::size_t c0, std::size_t c1, const float *t1, const float *const *row,
                             const float *X, float *Y, float *t2) {
    return square_stretch<16, v16f>(c0, c1, t1, row, X, Y, t2, transpose16);
  }

  // L rows by L columns per step in L-lane vectors V, as described above the struct.
  template <int L, class V, class R, class Transpose>
  static std::size_t square_stretch(std::size_t c0, std::size_t c1, const R *t1, const R *const *row,
                                    const R *X, R *Y, R *t2, Transpose transpose) {
    V acc;
    __builtin_memcpy(&acc, t2, sizeof acc);
    std::size_t j = c0;
    for (; j + L <= c1; j += L) {
      V xv, yv, p[L];
      __builtin_memcpy(&xv, X + j, sizeof xv);
      __builtin_memcpy(&yv, Y + j, sizeof yv);
      // Sixteen factors are read from memory in every step (as broadcast operands of the
      // multiplications): held in registers across the loop they crowd out the products.
      const R *f = t1;
      if constexpr (L == 16) __asm__("" : "+r"(f));
#pragma GCC unroll 16
      for (int k = 0; k < L; ++k) {
        V a;
        __builtin_memcpy(&a, row[k] + j, sizeof a);
        yv = f[k] * a + yv;
        p[k] = a * xv;
      }
      __builtin_memcpy(Y + j, &yv, sizeof yv);
      V col[L];
      transpose(p, col);
#pragma GCC unroll 16
      for (int q = 0; q < L; ++q) acc = acc + col[q];
    }
    __builtin_memcpy(t2, &acc, sizeof acc);
    return j;
  }

  // A block's own 16 x 16 triangle at columns i..i+15 (lanes j), on y_i..y_i+15 in one vector:
  // the operations of the one-element walk over the triangle, in its order for every element.
  // Row k is loaded with a mask, so no element outside the triangle is read (band storage may
  // have no memory there). The row sums take the triangle's columns in increasing j, lanes k
  // masked to the rows that visit column j; the y updates go row by row, lanes masked to the
  // columns the row visits. Upper: row k's update of lane k is its diagonal term t1_k*a_kk,
  // which comes after the earlier rows' updates and before the later rows', as in the walk.
  // Lower: every y_k first takes its row's value (alpha*t2_k + t1_k*a_kk) + y_k, then the later
  // rows' updates in row order. Masked lanes keep their bits. (Single precision only: the double
  // triangle of eight rows walked element by element was as fast as this, or faster.)
  using avx2_sym_bodies::triangle;
  static bool triangle(bool up, std::size_t i, const float *t1, const float *const *row, const float *X,
                       float *Y, float alpha, float *t2) {
    constexpr unsigned all = 0xffff;
    __m512 a[16], acc = _mm512_loadu_ps(t2), yv = _mm512_loadu_ps(Y + i);
    const __m512 xv = _mm512_loadu_ps(X + i);
    v16f p[16], col[16];
#pragma GCC unroll 16
    for (int k = 0; k < 16; ++k) {
      const __mmask16 in = __mmask16(up ? (all << k) & all : all >> (15 - k));  // lanes k.. or ..k
      a[k] = _mm512_maskz_loadu_ps(in, row[k] + i);
      p[k] = v16f(_mm512_mul_ps(a[k], xv));
    }
    transpose16(p, col);
#pragma GCC unroll 16
    for (int j = 0; j < 16; ++j) {  // rows k < j (upper) or k > j (lower) visit column j
      const __mmask16 rows = __mmask16(up ? (1u << j) - 1u : (all << (j + 1)) & all);
      acc = _mm512_mask_add_ps(acc, rows, acc, __m512(col[j]));
    }
    if (up) {
#pragma GCC unroll 16
      for (int k = 0; k < 16; ++k)
        yv = _mm512_mask_add_ps(yv, __mmask16((all << k) & all), _mm512_mul_ps(_mm512_set1_ps(t1[k]), a[k]),
                                yv);
    } else {
      __m512 u[16], d = acc;
#pragma GCC unroll 16
      for (int k = 0; k < 16; ++k) {
        u[k] = _mm512_mul_ps(_mm512_set1_ps(t1[k]), a[k]);
        d = _mm512_mask_mov_ps(d, __mmask16(1u << k), u[k]);  // lane k: t1_k*a_kk
      }
      yv = _mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(_mm512_set1_ps(alpha), acc), d), yv);
#pragma GCC unroll 16
      for (int k = 1; k < 16; ++k) yv = _mm512_mask_add_ps(yv, __mmask16((1u << k) - 1u), u[k], yv);
    }
    _mm512_storeu_ps(Y + i, yv);
    _mm512_storeu_ps(t2, acc);
    return true;
  }

  // c[q] := column q of the 16 x 16 block p (lane k = p[k] lane q). Pairs and then quadruples of
  // rows inside each 16-byte quarter leave, for every group of four rows g, column 4L + c of
  // rows 4g..4g+3 in quarter L of u[g][c]; a 4 x 4 transpose of quarters finishes.
  static void transpose16(const v16f *p, v16f *c) {
    v16f t[16], u[4][4];
#pragma GCC unroll 8
    for (int k = 0; k < 16; k += 2) {
      t[k] =
          __builtin_shufflevector(p[k], p[k + 1], 0, 16, 1, 17, 4, 20, 5, 21, 8, 24, 9, 25, 12, 28, 13, 29);
      t[k + 1] =
          __builtin_shufflevector(p[k], p[k + 1], 2, 18, 3, 19, 6, 22, 7, 23, 10, 26, 11, 27, 14, 30, 15, 31);
    }
#pragma GCC unroll 4
    for (int g = 0; g < 4; ++g) {
      const v16f *q = t + 4 * g;
      u[g][0] = __builtin_shufflevector(q[0], q[2], 0, 1, 16, 17, 4, 5, 20, 21, 8, 9, 24, 25, 12, 13, 28, 29);
      u[g][1] =
          __builtin_shufflevector(q[0], q[2], 2, 3, 18, 19, 6, 7, 22, 23, 10, 11, 26, 27, 14, 15, 30, 31);
      u[g][2] = __builtin_shufflevector(q[1], q[3], 0, 1, 16, 17, 4, 5, 20, 21, 8, 9, 24, 25, 12, 13, 28, 29);
      u[g][3] =
          __builtin_shufflevector(q[1], q[3], 2, 3, 18, 19, 6, 7, 22, 23, 10, 11, 26, 27, 14, 15, 30, 31);
    }
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
      const v16f w0 =
          __builtin_shufflevector(u[0][k], u[1][k], 0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23);
      const v16f w1 = __builtin_shufflevector(u[0][k], u[1][k], 8, 9, 10, 11, 12, 13, 14, 15, 24, 25, 26, 27,
                                              28, 29, 30, 31);
      const v16f w2 =
          __builtin_shufflevector(u[2][k], u[3][k], 0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23);
      const v16f w3 = __builtin_shufflevector(u[2][k], u[3][k], 8, 9, 10, 11, 12, 13, 14, 15, 24, 25, 26, 27,
                                              28, 29, 30, 31);
      c[k] = __builtin_shufflevector(w0, w2, 0, 1, 2, 3, 8, 9, 10, 11, 16, 17, 18, 19, 24, 25, 26, 27);
      c[4 + k] = __builtin_shufflevector(w0, w2, 4, 5, 6, 7, 12, 13, 14, 15, 20, 21, 22, 23, 28, 29, 30, 31);
      c[8 + k] = __builtin_shufflevector(w1, w3, 0, 1, 2, 3, 8, 9, 10, 11, 16, 17, 18, 19, 24, 25, 26, 27);
      c[12 + k] = __builtin_shufflevector(w1, w3, 4, 5, 6, 7, 12, 13, 14, 15, 20, 21, 22, 23, 28, 29, 30, 31);
    }
  }
};

}  // namespace
}  // namespace tarn::l2
