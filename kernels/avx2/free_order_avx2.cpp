// free_order_avx2.cpp: the free-order kernels (free_order_simd.hpp) for AVX2, as the table of
// that instruction set: 32-byte registers, masked loads for the last register of a sum.
#include <immintrin.h>

#include "kernels/free_order_simd.hpp"

namespace {

// Two register wrappers, four doubles and eight floats wide, offer the same kind of static
// operations, and the table at the end is built from the pair. Partial registers work through lane
// masks made by first and range: lanes with a clear mask load as +0 and leave memory untouched on
// a store. swap, addsub and narrow keep even and odd lanes apart, which suits complex data held as
// neighbouring re, im pairs.
struct fo_ymm_d {
  using real = double;
  using reg = __m256d;
  static constexpr int width = 4;
  // Lane i is all ones when count > i: a count of 3 sets lanes 0 to 2, zero or less sets none, and
  // 4 or more sets all.
  static __m256i first(int count) {
    return _mm256_cmpgt_epi64(_mm256_set1_epi64x(count), _mm256_setr_epi64x(0, 1, 2, 3));
  }
  static reg zero() { return _mm256_setzero_pd(); }
  static reg load(const double *p) { return _mm256_loadu_pd(p); }
  static reg load_n(const double *p, int count) { return _mm256_maskload_pd(p, first(count)); }
  static void store(double *p, reg x) { _mm256_storeu_pd(p, x); }
  static void store_n(double *p, reg x, int count) { _mm256_maskstore_pd(p, first(count), x); }
  // Selects lanes lo <= l < hi. The compare is strictly greater, hence lo - 1: range(1, 3) sets
  // lanes 1 and 2. The mask is empty when hi <= lo.
  static __m256i range(int lo, int hi) {
    const __m256i l = _mm256_setr_epi64x(0, 1, 2, 3);
    return _mm256_and_si256(_mm256_cmpgt_epi64(_mm256_set1_epi64x(hi), l),
                            _mm256_cmpgt_epi64(l, _mm256_set1_epi64x(lo - 1)));
  }
  static reg load_m(const double *p, __m256i m) { return _mm256_maskload_pd(p, m); }
  static void store_m(double *p, reg x, __m256i m) { _mm256_maskstore_pd(p, m, x); }
  // Takes b where the mask is set and a elsewhere. The instruction looks at the top bit of each
  // lane, so m must have whole 64-bit lanes set or clear, as first and range give.
  static reg blend(__m256i m, reg a, reg b) { return _mm256_blendv_pd(a, b, _mm256_castsi256_pd(m)); }
  static reg bcast(double v) { return _mm256_set1_pd(v); }
  static reg add(reg a, reg b) { return _mm256_add_pd(a, b); }
  static reg sub(reg a, reg b) { return _mm256_sub_pd(a, b); }
  static reg mul(reg a, reg b) { return _mm256_mul_pd(a, b); }
  static reg abs(reg a) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a); }
  // The operand order matters for NaN, because the instruction returns its second operand when
  // either is NaN: max(NaN, 1) is 1, but max(1, NaN) is NaN.
  static reg max(reg a, reg b) { return _mm256_max_pd(a, b); }
  // Flipping the sign bit turns +0 into -0, which a subtraction from zero would not.
  static reg neg(reg a) { return _mm256_xor_pd(a, _mm256_set1_pd(-0.0)); }
  static reg swap(reg x) { return _mm256_permute_pd(x, 0x5); }
  // Lane i receives lane i + s, so s = 1 turns (x0, x1, x2, x3) into (x1, x2, x3, 0). AVX2
  // permutes doubles across the register only by a compile-time constant, hence the detour through
  // floats for a runtime s.
  static reg shift_down(reg x, int s) {
    // As eight floats: float lane j takes float lane j + 2s; the top 2s are zeroed.
    const __m256i j = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // The permute uses the low three bits of each index, so indices past 7 wrap: with s = 1, float
    // lanes 6 and 7 ask for 8 and 9 and get 0 and 1. The mask below has to clear them.
    const __m256 moved =
        _mm256_permutevar8x32_ps(_mm256_castpd_ps(x), _mm256_add_epi32(j, _mm256_set1_epi32(2 * s)));
    const __m256i keep = _mm256_cmpgt_epi32(_mm256_set1_epi32(8 - 2 * s), j);
    return _mm256_castps_pd(_mm256_and_ps(moved, _mm256_castsi256_ps(keep)));
  }
  static reg addsub(reg a, reg b) { return _mm256_addsub_pd(a, b); }
  // Gives (x0 + x2, x1 + x3), so sums over even and odd lanes stay separate.
  static __m128d narrow(reg x) { return _mm_add_pd(_mm256_castpd256_pd128(x), _mm256_extractf128_pd(x, 1)); }
  static reg load_widen(const float *p) { return _mm256_cvtps_pd(_mm_loadu_ps(p)); }
  // Takes bounds instead of a mask from range, whose lanes are 64 bits wide, while the float load
  // needs 32-bit ones.
  static reg load_widen_m(const float *p, int lo, int hi) {
    const __m128i l = _mm_setr_epi32(0, 1, 2, 3);
    const __m128i m =
        _mm_and_si128(_mm_cmpgt_epi32(_mm_set1_epi32(hi), l), _mm_cmpgt_epi32(l, _mm_set1_epi32(lo - 1)));
    return _mm256_cvtps_pd(_mm_maskload_ps(p, m));
  }
  static reg load_widen_n(const float *p, int count) {
    const __m128i m = _mm_cmpgt_epi32(_mm_set1_epi32(count), _mm_setr_epi32(0, 1, 2, 3));
    return _mm256_cvtps_pd(_mm_maskload_ps(p, m));
  }
};

