// level2_products_bodies.hpp: the loop bodies of the matrix-vector products in 32-byte AVX2
// vectors (general: row sums without transposition, complex row updates and short rows with y
// held in registers with it; symmetric and Hermitian: the stretches that every row of a block
// visits), giving the bits of the one-element loops. Included by the AVX2 and the AVX-512
// product sources, each compiling its own copy (internal linkage).
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <type_traits>
#include <utility>

#include "general_band_mv.hpp"
#include "symmetric_mv.hpp"

namespace tarn::l2 {
namespace {

// 32-byte vectors of R for held_rows (see avx2_bodies::rows_held): the last vector of a
// stretch goes under a mask of its first `tail` lanes, the others neither read nor written;
// splat(a, b) repeats the pair (a, b), swap exchanges the reals of every pair.
template <class R>
struct ymm_lanes {
  static constexpr bool single = std::is_same_v<R, float>;
  typedef float v8f_ __attribute__((vector_size(32)));
  typedef double v4d_ __attribute__((vector_size(32)));
  using vec = std::conditional_t<single, v8f_, v4d_>;
  using mask = __m256i;
  static constexpr int lanes = 32 / sizeof(R);
  static mask first(int tail) {
    if constexpr (single) {
      return _mm256_cmpgt_epi32(_mm256_set1_epi32(tail), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    } else {
      return _mm256_cmpgt_epi64(_mm256_set1_epi64x(tail), _mm256_setr_epi64x(0, 1, 2, 3));
    }
  }
  static vec splat(R t) {
    if constexpr (single) {
      return vec(_mm256_set1_ps(t));
    } else {
      return vec(_mm256_set1_pd(t));
    }
  }
  static vec splat(R a, R b) {
    if constexpr (single) {
      return vec(_mm256_setr_ps(a, b, a, b, a, b, a, b));
    } else {
      return vec(_mm256_setr_pd(a, b, a, b));
    }
  }
  static vec swap(vec v) {
    if constexpr (single) {
      return vec(_mm256_permute_ps(__m256(v), 0xb1));
    } else {
      return vec(_mm256_permute_pd(__m256d(v), 5));
    }
  }
  static vec load(const R *p) {
    vec v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
  }
  static vec load(const R *p, mask m) {
    if constexpr (single) {
      return vec(_mm256_maskload_ps(p, m));
    } else {
      return vec(_mm256_maskload_pd(p, m));
    }
  }
  static void store(R *p, vec v) { __builtin_memcpy(p, &v, sizeof v); }
  static void store(R *p, mask m, vec v) {
    if constexpr (single) {
      _mm256_maskstore_ps(p, m, __m256(v));
    } else {
      _mm256_maskstore_pd(p, m, __m256d(v));
    }
  }
};

struct avx2_bodies : generic_bodies {
  using generic_bodies::row_sums;
  using generic_bodies::update4;

  // The transposed product over whole rows into a contiguous y (rows_axpy): y held in
  // registers, a stretch of Most vectors (P: the lanes) at a time, for all M rows, each row
  // applied as rows_axpy and the update bodies do it, in increasing j: t_j = alpha*x_j, then
  // real y := t_j*a_j + y, rows whose t_j is zero skipped; complex y := (u*a + w*s(a)) + y,
  // u and w the parts of t_j placed as in update4 (Conj: a conjugated). Twelve 32-byte
  // vectors leave registers for the factors and the row. Real rows of up to three stretches:
  // sgemv transposed over 8192 rows of 16-256 elements took 0.22-0.95 of the time of the
  // four-row passes, dgemv of 8-64 0.34-0.87, five and six stretches 1.2-1.3x longer; complex
  // rows of one (cgemv/zgemv n = 8-48 / 8-24: 0.77-0.93 of the time; two stretches were
  // 1.1-1.2x slower than the complex update bodies).
  template <class T>
  static constexpr std::size_t held_bytes = is_complex_v<T> ? 12 * 32 : 1024;
  template <bool Conj, class T>
  static void rows_held(std::size_t M, std::size_t N, T alpha, const real_t<T> *A, std::ptrdiff_t lda,
                        const real_t<T> *X, std::ptrdiff_t incx, real_t<T> *Y) {
    held_stretches<ymm_lanes<real_t<T>>, 12, Conj>(M, N, alpha, A, lda, X, incx, Y);
  }
  // N elements of T; the stretches and the lanes count reals.
  template <class P, int Most, bool Conj, class T>
  static void held_stretches(std::size_t M, std::size_t N, T alpha, const real_t<T> *A, std::ptrdiff_t lda,
                             const real_t<T> *X, std::ptrdiff_t incx, real_t<T> *Y) {
    constexpr std::size_t L = P::lanes, S = Most * L;
    const std::size_t reals = N * std::size_t(width_v<T>);
    if (M == 0 || N == 0) return;
    for (std::size_t c = 0; c < reals; c += S) {
      const std::size_t n = reals - c < S ? reals - c : S;
      held_rows_of<P, Conj, T>((n + L - 1) / L, std::make_index_sequence<Most>())(M, n, alpha, A + c, lda, X,
                                                                                  incx, Y + c);
    }
  }
  // held_rows for 1..Most vectors.
  template <class P, bool Conj, class T, std::size_t... V>
  static auto held_rows_of(std::size_t vectors, std::index_sequence<V...>) {
    using R = real_t<T>;
    using F =
        void (*)(std::size_t, std::size_t, T, const R *, std::ptrdiff_t, const R *, std::ptrdiff_t, R *);
    static constexpr F table[] = {&held_rows<P, int(V) + 1, Conj, T>...};
    return table[vectors - 1];
  }
  // n reals of y, in Vs vectors.
  template <class P, int Vs, bool Conj, class T>
  static void held_rows(std::size_t M, std::size_t n, T alpha, const real_t<T> *A, std::ptrdiff_t lda,
                        const real_t<T> *X, std::ptrdiff_t incx, real_t<T> *Y) {
    using R = real_t<T>;
    using V = typename P::vec;
    constexpr int L = P::lanes;
    const auto m = P::first(int(n) - (Vs - 1) * L);  // 1..L lanes in the last vector
    V y[Vs];
#pragma GCC unroll 16
    for (int v = 0; v + 1 < Vs; ++v) y[v] = P::load(Y + v * L);
    y[Vs - 1] = P::load(Y + (Vs - 1) * L, m);
    for (std::size_t j = 0; j < M; ++j) {
      const T t = alpha * get<T>(X + std::ptrdiff_t(j) * incx);
      const R *a = A + std::ptrdiff_t(j) * lda;
      if constexpr (is_complex_v<T>) {
        const V u = P::splat(t.re, Conj ? -t.re : t.re), w = P::splat(Conj ? t.im : -t.im, t.im);
        auto apply = [&](V v, V acc) { return (u * v + w * P::swap(v)) + acc; };
#pragma GCC unroll 16
        for (int v = 0; v + 1 < Vs; ++v) y[v] = apply(P::load(a + v * L), y[v]);
        y[Vs - 1] = apply(P::load(a + (Vs - 1) * L, m), y[Vs - 1]);
      } else {
        if (t == R(0)) continue;
        const V u = P::splat(t);
#pragma GCC unroll 16
        for (int v = 0; v + 1 < Vs; ++v) y[v] = u * P::load(a + v * L) + y[v];
        y[Vs - 1] = u * P::load(a + (Vs - 1) * L, m) + y[Vs - 1];
      }
    }
#pragma GCC unroll 16
    for (int v = 0; v + 1 < Vs; ++v) P::store(Y + v * L, y[v]);
    P::store(Y + (Vs - 1) * L, m, y[Vs - 1]);
  }

