// gemm_ukernels_avx2.cpp: the AVX2+FMA GEMM micro-kernels (16 ymm registers): real tiles of
// 6 rows x 2 vectors (s 6x16, d 6x8) and complex tiles of 3 rows x 2 vectors with two
// accumulator sets (c 3x8, z 3x4); 12 accumulators leave room for the B row and broadcasts.
#include <immintrin.h>

#include "kernels/avx2/gemm_vectors_avx2.hpp"
#include "kernels/gemm_pack_simd.hpp"
#include "kernels/ukernel_simd.hpp"

namespace tarn::gemm {

// Gives the GEMM kernel templates fixed AVX2 instances behind plain functions: single tiles, rows
// of tiles, tiles on strided operands, and the transposing copies that fill panels. A wrapper only
// chooses the vector struct, the rows and the registers per row, then passes its arguments on
// without checking them. The column count in each name is registers times elements per register,
// so those template arguments, the names and the panel widths of the copies have to change
// together.
void ukr_avx2_s_6x16(std::size_t k, const float *alpha, const float *a, const float *b, const float *beta,
                     float *c, std::ptrdiff_t rsc, std::ptrdiff_t csc, std::size_t m, std::size_t n) {
  real_tile<ymm_s, 6, 2>(k, alpha, a, b, beta, c, rsc, csc, m, n);
}
// A ymm register holds 4 doubles, so 2 registers per row make the 8 columns.
void ukr_avx2_d_6x8(std::size_t k, const double *alpha, const double *a, const double *b, const double *beta,
                    double *c, std::ptrdiff_t rsc, std::ptrdiff_t csc, std::size_t m, std::size_t n) {
  real_tile<ymm_d, 6, 2>(k, alpha, a, b, beta, c, rsc, csc, m, n);
}
// Eight float lanes hold 4 complex elements, so 2 registers per row cover 8 columns.
void ukr_avx2_c_3x8(std::size_t k, const cfloat *alpha, const float *a, const float *b, const cfloat *beta,
                    float *c, std::ptrdiff_t rsc, std::ptrdiff_t csc, std::size_t m, std::size_t n) {
  // The template works on the real type of ymm_s, so the complex scalars go in as pointers to
  // their re field, while a, b and c are float pointers already.
  complex_tile<ymm_s, 3, 2>(k, &alpha->re, a, b, &beta->re, c, rsc, csc, m, n);
}
// Four double lanes hold 2 complex elements, so 2 registers per row cover 4 columns.
void ukr_avx2_z_3x4(std::size_t k, const cdouble *alpha, const double *a, const double *b,
                    const cdouble *beta, double *c, std::ptrdiff_t rsc, std::ptrdiff_t csc, std::size_t m,
                    std::size_t n) {
  complex_tile<ymm_d, 3, 2>(k, &alpha->re, a, b, &beta->re, c, rsc, csc, m, n);
}

// Takes a number of tiles in place of m and n, and no column stride for C. A caller therefore
// cannot describe a partial tile or spread columns here; the single-tile function takes both.
void ukr_avx2_s_6x16_row(std::size_t k, std::size_t tiles, const float *alpha, const float *a, const float *b,
                         const float *beta, float *c, std::ptrdiff_t rsc) {
  real_row<ymm_s, 6, 2>(k, tiles, alpha, a, b, beta, c, rsc);
}
void ukr_avx2_d_6x8_row(std::size_t k, std::size_t tiles, const double *alpha, const double *a,
                        const double *b, const double *beta, double *c, std::ptrdiff_t rsc) {
  real_row<ymm_d, 6, 2>(k, tiles, alpha, a, b, beta, c, rsc);
}
// The 3 by 2 shape must equal that of the single-tile complex function, so that both fit the same
// panels.
void ukr_avx2_c_3x8_row(std::size_t k, std::size_t tiles, const cfloat *alpha, const float *a, const float *b,
                        const cfloat *beta, float *c, std::ptrdiff_t rsc) {
  complex_row<ymm_s, 3, 2>(k, tiles, &alpha->re, a, b, &beta->re, c, rsc);
}
void ukr_avx2_z_3x4_row(std::size_t k, std::size_t tiles, const cdouble *alpha, const double *a,
                        const double *b, const cdouble *beta, double *c, std::ptrdiff_t rsc) {
  complex_row<ymm_d, 3, 2>(k, tiles, &alpha->re, a, b, &beta->re, c, rsc);
}

// Unlike the tile functions above, this one takes strides for the operands: rsa and csa for A, rsb
// for B. There is no column stride for B or C, so the interface cannot express spread columns in
// either, while m and n still allow a partial tile.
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
// The strides are handed on unscaled although the pointers are to float, so they must already be
// in the units complex_tile_direct expects.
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
  // Width 6 is the row count of the real tiles, which makes this the A-side panel.
  pack_transposed<6>(len, src, si, dst);
}
void pack_avx2_s_16(std::size_t len, const float *src, std::ptrdiff_t si, float *dst) {
  // Width 16 is the column count of the 6x16 tile, 2 registers of 8 floats, which makes this the
  // B-side panel.
  pack_transposed<16>(len, src, si, dst);
}
void pack_avx2_d_6(std::size_t len, const double *src, std::ptrdiff_t si, double *dst) {
  pack_transposed<6>(len, src, si, dst);
}
// The B-side panel for the 6x8 tile: 2 registers of 4 doubles.
void pack_avx2_d_8(std::size_t len, const double *src, std::ptrdiff_t si, double *dst) {
  pack_transposed<8>(len, src, si, dst);
}
// The pointers are plain float, from which a template cannot tell re, im pairs from separate
// reals, so the complex copies call templates of their own. Width 3 is the row count of the
// complex tiles.
void pack_avx2_c_3(std::size_t len, const float *src, std::ptrdiff_t si, float *dst) {
  pack_transposed_c3(len, src, si, dst);
}
// The A-side panel for the 3x4 tile, with pairs of doubles as elements.
void pack_avx2_z_3(std::size_t len, const double *src, std::ptrdiff_t si, double *dst) {
  pack_transposed_z3(len, src, si, dst);
}

}  // namespace tarn::gemm