struct fo_ymm_s {
  using real = float;
  using reg = __m256;
  static constexpr int width = 8;
  static __m256i first(int count) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  }
  static reg zero() { return _mm256_setzero_ps(); }
  static reg load(const float *p) { return _mm256_loadu_ps(p); }
  static reg load_n(const float *p, int count) { return _mm256_maskload_ps(p, first(count)); }
  static void store(float *p, reg x) { _mm256_storeu_ps(p, x); }
  static void store_n(float *p, reg x, int count) { _mm256_maskstore_ps(p, first(count), x); }
  static __m256i range(int lo, int hi) {
    const __m256i l = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    return _mm256_and_si256(_mm256_cmpgt_epi32(_mm256_set1_epi32(hi), l),
                            _mm256_cmpgt_epi32(l, _mm256_set1_epi32(lo - 1)));
  }
  static reg load_m(const float *p, __m256i m) { return _mm256_maskload_ps(p, m); }
  static void store_m(float *p, reg x, __m256i m) { _mm256_maskstore_ps(p, m, x); }
  static reg blend(__m256i m, reg a, reg b) { return _mm256_blendv_ps(a, b, _mm256_castsi256_ps(m)); }
  static reg bcast(float v) { return _mm256_set1_ps(v); }
  static reg add(reg a, reg b) { return _mm256_add_ps(a, b); }
  static reg sub(reg a, reg b) { return _mm256_sub_ps(a, b); }
  static reg mul(reg a, reg b) { return _mm256_mul_ps(a, b); }
  static reg abs(reg a) { return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), a); }
  static reg max(reg a, reg b) { return _mm256_max_ps(a, b); }
  static reg neg(reg a) { return _mm256_xor_ps(a, _mm256_set1_ps(-0.0f)); }
  static reg swap(reg x) { return _mm256_permute_ps(x, 0xb1); }
  // Here s counts float lanes directly, without the doubling of the double version: s = 3 keeps
  // lanes 0 to 4 and zeroes the top three.
  static reg shift_down(reg x, int s) {
    const __m256i j = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256 moved = _mm256_permutevar8x32_ps(x, _mm256_add_epi32(j, _mm256_set1_epi32(s)));
    return _mm256_and_ps(moved, _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_set1_epi32(8 - s), j)));
  }
  static reg addsub(reg a, reg b) { return _mm256_addsub_ps(a, b); }
  // Folds twice: b holds x0 + x4 to x3 + x7, then its upper half is added to its lower. Lane 0
  // ends as (x0 + x4) + (x2 + x6) and lane 1 as the same over odd lanes; lanes 2 and 3 hold
  // leftovers that are not part of the result.
  static __m128 narrow(reg x) {
    const __m128 b = _mm_add_ps(_mm256_castps256_ps128(x), _mm256_extractf128_ps(x, 1));
    return _mm_add_ps(b, _mm_movehl_ps(b, b));
  }
};

}  // namespace

namespace tarn::free_order {

// The float wrapper comes first and the double one second. Their members are all static, so the
// template needs the types alone and no objects.
const table table_avx2 = simd_table<fo_ymm_s, fo_ymm_d, 2, 1>();

}  // namespace tarn::free_order