  // Rows summed together: eight double rows (two vectors of running sums; sixteen measured
  // slower once the matrix streams from memory), sixteen single rows (two eight-lane vectors),
  // eight complex rows (four vectors holding two rows' (re, im) sums each).
  template <class T>
  static constexpr int rows = is_complex_v<T> || std::is_same_v<T, double> ? 8 : 16;

  // The 16 bytes at p in the low half, those at q in the high half: a load, a broadcast load
  // and a blend, which keep the shuffle port free. (A load-and-insert does the same in its VEX
  // form, but with AVX-512 enabled the compiler emits the EVEX vinsertf64x2, which runs on
  // fewer ports and made these loops a third slower.)
  static __m256d halves(const double *p, const double *q) {
    return _mm256_blend_pd(_mm256_castpd128_pd256(_mm_loadu_pd(p)),
                           _mm256_broadcast_pd(reinterpret_cast<const __m128d *>(q)), 0xc);
  }
  static __m256 halves(const float *p, const float *q) {
    return _mm256_blend_ps(_mm256_castps128_ps256(_mm_loadu_ps(p)),
                           _mm256_broadcast_ps(reinterpret_cast<const __m128 *>(q)), 0xf0);
  }

  // Rows read side by side are as many streams from memory, more than the hardware prefetcher
  // keeps ahead of: long runs (rows too long to stay in cache) ask for each row's data this
  // many bytes ahead themselves, once per cache line. (Short runs gain nothing from it and pay
  // for the instructions.)
  static constexpr std::size_t long_run_bytes = 8192;
  static constexpr std::ptrdiff_t stream_ahead_bytes = 256;
  template <class R>
  static void ask_ahead(const R *p) {
    __builtin_prefetch(reinterpret_cast<const char *>(p) + stream_ahead_bytes);
  }

  // Real row sums, lane k of a vector belonging to row k of its group: each step adds one
  // column's products x_j*a_k[j] to every lane, so each row still sums in increasing j. Double:
  // groups of four rows; the pieces (r0, r2) and (r1, r3) of columns j, j + 1 unpack into (r0..r3
  // at j) and (r0..r3 at j + 1). The groups interleaved column pair by column pair so that their
  // add chains overlap; the x broadcasts are loaded per pair (holding a cache line's worth of
  // them spilled the running sums to the stack). The body, double_rows, also takes rows at any
  // places and gives the differences of the forward substitutions.
  static std::size_t row_sums(std::size_t c0, std::size_t c1, const double *a, std::ptrdiff_t ld,
                              const double *X, double *sum) {
    return double_rows<false>(c0, c1, X, sum, spaced_places<double>{a, ld});
  }

  // Where the bodies below find column j of row k of their group: rows ld apart from a, or at
  // any places row[k] (the packed triangles, whose rows differ in length).
  template <class R>
  struct spaced_places {
    const R *a;
    std::ptrdiff_t ld;
    const R *operator()(int k, std::ptrdiff_t j) const { return a + k * ld + j; }
  };
  template <class R>
  struct placed_places {
    const R *const *row;
    const R *operator()(int k, std::ptrdiff_t j) const { return row[k] + j; }
  };

