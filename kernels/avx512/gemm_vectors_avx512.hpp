// gemm_vectors_avx512.hpp: the vector abstraction V of ukernel_simd.hpp for AVX-512 (double and single
// precision), shared by the micro-kernels and the small-product kernels of this folder.
#pragma once

#include <immintrin.h>

namespace {

struct zmm_d {
  using real = double;
  using reg = __m512d;
  static constexpr int width = 8;
  // The packed micro-kernels' prefetch choices (see ukernel_simd.hpp), measured on a Zen 5 core
  // against requests for the B panel and none for the next A panel or C tile: dgemm n = 1024-2048
  // 1.5-3.6% faster on operands 16 bytes past a line (as malloc places them), the same on
  // line-aligned ones; zgemm 1-5% faster on either.
  static constexpr bool prefetch_next_a = true;
  static constexpr bool prefetch_b_panel = false;
  static constexpr bool prefetch_next_c = true;
  static reg zero() { return _mm512_setzero_pd(); }
  static reg load(const double *p) { return _mm512_loadu_pd(p); }
  static void store(double *p, reg x) { _mm512_storeu_pd(p, x); }
  static __mmask8 first(int count) { return __mmask8((1u << count) - 1); }
  static reg load_n(const double *p, int count) { return _mm512_maskz_loadu_pd(first(count), p); }
  static void store_n(double *p, reg x, int count) { _mm512_mask_storeu_pd(p, first(count), x); }
  static reg bcast(const double *p) { return _mm512_set1_pd(*p); }
  static reg mul(reg a, reg b) { return _mm512_mul_pd(a, b); }
  static reg add(reg a, reg b) { return _mm512_add_pd(a, b); }
  static reg fma(reg a, reg b, reg c) { return _mm512_fmadd_pd(a, b, c); }
  static reg swap(reg x) { return _mm512_shuffle_pd(x, x, 0x55); }
  static reg fmaddsub(reg a, reg b, reg c) { return _mm512_fmaddsub_pd(a, b, c); }
  static reg addsub(reg a, reg b) { return _mm512_fmaddsub_pd(_mm512_set1_pd(1.0), a, b); }
  // The small-product column tiles (gemm_small_thin_simd.hpp) use transpose and interleave.
  static constexpr bool can_transpose = true;
  // x[q] := column q of the 8 x 8 block whose row l was x[l] (three rounds of pair exchanges).
  static void transpose(reg (&x)[8]) {
    reg t[8], u[8];
    for (int i = 0; i < 4; ++i) {
      t[2 * i] = _mm512_maskz_unpacklo_pd(__mmask8(0xFF), x[2 * i], x[2 * i + 1]);
      t[2 * i + 1] = _mm512_maskz_unpackhi_pd(__mmask8(0xFF), x[2 * i], x[2 * i + 1]);
    }
    // u[0], u[1]: columns (0, 4) and (2, 6) of rows 0-3; u[2], u[3]: columns (1, 5), (3, 7); u[4..7]
    // the same for rows 4-7.
    for (int h = 0; h < 2; ++h) {
      u[4 * h] = quads<0x88>(t[4 * h], t[4 * h + 2]);
      u[4 * h + 1] = quads<0xDD>(t[4 * h], t[4 * h + 2]);
      u[4 * h + 2] = quads<0x88>(t[4 * h + 1], t[4 * h + 3]);
      u[4 * h + 3] = quads<0xDD>(t[4 * h + 1], t[4 * h + 3]);
    }
    x[0] = quads<0x88>(u[0], u[4]);
    x[4] = quads<0xDD>(u[0], u[4]);
    x[2] = quads<0x88>(u[1], u[5]);
    x[6] = quads<0xDD>(u[1], u[5]);
    x[1] = quads<0x88>(u[2], u[6]);
    x[5] = quads<0xDD>(u[2], u[6]);
    x[3] = quads<0x88>(u[3], u[7]);
    x[7] = quads<0xDD>(u[3], u[7]);
  }
  // lo = (a0, b0, a1, b1, .., a3, b3), hi = (a4, b4, .., a7, b7).
  static void interleave(reg a, reg b, reg &lo, reg &hi) {
    lo = _mm512_permutex2var_pd(a, _mm512_setr_epi64(0, 8, 1, 9, 2, 10, 3, 11), b);
    hi = _mm512_permutex2var_pd(a, _mm512_setr_epi64(4, 12, 5, 13, 6, 14, 7, 15), b);
  }
  // (The masked forms with every lane selected: GCC 12 warns that the plain forms' undefined
  // pass-through operand may be used uninitialized; the same instructions either way.)
  template <int Imm>
  static reg quads(reg a, reg b) {
    return _mm512_maskz_shuffle_f64x2(__mmask8(0xFF), a, b, Imm);
  }
};

struct zmm_s {
  using real = float;
  using reg = __m512;
  static constexpr int width = 16;
  static reg zero() { return _mm512_setzero_ps(); }
  static reg load(const float *p) { return _mm512_loadu_ps(p); }
  static void store(float *p, reg x) { _mm512_storeu_ps(p, x); }
  static __mmask16 first(int count) { return __mmask16((1u << count) - 1); }
  static reg load_n(const float *p, int count) { return _mm512_maskz_loadu_ps(first(count), p); }
  static void store_n(float *p, reg x, int count) { _mm512_mask_storeu_ps(p, first(count), x); }
  static reg bcast(const float *p) { return _mm512_set1_ps(*p); }
  static reg mul(reg a, reg b) { return _mm512_mul_ps(a, b); }
  static reg add(reg a, reg b) { return _mm512_add_ps(a, b); }
  static reg fma(reg a, reg b, reg c) { return _mm512_fmadd_ps(a, b, c); }
  static reg swap(reg x) { return _mm512_shuffle_ps(x, x, 0xb1); }
  static reg fmaddsub(reg a, reg b, reg c) { return _mm512_fmaddsub_ps(a, b, c); }
  static reg addsub(reg a, reg b) { return _mm512_fmaddsub_ps(_mm512_set1_ps(1.0f), a, b); }
  static constexpr bool can_transpose = true;
  // x[q] := column q of the 16 x 16 block whose row l was x[l]: pairs and quadruples within each
  // 128-bit lane, then a 4 x 4 exchange of the lanes.
  static void transpose(reg (&x)[16]) {
    reg t[16], u[16];
    for (int i = 0; i < 8; ++i) {
      t[2 * i] = _mm512_maskz_unpacklo_ps(__mmask16(0xFFFF), x[2 * i], x[2 * i + 1]);
      t[2 * i + 1] = _mm512_maskz_unpackhi_ps(__mmask16(0xFFFF), x[2 * i], x[2 * i + 1]);
    }
    // u[4g + e]: lane L holds rows 4g..4g+3 of column 4L + e.
    for (int g = 0; g < 4; ++g) {
      u[4 * g] = _mm512_maskz_shuffle_ps(__mmask16(0xFFFF), t[4 * g], t[4 * g + 2], 0x44);
      u[4 * g + 1] = _mm512_maskz_shuffle_ps(__mmask16(0xFFFF), t[4 * g], t[4 * g + 2], 0xEE);
      u[4 * g + 2] = _mm512_maskz_shuffle_ps(__mmask16(0xFFFF), t[4 * g + 1], t[4 * g + 3], 0x44);
      u[4 * g + 3] = _mm512_maskz_shuffle_ps(__mmask16(0xFFFF), t[4 * g + 1], t[4 * g + 3], 0xEE);
    }
    for (int e = 0; e < 4; ++e) {
      const reg v0 = quads<0x44>(u[e], u[4 + e]), v1 = quads<0xEE>(u[e], u[4 + e]);
      const reg v2 = quads<0x44>(u[8 + e], u[12 + e]), v3 = quads<0xEE>(u[8 + e], u[12 + e]);
      x[e] = quads<0x88>(v0, v2);
      x[4 + e] = quads<0xDD>(v0, v2);
      x[8 + e] = quads<0x88>(v1, v3);
      x[12 + e] = quads<0xDD>(v1, v3);
    }
  }
  // lo = (a0, b0, a1, b1, .., a7, b7), hi = (a8, b8, .., a15, b15).
  static void interleave(reg a, reg b, reg &lo, reg &hi) {
    lo = _mm512_permutex2var_ps(a, _mm512_setr_epi32(0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23),
                                b);
    hi = _mm512_permutex2var_ps(
        a, _mm512_setr_epi32(8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31), b);
  }
  template <int Imm>
  static reg quads(reg a, reg b) {
    return _mm512_maskz_shuffle_f32x4(__mmask16(0xFFFF), a, b, Imm);
  }
};

}  // namespace
