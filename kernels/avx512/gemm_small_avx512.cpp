// gemm_small_avx512.cpp: the small-product kernels for AVX-512: tiles of up to 8 rows x 3
// vectors (real) and 4 rows x 3 vectors (complex), the shapes of the micro-kernels, with the
// register transposes that copy a transposed op(B) and store tiles of C^T into C.
#include <immintrin.h>

#include "kernels/avx512/gemm_vectors_avx512.hpp"
#include "kernels/gemm_small_simd.hpp"
#include "kernels/register_transpose_simd.hpp"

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
        __m256d q[4];
        transpose_4x4(r, q);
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
        __m256 q[8];
        transpose_8x8(a, q);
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

// The same for complex double elements (pairs), P a multiple of 4: four rows at a time through
// a 4x4 transpose of 16-byte blocks.
template <int P>
void small_transpose(std::size_t len, std::size_t count, const small_pair *src, std::ptrdiff_t si,
                     small_pair *dst) {
  static_assert(P % 4 == 0, "whole vectors");
  const double *s = reinterpret_cast<const double *>(src);
  double *o = reinterpret_cast<double *>(dst);
  for (std::size_t p = 0; p < len; p += 4) {
    const std::size_t dl = len - p < 4 ? len - p : 4;
    const __mmask8 mask = __mmask8((1u << (2 * dl)) - 1);
#pragma GCC unroll 3
    for (int g = 0; g < P; g += 4) {
      __m512d a[4];
#pragma GCC unroll 4
      for (int x = 0; x < 4; ++x) {
        a[x] = std::size_t(g + x) < count
                   ? _mm512_maskz_loadu_pd(mask, s + 2 * (std::ptrdiff_t(g + x) * si + p))
                   : _mm512_setzero_pd();
      }
      const __m512d t0 = _mm512_maskz_shuffle_f64x2(0xFF, a[0], a[1], 0x44),
                    t1 = _mm512_maskz_shuffle_f64x2(0xFF, a[0], a[1], 0xEE),
                    t2 = _mm512_maskz_shuffle_f64x2(0xFF, a[2], a[3], 0x44),
                    t3 = _mm512_maskz_shuffle_f64x2(0xFF, a[2], a[3], 0xEE);
      const __m512d out[4] = {
          _mm512_maskz_shuffle_f64x2(0xFF, t0, t2, 0x88), _mm512_maskz_shuffle_f64x2(0xFF, t0, t2, 0xDD),
          _mm512_maskz_shuffle_f64x2(0xFF, t1, t3, 0x88), _mm512_maskz_shuffle_f64x2(0xFF, t1, t3, 0xDD)};
#pragma GCC unroll 4
      for (std::size_t d = 0; d < 4; ++d) {
        if (d < dl) _mm512_storeu_pd(o + 2 * ((p + d) * P + std::size_t(g)), out[d]);
      }
    }
  }
}

// Rows l < count of C (Rows <= 8 elements at c + l*ldc) := update(old, lanes l of col[0..Rows)):
// an 8x8 transpose (unpacks, then two rounds of 128-bit block shuffles), every load of C before
// the first store (a masked store's 64 bytes may span the next row's start).
// (The shuffles take an all-ones zeroing mask: GCC 12's unmasked forms pass an undefined
// vector through, which it then warns may be used uninitialised.)
constexpr __mmask8 all8 = 0xFF;
constexpr __mmask16 all16 = 0xFFFF;

template <int Rows, class F>
__attribute__((always_inline)) inline void small_store_cols(const __m512d (&col)[Rows], double *c,
                                                            std::ptrdiff_t ldc, int count, F update) {
  static_assert(Rows <= 8, "one vector across");
  __m512d r[8];
#pragma GCC unroll 8
  for (int i = 0; i < 8; ++i) r[i] = i < Rows ? col[i] : _mm512_setzero_pd();
  __m512d t[8], s[8], out[8];
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) {
    t[2 * i] = _mm512_maskz_unpacklo_pd(all8, r[2 * i], r[2 * i + 1]);      // lanes 2q of rows 2i, 2i+1
    t[2 * i + 1] = _mm512_maskz_unpackhi_pd(all8, r[2 * i], r[2 * i + 1]);  // lanes 2q+1
  }
#pragma GCC unroll 2
  for (int h = 0; h < 2; ++h) {
    // s[h], s[2+h]: blocks 0, 2 / 1, 3 of t[h] (rows 0-1) and t[2+h] (rows 2-3); s[4+h], s[6+h]
    // the same for rows 4-7.
    s[h] = _mm512_maskz_shuffle_f64x2(all8, t[h], t[2 + h], 0x88);
    s[2 + h] = _mm512_maskz_shuffle_f64x2(all8, t[h], t[2 + h], 0xDD);
    s[4 + h] = _mm512_maskz_shuffle_f64x2(all8, t[4 + h], t[6 + h], 0x88);
    s[6 + h] = _mm512_maskz_shuffle_f64x2(all8, t[4 + h], t[6 + h], 0xDD);
    out[h] = _mm512_maskz_shuffle_f64x2(all8, s[h], s[4 + h], 0x88);
    out[4 + h] = _mm512_maskz_shuffle_f64x2(all8, s[h], s[4 + h], 0xDD);
    out[2 + h] = _mm512_maskz_shuffle_f64x2(all8, s[2 + h], s[6 + h], 0x88);
    out[6 + h] = _mm512_maskz_shuffle_f64x2(all8, s[2 + h], s[6 + h], 0xDD);
  }
  const __mmask8 m = __mmask8((1u << Rows) - 1);
  __m512d cv[8];