  // The double row sums for rows at any places, and the differences sum[k] - x_j*a_k[j] of the
  // forward substitutions: the same pairs of columns, products and order.
  using generic_bodies::row_sums_at;
  static std::size_t row_sums_at(std::size_t c0, std::size_t c1, const double *const *row, const double *X,
                                 double *sum) {
    return double_rows<false>(c0, c1, X, sum, placed_places<double>{row});
  }
  static std::size_t row_diffs(std::size_t c0, std::size_t c1, const double *a, std::ptrdiff_t ld,
                               const double *X, double *sum) {
    return double_rows<true>(c0, c1, X, sum, spaced_places<double>{a, ld});
  }
  using generic_bodies::row_diffs_at;
  static std::size_t row_diffs_at(std::size_t c0, std::size_t c1, const double *const *row, const double *X,
                                  double *sum) {
    return double_rows<true>(c0, c1, X, sum, placed_places<double>{row});
  }
  template <bool Sub, class At>
  static std::size_t double_rows(std::size_t c0, std::size_t c1, const double *X, double *sum, At at) {
    constexpr int G = rows<double> / 4;
    __m256d acc[G];
    // Each group's rows from its first one (see complex_sums): for rows ld apart the distances
    // fold to ld, 2 ld and 3 ld.
    const double *base[G];
    std::ptrdiff_t to1[G], to2[G], to3[G];
#pragma GCC unroll 16
    for (int g = 0; g < G; ++g) {
      acc[g] = _mm256_loadu_pd(sum + 4 * g);
      base[g] = at(4 * g, 0);
      to1[g] = at(4 * g + 1, 0) - base[g];
      to2[g] = at(4 * g + 2, 0) - base[g];
      to3[g] = at(4 * g + 3, 0) - base[g];
    }
    std::size_t j = c0;
    for (; j + 2 <= c1; j += 2) {
      const __m256d x0 = _mm256_broadcast_sd(X + j), x1 = _mm256_broadcast_sd(X + j + 1);
#pragma GCC unroll 16
      for (int g = 0; g < G; ++g) {
        const double *p = base[g] + std::ptrdiff_t(j);
        const __m256d lo = halves(p, p + to2[g]), hi = halves(p + to1[g], p + to3[g]);
        const __m256d p0 = _mm256_mul_pd(x0, _mm256_unpacklo_pd(lo, hi));
        const __m256d p1 = _mm256_mul_pd(x1, _mm256_unpackhi_pd(lo, hi));
        acc[g] =
            Sub ? _mm256_sub_pd(_mm256_sub_pd(acc[g], p0), p1) : _mm256_add_pd(_mm256_add_pd(acc[g], p0), p1);
      }
    }
#pragma GCC unroll 16
    for (int g = 0; g < G; ++g) _mm256_storeu_pd(sum + 4 * g, acc[g]);
    return j;
  }

  // c := the columns of the 8 x 8 block p (c[q] lane k = p[k] lane q): pairs, then quadruples
  // inside each 16-byte half, then the halves.
  static void transpose8(const __m256 *p, __m256 *c) {
    __m256 w[8], v[8];
#pragma GCC unroll 4
    for (int h = 0; h < 8; h += 4) {
      w[h] = _mm256_unpacklo_ps(p[h], p[h + 1]);
      w[h + 1] = _mm256_unpackhi_ps(p[h], p[h + 1]);
      w[h + 2] = _mm256_unpacklo_ps(p[h + 2], p[h + 3]);
      w[h + 3] = _mm256_unpackhi_ps(p[h + 2], p[h + 3]);
      v[h] = _mm256_shuffle_ps(w[h], w[h + 2], 0x44);          // columns 0 | 4
      v[h + 1] = _mm256_shuffle_ps(w[h], w[h + 2], 0xee);      // columns 1 | 5
      v[h + 2] = _mm256_shuffle_ps(w[h + 1], w[h + 3], 0x44);  // columns 2 | 6
      v[h + 3] = _mm256_shuffle_ps(w[h + 1], w[h + 3], 0xee);  // columns 3 | 7
    }
#pragma GCC unroll 4
    for (int q = 0; q < 4; ++q) {
      c[q] = _mm256_permute2f128_ps(v[q], v[q + 4], 0x20);
      c[q + 4] = _mm256_permute2f128_ps(v[q], v[q + 4], 0x31);
    }
  }

