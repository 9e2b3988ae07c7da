// free_order_avx512.cpp: the free-order kernels (free_order_simd.hpp) for AVX-512, as the table
// of that instruction set: 64-byte registers, masked loads for the last register of a sum.
#include <immintrin.h>

#include "kernels/free_order_simd.hpp"

namespace {

// Two sets of static register operations, on eight doubles and on sixteen floats, feed one
// template that builds the kernel table at the end. Element counts and lane ranges become bit
// masks; a masked load puts zero in the lanes left out, and a masked store leaves their memory
// unchanged. Partial vectors thus need no scalar loop. Neither type holds data, so the calls
// depend on their arguments alone.
struct fo_zmm_d {
  using real = double;
  using reg = __m512d;
  static constexpr int width = 8;
  static __mmask8 first(int count) { return __mmask8((1u << count) - 1); }
  static reg zero() { return _mm512_setzero_pd(); }
  static reg load(const double *p) { return _mm512_loadu_pd(p); }
  static reg load_n(const double *p, int count) { return _mm512_maskz_loadu_pd(first(count), p); }
  static void store(double *p, reg x) { _mm512_storeu_pd(p, x); }
  static void store_n(double *p, reg x, int count) { _mm512_mask_storeu_pd(p, first(count), x); }
  // Selects lanes lo up to but not including hi: range(2, 5) is 31 & ~3 = 28, lanes 2, 3 and 4. An
  // empty or reversed range gives no lanes.
  static __mmask8 range(int lo, int hi) {
    return __mmask8(hi > lo ? ((1u << hi) - 1) & ~((1u << lo) - 1) : 0);
  }
  // p is the address of lane 0, not of the first selected lane; memory under the cleared bits is
  // not accessed.
  static reg load_m(const double *p, __mmask8 m) { return _mm512_maskz_loadu_pd(m, p); }
  static void store_m(double *p, reg x, __mmask8 m) { _mm512_mask_storeu_pd(p, m, x); }
  // A set bit takes the lane from b, a clear one from a.
  static reg blend(__mmask8 m, reg a, reg b) { return _mm512_mask_blend_pd(m, a, b); }
  static reg bcast(double v) { return _mm512_set1_pd(v); }
  static reg add(reg a, reg b) { return _mm512_add_pd(a, b); }
  static reg sub(reg a, reg b) { return _mm512_sub_pd(a, b); }
  static reg mul(reg a, reg b) { return _mm512_mul_pd(a, b); }
  static reg abs(reg a) { return _mm512_abs_pd(a); }
  // Operand order matters: when either lane is NaN the instruction returns b's.
  static reg max(reg a, reg b) { return _mm512_maskz_max_pd(0xFF, a, b); }
  // Flips the sign bit, so +0 becomes -0, which 0 - a would not give.
  static reg neg(reg a) {
    return _mm512_castsi512_pd(
        _mm512_xor_si512(_mm512_castpd_si512(a), _mm512_castpd_si512(_mm512_set1_pd(-0.0))));
  }
  static reg swap(reg x) { return _mm512_shuffle_pd(x, x, 0x55); }
  // For s = 3 the mask is 0xF8: lanes 3 to 7 move to 0 to 4 and the rest become zero.
  static reg shift_down(reg x, int s) { return _mm512_maskz_compress_pd(__mmask8(0xFFu << s), x); }
  // Even lanes get a - b and odd lanes a + b, each rounded once.
  static reg addsub(reg a, reg b) { return _mm512_mask_add_pd(_mm512_sub_pd(a, b), 0xAA, a, b); }
  // Lane 0 ends as (x0 + x4) + (x2 + x6) and lane 1 as the same over the odd lanes, so interleaved
  // pairs stay apart.
  static __m128d narrow(reg x) {
    const __m256d a =
        _mm256_add_pd(_mm512_maskz_extractf64x4_pd(0xF, x, 0), _mm512_maskz_extractf64x4_pd(0xF, x, 1));
    return _mm_add_pd(_mm256_castpd256_pd128(a), _mm256_extractf128_pd(a, 1));
  }
  static reg load_widen(const float *p) { return _mm512_maskz_cvtps_pd(0xFF, _mm256_loadu_ps(p)); }
  // The mask acts on the float load, before widening, so floats outside lo..hi are not read.
  static reg load_widen_m(const float *p, int lo, int hi) {
    return _mm512_maskz_cvtps_pd(0xFF, _mm256_maskz_loadu_ps(range(lo, hi), p));
  }
  static reg load_widen_n(const float *p, int count) {
    return _mm512_maskz_cvtps_pd(0xFF, _mm256_maskz_loadu_ps(first(count), p));
  }
};

struct fo_zmm_s {
  using real = float;
  using reg = __m512;
  static constexpr int width = 16;
  static __mmask16 first(int count) { return __mmask16((1u << count) - 1); }
  static reg zero() { return _mm512_setzero_ps(); }
  static reg load(const float *p) { return _mm512_loadu_ps(p); }
  static reg load_n(const float *p, int count) { return _mm512_maskz_loadu_ps(first(count), p); }
  static void store(float *p, reg x) { _mm512_storeu_ps(p, x); }
  static void store_n(float *p, reg x, int count) { _mm512_mask_storeu_ps(p, first(count), x); }
  static __mmask16 range(int lo, int hi) {
    return __mmask16(hi > lo ? ((1u << hi) - 1) & ~((1u << lo) - 1) : 0);
  }
  static reg load_m(const float *p, __mmask16 m) { return _mm512_maskz_loadu_ps(m, p); }
  static void store_m(float *p, reg x, __mmask16 m) { _mm512_mask_storeu_ps(p, m, x); }
  static reg blend(__mmask16 m, reg a, reg b) { return _mm512_mask_blend_ps(m, a, b); }
  static reg bcast(float v) { return _mm512_set1_ps(v); }
  static reg add(reg a, reg b) { return _mm512_add_ps(a, b); }
  static reg sub(reg a, reg b) { return _mm512_sub_ps(a, b); }
  static reg mul(reg a, reg b) { return _mm512_mul_ps(a, b); }
  static reg abs(reg a) { return _mm512_abs_ps(a); }
  static reg max(reg a, reg b) { return _mm512_maskz_max_ps(0xFFFF, a, b); }
  static reg neg(reg a) {
    return _mm512_castsi512_ps(
        _mm512_xor_si512(_mm512_castps_si512(a), _mm512_castps_si512(_mm512_set1_ps(-0.0f))));
  }
  static reg swap(reg x) { return _mm512_shuffle_ps(x, x, 0xb1); }
  static reg shift_down(reg x, int s) { return _mm512_maskz_compress_ps(__mmask16(0xFFFFu << s), x); }
  static reg addsub(reg a, reg b) { return _mm512_mask_add_ps(_mm512_sub_ps(a, b), 0xAAAA, a, b); }
  // Folds 16 lanes to 8, 4 and then 2. Only lanes 0 (even sum) and 1 (odd sum) are meaningful; the
  // upper two hold doubled leftovers.
  static __m128 narrow(reg x) {
    const __m256 a =
        _mm256_add_ps(_mm512_maskz_extractf32x8_ps(0xFF, x, 0), _mm512_maskz_extractf32x8_ps(0xFF, x, 1));
    const __m128 b = _mm_add_ps(_mm256_castps256_ps128(a), _mm256_extractf128_ps(a, 1));
    return _mm_add_ps(b, _mm_movehl_ps(b, b));
  }
};

}  // namespace

namespace tarn::free_order {

const table table_avx512 = simd_table<fo_zmm_s, fo_zmm_d, 4, 2>();

}  // namespace tarn::free_order
