// ukernel_simd.hpp: the register-tile micro-kernel bodies, written once over a small vector
// abstraction V that each ISA folder supplies (see kernels/avx2, kernels/avx512). Included only
// by those kernel sources: everything here has internal linkage, so a template compiled with
// one ISA's flags can never be picked by the linker for code that runs on another.
//
// V provides: reg (the register type), width (lanes), zero(), load(p), store(p, x), bcast(p),
// mul(a, b), fma(a, b, c) = a*b + c, and for complex data swap(x) (exchange the two halves of
// every (re, im) pair), addsub(a, b) (a - b in even lanes, a + b in odd lanes) and
// fmaddsub(a, b, c) (a*b - c in even lanes, a*b + c in odd lanes).
#pragma once

#include <cstddef>

#include "gemm/ukernel.hpp"

namespace {

// Real tile: MR rows, NV vectors per row (NR = NV * width).
template <class V, int MR, int NV>
void real_tile(std::size_t k, const typename V::real *alpha, const typename V::real *a,
               const typename V::real *b, const typename V::real *beta, typename V::real *c,
               std::ptrdiff_t rsc, std::ptrdiff_t csc, std::size_t m, std::size_t n) {
  using R = typename V::real;
  using reg = typename V::reg;
  constexpr int W = V::width;
  constexpr int NR = NV * W;
  reg acc[MR][NV];
#pragma GCC unroll 32
  for (int i = 0; i < MR; ++i) {
#pragma GCC unroll 8
    for (int v = 0; v < NV; ++v) acc[i][v] = V::zero();
  }
  for (std::size_t p = 0; p < k; ++p) {
    reg bv[NV];
#pragma GCC unroll 8
    for (int v = 0; v < NV; ++v) bv[v] = V::load(b + v * W);
#pragma GCC unroll 32
    for (int i = 0; i < MR; ++i) {
      const reg ai = V::bcast(a + i);
#pragma GCC unroll 8
      for (int v = 0; v < NV; ++v) acc[i][v] = V::fma(ai, bv[v], acc[i][v]);
    }
    a += MR;
    b += NR;
  }

  const reg va = V::bcast(alpha);
  const reg vb = V::bcast(beta);
  const bool beta_one = *beta == R(1);
  if (m == std::size_t(MR) && n == std::size_t(NR) && csc == 1) {
#pragma GCC unroll 32
    for (int i = 0; i < MR; ++i) {
      R *ci = c + std::ptrdiff_t(i) * rsc;
#pragma GCC unroll 8
      for (int v = 0; v < NV; ++v) {
        reg cv = V::load(ci + v * W);
        if (!beta_one) cv = V::mul(vb, cv);
        V::store(ci + v * W, V::fma(va, acc[i][v], cv));
      }
    }
    return;
  }
  // Edge tile or strided C: the same arithmetic on a copy of the m x n part of C.
  alignas(64) R t[MR * NR];
  for (int x = 0; x < MR * NR; ++x) t[x] = R(0);
  for (std::size_t i = 0; i < m; ++i) {
    for (std::size_t j = 0; j < n; ++j) t[i * NR + j] = c[std::ptrdiff_t(i) * rsc + std::ptrdiff_t(j) * csc];
  }
#pragma GCC unroll 32
  for (int i = 0; i < MR; ++i) {
#pragma GCC unroll 8
    for (int v = 0; v < NV; ++v) {
      reg cv = V::load(t + i * NR + v * W);
      if (!beta_one) cv = V::mul(vb, cv);
      V::store(t + i * NR + v * W, V::fma(va, acc[i][v], cv));
    }
  }
  for (std::size_t i = 0; i < m; ++i) {
    for (std::size_t j = 0; j < n; ++j) c[std::ptrdiff_t(i) * rsc + std::ptrdiff_t(j) * csc] = t[i * NR + j];
  }
}

// x * s for a complex scalar s = (sr, si) broadcast as vr, vi: (x.re sr - x.im si, x.im sr + x.re si).
template <class V>
inline typename V::reg cmul(typename V::reg x, typename V::reg vr, typename V::reg vi) {
  return V::fmaddsub(x, vr, V::mul(V::swap(x), vi));
}

// Complex tile: MR rows, NV vectors per row (NR = NV * width / 2 complex elements). Two sets of
// accumulators take a.re * b and a.im * b; one addsub with the swapped second set forms the
// complex products at the end.
template <class V, int MR, int NV>
void complex_tile(std::size_t k, const typename V::real *alpha, const typename V::real *a,
                  const typename V::real *b, const typename V::real *beta, typename V::real *c,
                  std::ptrdiff_t rsc, std::ptrdiff_t csc, std::size_t m, std::size_t n) {
  using R = typename V::real;
  using reg = typename V::reg;
  constexpr int W = V::width;
  constexpr int NRR = NV * W;  // reals per tile row
  constexpr int NR = NRR / 2;  // complex elements per tile row
  reg accr[MR][NV], acci[MR][NV];
#pragma GCC unroll 32
  for (int i = 0; i < MR; ++i) {
#pragma GCC unroll 8
    for (int v = 0; v < NV; ++v) accr[i][v] = acci[i][v] = V::zero();
  }
  for (std::size_t p = 0; p < k; ++p) {
    reg bv[NV];
#pragma GCC unroll 8
    for (int v = 0; v < NV; ++v) bv[v] = V::load(b + v * W);
#pragma GCC unroll 32
    for (int i = 0; i < MR; ++i) {
      const reg ar = V::bcast(a + 2 * i);
      const reg ai = V::bcast(a + 2 * i + 1);
#pragma GCC unroll 8
      for (int v = 0; v < NV; ++v) {
        accr[i][v] = V::fma(ar, bv[v], accr[i][v]);
        acci[i][v] = V::fma(ai, bv[v], acci[i][v]);
      }
    }
    a += 2 * MR;
    b += NRR;
  }

  const reg ar = V::bcast(alpha), ai = V::bcast(alpha + 1);
  const reg br = V::bcast(beta), bi = V::bcast(beta + 1);
  const bool beta_one = beta[0] == R(1) && beta[1] == R(0);
  auto combine = [&](R *row, int i) {
#pragma GCC unroll 8
    for (int v = 0; v < NV; ++v) {
      const reg ab = V::addsub(accr[i][v], V::swap(acci[i][v]));
      reg cv = V::load(row + v * W);
      if (!beta_one) cv = cmul<V>(cv, br, bi);
      V::store(row + v * W, V::add(cmul<V>(ab, ar, ai), cv));
    }
  };
  if (m == std::size_t(MR) && n == std::size_t(NR) && csc == 1) {
#pragma GCC unroll 32
    for (int i = 0; i < MR; ++i) combine(c + 2 * std::ptrdiff_t(i) * rsc, i);
    return;
  }
  alignas(64) R t[MR * NRR];
  for (int x = 0; x < MR * NRR; ++x) t[x] = R(0);
  for (std::size_t i = 0; i < m; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      const R *q = c + 2 * (std::ptrdiff_t(i) * rsc + std::ptrdiff_t(j) * csc);
      t[i * NRR + 2 * j] = q[0];
      t[i * NRR + 2 * j + 1] = q[1];
    }
  }
#pragma GCC unroll 32
  for (int i = 0; i < MR; ++i) combine(t + i * NRR, i);
  for (std::size_t i = 0; i < m; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      R *q = c + 2 * (std::ptrdiff_t(i) * rsc + std::ptrdiff_t(j) * csc);
      q[0] = t[i * NRR + 2 * j];
      q[1] = t[i * NRR + 2 * j + 1];
    }
  }
}

}  // namespace