  // Single precision: groups of eight rows, eight columns per step. Rows k and k + 4 share a
  // vector (four columns of each), the products with x are transposed inside each 16-byte half
  // so that a vector holds one column of the eight rows, and the columns are added in order.
  // Short rows take the groups side by side, for twice the independent sums; long ones one
  // group after the other: sixteen rows read at once are sixteen streams from memory, which
  // the hardware serves at about two thirds of the rate it gives eight.
  static constexpr std::size_t long_float_row = 2048;
  static std::size_t row_sums(std::size_t c0, std::size_t c1, const float *a, std::ptrdiff_t ld,
                              const float *X, float *sum) {
    return float_rows<false>(c0, c1, a, ld, X, sum);
  }
  // The same with differences, sum[k] - x_j*a_k[j] (the forward substitutions).
  static std::size_t row_diffs(std::size_t c0, std::size_t c1, const float *a, std::ptrdiff_t ld,
                               const float *X, float *sum) {
    return float_rows<true>(c0, c1, a, ld, X, sum);
  }
  // The same for sixteen rows at any places (the packed triangles).
  static std::size_t row_sums_at(std::size_t c0, std::size_t c1, const float *const *row, const float *X,
                                 float *sum) {
    return float_rows<false>(c0, c1, X, sum, [row](int g) { return placed_places<float>{row + 8 * g}; });
  }
  static std::size_t row_diffs_at(std::size_t c0, std::size_t c1, const float *const *row, const float *X,
                                  float *sum) {
    return float_rows<true>(c0, c1, X, sum, [row](int g) { return placed_places<float>{row + 8 * g}; });
  }
  template <bool Sub>
  static std::size_t float_rows(std::size_t c0, std::size_t c1, const float *a, std::ptrdiff_t ld,
                                const float *X, float *sum) {
    return float_rows<Sub>(c0, c1, X, sum, [a, ld](int g) {
      return spaced_places<float>{a + 8 * g * ld, ld};
    });
  }
  // group(g): the places of the rows of group g, eight rows from 8g on.
  template <bool Sub, class Group>
  static std::size_t float_rows(std::size_t c0, std::size_t c1, const float *X, float *sum, Group group) {
    constexpr int G = rows<float> / 8;
    if (c1 - c0 >= long_float_row) {
      std::size_t j = c0;
#pragma GCC unroll 1
      for (int g = 0; g < G; ++g) j = float_sums<1, true, Sub>(c0, c1, X, sum + 8 * g, group(g));
      return j;
    }
    return float_sums<G, false, Sub>(c0, c1, X, sum, group(0));
  }
  static_assert(long_float_row * sizeof(float) >= long_run_bytes, "long single rows are long runs");
  // G groups of eight rows, row k at at(k, j) (k < 8G).
  template <int G, bool Ahead, bool Sub, class At>
  static std::size_t float_sums(std::size_t c0, std::size_t c1, const float *X, float *sum, At at) {
    __m256 acc[G];
#pragma GCC unroll 4
    for (int g = 0; g < G; ++g) acc[g] = _mm256_loadu_ps(sum + 8 * g);
    std::size_t j = c0;
    for (; j + 8 <= c1; j += 8) {
      if (Ahead && ((j - c0) & 8) == 0)  // a step reads half a line of each row
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k) ask_ahead(at(k, j));
#pragma GCC unroll 4
      for (int g = 0; g < G; ++g) {
#pragma GCC unroll 2
        for (int h = 0; h < 8; h += 4) {
          const __m256 xh = _mm256_broadcast_ps(reinterpret_cast<const __m128 *>(X + j + h));
          __m256 p[4];
#pragma GCC unroll 4
          for (int k = 0; k < 4; ++k)
            p[k] = _mm256_mul_ps(halves(at(8 * g + k, j + h), at(8 * g + k + 4, j + h)), xh);
          const __m256 t0 = _mm256_unpacklo_ps(p[0], p[1]), t1 = _mm256_unpackhi_ps(p[0], p[1]),
                       t2 = _mm256_unpacklo_ps(p[2], p[3]), t3 = _mm256_unpackhi_ps(p[2], p[3]);
          const __m256 col[4] = {_mm256_shuffle_ps(t0, t2, 0x44), _mm256_shuffle_ps(t0, t2, 0xee),
                                 _mm256_shuffle_ps(t1, t3, 0x44), _mm256_shuffle_ps(t1, t3, 0xee)};
#pragma GCC unroll 4
          for (int q = 0; q < 4; ++q)
            acc[g] = Sub ? _mm256_sub_ps(acc[g], col[q]) : _mm256_add_ps(acc[g], col[q]);
        }
      }
    }
#pragma GCC unroll 4
    for (int g = 0; g < G; ++g) _mm256_storeu_ps(sum + 8 * g, acc[g]);
    return j;
  }

