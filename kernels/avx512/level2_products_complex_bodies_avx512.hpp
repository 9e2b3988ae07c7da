// level2_products_complex_bodies_avx512.hpp: the AVX-512 loop bodies of the complex
// matrix-vector products (row sums and differences of four double or eight single rows per
// vector, the contiguous row updates, short rows with y held in registers), extending the AVX2
// bodies with the bits of the one-element loops. Included by the AVX-512 complex product and
// triangular sources, each compiling its own copy (internal linkage); both keep the
// vectoriser off (see there).
#pragma once

#include <immintrin.h>

#include "level2_products_bodies_avx512.hpp"

namespace tarn::l2 {
namespace {

// 64-byte vectors where they pay: four complex doubles or eight complex floats per register.
// Each body handles what fills whole vectors and leaves the rest to the AVX2 bodies.
struct avx512_complex_bodies : avx2_bodies {
  using avx2_bodies::row_sums;
  using avx2_bodies::update4;

  // Double complex row sums, four columns per step: the products of row k, p_k = x*a as
  // a*(xr, xr) + s(a)*(-xi, xi) over four columns, are transposed by 16-byte lanes so that c_q
  // holds column q of rows 0..3, and c_0 .. c_3 are added (or subtracted) in that order.
  static std::size_t row_sums(std::size_t c0, std::size_t c1, const double *a, std::ptrdiff_t ld,
                              const double *X, cplx<double> *sum) {
    return complex_sums<false>(c0, c1, X, sum, spaced_places<double>{a, ld});
  }
  // The same with differences, sum[k] - x_j*a_k[j] (the forward substitutions).
  using avx2_bodies::row_diffs;
  static std::size_t row_diffs(std::size_t c0, std::size_t c1, const double *a, std::ptrdiff_t ld,
                               const double *X, cplx<double> *sum) {
    return complex_sums<true>(c0, c1, X, sum, spaced_places<double>{a, ld});
  }
  // Both for rows at any places (the packed triangles).
  using avx2_bodies::row_sums_at;
  static std::size_t row_sums_at(std::size_t c0, std::size_t c1, const double *const *row, const double *X,
                                 cplx<double> *sum) {
    return complex_sums<false>(c0, c1, X, sum, placed_places<double>{row});
  }
  using avx2_bodies::row_diffs_at;
  static std::size_t row_diffs_at(std::size_t c0, std::size_t c1, const double *const *row, const double *X,
                                  cplx<double> *sum) {
    return complex_sums<true>(c0, c1, X, sum, placed_places<double>{row});
  }
  // Conjugated rows, x_j*conj(a) as a*(xr, -xr) + s(a)*(xi, xi) (see avx2_bodies).
  using avx2_bodies::row_sums_conj;
  static std::size_t row_sums_conj(std::size_t c0, std::size_t c1, const double *a, std::ptrdiff_t ld,
                                   const double *X, cplx<double> *sum) {
    return complex_sums<false, true>(c0, c1, X, sum, spaced_places<double>{a, ld});
  }
  // Row k at real offset o: at(k, o); the columns left over go to the AVX2 body.
  template <bool Sub, bool Conj = false, class At>
  static std::size_t complex_sums(std::size_t c0, std::size_t c1, const double *X, cplx<double> *sum, At at) {
    constexpr int G = rows<cdouble> / 4;
    __m512d acc[G];
#pragma GCC unroll 4
    for (int g = 0; g < G; ++g) acc[g] = _mm512_loadu_pd(&sum[4 * g].re);
    const __m512d flip = _mm512_setr_pd(-0.0, 0.0, -0.0, 0.0, -0.0, 0.0, -0.0, 0.0),
                  flip_im = _mm512_setr_pd(0.0, -0.0, 0.0, -0.0, 0.0, -0.0, 0.0, -0.0);
    // Lane pairs: the low or high two 16-byte lanes of both sources, and the even or odd
    // lanes of both.
    const __m512i lo2 = _mm512_setr_epi64(0, 1, 2, 3, 8, 9, 10, 11),
                  hi2 = _mm512_setr_epi64(4, 5, 6, 7, 12, 13, 14, 15),
                  even = _mm512_setr_epi64(0, 1, 4, 5, 8, 9, 12, 13),
                  odd = _mm512_setr_epi64(2, 3, 6, 7, 10, 11, 14, 15);
    std::size_t j = c0;
    for (; j + 4 <= c1; j += 4) {
      const std::ptrdiff_t o = std::ptrdiff_t(j) * 2;
      const __m512d xv = _mm512_loadu_pd(X + o);
      // (xr, xr) and (-xi, xi); conjugated rows: (xr, -xr) and (xi, xi).
      const __m512d xr = Conj ? _mm512_xor_pd(_mm512_shuffle_pd(xv, xv, 0x00), flip_im)
                              : _mm512_shuffle_pd(xv, xv, 0x00),
                    xi = Conj ? _mm512_shuffle_pd(xv, xv, 0xff)
                              : _mm512_xor_pd(_mm512_shuffle_pd(xv, xv, 0xff), flip);
#pragma GCC unroll 4
      for (int g = 0; g < G; ++g) {
        __m512d p[4];
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
          const __m512d v = _mm512_loadu_pd(at(4 * g + k, o));
          p[k] = _mm512_add_pd(_mm512_mul_pd(v, xr), _mm512_mul_pd(_mm512_shuffle_pd(v, v, 0x55), xi));
        }
        const __m512d t0 = _mm512_permutex2var_pd(p[0], lo2, p[1]),
                      t1 = _mm512_permutex2var_pd(p[0], hi2, p[1]),
                      t2 = _mm512_permutex2var_pd(p[2], lo2, p[3]),
                      t3 = _mm512_permutex2var_pd(p[2], hi2, p[3]);
        const __m512d col[4] = {_mm512_permutex2var_pd(t0, even, t2), _mm512_permutex2var_pd(t0, odd, t2),
                                _mm512_permutex2var_pd(t1, even, t3), _mm512_permutex2var_pd(t1, odd, t3)};
#pragma GCC unroll 4
        for (int q = 0; q < 4; ++q)
          acc[g] = Sub ? _mm512_sub_pd(acc[g], col[q]) : _mm512_add_pd(acc[g], col[q]);
      }
    }
#pragma GCC unroll 4
    for (int g = 0; g < G; ++g) _mm512_storeu_pd(&sum[4 * g].re, acc[g]);
    return avx2_bodies::complex_sums<Sub, Conj>(j, c1, X, sum, at);
  }