#pragma GCC unroll 8
  for (int l = 0; l < 8; ++l) {
    cv[l] = l < count ? _mm512_maskz_loadu_pd(m, c + l * ldc) : _mm512_setzero_pd();
  }
#pragma GCC unroll 8
  for (int l = 0; l < 8; ++l) {
    if (l < count) _mm512_mask_storeu_pd(c + l * ldc, m, update(cv[l], out[l]));
  }
}

// The same for float (16 rows of C per vector): two rows of C share a register, in its halves.
template <int Rows, class F>
__attribute__((always_inline)) inline void small_store_cols(const __m512 (&col)[Rows], float *c,
                                                            std::ptrdiff_t ldc, int count, F update) {
  static_assert(Rows <= 8, "half a vector across");
  __m512 r[8];
#pragma GCC unroll 8
  for (int i = 0; i < 8; ++i) r[i] = i < Rows ? col[i] : _mm512_setzero_ps();
  __m512 t[8], u[8];
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) {
    t[2 * i] = _mm512_maskz_unpacklo_ps(all16, r[2 * i], r[2 * i + 1]);
    t[2 * i + 1] = _mm512_maskz_unpackhi_ps(all16, r[2 * i], r[2 * i + 1]);
  }
#pragma GCC unroll 2
  for (int h = 0; h < 2; ++h) {
    // u[q] (q = 0..3), block b: rows 0-3 of lane 4b+q; u[4+q]: rows 4-7.
    u[4 * h] = _mm512_maskz_shuffle_ps(all16, t[4 * h], t[4 * h + 2], 0x44);
    u[4 * h + 1] = _mm512_maskz_shuffle_ps(all16, t[4 * h], t[4 * h + 2], 0xEE);
    u[4 * h + 2] = _mm512_maskz_shuffle_ps(all16, t[4 * h + 1], t[4 * h + 3], 0x44);
    u[4 * h + 3] = _mm512_maskz_shuffle_ps(all16, t[4 * h + 1], t[4 * h + 3], 0xEE);
  }
  // Blocks 2e and 2e + 1 of u[q] and u[4+q] interleaved: out[2q + e] holds the eight rows of
  // lane 8e + q in its low half and of lane 8e + q + 4 in its high half.
  const __m512i lo = _mm512_set_epi32(23, 22, 21, 20, 7, 6, 5, 4, 19, 18, 17, 16, 3, 2, 1, 0);
  const __m512i hi = _mm512_set_epi32(31, 30, 29, 28, 15, 14, 13, 12, 27, 26, 25, 24, 11, 10, 9, 8);
  __m512 out[8];
#pragma GCC unroll 4
  for (int q = 0; q < 4; ++q) {
    out[2 * q] = _mm512_maskz_permutex2var_ps(all16, u[q], lo, u[4 + q]);
    out[2 * q + 1] = _mm512_maskz_permutex2var_ps(all16, u[q], hi, u[4 + q]);
  }
  const __mmask16 m = __mmask16((1u << Rows) - 1), mh = __mmask16(m << 8);
  __m512 cv[8];
#pragma GCC unroll 8
  for (int x = 0; x < 8; ++x) {
    const int q = x / 2, e = x % 2, l0 = 8 * e + q, l1 = l0 + 4;
    __m512 v = _mm512_setzero_ps();
    if (l0 < count) v = _mm512_maskz_loadu_ps(m, c + l0 * ldc);
    if (l1 < count) v = _mm512_mask_loadu_ps(v, mh, c + l1 * ldc - 8);
    cv[x] = v;
  }
#pragma GCC unroll 8
  for (int x = 0; x < 8; ++x) {
    const int q = x / 2, e = x % 2, l0 = 8 * e + q, l1 = l0 + 4;
    const __m512 v = update(cv[x], out[x]);
    if (l0 < count) _mm512_mask_storeu_ps(c + l0 * ldc, m, v);
    if (l1 < count) _mm512_mask_storeu_ps(c + l1 * ldc - 8, mh, v);
  }
}

// Panels of a transposed op(B) (and of a conjugated complex one) through the transposes
// above, and tiles of C^T stored into C.
struct copy_avx512 {
  static constexpr bool enabled = true, any_count = true;
  static constexpr int cols_rows = 8;
  template <int P, class U>
  static void rows(std::size_t len, std::size_t count, const U *src, std::ptrdiff_t si, U *dst) {
    small_transpose<P>(len, count, src, si, dst);
  }
  template <int Rows, class reg, class R, class F>
  static void store_cols(const reg (&col)[Rows], R *c, std::ptrdiff_t ldc, int count, F update) {
    small_store_cols<Rows>(col, c, ldc, count, update);
  }
};

void small_s(const small_problem<float> &p) { small_real<zmm_s, copy_avx512, 8, 3, 4, 4, 12>(p); }
void small_d(const small_problem<double> &p) { small_real<zmm_d, copy_avx512, 8, 3, 4, 4, 12>(p); }
void small_c(const small_problem<cfloat> &p) { small_gemm<zmm_s, true, 4, 3, copy_avx512>::run(p); }
void small_z(const small_problem<cdouble> &p) { small_gemm<zmm_d, true, 4, 3, copy_avx512>::run(p); }

}  // namespace

const small_set small_avx512 = {small_s, small_d, small_c, small_z};

}  // namespace tarn::gemm
