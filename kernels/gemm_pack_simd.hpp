// gemm_pack_simd.hpp: transposing copies for the GEMM packing, for the panels whose elements
// lie along rows of the source (the depth runs are contiguous, the P indices of a micro-panel
// are P rows apart): 4x4 (double) and 8x8 (float) register transposes turn P row reads into
// whole-vector stores of the packed panel. Included only by the AVX2 and AVX-512 kernel
// sources, so everything here has internal linkage (see ukernel_simd.hpp).
#pragma once

#include <immintrin.h>

#include <cstddef>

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

// dst[p*P + i] = src[i*si + p] for i < P, p < len (P a multiple of 4).
template <int P>
void pack_transposed(std::size_t len, const double *src, std::ptrdiff_t si, double *dst) {
  static_assert(P % 4 == 0, "whole 4x4 blocks");
  std::size_t p = 0;
  for (; p + 4 <= len; p += 4) {
    prefetch_rows<P>(src, si, p, len);
#pragma GCC unroll 12
    for (int g = 0; g < P; g += 4) {
      const double *r = src + std::ptrdiff_t(g) * si + std::ptrdiff_t(p);
      const __m256d a0 = _mm256_loadu_pd(r), a1 = _mm256_loadu_pd(r + si), a2 = _mm256_loadu_pd(r + 2 * si),
                    a3 = _mm256_loadu_pd(r + 3 * si);
      const __m256d t0 = _mm256_unpacklo_pd(a0, a1), t1 = _mm256_unpackhi_pd(a0, a1);
      const __m256d t2 = _mm256_unpacklo_pd(a2, a3), t3 = _mm256_unpackhi_pd(a2, a3);
      double *o = dst + p * P + std::size_t(g);
      _mm256_storeu_pd(o, _mm256_permute2f128_pd(t0, t2, 0x20));
      _mm256_storeu_pd(o + P, _mm256_permute2f128_pd(t1, t3, 0x20));
      _mm256_storeu_pd(o + 2 * P, _mm256_permute2f128_pd(t0, t2, 0x31));
      _mm256_storeu_pd(o + 3 * P, _mm256_permute2f128_pd(t1, t3, 0x31));
    }
  }
  for (; p < len; ++p)
    for (int i = 0; i < P; ++i) dst[p * P + std::size_t(i)] = src[std::ptrdiff_t(i) * si + std::ptrdiff_t(p)];
}

// The same for float (P a multiple of 8).
template <int P>
void pack_transposed(std::size_t len, const float *src, std::ptrdiff_t si, float *dst) {
  static_assert(P % 8 == 0, "whole 8x8 blocks");
  std::size_t p = 0;
  for (; p + 8 <= len; p += 8) {
    prefetch_rows<P>(src, si, p, len);
#pragma GCC unroll 6
    for (int g = 0; g < P; g += 8) {
      const float *r = src + std::ptrdiff_t(g) * si + std::ptrdiff_t(p);
      __m256 a[8];
#pragma GCC unroll 8
      for (int x = 0; x < 8; ++x) a[x] = _mm256_loadu_ps(r + x * si);
      const __m256 t0 = _mm256_unpacklo_ps(a[0], a[1]), t1 = _mm256_unpackhi_ps(a[0], a[1]);
      const __m256 t2 = _mm256_unpacklo_ps(a[2], a[3]), t3 = _mm256_unpackhi_ps(a[2], a[3]);
      const __m256 t4 = _mm256_unpacklo_ps(a[4], a[5]), t5 = _mm256_unpackhi_ps(a[4], a[5]);
      const __m256 t6 = _mm256_unpacklo_ps(a[6], a[7]), t7 = _mm256_unpackhi_ps(a[6], a[7]);
      // u0..u3: columns 0..3 of rows 0-3 (low halves) and columns 4..7 (high halves); u4..u7
      // the same for rows 4-7.
      const __m256 u0 = _mm256_shuffle_ps(t0, t2, 0x44), u1 = _mm256_shuffle_ps(t0, t2, 0xEE);
      const __m256 u2 = _mm256_shuffle_ps(t1, t3, 0x44), u3 = _mm256_shuffle_ps(t1, t3, 0xEE);
      const __m256 u4 = _mm256_shuffle_ps(t4, t6, 0x44), u5 = _mm256_shuffle_ps(t4, t6, 0xEE);
      const __m256 u6 = _mm256_shuffle_ps(t5, t7, 0x44), u7 = _mm256_shuffle_ps(t5, t7, 0xEE);
      float *o = dst + p * P + std::size_t(g);
      _mm256_storeu_ps(o, _mm256_permute2f128_ps(u0, u4, 0x20));
      _mm256_storeu_ps(o + P, _mm256_permute2f128_ps(u1, u5, 0x20));
      _mm256_storeu_ps(o + 2 * P, _mm256_permute2f128_ps(u2, u6, 0x20));
      _mm256_storeu_ps(o + 3 * P, _mm256_permute2f128_ps(u3, u7, 0x20));
      _mm256_storeu_ps(o + 4 * P, _mm256_permute2f128_ps(u0, u4, 0x31));
      _mm256_storeu_ps(o + 5 * P, _mm256_permute2f128_ps(u1, u5, 0x31));
      _mm256_storeu_ps(o + 6 * P, _mm256_permute2f128_ps(u2, u6, 0x31));
      _mm256_storeu_ps(o + 7 * P, _mm256_permute2f128_ps(u3, u7, 0x31));
    }
  }
  for (; p < len; ++p)
    for (int i = 0; i < P; ++i) dst[p * P + std::size_t(i)] = src[std::ptrdiff_t(i) * si + std::ptrdiff_t(p)];
}

}  // namespace
