// gemm_vectors_avx2.hpp: the vector abstraction V of ukernel_simd.hpp for AVX2 (double and single
// precision), shared by the micro-kernels and the small-product kernels of this folder.
#pragma once

#include <immintrin.h>

namespace {

// Wraps AVX2 and FMA registers of doubles and of floats behind the same static names, so that one
// kernel template can serve both precisions. Whole registers use unaligned loads and stores;
// partial ones go through masks from first.
struct ymm_d {
  using real = double;
  using reg = __m256d;
  static constexpr int width = 4;
  // The micro-kernels also ask for the next A micro-panel's step, and compute edge tiles on
  // as many rows as they have (ukernel_simd.hpp).
  static constexpr bool prefetch_next_a = true;
  static constexpr bool edge_rows = true;
  static reg zero() { return _mm256_setzero_pd(); }
  static reg load(const double *p) { return _mm256_loadu_pd(p); }
  static void store(double *p, reg x) { _mm256_storeu_pd(p, x); }
  // Lane i is set when i < count, so a count of 2 sets lanes 0 and 1.
  static __m256i first(int count) {
    return _mm256_cmpgt_epi64(_mm256_set1_epi64x(count), _mm256_setr_epi64x(0, 1, 2, 3));
  }
  // Lanes from count on become +0 and their memory is not read, so p may point at the last few
  // elements of an array.
  static reg load_n(const double *p, int count) { return _mm256_maskload_pd(p, first(count)); }
  static void store_n(double *p, reg x, int count) { _mm256_maskstore_pd(p, first(count), x); }
  static reg bcast(const double *p) { return _mm256_broadcast_sd(p); }
  static reg mul(reg a, reg b) { return _mm256_mul_pd(a, b); }
  static reg add(reg a, reg b) { return _mm256_add_pd(a, b); }
  // Computes a * b + c with one rounding, so its last bits can differ from those of mul followed
  // by add.
  static reg fma(reg a, reg b, reg c) { return _mm256_fmadd_pd(a, b, c); }
  static reg swap(reg x) { return _mm256_permute_pd(x, 0x5); }
  // Even lanes give a * b - c and odd lanes a * b + c, which finishes a complex product. For (1 +
  // 2i)(3 + 4i), a = (1, 2), b = (3, 3) and c = swap(a) * 4 = (8, 4) give (3 - 8, 6 + 4), that is
  // -5 + 10i.
  static reg fmaddsub(reg a, reg b, reg c) { return _mm256_fmaddsub_pd(a, b, c); }
  static reg addsub(reg a, reg b) { return _mm256_addsub_pd(a, b); }
};

// The float counterpart: masks have 32-bit lanes, and a register holds four re, im pairs instead
// of two.
struct ymm_s {
  using real = float;
  using reg = __m256;
  static constexpr int width = 8;
  static constexpr bool prefetch_next_a = true;
  static constexpr bool edge_rows = true;
  static reg zero() { return _mm256_setzero_ps(); }
  static reg load(const float *p) { return _mm256_loadu_ps(p); }
  static void store(float *p, reg x) { _mm256_storeu_ps(p, x); }
  static __m256i first(int count) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  }
  static reg load_n(const float *p, int count) { return _mm256_maskload_ps(p, first(count)); }
  static void store_n(float *p, reg x, int count) { _mm256_maskstore_ps(p, first(count), x); }
  static reg bcast(const float *p) { return _mm256_broadcast_ss(p); }
  static reg mul(reg a, reg b) { return _mm256_mul_ps(a, b); }
  static reg add(reg a, reg b) { return _mm256_add_ps(a, b); }
  static reg fma(reg a, reg b, reg c) { return _mm256_fmadd_ps(a, b, c); }
  // Exchanges neighbours within each 128-bit half: lanes (0, 1, 2, 3) become (1, 0, 3, 2).
  static reg swap(reg x) { return _mm256_permute_ps(x, 0xb1); }
  static reg fmaddsub(reg a, reg b, reg c) { return _mm256_fmaddsub_ps(a, b, c); }
  static reg addsub(reg a, reg b) { return _mm256_addsub_ps(a, b); }
};

}  // namespace
