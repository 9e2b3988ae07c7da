// registry.cpp: the kernel table of each ISA: which micro-kernel serves each precision and
// the block sizes chosen for it, for a core with a 32-48 KiB L1d and a 1-2 MiB L2.
// - kc: the micro-kernel streams a kc x NR micro-panel of B past an MR x kc micro-panel of A.
//   The AVX-512 double kernel takes kc = 192 rather than 256 so that the two fit L1 (36 + 12
//   KiB of 48), which made dgemm n = 1024-2048 1-2% faster. The single and complex kernels,
//   whose panels overflow L1 at their kc too, gained nothing from a shorter one (sgemm at 192
//   or 256, cgemm and zgemm at 192).
// - nc: a kc x nc block of B stays in L2 (a half to three quarters of it).
// - mc: bounds the packed A block, which lives in L3: 2-4 MiB for the vector kernels, so a
//   product up to mc rows packs each block of B once (single complex blocks of half the rows
//   packed B twice for n = 1536-2048: cgemm with AVX-512 took 1-3% longer so). The AVX2
//   blocks cover 2048 rows too (2052 and 2049, multiples of the tile heights 6 and 3): at
//   1920 rows, and 960 for double complex, B was packed once more for a last block of a few
//   rows, which took 2.4% of a 2048 sgemm's samples and 2.2% of a zgemm's, against 1.2% and
//   0.7% with one block. The AVX-512 double complex kernel packed 1024 rows, and so B twice
//   from n = 1025: at 2048 rows zgemm n = 1536-2048 ran 1-2% faster. The double complex A
//   block is then 8 MiB, read from L3 or memory once per kc x nc block of B, a trickle beside
//   the kernel's 12-16 KiB A micro-panel in L1.
#include "gemm/ukernel.hpp"

namespace tarn::gemm {
namespace {

// ISA order: portable, avx2, avx512 (the values of tarn::isa).
const kernel_set tables[] = {
    {
        {ukr_portable_s_4x4, 4, 4, 256, 256, 512, "portable s 4x4", nullptr},
        {ukr_portable_d_4x4, 4, 4, 256, 256, 256, "portable d 4x4", nullptr},
        {ukr_portable_c_2x2, 2, 2, 128, 256, 256, "portable c 2x2", nullptr},
        {ukr_portable_z_2x2, 2, 2, 128, 128, 256, "portable z 2x2", nullptr},
    },
    {
        {ukr_avx2_s_6x16, 6, 16, 2052, 256, 512, "avx2 s 6x16", ukr_avx2_s_6x16_direct, pack_avx2_s_6,
         pack_avx2_s_16, ukr_avx2_s_6x16_row},
        {ukr_avx2_d_6x8, 6, 8, 2052, 256, 384, "avx2 d 6x8", ukr_avx2_d_6x8_direct, pack_avx2_d_6,
         pack_avx2_d_8, ukr_avx2_d_6x8_row},
        {ukr_avx2_c_3x8, 3, 8, 2049, 256, 384, "avx2 c 3x8", ukr_avx2_c_3x8_direct, pack_avx2_c_3, nullptr,
         ukr_avx2_c_3x8_row},
        {ukr_avx2_z_3x4, 3, 4, 2049, 256, 192, "avx2 z 3x4", ukr_avx2_z_3x4_direct, pack_avx2_z_3, nullptr,
         ukr_avx2_z_3x4_row},
    },
    {
        {ukr_avx512_s_8x48, 8, 48, 2048, 384, 480, "avx512 s 8x48", ukr_avx512_s_8x48_direct, pack_avx512_s_8,
         pack_avx512_s_48},
        {ukr_avx512_d_8x24, 8, 24, 2048, 192, 384, "avx512 d 8x24", ukr_avx512_d_8x24_direct, pack_avx512_d_8,
         pack_avx512_d_24},
        {ukr_avx512_c_4x24, 4, 24, 2048, 256, 384, "avx512 c 4x24", ukr_avx512_c_4x24_direct},
        {ukr_avx512_z_4x12, 4, 12, 2048, 256, 192, "avx512 z 4x12", ukr_avx512_z_4x12_direct,
         pack_avx512_z_4},
    },
};

}  // namespace

const kernel_set &kernels_for(isa which) { return tables[static_cast<int>(which)]; }

}  // namespace tarn::gemm
