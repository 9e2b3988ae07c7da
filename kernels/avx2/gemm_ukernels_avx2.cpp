// gemm_ukernels_avx2.cpp: the AVX2+FMA GEMM micro-kernels (16 ymm registers): real tiles of
// 6 rows x 2 vectors (s 6x16, d 6x8) and complex tiles of 3 rows x 2 vectors with two
// accumulator sets (c 3x8, z 3x4); 12 accumulators leave room for the B row and broadcasts.
#include <immintrin.h>

#include "kernels/gemm_pack_simd.hpp"
#include "kernels/ukernel_simd.hpp"

namespace {

struct ymm_d {
  using real = double;
  using reg = __m256d;
  static constexpr int width = 4;
  static constexpr bool prefetch_next_a = true;
  static reg zero() { return _mm256_setzero_pd(); }
  static reg load(const double *p) { return _mm256_loadu_pd(p); }
  static void store(double *p, reg x) { _mm256_storeu_pd(p, x); }
  static __m256i first(int count) {
    return _mm256_cmpgt_epi64(_mm256_set1_epi64x(count), _mm256_setr_epi64x(0, 1, 2, 3));
  }
  static reg load_n(const double *p, int count) { return _mm256_maskload_pd(p, first(count)); }
  static void store_n(double *p, reg x, int count) { _mm256_maskstore_pd(p, first(count), x); }
  static reg bcast(const double *p) { return _mm256_broadcast_sd(p); }
  static reg mul(reg a, reg b) { return _mm256_mul_pd(a, b); }
  static reg add(reg a, reg b) { return _mm256_add_pd(a, b); }
  static reg fma(reg a, reg b, reg c) { return _mm256_fmadd_pd(a, b, c); }
  static reg swap(reg x) { return _mm256_permute_pd(x, 0x5); }
  static reg fmaddsub(reg a, reg b, reg c) { return _mm256_fmaddsub_pd(a, b, c); }
  static reg addsub(reg a, reg b) { return _mm256_addsub_pd(a, b); }
};

struct ymm_s {
  using real = float;
  using reg = __m256;
  static constexpr int width = 8;
  static constexpr bool prefetch_next_a = true;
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
  static reg swap(reg x) { return _mm256_permute_ps(x, 0xb1); }
  static reg fmaddsub(reg a, reg b, reg c) { return _mm256_fmaddsub_ps(a, b, c); }
  static reg addsub(reg a, reg b) { return _mm256_addsub_ps(a, b); }
};

}  // namespace

namespace tarn::gemm {

void ukr_avx2_s_6x16(std::size_t k, const float *alpha, const float *a, const float *b, const float *beta,
                     float *c, std::ptrdiff_t rsc, std::ptrdiff_t csc, std::size_t m, std::size_t n) {
  real_tile<ymm_s, 6, 2>(k, alpha, a, b, beta, c, rsc, csc, m, n);
}
void ukr_avx2_d_6x8(std::size_t k, const double *alpha, const double *a, const double *b, const double *beta,
                    double *c, std::ptrdiff_t rsc, std::ptrdiff_t csc, std::size_t m, std::size_t n) {
  real_tile<ymm_d, 6, 2>(k, alpha, a, b, beta, c, rsc, csc, m, n);
}
void ukr_avx2_c_3x8(std::size_t k, const cfloat *alpha, const float *a, const float *b, const cfloat *beta,
                    float *c, std::ptrdiff_t rsc, std::ptrdiff_t csc, std::size_t m, std::size_t n) {
  complex_tile<ymm_s, 3, 2>(k, &alpha->re, a, b, &beta->re, c, rsc, csc, m, n);
}
void ukr_avx2_z_3x4(std::size_t k, const cdouble *alpha, const double *a, const double *b,
                    const cdouble *beta, double *c, std::ptrdiff_t rsc, std::ptrdiff_t csc, std::size_t m,
                    std::size_t n) {
  complex_tile<ymm_d, 3, 2>(k, &alpha->re, a, b, &beta->re, c, rsc, csc, m, n);
}

void ukr_avx2_s_6x16_direct(std::size_t k, const float *alpha, const float *a, std::ptrdiff_t rsa,
                            std::ptrdiff_t csa, const float *b, std::ptrdiff_t rsb, const float *beta,
                            float *c, std::ptrdiff_t rsc, std::size_t m, std::size_t n) {
  real_tile_direct<ymm_s, 6, 2>(k, alpha, a, rsa, csa, b, rsb, beta, c, rsc, m, n);
}
void ukr_avx2_d_6x8_direct(std::size_t k, const double *alpha, const double *a, std::ptrdiff_t rsa,
                           std::ptrdiff_t csa, const double *b, std::ptrdiff_t rsb, const double *beta,
                           double *c, std::ptrdiff_t rsc, std::size_t m, std::size_t n) {
  real_tile_direct<ymm_d, 6, 2>(k, alpha, a, rsa, csa, b, rsb, beta, c, rsc, m, n);
}
void ukr_avx2_c_3x8_direct(std::size_t k, const cfloat *alpha, const float *a, std::ptrdiff_t rsa,
                           std::ptrdiff_t csa, const float *b, std::ptrdiff_t rsb, const cfloat *beta,
                           float *c, std::ptrdiff_t rsc, std::size_t m, std::size_t n) {
  complex_tile_direct<ymm_s, 3, 2>(k, &alpha->re, a, rsa, csa, b, rsb, &beta->re, c, rsc, m, n);
}
void ukr_avx2_z_3x4_direct(std::size_t k, const cdouble *alpha, const double *a, std::ptrdiff_t rsa,
                           std::ptrdiff_t csa, const double *b, std::ptrdiff_t rsb, const cdouble *beta,
                           double *c, std::ptrdiff_t rsc, std::size_t m, std::size_t n) {
  complex_tile_direct<ymm_d, 3, 2>(k, &alpha->re, a, rsa, csa, b, rsb, &beta->re, c, rsc, m, n);
}

// Transposing copies for the packing (the A side takes MR-row panels, the B side NR).
void pack_avx2_s_6(std::size_t len, const float *src, std::ptrdiff_t si, float *dst) {
  pack_transposed<6>(len, src, si, dst);
}
void pack_avx2_s_16(std::size_t len, const float *src, std::ptrdiff_t si, float *dst) {
  pack_transposed<16>(len, src, si, dst);
}
void pack_avx2_d_6(std::size_t len, const double *src, std::ptrdiff_t si, double *dst) {
  pack_transposed<6>(len, src, si, dst);
}
void pack_avx2_d_8(std::size_t len, const double *src, std::ptrdiff_t si, double *dst) {
  pack_transposed<8>(len, src, si, dst);
}
void pack_avx2_c_3(std::size_t len, const float *src, std::ptrdiff_t si, float *dst) {
  pack_transposed_c3(len, src, si, dst);
}
void pack_avx2_z_3(std::size_t len, const double *src, std::ptrdiff_t si, double *dst) {
  pack_transposed_z3(len, src, si, dst);
}

}  // namespace tarn::gemm