  // Complex row sums, double: rows k and k + 1 share a vector, (re, im) of each in one half.
  // x_j*a = a*(xr, xr) + s(a)*(-xi, xi), s(a) the parts swapped: each part is the two rounded
  // products of the one-element formula added once (p - q being p + (-q)).
  static std::size_t row_sums(std::size_t c0, std::size_t c1, const double *a, std::ptrdiff_t ld,
                              const double *X, cplx<double> *sum) {
    return complex_sums<false>(c0, c1, X, sum, spaced_places<double>{a, ld});
  }
  // The same with differences, sum[k] - a*x_j (the forward substitutions): the product as
  // above, then subtracted; and both for rows at any places (row[k], the packed triangles).
  using generic_bodies::row_diffs;
  static std::size_t row_diffs(std::size_t c0, std::size_t c1, const double *a, std::ptrdiff_t ld,
                               const double *X, cplx<double> *sum) {
    return complex_sums<true>(c0, c1, X, sum, spaced_places<double>{a, ld});
  }
  static std::size_t row_sums_at(std::size_t c0, std::size_t c1, const double *const *row, const double *X,
                                 cplx<double> *sum) {
    return complex_sums<false>(c0, c1, X, sum, placed_places<double>{row});
  }
  // Conjugated rows, sum[k] + x_j*conj(a_k[j]) as conj(a)*(xr, xr) + ... that is
  // a*(xr, -xr) + s(a)*(xi, xi): the same two rounded products per part, added once.
  static std::size_t row_sums_conj(std::size_t c0, std::size_t c1, const double *a, std::ptrdiff_t ld,
                                   const double *X, cplx<double> *sum) {
    return complex_sums<false, true>(c0, c1, X, sum, spaced_places<double>{a, ld});
  }
  static std::size_t row_diffs_at(std::size_t c0, std::size_t c1, const double *const *row, const double *X,
                                  cplx<double> *sum) {
    return complex_sums<true>(c0, c1, X, sum, placed_places<double>{row});
  }
  // The four with A conjugated, sum[k] +/- conj(a_k[j])*x_j (Sub: differences): the
  // conjugated products without transposition of the triangular kernels, rows ld apart or at
  // any places, both precisions.
  template <bool Sub>
  static std::size_t conj_rows(std::size_t c0, std::size_t c1, const double *a, std::ptrdiff_t ld,
                               const double *X, cplx<double> *sum) {
    return complex_sums<Sub, true>(c0, c1, X, sum, spaced_places<double>{a, ld});
  }
  template <bool Sub>
  static std::size_t conj_rows_at(std::size_t c0, std::size_t c1, const double *const *row, const double *X,
                                  cplx<double> *sum) {
    return complex_sums<Sub, true>(c0, c1, X, sum, placed_places<double>{row});
  }
  template <bool Sub>
  static std::size_t conj_rows(std::size_t c0, std::size_t c1, const float *a, std::ptrdiff_t ld,
                               const float *X, cplx<float> *sum) {
    return complex_float_sums<Sub, true>(c0, c1, X, sum, spaced_places<float>{a, ld});
  }
  template <bool Sub>
  static std::size_t conj_rows_at(std::size_t c0, std::size_t c1, const float *const *row, const float *X,
                                  cplx<float> *sum) {
    return complex_float_sums<Sub, true>(c0, c1, X, sum, placed_places<float>{row});
  }
  // Row k at real offset o: at(k, o). Each group's rows are found from its first row and the
  // distances to the others, taken once before the loop: for rows ld apart these fold to ld,
  // and the loop is the one the spaced rows always had (forming both places anew each step
  // kept a pointer fewer in registers and ran the complex products a tenth slower).
  template <bool Sub, bool Conj = false, class At>
  static std::size_t complex_sums(std::size_t c0, std::size_t c1, const double *X, cplx<double> *sum, At at) {
    constexpr int G = rows<cdouble> / 2;
    __m256d acc[G];
    const double *base[G];
    std::ptrdiff_t next[G];
#pragma GCC unroll 16
    for (int g = 0; g < G; ++g) {
      acc[g] = _mm256_loadu_pd(&sum[2 * g].re);
      base[g] = at(2 * g, 0);
      next[g] = at(2 * g + 1, 0) - base[g];
    }
    const __m256d flip = _mm256_setr_pd(-0.0, 0.0, -0.0, 0.0), flip_im = _mm256_setr_pd(0.0, -0.0, 0.0, -0.0);
    std::size_t j = c0;
    for (; j < c1; ++j) {
      const std::ptrdiff_t o = std::ptrdiff_t(j) * 2;
      // (xr, xr) and (-xi, xi); conjugated rows: (xr, -xr) and (xi, xi).
      const __m256d xr = Conj ? _mm256_xor_pd(_mm256_broadcast_sd(X + o), flip_im)
                              : _mm256_broadcast_sd(X + o),
                    xi = Conj ? _mm256_broadcast_sd(X + o + 1)
                              : _mm256_xor_pd(_mm256_broadcast_sd(X + o + 1), flip);
#pragma GCC unroll 16
      for (int g = 0; g < G; ++g) {
        const double *p = base[g] + o;
        const __m256d v = halves(p, p + next[g]);
        const __m256d prod = _mm256_add_pd(_mm256_mul_pd(v, xr), _mm256_mul_pd(_mm256_permute_pd(v, 5), xi));
        acc[g] = Sub ? _mm256_sub_pd(acc[g], prod) : _mm256_add_pd(acc[g], prod);
      }
    }
#pragma GCC unroll 16
    for (int g = 0; g < G; ++g) _mm256_storeu_pd(&sum[2 * g].re, acc[g]);
    return j;
  }

