// ukernel.hpp: the contract between the GEMM framework (blocking, packing, macro-kernel) and
// the micro-kernels of each ISA, and the registry that pairs each ISA's kernels with the block
// sizes they were tuned for. Adding a CPU = new micro-kernels + one entry in registry.cpp.
//
// Orientation. C is row-major in the common case, so a micro-kernel keeps an MR x NR tile of
// C in registers with each row spread over NR/W vector registers (W lanes). Per step p of the
// depth it loads one row of the packed B micro-panel (NR elements, contiguous) and broadcasts
// each of the MR elements of one column of the packed A micro-panel:
//   packed A micro-panel: a[p*MR + i]  (i < MR, p < k), rows beyond the edge filled with zero
//   packed B micro-panel: b[p*NR + j]  (j < NR, p < k), columns beyond the edge filled with zero
// Complex elements are stored whole (real, imaginary), and conjugation is already applied by
// the packing, so the kernels compute a plain product.
//
// A micro-kernel sets C(i, j) := alpha * sum_p a(i, p) b(p, j) + beta * C(i, j) for i < m <= MR,
// j < n <= NR, with C(i, j) at c[i*rsc + j*csc] (strides in elements, complex counted whole).
// beta multiplies whatever its value (beta = 0 keeps a NaN in C); only the m x n elements of C
// are read or written. Any k >= 1 is valid.
#pragma once

#include <cstddef>

#include "cpu.hpp"
#include "gemm_engine.hpp"
#include "scalar.hpp"

namespace tarn::gemm {

template <class T>
using ukernel_fn = void (*)(std::size_t k, const T *alpha, const real_t<T> *a, const real_t<T> *b,
                            const T *beta, real_t<T> *c, std::ptrdiff_t rsc, std::ptrdiff_t csc,
                            std::size_t m, std::size_t n);

// The same tile computed straight from unpacked operands, for products too small to repay the
// packing: a(i, p) at a[i*rsa + p*csa], b(p, j) at b[p*rsb + j] (rows of B contiguous), C
// row-major (c[i*rsc + j]). Only the m x n part of the operands is read.
template <class T>
using direct_fn = void (*)(std::size_t k, const T *alpha, const real_t<T> *a, std::ptrdiff_t rsa,
                           std::ptrdiff_t csa, const real_t<T> *b, std::ptrdiff_t rsb, const T *beta,
                           real_t<T> *c, std::ptrdiff_t rsc, std::size_t m, std::size_t n);

// Packs one full micro-panel of P indices (P = mr for the A side, nr for the B side) whose
// depth runs are contiguous and whose indices are si elements apart: dst[p*P + i] =
// src[i*si + p] for p < len (complex elements whole: si and the offsets count them, the
// pointers are to their reals). A plain copy; null where the framework's own copy serves.
template <class T>
using pack_fn = void (*)(std::size_t len, const real_t<T> *src, std::ptrdiff_t si, real_t<T> *dst);

// The micro-kernel over a row of `tiles` whole tiles side by side: one A micro-panel against
// consecutive B micro-panels (tile t's at b + t*NR*k, complex counted whole) into the MR x NR
// tiles of a row-major C (column stride 1) NR columns apart (tile t at c + t*NR), each computed
// exactly as ukernel_fn computes it (the same bits), in one call instead of one per tile.
template <class T>
using row_fn = void (*)(std::size_t k, std::size_t tiles, const T *alpha, const real_t<T> *a,
                        const real_t<T> *b, const T *beta, real_t<T> *c, std::ptrdiff_t rsc);

// One micro-kernel with the block sizes of the loops around it:
//   kc: depth of the packed blocks (an MR x kc micro-panel of A stays in L1 while the kc x NR
//       micro-panels of B stream past it),
//   nc: columns of the packed kc x nc block of op(B) (kept in L2),
//   mc: rows of the packed mc x kc block of op(A) (kept in L3);
// mc is a multiple of mr and nc a multiple of nr.
template <class T>
struct ukernel {
  ukernel_fn<T> fn;
  std::size_t mr, nr;
  std::size_t mc, kc, nc;
  const char *name;
  direct_fn<T> direct;          // null: no unpacked variant (small products then take the packed path)
  pack_fn<T> pack_a = nullptr;  // transposing copies for the A and B sides
  pack_fn<T> pack_b = nullptr;
  row_fn<T> row = nullptr;  // null: the engine calls fn for every tile
};

struct kernel_set {
  ukernel<float> s;
  ukernel<double> d;
  ukernel<cfloat> c;
  ukernel<cdouble> z;

