// gemm_pack_simd.hpp: transposing copies for the GEMM packing, for the panels whose elements
// lie along rows of the source (the depth runs are contiguous, the P indices of a micro-panel
// are P rows apart): 4x4 (double) and 8x8 (float) register transposes turn P row reads into
// whole-vector stores of the packed panel. Included only by the AVX2 and AVX-512 kernel
// sources, so everything here has internal linkage (see ukernel_simd.hpp).
#pragma once

#include <immintrin.h>

#include <cstddef>

#include "kernels/register_transpose_simd.hpp"

namespace {

// Each of the P rows is a short run (one block's depth), a stream the hardware is slow to
// find: ask for every row's line a few lines on whenever the copy enters a new line.
template <int P, class R>
inline void prefetch_rows(const R *src, std::ptrdiff_t si, std::size_t p, std::size_t len) {
  constexpr std::size_t per_line = 64 / sizeof(R), ahead = 4 * per_line;
  if (p % per_line != 0 || p + ahead >= len) return;
#pragma GCC unroll 48
  for (int i = 0; i < P; ++i) __builtin_prefetch(src + std::ptrdiff_t(i) * si + std::ptrdiff_t(p + ahead));
}

// dst[p*P + i] = src[i*si + p] for i < P, p < len (P even). Rows go four at a time through
// 4x4 transposes; a last pair of rows (P = 6, the AVX2 tiles' height) is interleaved into
// half-vector stores.
template <int P>
void pack_transposed(std::size_t len, const double *src, std::ptrdiff_t si, double *dst) {
  static_assert(P % 2 == 0, "whole 4x4 blocks and at most one pair of rows");
  constexpr int G = P / 4 * 4;
  std::size_t p = 0;
  for (; p + 4 <= len; p += 4) {
    prefetch_rows<P>(src, si, p, len);
    if constexpr (G < P) {
      const double *r = src + std::ptrdiff_t(G) * si + std::ptrdiff_t(p);
      const __m256d a0 = _mm256_loadu_pd(r), a1 = _mm256_loadu_pd(r + si);
      const __m256d t0 = _mm256_unpacklo_pd(a0, a1), t1 = _mm256_unpackhi_pd(a0, a1);
      double *o = dst + p * P + std::size_t(G);
      _mm_storeu_pd(o, _mm256_castpd256_pd128(t0));
      _mm_storeu_pd(o + P, _mm256_castpd256_pd128(t1));
      _mm_storeu_pd(o + 2 * P, _mm256_extractf128_pd(t0, 1));
      _mm_storeu_pd(o + 3 * P, _mm256_extractf128_pd(t1, 1));
    }
#pragma GCC unroll 12
    for (int g = 0; g < G; g += 4) {
      const double *r = src + std::ptrdiff_t(g) * si + std::ptrdiff_t(p);
      const __m256d a[4] = {_mm256_loadu_pd(r), _mm256_loadu_pd(r + si), _mm256_loadu_pd(r + 2 * si),
                            _mm256_loadu_pd(r + 3 * si)};
      __m256d out[4];
      transpose_4x4(a, out);
      double *o = dst + p * P + std::size_t(g);
#pragma GCC unroll 4
      for (int d = 0; d < 4; ++d) _mm256_storeu_pd(o + d * P, out[d]);
    }
  }
  for (; p < len; ++p)
    for (int i = 0; i < P; ++i) dst[p * P + std::size_t(i)] = src[std::ptrdiff_t(i) * si + std::ptrdiff_t(p)];
}

// The same for float (P a multiple of 8, or 6: the AVX2 tiles' height, whose 8x8 transposes
// take two zero rows and store six lanes per step).
template <int P>
void pack_transposed(std::size_t len, const float *src, std::ptrdiff_t si, float *dst) {
  static_assert(P % 8 == 0 || P == 6, "whole 8x8 blocks, or one block of six rows");
  constexpr int Rows = P < 8 ? P : 8;
  std::size_t p = 0;
  for (; p + 8 <= len; p += 8) {
    prefetch_rows<P>(src, si, p, len);
#pragma GCC unroll 6
    for (int g = 0; g < P; g += 8) {
      const float *r = src + std::ptrdiff_t(g) * si + std::ptrdiff_t(p);
      __m256 a[8];
#pragma GCC unroll 8
      for (int x = 0; x < 8; ++x) a[x] = x < Rows ? _mm256_loadu_ps(r + x * si) : _mm256_setzero_ps();
      __m256 out[8];
      transpose_8x8(a, out);
      float *o = dst + p * P + std::size_t(g);
      if constexpr (Rows == 8) {
#pragma GCC unroll 8
        for (int d = 0; d < 8; ++d) _mm256_storeu_ps(o + d * P, out[d]);
      } else {
        // Six lanes a step: four, then two (a whole vector would run into the next step's row,
        // and past the panel at the last step).
#pragma GCC unroll 8
        for (int x = 0; x < 8; ++x) {
          _mm_storeu_ps(o + x * P, _mm256_castps256_ps128(out[x]));
          _mm_storel_pi(reinterpret_cast<__m64 *>(o + x * P + 4), _mm256_extractf128_ps(out[x], 1));
        }
      }
    }
  }
  for (; p < len; ++p)
    for (int i = 0; i < P; ++i) dst[p * P + std::size_t(i)] = src[std::ptrdiff_t(i) * si + std::ptrdiff_t(p)];
}

// Complex single: a micro-panel of 3 rows (the AVX2 complex tiles' height) whose elements are
// whole 64-bit (re, im) pairs: per four depth steps, a 4x4 transpose of the pairs with a zero
// fourth row, three pairs stored per step. dst[p*3 + i] = src[i*si + p] in complex elements.
inline void pack_transposed_c3(std::size_t len, const float *src, std::ptrdiff_t si, float *dst) {
  std::size_t p = 0;
  for (; p + 4 <= len; p += 4) {
    prefetch_rows<3>(src, 2 * si, 2 * p, 2 * len);
    const float *r = src + 2 * std::ptrdiff_t(p);
    const __m256d a[4] = {_mm256_castps_pd(_mm256_loadu_ps(r)), _mm256_castps_pd(_mm256_loadu_ps(r + 2 * si)),
                          _mm256_castps_pd(_mm256_loadu_ps(r + 4 * si)), _mm256_setzero_pd()};
    __m256d out[4];
    transpose_4x4(a, out);
    float *o = dst + 6 * p;
#pragma GCC unroll 4
    for (int x = 0; x < 4; ++x) {
      const __m256 v = _mm256_castpd_ps(out[x]);
      _mm_storeu_ps(o + 6 * x, _mm256_castps256_ps128(v));
      _mm_storel_pi(reinterpret_cast<__m64 *>(o + 6 * x + 4), _mm256_extractf128_ps(v, 1));
    }
  }
  for (; p < len; ++p)
    for (int i = 0; i < 3; ++i) {
      dst[6 * p + 2 * std::size_t(i)] = src[2 * (std::ptrdiff_t(i) * si + std::ptrdiff_t(p))];
      dst[6 * p + 2 * std::size_t(i) + 1] = src[2 * (std::ptrdiff_t(i) * si + std::ptrdiff_t(p)) + 1];
    }
}

// Complex double, 3 rows: elements are whole 128-bit halves, so two depth steps of three rows
// are three half-exchanges. dst[p*3 + i] = src[i*si + p] in complex elements.
inline void pack_transposed_z3(std::size_t len, const double *src, std::ptrdiff_t si, double *dst) {
  std::size_t p = 0;
  for (; p + 2 <= len; p += 2) {
    prefetch_rows<3>(src, 2 * si, 2 * p, 2 * len);
    const double *r = src + 2 * std::ptrdiff_t(p);
    const __m256d a0 = _mm256_loadu_pd(r), a1 = _mm256_loadu_pd(r + 2 * si), a2 = _mm256_loadu_pd(r + 4 * si);
    double *o = dst + 6 * p;
    _mm256_storeu_pd(o, _mm256_permute2f128_pd(a0, a1, 0x20));      // row 0, row 1 of step p
    _mm256_storeu_pd(o + 4, _mm256_permute2f128_pd(a2, a0, 0x30));  // row 2 of p, row 0 of p + 1
    _mm256_storeu_pd(o + 8, _mm256_permute2f128_pd(a1, a2, 0x31));  // rows 1, 2 of p + 1
  }
  if (p < len) {
    for (int i = 0; i < 3; ++i) {
      dst[6 * p + 2 * std::size_t(i)] = src[2 * (std::ptrdiff_t(i) * si + std::ptrdiff_t(p))];
      dst[6 * p + 2 * std::size_t(i) + 1] = src[2 * (std::ptrdiff_t(i) * si + std::ptrdiff_t(p)) + 1];
    }
  }
}

#ifdef __AVX512F__
// _mm512_shuffle_f64x2 spelled with every lane selected: GCC 12 warns that the plain form's
// undefined pass-through operand may be used uninitialized (the same instruction either way).
template <int Imm>
inline __m512d shuffle_pairs(__m512d a, __m512d b) {
  return _mm512_maskz_shuffle_f64x2(__mmask8(0xFF), a, b, Imm);
}

// Complex double, 4 rows (the AVX-512 complex tiles' height): per four depth steps, one zmm of
// each row (four whole (re, im) pairs) and a 4x4 transpose of the 128-bit pairs, four whole-line
// stores. dst[p*4 + i] = src[i*si + p] in complex elements.
inline void pack_transposed_z4(std::size_t len, const double *src, std::ptrdiff_t si, double *dst) {
  std::size_t p = 0;
  for (; p + 4 <= len; p += 4) {
    prefetch_rows<4>(src, 2 * si, 2 * p, 2 * len);
    const double *r = src + 2 * std::ptrdiff_t(p);
    const __m512d a0 = _mm512_loadu_pd(r), a1 = _mm512_loadu_pd(r + 2 * si), a2 = _mm512_loadu_pd(r + 4 * si),
                  a3 = _mm512_loadu_pd(r + 6 * si);
    // t0: steps 0, 1 of rows 0, 1; t1: steps 2, 3 of rows 0, 1; t2, t3 the same for rows 2, 3.
    const __m512d t0 = shuffle_pairs<0x44>(a0, a1), t1 = shuffle_pairs<0xEE>(a0, a1);
    const __m512d t2 = shuffle_pairs<0x44>(a2, a3), t3 = shuffle_pairs<0xEE>(a2, a3);
    double *o = dst + 8 * p;
    _mm512_storeu_pd(o, shuffle_pairs<0x88>(t0, t2));
    _mm512_storeu_pd(o + 8, shuffle_pairs<0xDD>(t0, t2));
    _mm512_storeu_pd(o + 16, shuffle_pairs<0x88>(t1, t3));
    _mm512_storeu_pd(o + 24, shuffle_pairs<0xDD>(t1, t3));
  }
  for (; p < len; ++p)
    for (int i = 0; i < 4; ++i) {
      dst[8 * p + 2 * std::size_t(i)] = src[2 * (std::ptrdiff_t(i) * si + std::ptrdiff_t(p))];
      dst[8 * p + 2 * std::size_t(i) + 1] = src[2 * (std::ptrdiff_t(i) * si + std::ptrdiff_t(p)) + 1];
    }
}
#endif

}  // namespace