  // Single precision, two columns per step: a 16-byte half holds columns j, j + 1 of one row,
  // and the halves of two vectors, rows (k | k + 1) and (k + 2 | k + 3), unpack into the
  // products of column j and those of column j + 1, each (row k, row k + 2 | row k + 1, row
  // k + 3), which add to the running sums in that order.
  static std::size_t row_sums(std::size_t c0, std::size_t c1, const float *a, std::ptrdiff_t ld,
                              const float *X, cplx<float> *sum) {
    return complex_float_sums<false>(c0, c1, X, sum, spaced_places<float>{a, ld});
  }
  static std::size_t row_diffs(std::size_t c0, std::size_t c1, const float *a, std::ptrdiff_t ld,
                               const float *X, cplx<float> *sum) {
    return complex_float_sums<true>(c0, c1, X, sum, spaced_places<float>{a, ld});
  }
  static std::size_t row_sums_at(std::size_t c0, std::size_t c1, const float *const *row, const float *X,
                                 cplx<float> *sum) {
    return complex_float_sums<false>(c0, c1, X, sum, placed_places<float>{row});
  }
  static std::size_t row_sums_conj(std::size_t c0, std::size_t c1, const float *a, std::ptrdiff_t ld,
                                   const float *X, cplx<float> *sum) {
    return complex_float_sums<false, true>(c0, c1, X, sum, spaced_places<float>{a, ld});
  }
  static std::size_t row_diffs_at(std::size_t c0, std::size_t c1, const float *const *row, const float *X,
                                  cplx<float> *sum) {
    return complex_float_sums<true>(c0, c1, X, sum, placed_places<float>{row});
  }
  template <bool Sub, bool Conj = false, class At>
  static std::size_t complex_float_sums(std::size_t c0, std::size_t c1, const float *X, cplx<float> *sum,
                                        At at) {
    constexpr int G = rows<cfloat> / 4;
    __m256 acc[G];
#pragma GCC unroll 16
    for (int g = 0; g < G; ++g) {
      const cplx<float> *s = sum + 4 * g;
      acc[g] = _mm256_setr_ps(s[0].re, s[0].im, s[2].re, s[2].im, s[1].re, s[1].im, s[3].re, s[3].im);
    }
    // Each group's rows from its first one, as in the double sums.
    const float *base[G];
    std::ptrdiff_t to1[G], to2[G], to3[G];
#pragma GCC unroll 16
    for (int g = 0; g < G; ++g) {
      base[g] = at(4 * g, 0);
      to1[g] = at(4 * g + 1, 0) - base[g];
      to2[g] = at(4 * g + 2, 0) - base[g];
      to3[g] = at(4 * g + 3, 0) - base[g];
    }
    const __m256 flip = _mm256_setr_ps(-0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f),
                 flip_im = _mm256_setr_ps(0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f);
    std::size_t j = c0;
    for (; j + 2 <= c1; j += 2) {
      const std::ptrdiff_t o = std::ptrdiff_t(j) * 2;
      const __m256 xv = _mm256_broadcast_ps(reinterpret_cast<const __m128 *>(X + o));
      // (xr, xr) and (-xi, xi); conjugated rows: (xr, -xr) and (xi, xi).
      const __m256 xr = Conj ? _mm256_xor_ps(_mm256_moveldup_ps(xv), flip_im) : _mm256_moveldup_ps(xv),
                   xi = Conj ? _mm256_movehdup_ps(xv) : _mm256_xor_ps(_mm256_movehdup_ps(xv), flip);
#pragma GCC unroll 16
      for (int g = 0; g < G; ++g) {
        const float *p = base[g] + o;
        const __m256 v0 = halves(p, p + to1[g]), v1 = halves(p + to2[g], p + to3[g]);
        const __m256 p0 =
            _mm256_add_ps(_mm256_mul_ps(v0, xr), _mm256_mul_ps(_mm256_permute_ps(v0, 0xb1), xi));
        const __m256 p1 =
            _mm256_add_ps(_mm256_mul_ps(v1, xr), _mm256_mul_ps(_mm256_permute_ps(v1, 0xb1), xi));
        const __m256d d0 = _mm256_castps_pd(p0), d1 = _mm256_castps_pd(p1);
        const __m256 col0 = _mm256_castpd_ps(_mm256_unpacklo_pd(d0, d1)),
                     col1 = _mm256_castpd_ps(_mm256_unpackhi_pd(d0, d1));
        acc[g] = Sub ? _mm256_sub_ps(_mm256_sub_ps(acc[g], col0), col1)
                     : _mm256_add_ps(_mm256_add_ps(acc[g], col0), col1);
      }
    }
#pragma GCC unroll 16
    for (int g = 0; g < G; ++g) {
      alignas(32) float l[8];
      _mm256_store_ps(l, acc[g]);
      cplx<float> *s = sum + 4 * g;
      s[0] = {l[0], l[1]};
      s[2] = {l[2], l[3]};
      s[1] = {l[4], l[5]};
      s[3] = {l[6], l[7]};
    }
    return j;
  }

  // The contiguous complex y update of four rows, two elements per vector in double precision
  // and four in single: y := (u_k*a + w_k*s(a)) + y for k = 0..3 in order, with u_k, w_k the
  // parts of t_k (and their negations) placed so that each part is the one-element formula.
  template <bool Conj>
  static std::size_t update4(std::size_t from, std::size_t to, const cplx<double> *t,
                             const double *const *rows4, double *Y) {
    return update4_body<Conj, false>(from, to, t, rows4, Y);
  }
  template <bool Conj>
  static std::size_t update4(std::size_t from, std::size_t to, const cplx<float> *t,
                             const float *const *rows4, float *Y) {
    return update4_body<Conj, false>(from, to, t, rows4, Y);
  }
  // The same with differences, y := y - (u_k*a + w_k*s(a)) for k = 0..3 in order (the
  // triangular solves): the product of the one-element formula, then one subtraction.
  template <bool Conj, class R>
  static std::size_t update4_diff(std::size_t from, std::size_t to, const cplx<R> *t, const R *const *rows4,
                                  R *Y) {
    return update4_body<Conj, true>(from, to, t, rows4, Y);
  }
  template <bool Conj, bool Sub>
  static std::size_t update4_body(std::size_t from, std::size_t to, const cplx<double> *t,
                                  const double *const *rows4, double *Y) {
    __m256d u[4], w[4];
#pragma GCC unroll 16
    for (int k = 0; k < 4; ++k) {
      const double ur = t[k].re, ui = Conj ? -t[k].re : t[k].re;
      const double wr = Conj ? t[k].im : -t[k].im, wi = t[k].im;
      u[k] = _mm256_setr_pd(ur, ui, ur, ui);
      w[k] = _mm256_setr_pd(wr, wi, wr, wi);
    }
    std::size_t i = from;
    for (; i + 2 <= to; i += 2) {
      const std::ptrdiff_t o = std::ptrdiff_t(i) * 2;
      __m256d y = _mm256_loadu_pd(Y + o);
#pragma GCC unroll 16
      for (int k = 0; k < 4; ++k) {
        const __m256d v = _mm256_loadu_pd(rows4[k] + o);
        const __m256d p = _mm256_add_pd(_mm256_mul_pd(u[k], v), _mm256_mul_pd(w[k], _mm256_permute_pd(v, 5)));
        y = Sub ? _mm256_sub_pd(y, p) : _mm256_add_pd(p, y);
      }
      _mm256_storeu_pd(Y + o, y);
    }
    return i;
  }
  template <bool Conj, bool Sub>
  static std::size_t update4_body(std::size_t from, std::size_t to, const cplx<float> *t,
                                  const float *const *rows4, float *Y) {
    __m256 u[4], w[4];
#pragma GCC unroll 16
    for (int k = 0; k < 4; ++k) {
      const float ur = t[k].re, ui = Conj ? -t[k].re : t[k].re;
      const float wr = Conj ? t[k].im : -t[k].im, wi = t[k].im;
      u[k] = _mm256_setr_ps(ur, ui, ur, ui, ur, ui, ur, ui);
      w[k] = _mm256_setr_ps(wr, wi, wr, wi, wr, wi, wr, wi);
    }
    std::size_t i = from;
    for (; i + 4 <= to; i += 4) {
      const std::ptrdiff_t o = std::ptrdiff_t(i) * 2;
      __m256 y = _mm256_loadu_ps(Y + o);
#pragma GCC unroll 16
      for (int k = 0; k < 4; ++k) {
        const __m256 v = _mm256_loadu_ps(rows4[k] + o);
        const __m256 p =
            _mm256_add_ps(_mm256_mul_ps(u[k], v), _mm256_mul_ps(w[k], _mm256_permute_ps(v, 0xb1)));
        y = Sub ? _mm256_sub_ps(y, p) : _mm256_add_ps(p, y);
      }
      _mm256_storeu_ps(Y + o, y);
    }
    return i;
  }
};

// The shared stretches of the symmetric products in single precision: blocks of eight rows,
// eight columns per step. Each element serves twice: y_j := t1_k*a_k[j] + y_j for k = 0..7 in
// order (one vector of consecutive y), and the products a_k[j]*x_j, transposed in registers so
// that lane k of the running-sum vector belongs to row k, added column by column. (Double
// precision keeps the generic four-row stretch: eight rows measured slower, their triangles
// inside each block going element by element.)
struct avx2_sym_bodies : generic_sym_bodies {
  using generic_sym_bodies::stretch;