  // Single complex row sums, eight rows per vector, four columns per step, as the double real
  // sums go: v_k holds columns j..j+3 of row k in its low half and of row k + 4 in its high
  // half (k < 4); the products x*a, as a*(xr, xr) + s(a)*(-xi, xi), are transposed by whole
  // complex elements (columns() on their 64-bit lanes) so that c_q holds column j + q of the
  // eight rows, lanes in columns()' order, and c_0 .. c_3 are added (or subtracted) in that
  // order. The columns left over go to the AVX2 body, and so do long rows: from memory the
  // AVX2 body's loads ran faster (cgemv without transposition n = 2048-4096: this body
  // 1.08-1.12x slower; n = 64-256 it took 0.72-0.85 of the time).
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
  static std::size_t row_diffs_at(std::size_t c0, std::size_t c1, const float *const *row, const float *X,
                                  cplx<float> *sum) {
    return complex_float_sums<true>(c0, c1, X, sum, placed_places<float>{row});
  }
  static std::size_t row_sums_conj(std::size_t c0, std::size_t c1, const float *a, std::ptrdiff_t ld,
                                   const float *X, cplx<float> *sum) {
    return complex_float_sums<false, true>(c0, c1, X, sum, spaced_places<float>{a, ld});
  }
  template <bool Sub, bool Conj = false, class At>
  static std::size_t complex_float_sums(std::size_t c0, std::size_t c1, const float *X, cplx<float> *sum,
                                        At at) {
    static_assert(rows<cfloat> == 8, "eight complex single rows");
    if ((c1 - c0) * sizeof(cfloat) >= long_run_bytes)
      return avx2_bodies::complex_float_sums<Sub, Conj>(c0, c1, X, sum, at);
    v8d acc;
    __builtin_memcpy(&acc, sum, sizeof acc);
    acc = in_lane_order(acc);
    v16f flip = {}, flip_im = {};
#pragma GCC unroll 8
    for (int l = 0; l < 16; l += 2) flip[l] = -0.0f, flip_im[l + 1] = -0.0f;
    std::size_t j = c0;
    for (; j + 4 <= c1; j += 4) {
      const std::ptrdiff_t o = std::ptrdiff_t(j) * 2;
      v8f xh;
      __builtin_memcpy(&xh, X + o, sizeof xh);
      const v16f xv = __builtin_shufflevector(xh, xh, 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7);
      // (xr, xr) and (-xi, xi); conjugated rows: (xr, -xr) and (xi, xi).
      const v16f xr0 = __builtin_shufflevector(xv, xv, 0, 0, 2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14);
      const v16f xi0 = __builtin_shufflevector(xv, xv, 1, 1, 3, 3, 5, 5, 7, 7, 9, 9, 11, 11, 13, 13, 15, 15);
      const v16f xr = Conj ? v16f(_mm512_xor_ps(__m512(xr0), __m512(flip_im))) : xr0;
      const v16f xi = Conj ? xi0 : v16f(_mm512_xor_ps(__m512(xi0), __m512(flip)));
      v8d p[4], col[4];
#pragma GCC unroll 4
      for (int k = 0; k < 4; ++k) {
        // A load and a broadcast load merged under a mask: no shuffle.
        const v16f v = v16f(_mm512_mask_broadcast_f32x8(_mm512_castps256_ps512(_mm256_loadu_ps(at(k, o))),
                                                        0xff00, _mm256_loadu_ps(at(k + 4, o))));
        const v16f s = __builtin_shufflevector(v, v, 1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
        p[k] = v8d(v * xr + s * xi);
      }
      columns(p, col);
#pragma GCC unroll 4
      for (int q = 0; q < 4; ++q) acc = v8d(Sub ? v16f(acc) - v16f(col[q]) : v16f(acc) + v16f(col[q]));
    }
    acc = in_lane_order(acc);
    __builtin_memcpy(sum, &acc, sizeof acc);
    return avx2_bodies::complex_float_sums<Sub, Conj>(j, c1, X, sum, at);
  }

  // The transposed product over short whole rows with y held in 64-byte vectors, as in the
  // real bodies (avx512_bodies::rows_held).
  template <class T>
  static constexpr std::size_t held_bytes = avx512_bodies::held_bytes<T>;
  template <bool Conj, class T>
  static void rows_held(std::size_t M, std::size_t N, T alpha, const real_t<T> *A, std::ptrdiff_t lda,
                        const real_t<T> *X, std::ptrdiff_t incx, real_t<T> *Y) {
    avx512_bodies::rows_held<Conj>(M, N, alpha, A, lda, X, incx, Y);
  }

  // The contiguous complex y update of four rows, as in the AVX2 body with twice the width.
  template <bool Conj>
  static std::size_t update4(std::size_t from, std::size_t to, const cplx<double> *t,
                             const double *const *rows4, double *Y) {
    __m512d u[4], w[4];
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
      const double ur = t[k].re, ui = Conj ? -t[k].re : t[k].re;
      const double wr = Conj ? t[k].im : -t[k].im, wi = t[k].im;
      u[k] = _mm512_setr_pd(ur, ui, ur, ui, ur, ui, ur, ui);
      w[k] = _mm512_setr_pd(wr, wi, wr, wi, wr, wi, wr, wi);
    }
    std::size_t i = from;
    for (; i + 4 <= to; i += 4) {
      const std::ptrdiff_t o = std::ptrdiff_t(i) * 2;
      __m512d y = _mm512_loadu_pd(Y + o);
#pragma GCC unroll 4
      for (int k = 0; k < 4; ++k) {
        const __m512d v = _mm512_loadu_pd(rows4[k] + o);
        y = _mm512_add_pd(
            _mm512_add_pd(_mm512_mul_pd(u[k], v), _mm512_mul_pd(w[k], _mm512_shuffle_pd(v, v, 0x55))), y);
      }
      _mm512_storeu_pd(Y + o, y);
    }
    return avx2_bodies::update4<Conj>(i, to, t, rows4, Y);
  }
  template <bool Conj>
  static std::size_t update4(std::size_t from, std::size_t to, const cplx<float> *t,
                             const float *const *rows4, float *Y) {
    __m512 u[4], w[4];
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
      const float ur = t[k].re, ui = Conj ? -t[k].re : t[k].re;
      const float wr = Conj ? t[k].im : -t[k].im, wi = t[k].im;
      u[k] = _mm512_setr_ps(ur, ui, ur, ui, ur, ui, ur, ui, ur, ui, ur, ui, ur, ui, ur, ui);
      w[k] = _mm512_setr_ps(wr, wi, wr, wi, wr, wi, wr, wi, wr, wi, wr, wi, wr, wi, wr, wi);
    }
    std::size_t i = from;
    for (; i + 8 <= to; i += 8) {
      const std::ptrdiff_t o = std::ptrdiff_t(i) * 2;
      __m512 y = _mm512_loadu_ps(Y + o);
#pragma GCC unroll 4
      for (int k = 0; k < 4; ++k) {
        const __m512 v = _mm512_loadu_ps(rows4[k] + o);
        y = _mm512_add_ps(
            _mm512_add_ps(_mm512_mul_ps(u[k], v), _mm512_mul_ps(w[k], _mm512_shuffle_ps(v, v, 0xb1))), y);
      }
      _mm512_storeu_ps(Y + o, y);
    }
    return avx2_bodies::update4<Conj>(i, to, t, rows4, Y);
  }
};

}  // namespace
}  // namespace tarn::l2
