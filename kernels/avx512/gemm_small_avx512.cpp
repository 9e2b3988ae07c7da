// gemm_small_avx512.cpp: the small-product kernels for AVX-512: tiles of up to 8 rows x 3
// vectors (real) and 4 rows x 3 vectors (complex), the shapes of the micro-kernels.
#include <immintrin.h>

#include "kernels/avx512/gemm_vectors_avx512.hpp"
#include "kernels/gemm_small_simd.hpp"

namespace tarn::gemm {
namespace {

// dst[d*P + j] = src[j*si + d] for j < count (zero for count <= j < P), d < len, P a multiple
// of 8: eight source rows at a time through two 4x4 transposes, whose halves are joined into
// one 64-byte store per panel row. The tiles read the panel back with 64-byte loads at the
// same places, which the store buffer forwards (the packing's 32-byte stores it cannot: each
// load would wait for both stores to leave the core). The depth's last partial step and the
// rows past count are masked loads, so nothing outside the source is read.
template <int P>
void small_transpose(std::size_t len, std::size_t count, const double *src, std::ptrdiff_t si, double *dst) {
  static_assert(P % 8 == 0, "whole vectors");
  for (std::size_t p = 0; p < len; p += 4) {
    const std::size_t dl = len - p < 4 ? len - p : 4;
    const __mmask8 mask = __mmask8((1u << dl) - 1);
#pragma GCC unroll 6
    for (int g = 0; g < P; g += 8) {
      __m256d a[8];
#pragma GCC unroll 8
      for (int x = 0; x < 8; ++x) {
        a[x] = std::size_t(g + x) < count ? _mm256_maskz_loadu_pd(mask, src + std::ptrdiff_t(g + x) * si + p)
                                          : _mm256_setzero_pd();
      }
      __m512d out[4];
#pragma GCC unroll 2
      for (int h = 0; h < 2; ++h) {
        const __m256d *r = a + 4 * h;
        const __m256d t0 = _mm256_unpacklo_pd(r[0], r[1]), t1 = _mm256_unpackhi_pd(r[0], r[1]);
        const __m256d t2 = _mm256_unpacklo_pd(r[2], r[3]), t3 = _mm256_unpackhi_pd(r[2], r[3]);
        const __m256d q[4] = {_mm256_permute2f128_pd(t0, t2, 0x20), _mm256_permute2f128_pd(t1, t3, 0x20),
                              _mm256_permute2f128_pd(t0, t2, 0x31), _mm256_permute2f128_pd(t1, t3, 0x31)};
#pragma GCC unroll 4
        for (int d = 0; d < 4; ++d)
          out[d] = h == 0 ? _mm512_maskz_broadcast_f64x4(0x0F, q[d])
                          : _mm512_mask_broadcast_f64x4(out[d], 0xF0, q[d]);
      }
#pragma GCC unroll 4
      for (std::size_t d = 0; d < 4; ++d) {
        if (d < dl) _mm512_storeu_pd(dst + (p + d) * P + std::size_t(g), out[d]);
      }
    }
  }
}

// The same for float, P a multiple of 16: sixteen rows at a time through two 8x8 transposes.
template <int P>
void small_transpose(std::size_t len, std::size_t count, const float *src, std::ptrdiff_t si, float *dst) {
  static_assert(P % 16 == 0, "whole vectors");
  for (std::size_t p = 0; p < len; p += 8) {
    const std::size_t dl = len - p < 8 ? len - p : 8;
    const __mmask8 mask = __mmask8((1u << dl) - 1);
#pragma GCC unroll 3
    for (int g = 0; g < P; g += 16) {
      __m512 out[8];
#pragma GCC unroll 2
      for (int h = 0; h < 2; ++h) {
        __m256 a[8];
#pragma GCC unroll 8
        for (int x = 0; x < 8; ++x) {
          const std::size_t row = std::size_t(g + 8 * h + x);
          a[x] = row < count ? _mm256_maskz_loadu_ps(mask, src + std::ptrdiff_t(row) * si + p)
                             : _mm256_setzero_ps();
        }
        const __m256 t0 = _mm256_unpacklo_ps(a[0], a[1]), t1 = _mm256_unpackhi_ps(a[0], a[1]);
        const __m256 t2 = _mm256_unpacklo_ps(a[2], a[3]), t3 = _mm256_unpackhi_ps(a[2], a[3]);
        const __m256 t4 = _mm256_unpacklo_ps(a[4], a[5]), t5 = _mm256_unpackhi_ps(a[4], a[5]);
        const __m256 t6 = _mm256_unpacklo_ps(a[6], a[7]), t7 = _mm256_unpackhi_ps(a[6], a[7]);
        // u0..u3: depths 0..3 of rows 0-3 (low halves) and depths 4..7 (high halves); u4..u7
        // the same for rows 4-7.
        const __m256 u0 = _mm256_shuffle_ps(t0, t2, 0x44), u1 = _mm256_shuffle_ps(t0, t2, 0xEE);
        const __m256 u2 = _mm256_shuffle_ps(t1, t3, 0x44), u3 = _mm256_shuffle_ps(t1, t3, 0xEE);
        const __m256 u4 = _mm256_shuffle_ps(t4, t6, 0x44), u5 = _mm256_shuffle_ps(t4, t6, 0xEE);
        const __m256 u6 = _mm256_shuffle_ps(t5, t7, 0x44), u7 = _mm256_shuffle_ps(t5, t7, 0xEE);
        const __m256 q[8] = {_mm256_permute2f128_ps(u0, u4, 0x20), _mm256_permute2f128_ps(u1, u5, 0x20),
                             _mm256_permute2f128_ps(u2, u6, 0x20), _mm256_permute2f128_ps(u3, u7, 0x20),
                             _mm256_permute2f128_ps(u0, u4, 0x31), _mm256_permute2f128_ps(u1, u5, 0x31),
                             _mm256_permute2f128_ps(u2, u6, 0x31), _mm256_permute2f128_ps(u3, u7, 0x31)};
#pragma GCC unroll 8
        for (int d = 0; d < 8; ++d)
          out[d] = h == 0 ? _mm512_maskz_broadcast_f32x8(0x00FF, q[d])
                          : _mm512_mask_broadcast_f32x8(out[d], 0xFF00, q[d]);
      }
#pragma GCC unroll 8
      for (std::size_t d = 0; d < 8; ++d) {
        if (d < dl) _mm512_storeu_ps(dst + (p + d) * P + std::size_t(g), out[d]);
      }
    }
  }
}

// Panels of a transposed op(B) (and of a conjugated complex float one) through the
// transposes above.
struct copy_avx512 {
  static constexpr bool enabled = true, any_count = true;
  template <int P, class U>
  static void rows(std::size_t len, std::size_t count, const U *src, std::ptrdiff_t si, U *dst) {
    small_transpose<P>(len, count, src, si, dst);
  }
};

void small_s(const small_problem<float> &p) { small_real<zmm_s, copy_avx512, 8, 3, 4, 4, 12>(p); }
void small_d(const small_problem<double> &p) { small_real<zmm_d, copy_avx512, 8, 3, 4, 4, 12>(p); }
void small_c(const small_problem<cfloat> &p) { small_gemm<zmm_s, true, 4, 3, copy_avx512>::run(p); }
void small_z(const small_problem<cdouble> &p) { small_gemm<zmm_d, true, 4, 3>::run(p); }

}  // namespace

const small_set small_avx512 = {small_s, small_d, small_c, small_z};

}  // namespace tarn::gemm