  template <class T>
  static constexpr int rows = std::is_same_v<T, float> ? 8
                              : is_complex_v<T>        ? 4
                                                       : generic_sym_bodies::rows<T>;

  static std::size_t stretch(std::size_t c0, std::size_t c1, const float *t1, const float *const *row,
                             const float *X, float *Y, float *t2) {
    __m256 acc = _mm256_loadu_ps(t2), u[8];
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) u[k] = _mm256_set1_ps(t1[k]);
    std::size_t j = c0;
    for (; j + 8 <= c1; j += 8) {
      __m256 p[8];
      const __m256 xv = _mm256_loadu_ps(X + j);
      __m256 yv = _mm256_loadu_ps(Y + j);
#pragma GCC unroll 8
      for (int k = 0; k < 8; ++k) {
        const __m256 a = _mm256_loadu_ps(row[k] + j);
        yv = _mm256_add_ps(_mm256_mul_ps(u[k], a), yv);
        p[k] = _mm256_mul_ps(a, xv);
      }
      _mm256_storeu_ps(Y + j, yv);
      __m256 c[8];
      avx2_bodies::transpose8(p, c);
#pragma GCC unroll 8
      for (int q = 0; q < 8; ++q) acc = _mm256_add_ps(acc, c[q]);
    }
    _mm256_storeu_ps(t2, acc);
    return j;
  }
  // Hermitian blocks of four rows, two complex doubles or four complex floats per vector (a
  // piece of one row). With s(a) the parts swapped: y += t1*conj(a) as (t1r, -t1r)*a +
  // (t1i, t1i)*s(a), and the products a*x as a*(xr, xr) + s(a)*(-xi, xi), each part the two
  // rounded products of the one-element formula added once. The products of the four rows are
  // transposed so that each running-sum vector takes its columns in order. stretch_conj: the
  // rows of a conjugated triangle, y += t1*a as (t1r, t1r)*a + (-t1i, t1i)*s(a) and conj(a)*x
  // as a*(xr, -xr) + s(a)*(xi, xi).
  static std::size_t stretch(std::size_t c0, std::size_t c1, const cplx<double> *t1, const double *const *row,
                             const double *X, double *Y, cplx<double> *t2) {
    return hermitian_stretch<false>(c0, c1, t1, row, X, Y, t2);
  }
  static std::size_t stretch_conj(std::size_t c0, std::size_t c1, const cplx<double> *t1,
                                  const double *const *row, const double *X, double *Y, cplx<double> *t2) {
    return hermitian_stretch<true>(c0, c1, t1, row, X, Y, t2);
  }
  static std::size_t stretch(std::size_t c0, std::size_t c1, const cplx<float> *t1, const float *const *row,
                             const float *X, float *Y, cplx<float> *t2) {
    return hermitian_stretch<false>(c0, c1, t1, row, X, Y, t2);
  }
  static std::size_t stretch_conj(std::size_t c0, std::size_t c1, const cplx<float> *t1,
                                  const float *const *row, const float *X, float *Y, cplx<float> *t2) {
    return hermitian_stretch<true>(c0, c1, t1, row, X, Y, t2);
  }
  template <bool ConjA>
  static std::size_t hermitian_stretch(std::size_t c0, std::size_t c1, const cplx<double> *t1,
                                       const double *const *row, const double *X, double *Y,
                                       cplx<double> *t2) {
    __m256d u[4], w[4];
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
      const double r = t1[k].re, i = t1[k].im;
      u[k] = ConjA ? _mm256_set1_pd(r) : _mm256_setr_pd(r, -r, r, -r);
      w[k] = ConjA ? _mm256_setr_pd(-i, i, -i, i) : _mm256_set1_pd(i);
    }
    __m256d acc01 = _mm256_loadu_pd(&t2[0].re), acc23 = _mm256_loadu_pd(&t2[2].re);
    const __m256d flip = _mm256_setr_pd(-0.0, 0.0, -0.0, 0.0), flip_im = _mm256_setr_pd(0.0, -0.0, 0.0, -0.0);
    std::size_t j = c0;
    for (; j + 2 <= c1; j += 2) {
      const std::ptrdiff_t o = std::ptrdiff_t(j) * 2;
      const __m256d xv = _mm256_loadu_pd(X + o);
      const __m256d xr = ConjA ? _mm256_xor_pd(_mm256_unpacklo_pd(xv, xv), flip_im)
                               : _mm256_unpacklo_pd(xv, xv),
                    xi = ConjA ? _mm256_unpackhi_pd(xv, xv) : _mm256_xor_pd(_mm256_unpackhi_pd(xv, xv), flip);
      __m256d yv = _mm256_loadu_pd(Y + o), p[4];
#pragma GCC unroll 4
      for (int k = 0; k < 4; ++k) {
        const __m256d a = _mm256_loadu_pd(row[k] + o), s = _mm256_permute_pd(a, 5);
        yv = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(u[k], a), _mm256_mul_pd(w[k], s)), yv);
        p[k] = _mm256_add_pd(_mm256_mul_pd(a, xr), _mm256_mul_pd(s, xi));
      }
      _mm256_storeu_pd(Y + o, yv);
      acc01 = _mm256_add_pd(acc01, _mm256_permute2f128_pd(p[0], p[1], 0x20));
      acc01 = _mm256_add_pd(acc01, _mm256_permute2f128_pd(p[0], p[1], 0x31));
      acc23 = _mm256_add_pd(acc23, _mm256_permute2f128_pd(p[2], p[3], 0x20));
      acc23 = _mm256_add_pd(acc23, _mm256_permute2f128_pd(p[2], p[3], 0x31));
    }
    _mm256_storeu_pd(&t2[0].re, acc01);
    _mm256_storeu_pd(&t2[2].re, acc23);
    return j;
  }

  template <bool ConjA>
  static std::size_t hermitian_stretch(std::size_t c0, std::size_t c1, const cplx<float> *t1,
                                       const float *const *row, const float *X, float *Y, cplx<float> *t2) {
    __m256 u[4], w[4];
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
      const float r = t1[k].re, i = t1[k].im;
      u[k] = ConjA ? _mm256_set1_ps(r) : _mm256_setr_ps(r, -r, r, -r, r, -r, r, -r);
      w[k] = ConjA ? _mm256_setr_ps(-i, i, -i, i, -i, i, -i, i) : _mm256_set1_ps(i);
    }
    __m256 acc = _mm256_loadu_ps(&t2[0].re);
    const __m256 flip = _mm256_setr_ps(-0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f),
                 flip_im = _mm256_setr_ps(0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f);
    std::size_t j = c0;
    for (; j + 4 <= c1; j += 4) {
      const std::ptrdiff_t o = std::ptrdiff_t(j) * 2;
      const __m256 xv = _mm256_loadu_ps(X + o);
      const __m256 xr = ConjA ? _mm256_xor_ps(_mm256_moveldup_ps(xv), flip_im) : _mm256_moveldup_ps(xv),
                   xi = ConjA ? _mm256_movehdup_ps(xv) : _mm256_xor_ps(_mm256_movehdup_ps(xv), flip);
      __m256 yv = _mm256_loadu_ps(Y + o);
      __m256d p[4];
#pragma GCC unroll 4
      for (int k = 0; k < 4; ++k) {
        const __m256 a = _mm256_loadu_ps(row[k] + o), s = _mm256_permute_ps(a, 0xb1);
        yv = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(u[k], a), _mm256_mul_ps(w[k], s)), yv);
        p[k] = _mm256_castps_pd(_mm256_add_ps(_mm256_mul_ps(a, xr), _mm256_mul_ps(s, xi)));
      }
      _mm256_storeu_ps(Y + o, yv);
      // One complex float per 64-bit lane: the 4 x 4 transpose of doubles moves whole elements.
      const __m256d e0 = _mm256_unpacklo_pd(p[0], p[1]), e1 = _mm256_unpackhi_pd(p[0], p[1]),
                    e2 = _mm256_unpacklo_pd(p[2], p[3]), e3 = _mm256_unpackhi_pd(p[2], p[3]);
      acc = _mm256_add_ps(acc, _mm256_castpd_ps(_mm256_permute2f128_pd(e0, e2, 0x20)));
      acc = _mm256_add_ps(acc, _mm256_castpd_ps(_mm256_permute2f128_pd(e1, e3, 0x20)));
      acc = _mm256_add_ps(acc, _mm256_castpd_ps(_mm256_permute2f128_pd(e0, e2, 0x31)));
      acc = _mm256_add_ps(acc, _mm256_castpd_ps(_mm256_permute2f128_pd(e1, e3, 0x31)));
    }
    _mm256_storeu_ps(&t2[0].re, acc);
    return j;
  }
};

}  // namespace
}  // namespace tarn::l2
