// gemm_ukernels_avx512.cpp: the AVX-512 GEMM micro-kernels (32 zmm registers): real tiles of
// 8 rows x 3 vectors (s 8x48, d 8x24) and complex tiles of 4 rows x 3 vectors with two
// accumulator sets (c 4x24, z 4x12); 24 accumulators leave room for the B row and broadcasts.
#include <immintrin.h>

#include "kernels/avx512/gemm_vectors_avx512.hpp"
#include "kernels/gemm_pack_simd.hpp"
#include "kernels/ukernel_simd.hpp"

namespace tarn::gemm {

// Binds the shared tile and packing templates to AVX-512 registers and fixed shapes, one plain
// function per precision and shape. The arguments pass straight through, so the arithmetic and the
// handling of partial tiles belong to the templates. The packing functions write panels whose
// widths match the tiles' rows or columns, which ties the two groups together: a changed tile
// shape needs the matching panel width and function name changed with it.
void ukr_avx512_s_8x48(std::size_t k, const float *alpha, const float *a, const float *b, const float *beta,
                       float *c, std::ptrdiff_t rsc, std::ptrdiff_t csc, std::size_t m, std::size_t n) {
  real_tile<zmm_s, 8, 3>(k, alpha, a, b, beta, c, rsc, csc, m, n);
}
void ukr_avx512_d_8x24(std::size_t k, const double *alpha, const double *a, const double *b,
                       const double *beta, double *c, std::ptrdiff_t rsc, std::ptrdiff_t csc, std::size_t m,
                       std::size_t n) {
  // Three registers of 8 doubles make the 24 columns.
  real_tile<zmm_d, 8, 3>(k, alpha, a, b, beta, c, rsc, csc, m, n);
}
void ukr_avx512_c_4x24(std::size_t k, const cfloat *alpha, const float *a, const float *b, const cfloat *beta,
                       float *c, std::ptrdiff_t rsc, std::ptrdiff_t csc, std::size_t m, std::size_t n) {
  // Three registers hold 48 floats, which is 24 complex columns. The template takes the scalars as
  // pointers to real numbers, hence the address of the re member; alpha and beta must point to
  // valid elements.
  complex_tile<zmm_s, 4, 3>(k, &alpha->re, a, b, &beta->re, c, rsc, csc, m, n);
}
void ukr_avx512_z_4x12(std::size_t k, const cdouble *alpha, const double *a, const double *b,
                       const cdouble *beta, double *c, std::ptrdiff_t rsc, std::ptrdiff_t csc, std::size_t m,
                       std::size_t n) {
  complex_tile<zmm_d, 4, 3>(k, &alpha->re, a, b, &beta->re, c, rsc, csc, m, n);
}

// The direct forms take strides for A and B where the forms above take none, and only a row stride
// for C.
void ukr_avx512_s_8x48_direct(std::size_t k, const float *alpha, const float *a, std::ptrdiff_t rsa,
                              std::ptrdiff_t csa, const float *b, std::ptrdiff_t rsb, const float *beta,
                              float *c, std::ptrdiff_t rsc, std::size_t m, std::size_t n) {
  real_tile_direct<zmm_s, 8, 3>(k, alpha, a, rsa, csa, b, rsb, beta, c, rsc, m, n);
}
void ukr_avx512_d_8x24_direct(std::size_t k, const double *alpha, const double *a, std::ptrdiff_t rsa,
                              std::ptrdiff_t csa, const double *b, std::ptrdiff_t rsb, const double *beta,
                              double *c, std::ptrdiff_t rsc, std::size_t m, std::size_t n) {
  real_tile_direct<zmm_d, 8, 3>(k, alpha, a, rsa, csa, b, rsb, beta, c, rsc, m, n);
}
void ukr_avx512_c_4x24_direct(std::size_t k, const cfloat *alpha, const float *a, std::ptrdiff_t rsa,
                              std::ptrdiff_t csa, const float *b, std::ptrdiff_t rsb, const cfloat *beta,
                              float *c, std::ptrdiff_t rsc, std::size_t m, std::size_t n) {
  complex_tile_direct<zmm_s, 4, 3>(k, &alpha->re, a, rsa, csa, b, rsb, &beta->re, c, rsc, m, n);
}
void ukr_avx512_z_4x12_direct(std::size_t k, const cdouble *alpha, const double *a, std::ptrdiff_t rsa,
                              std::ptrdiff_t csa, const double *b, std::ptrdiff_t rsb, const cdouble *beta,
                              double *c, std::ptrdiff_t rsc, std::size_t m, std::size_t n) {
  // A register holds four complex doubles, so three of them span the 12 columns.
  complex_tile_direct<zmm_d, 4, 3>(k, &alpha->re, a, rsa, csa, b, rsb, &beta->re, c, rsc, m, n);
}

// Transposing copies for the packing (the A side takes MR-row panels, the B side NR).
void pack_avx512_s_8(std::size_t len, const float *src, std::ptrdiff_t si, float *dst) {
  // The width is the tile's 8 rows, although a float register has 16 lanes.
  pack_transposed<8>(len, src, si, dst);
}
void pack_avx512_s_48(std::size_t len, const float *src, std::ptrdiff_t si, float *dst) {
  // One B panel row is 48 floats, the three registers of the 8x48 tile.
  pack_transposed<48>(len, src, si, dst);
}
void pack_avx512_d_8(std::size_t len, const double *src, std::ptrdiff_t si, double *dst) {
  // The same width as for float; the pointer type selects the element size.
  pack_transposed<8>(len, src, si, dst);
}
void pack_avx512_d_24(std::size_t len, const double *src, std::ptrdiff_t si, double *dst) {
  pack_transposed<24>(len, src, si, dst);
}
void pack_avx512_z_4(std::size_t len, const double *src, std::ptrdiff_t si, double *dst) {
  // The four matches the rows of the 4x12 tile. The complex elements arrive as plain doubles, so
  // the pointer type cannot tell a pair from two reals; this needs its own function rather than a
  // width given to pack_transposed.
  pack_transposed_z4(len, src, si, dst);
}

}  // namespace tarn::gemm
