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
};

}  // namespace