  template <class T>
  const ukernel<T> &get() const {
    if constexpr (std::is_same_v<T, float>) {
      return s;
    } else if constexpr (std::is_same_v<T, double>) {
      return d;
    } else if constexpr (std::is_same_v<T, cfloat>) {
      return c;
    } else {
      return z;
    }
  }
};

// The kernels for an ISA (never above what the machine runs: callers pass active_isa()).
const kernel_set &kernels_for(isa which);

// The engine with an explicit kernel and blocking: gemm() calls it with the registry entry of
// the active ISA; tests call it with shrunken block sizes to cross every block boundary cheaply.
template <class T>
void gemm_with(const ukernel<T> &ker, std::size_t M, std::size_t N, std::size_t K, T alpha,
               const real_t<T> *A, std::ptrdiff_t rsa, std::ptrdiff_t csa, bool conja, const real_t<T> *B,
               std::ptrdiff_t rsb, std::ptrdiff_t csb, bool conjb, T beta, real_t<T> *C, std::ptrdiff_t rsc,
               std::ptrdiff_t csc);
// The same on operand descriptions (symmetric and Hermitian operands, a triangular region of C).
template <class T>
void gemm_with(const ukernel<T> &ker, std::size_t M, std::size_t N, std::size_t K, T alpha, operand<T> A,
               operand<T> B, T beta, real_t<T> *C, std::ptrdiff_t rsc, std::ptrdiff_t csc, region which);

// triangular_product() with an explicit kernel and blocking (for tests).
template <class T>
bool triangular_product_with(const ukernel<T> &ker, bool left, std::size_t M, std::size_t N, T alpha,
                             const operand<T> &t, real_t<T> *B, std::ptrdiff_t ldb);

// The micro-kernels, one set per ISA folder (kernels/<isa>/). Names give ISA, precision and
// MR x NR.
void ukr_portable_s_4x4(std::size_t, const float *, const float *, const float *, const float *, float *,
                        std::ptrdiff_t, std::ptrdiff_t, std::size_t, std::size_t);
void ukr_portable_d_4x4(std::size_t, const double *, const double *, const double *, const double *, double *,
                        std::ptrdiff_t, std::ptrdiff_t, std::size_t, std::size_t);
void ukr_portable_c_2x2(std::size_t, const cfloat *, const float *, const float *, const cfloat *, float *,
                        std::ptrdiff_t, std::ptrdiff_t, std::size_t, std::size_t);
void ukr_portable_z_2x2(std::size_t, const cdouble *, const double *, const double *, const cdouble *,
                        double *, std::ptrdiff_t, std::ptrdiff_t, std::size_t, std::size_t);

void ukr_avx2_s_6x16(std::size_t, const float *, const float *, const float *, const float *, float *,
                     std::ptrdiff_t, std::ptrdiff_t, std::size_t, std::size_t);
void ukr_avx2_d_6x8(std::size_t, const double *, const double *, const double *, const double *, double *,
                    std::ptrdiff_t, std::ptrdiff_t, std::size_t, std::size_t);
void ukr_avx2_c_3x8(std::size_t, const cfloat *, const float *, const float *, const cfloat *, float *,
                    std::ptrdiff_t, std::ptrdiff_t, std::size_t, std::size_t);
void ukr_avx2_z_3x4(std::size_t, const cdouble *, const double *, const double *, const cdouble *, double *,
                    std::ptrdiff_t, std::ptrdiff_t, std::size_t, std::size_t);

void ukr_avx2_s_6x16_row(std::size_t, std::size_t, const float *, const float *, const float *, const float *,
                         float *, std::ptrdiff_t);
void ukr_avx2_d_6x8_row(std::size_t, std::size_t, const double *, const double *, const double *,
                        const double *, double *, std::ptrdiff_t);
void ukr_avx2_c_3x8_row(std::size_t, std::size_t, const cfloat *, const float *, const float *,
                        const cfloat *, float *, std::ptrdiff_t);
void ukr_avx2_z_3x4_row(std::size_t, std::size_t, const cdouble *, const double *, const double *,
                        const cdouble *, double *, std::ptrdiff_t);

void ukr_avx512_s_8x48(std::size_t, const float *, const float *, const float *, const float *, float *,
                       std::ptrdiff_t, std::ptrdiff_t, std::size_t, std::size_t);
void ukr_avx512_d_8x24(std::size_t, const double *, const double *, const double *, const double *, double *,
                       std::ptrdiff_t, std::ptrdiff_t, std::size_t, std::size_t);
void ukr_avx512_c_4x24(std::size_t, const cfloat *, const float *, const float *, const cfloat *, float *,
                       std::ptrdiff_t, std::ptrdiff_t, std::size_t, std::size_t);
void ukr_avx512_z_4x12(std::size_t, const cdouble *, const double *, const double *, const cdouble *,
                       double *, std::ptrdiff_t, std::ptrdiff_t, std::size_t, std::size_t);

void pack_avx2_s_6(std::size_t, const float *, std::ptrdiff_t, float *);
void pack_avx2_s_16(std::size_t, const float *, std::ptrdiff_t, float *);
void pack_avx512_s_8(std::size_t, const float *, std::ptrdiff_t, float *);
void pack_avx512_s_48(std::size_t, const float *, std::ptrdiff_t, float *);
void pack_avx2_d_6(std::size_t, const double *, std::ptrdiff_t, double *);
void pack_avx2_d_8(std::size_t, const double *, std::ptrdiff_t, double *);
void pack_avx2_c_3(std::size_t, const float *, std::ptrdiff_t, float *);
void pack_avx2_z_3(std::size_t, const double *, std::ptrdiff_t, double *);
void pack_avx512_d_8(std::size_t, const double *, std::ptrdiff_t, double *);
void pack_avx512_d_24(std::size_t, const double *, std::ptrdiff_t, double *);
void pack_avx512_z_4(std::size_t, const double *, std::ptrdiff_t, double *);

void ukr_avx2_s_6x16_direct(std::size_t, const float *, const float *, std::ptrdiff_t, std::ptrdiff_t,
                            const float *, std::ptrdiff_t, const float *, float *, std::ptrdiff_t,
                            std::size_t, std::size_t);
void ukr_avx2_d_6x8_direct(std::size_t, const double *, const double *, std::ptrdiff_t, std::ptrdiff_t,
                           const double *, std::ptrdiff_t, const double *, double *, std::ptrdiff_t,
                           std::size_t, std::size_t);
void ukr_avx2_c_3x8_direct(std::size_t, const cfloat *, const float *, std::ptrdiff_t, std::ptrdiff_t,
                           const float *, std::ptrdiff_t, const cfloat *, float *, std::ptrdiff_t,
                           std::size_t, std::size_t);
void ukr_avx2_z_3x4_direct(std::size_t, const cdouble *, const double *, std::ptrdiff_t, std::ptrdiff_t,
                           const double *, std::ptrdiff_t, const cdouble *, double *, std::ptrdiff_t,
                           std::size_t, std::size_t);
void ukr_avx512_s_8x48_direct(std::size_t, const float *, const float *, std::ptrdiff_t, std::ptrdiff_t,
                              const float *, std::ptrdiff_t, const float *, float *, std::ptrdiff_t,
                              std::size_t, std::size_t);
void ukr_avx512_d_8x24_direct(std::size_t, const double *, const double *, std::ptrdiff_t, std::ptrdiff_t,
                              const double *, std::ptrdiff_t, const double *, double *, std::ptrdiff_t,
                              std::size_t, std::size_t);
void ukr_avx512_c_4x24_direct(std::size_t, const cfloat *, const float *, std::ptrdiff_t, std::ptrdiff_t,
                              const float *, std::ptrdiff_t, const cfloat *, float *, std::ptrdiff_t,
                              std::size_t, std::size_t);
void ukr_avx512_z_4x12_direct(std::size_t, const cdouble *, const double *, std::ptrdiff_t, std::ptrdiff_t,
                              const double *, std::ptrdiff_t, const cdouble *, double *, std::ptrdiff_t,
                              std::size_t, std::size_t);

}  // namespace tarn::gemm
