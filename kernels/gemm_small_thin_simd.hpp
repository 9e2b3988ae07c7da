// gemm_small_thin_simd.hpp: the small-product tiles for a real C of one or two columns stored
// whole (its rows one after another), over a vector abstraction V that can transpose a square
// block of vectors in registers (V::transpose) and interleave two vectors (V::interleave). The
// sums run down C's columns: each vector holds one column of a run of rows, op(A)'s columns are
// turned out of its rows in registers a square block at a time, and op(B)'s elements are
// broadcast; the result is interleaved back into C's row order in registers. No copy of either
// operand is made. Included by gemm_small_simd.hpp; internal linkage (see ukernel_simd.hpp).
#pragma once

#include <cstddef>
#include <type_traits>

#include "gemm/small_gemm.hpp"

// The column tiles' code lies in a section of its own: placed among the other small-product
// kernels it moved them, and cgemm n = 6, whose machine code was the same, took 68 ns instead
// of 39 at its new address.
#define TARN_SMALL_THIN_SECTION __attribute__((section(".text.tarn_small_thin")))

namespace {

template <class V, class = void>
struct small_thin_capable : std::false_type {};
template <class V>
struct small_thin_capable<V, std::void_t<decltype(V::can_transpose)>> : std::true_type {};

template <class V, int NC>
struct small_thin {
  using R = typename V::real;
  using reg = typename V::reg;
  static constexpr int W = V::width;
  using ctx = tarn::gemm::small_problem<R>;

  // Rows i0 .. i0 + rows - 1 of C (rows <= RV * W), all NC columns. Element (i, j) is the chain
  // fma(a(i, p), b(p, j), .) over p = 0 .. k - 1 from zero, then alpha times it plus beta * C as
  // store_rows computes it: the bits of every other tile family.
  template <int RV>
  TARN_SMALL_THIN_SECTION static void block(const ctx &x, std::size_t i0, int rows) {
    reg acc[RV][NC];
#pragma GCC unroll 8
    for (int r = 0; r < RV; ++r) {
#pragma GCC unroll 2
      for (int j = 0; j < NC; ++j) acc[r][j] = V::zero();
    }
    const R *a = x.a + std::ptrdiff_t(i0) * x.rsa;
    for (std::size_t pb = 0; pb < x.k; pb += std::size_t(W)) {
      const int kr = x.k - pb < std::size_t(W) ? int(x.k - pb) : W;
      const R *bp = x.b + std::ptrdiff_t(pb) * x.rsb;
#pragma GCC unroll 8
      for (int r = 0; r < RV; ++r) {
        // Rows r*W .. r*W + W - 1 of op(A), depth pb .. pb + kr - 1, turned into columns.
        reg col[W];
#pragma GCC unroll 16
        for (int l = 0; l < W; ++l) {
          const int row = r * W + l;
          const R *src = a + std::ptrdiff_t(row) * x.rsa + std::ptrdiff_t(pb);
          col[l] = row >= rows ? V::zero() : kr == W ? V::load(src) : V::load_n(src, kr);
        }
        V::transpose(col);
#pragma GCC unroll 16
        for (int q = 0; q < W; ++q) {
          if (q >= kr) break;
#pragma GCC unroll 2
          for (int j = 0; j < NC; ++j)
            acc[r][j] = V::fma(col[q], V::bcast(bp + std::ptrdiff_t(q) * x.rsb + std::ptrdiff_t(j) * x.csb),
                               acc[r][j]);
        }
      }
    }
    // C's rows lie one after another: rows*NC contiguous reals, NC vectors per run of W rows.
    // All of C is read before the first store (a masked store's 64 bytes reach the next vector).
    constexpr int NVc = RV * NC;
    reg sums[NVc], cv[NVc];
    if constexpr (NC == 1) {
#pragma GCC unroll 8
      for (int r = 0; r < RV; ++r) sums[r] = acc[r][0];
    } else {
#pragma GCC unroll 8
      for (int r = 0; r < RV; ++r) V::interleave(acc[r][0], acc[r][1], sums[2 * r], sums[2 * r + 1]);
    }
    R *c = x.c + std::ptrdiff_t(i0) * NC;
    const int reals = rows * NC;
    const reg ar = V::bcast(&x.alpha[0]), br = V::bcast(&x.beta[0]);
#pragma GCC unroll 16
    for (int v = 0; v < NVc; ++v) {
      const int left = reals - v * W;
      if (x.beta_zero || left <= 0) {
        cv[v] = V::zero();
      } else {
        cv[v] = left >= W ? V::load(c + v * W) : V::load_n(c + v * W, left);
        if (!x.beta_one) cv[v] = V::mul(br, cv[v]);
      }
    }
#pragma GCC unroll 16
    for (int v = 0; v < NVc; ++v) {
      const int left = reals - v * W;
      if (left <= 0) break;
      const reg out = V::fma(ar, sums[v], cv[v]);
      if (left >= W) {
        V::store(c + v * W, out);
      } else {
        V::store_n(c + v * W, out, left);
      }
    }
  }

  template <int RV>
  __attribute__((always_inline)) static inline void by_rv(int rv, const ctx &x, std::size_t i0, int rows) {
    if constexpr (RV > 1) {
      if (rv < RV) return by_rv<RV - 1>(rv, x, i0, rows);
    }
    block<RV>(x, i0, rows);
  }

  // The whole product in row runs of at most RVmax vectors, of equal size (as panels() splits).
  template <int RVmax>
  TARN_SMALL_THIN_SECTION static void run(const ctx &x) {
    const std::size_t vectors = (x.m + W - 1) / W;
    const std::size_t runs = (vectors + RVmax - 1) / RVmax;
    const std::size_t base = vectors / runs, extra = vectors - base * runs;
    std::size_t i0 = 0;
    for (std::size_t t = 0; t < runs; ++t) {
      const int rv = int(base + (t < extra ? 1 : 0));
      const std::size_t want = std::size_t(rv) * W;
      const int rows = int(want < x.m - i0 ? want : x.m - i0);
      by_rv<RVmax>(rv, x, i0, rows);
      i0 += std::size_t(rows);
    }
  }
};

// Whether the column tiles take the product: V can transpose, C is full, real, of one column
// stored contiguously or two columns whose rows lie one after another, and op(A)'s rows are
// contiguous.
template <class V>
inline bool small_thin_fits(const tarn::gemm::small_problem<typename V::real> &p) {
  if constexpr (!small_thin_capable<V>::value) {
    return false;
  } else {
    return p.which == tarn::gemm::region::full && p.csa == 1 &&
           ((p.n == 1 && p.rsc == 1) || (p.n == 2 && p.csc == 1 && p.rsc == 2));
  }
}

// The product on the column tiles (out of line: inlined, its frame was set up by every small
// product of the caller, the one-tile ones included, and dgemm n = 2..4 lost 5-10%).
template <class V>
TARN_SMALL_THIN_SECTION __attribute__((noinline)) void small_thin_product(
    const tarn::gemm::small_problem<typename V::real> &p) {
  if constexpr (small_thin_capable<V>::value) {
    // Registers: a block of W columns of op(A) beside the sums (up to 8 vectors of them).
    constexpr int rv1 = V::width >= 16 ? 4 : 8, rv2 = 4;
    if (p.n == 1) {
      small_thin<V, 1>::template run<rv1>(p);
    } else {
      small_thin<V, 2>::template run<rv2>(p);
    }
  }
}

}  // namespace
