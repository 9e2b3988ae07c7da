// gemm_small_avx2.cpp: the small-product kernels for AVX2: tiles of up to 6 rows x 2 vectors
// (real) and 3 rows x 2 vectors (complex), the shapes of the micro-kernels, with the register
// transposes that copy a transposed op(B).
#include <immintrin.h>

#include "kernels/avx2/gemm_vectors_avx2.hpp"
#include "kernels/gemm_small_simd.hpp"
#include "kernels/register_transpose_simd.hpp"

namespace tarn::gemm {
namespace {

// dst[d*P + j] = src[j*si + d] for j < count (zero for count <= j < P), d < len, P a multiple
// of 4: four source rows at a time through a 4x4 transpose. The depth's last partial step and
// the rows past count are masked loads (nothing outside the source is read), so the panel may
// be any number of columns wide.
inline __m256i small_depth_mask(std::size_t dl, std::size_t lanes) {
  alignas(32) static constexpr int ramp[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  const __m256i r = lanes == 4 ? _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3)
                               : _mm256_load_si256(reinterpret_cast<const __m256i *>(ramp));
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(int(dl)), r);
}

template <int P>
void small_transpose(std::size_t len, std::size_t count, const double *src, std::ptrdiff_t si, double *dst) {
  static_assert(P % 4 == 0, "whole vectors");
  for (std::size_t p = 0; p < len; p += 4) {
    const std::size_t dl = len - p < 4 ? len - p : 4;
    const __m256i mask = small_depth_mask(dl, 4);
#pragma GCC unroll 4
    for (int g = 0; g < P; g += 4) {
      __m256d a[4];
#pragma GCC unroll 4
      for (int x = 0; x < 4; ++x) {
        a[x] = std::size_t(g + x) < count ? _mm256_maskload_pd(src + std::ptrdiff_t(g + x) * si + p, mask)
                                          : _mm256_setzero_pd();
      }
      __m256d out[4];
      transpose_4x4(a, out);
#pragma GCC unroll 4
      for (std::size_t d = 0; d < 4; ++d) {
        if (d < dl) _mm256_storeu_pd(dst + (p + d) * P + std::size_t(g), out[d]);
      }
    }
  }
}

// The same for float, P a multiple of 8: eight rows at a time through an 8x8 transpose.
template <int P>
void small_transpose(std::size_t len, std::size_t count, const float *src, std::ptrdiff_t si, float *dst) {
  static_assert(P % 8 == 0, "whole vectors");
  for (std::size_t p = 0; p < len; p += 8) {
    const std::size_t dl = len - p < 8 ? len - p : 8;
    const __m256i mask = small_depth_mask(dl, 8);
#pragma GCC unroll 2
    for (int g = 0; g < P; g += 8) {
      __m256 a[8];
#pragma GCC unroll 8
      for (int x = 0; x < 8; ++x) {
        a[x] = std::size_t(g + x) < count ? _mm256_maskload_ps(src + std::ptrdiff_t(g + x) * si + p, mask)
                                          : _mm256_setzero_ps();
      }
      __m256 out[8];
      transpose_8x8(a, out);
#pragma GCC unroll 8
      for (std::size_t d = 0; d < 8; ++d) {
        if (d < dl) _mm256_storeu_ps(dst + (p + d) * P + std::size_t(g), out[d]);
      }
    }
  }
}

// The same for complex double elements (pairs), P even: two rows at a time, their 16-byte
// halves exchanged.
template <int P>
void small_transpose(std::size_t len, std::size_t count, const small_pair *src, std::ptrdiff_t si,
                     small_pair *dst) {
  static_assert(P % 2 == 0, "whole vectors");
  const double *s = reinterpret_cast<const double *>(src);
  double *o = reinterpret_cast<double *>(dst);
  for (std::size_t p = 0; p < len; p += 2) {
    const std::size_t dl = len - p < 2 ? len - p : 2;
    const __m256i mask = small_depth_mask(2 * dl, 4);
#pragma GCC unroll 4
    for (int g = 0; g < P; g += 2) {
      __m256d a[2];
#pragma GCC unroll 2
      for (int x = 0; x < 2; ++x) {
        a[x] = std::size_t(g + x) < count ? _mm256_maskload_pd(s + 2 * (std::ptrdiff_t(g + x) * si + p), mask)
                                          : _mm256_setzero_pd();
      }
      _mm256_storeu_pd(o + 2 * (p * P + std::size_t(g)), _mm256_permute2f128_pd(a[0], a[1], 0x20));
      if (dl == 2)
        _mm256_storeu_pd(o + 2 * ((p + 1) * P + std::size_t(g)), _mm256_permute2f128_pd(a[0], a[1], 0x31));
    }
  }
}

// Panels of a transposed op(B), and of a conjugated complex one, through the transposes
// above.
struct copy_avx2 : small_no_copy {
  static constexpr bool enabled = true, any_count = true;
  template <int P, class U>
  static void rows(std::size_t len, std::size_t count, const U *src, std::ptrdiff_t si, U *dst) {
    small_transpose<P>(len, count, src, si, dst);
  }
};

void small_s(const small_problem<float> &p) { small_real<ymm_s, copy_avx2, 6, 2, 2, 4, 6>(p); }
void small_d(const small_problem<double> &p) { small_real<ymm_d, copy_avx2, 6, 2, 2, 4, 6>(p); }
void small_c(const small_problem<cfloat> &p) { small_gemm<ymm_s, true, 3, 2, copy_avx2>::run(p); }
void small_z(const small_problem<cdouble> &p) { small_gemm<ymm_d, true, 3, 2, copy_avx2>::run(p); }

}  // namespace

const small_set small_avx2 = {small_s, small_d, small_c, small_z};

}  // namespace tarn::gemm
