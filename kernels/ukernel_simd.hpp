// ukernel_simd.hpp: the register-tile micro-kernel bodies, written once over a small vector
// abstraction V that each ISA folder supplies (see kernels/avx2, kernels/avx512). Included only
// by those kernel sources: everything here has internal linkage, so a template compiled with
// one ISA's flags can never be picked by the linker for code that runs on another.
//
// V provides: reg (the register type), width (lanes), zero(), load(p), store(p, x), bcast(p),
// load_n(p, count) / store_n(p, x, count) (the first count < width lanes only, nothing else is
// touched), mul(a, b), fma(a, b, c) = a*b + c, and for complex data swap(x) (exchange the two halves of
// every (re, im) pair), addsub(a, b) (a - b in even lanes, a + b in odd lanes) and
// fmaddsub(a, b, c) (a*b - c in even lanes, a*b + c in odd lanes).
#pragma once

#include <cstddef>
#include <type_traits>

#include "gemm/ukernel.hpp"

namespace {

// The packed panels are read front to back; asking for the lines a fixed number of depth steps
// ahead keeps the B panel streaming from L2 (and a fresh A panel from L3) ahead of the loads.
constexpr int prefetch_steps = 16;
template <int Bytes>
inline void prefetch_ahead(const void *p) {
  const char *q = static_cast<const char *>(p) + prefetch_steps * Bytes;
#pragma GCC unroll 8
  for (int x = 0; x < Bytes; x += 64) __builtin_prefetch(q + x, 0, 3);
}

// A kernel set whose V declares prefetch_next_a = true also asks, at every depth step, for the
// same step of the next A micro-panel (the macro-kernel's next row of tiles, right after this
// one in the packed block). Every tile of a row asks again, but only the first request for a
// line leaves L1: the next panel then arrives from L3 during the current row of tiles instead
// of stalling the first tile of the next row. With the AVX2 tiles (6-12 KiB A micro-panels
// from an A block of several MiB), a row of 48 tiles over an L2-resident B block ran 5-7%
// slower than the same row with A in L2, and 2-4% slower with the requests (asking every
// other step for the 24-byte steps of the single precision panels measured no better).
template <class V, class = void>
struct prefetch_next_a : std::false_type {};
template <class V>
struct prefetch_next_a<V, std::void_t<decltype(V::prefetch_next_a)>>
    : std::bool_constant<V::prefetch_next_a> {};

// A kernel set whose V declares prefetch_b_panel = false leaves the B micro-panel, which it reads
// front to back from the L2-resident block, to the hardware's stream prefetch. With the AVX-512
// double tiles (three lines of B per depth step) the three requests per step only took load
// slots: dgemm n = 1536-2048 ran about 1% faster without them, zgemm the same. The single
// precision tiles keep them: without, sgemm and cgemm n = 1024-2048 measured the same, and one
// run of the rank-64 update (sgemm 2048 x 2048 x 64) slower.
template <class V, class = void>
struct prefetch_b_panel : std::true_type {};
template <class V>
struct prefetch_b_panel<V, std::void_t<decltype(V::prefetch_b_panel)>>
    : std::bool_constant<V::prefetch_b_panel> {};

// A kernel set whose V declares prefetch_next_c = true also asks, with each spread C row (see
// c_rows_ahead), for the same row of the next tile to the right, the one the macro-kernel
// computes next: its lines, often in memory for a large C, then have a whole tile's time to
// arrive rather than part of one, and a row that does not start on a line gets its last line,
// which it shares with that tile, too. dgemm n = 2048 with AVX-512 on operands 16 bytes past a
// line ran 2-3% faster so (on line-aligned ones the same).
template <class V, class = void>
struct prefetch_next_c : std::false_type {};
template <class V>
struct prefetch_next_c<V, std::void_t<decltype(V::prefetch_next_c)>>
    : std::bool_constant<V::prefetch_next_c> {};

// A kernel set whose V declares edge_rows = true computes an edge tile of m < MR rows with a
// body of m rows (on the same MR-row A micro-panel) instead of MR rows whose last sums are
// dropped. The edge row of tiles of an AVX2 product whose height is no multiple of the tile's
// (n = 256 is 42 x 6 + 4 rows, or 85 x 3 + 1) otherwise cost as much as a whole row.
template <class V, class = void>
struct edge_rows : std::false_type {};
template <class V>
struct edge_rows<V, std::void_t<decltype(V::edge_rows)>> : std::bool_constant<V::edge_rows> {};

// The C tile's rows, asked for before the depth loop so that they arrive during it.
template <class R>
inline void prefetch_c(R *c, std::ptrdiff_t rsc, std::ptrdiff_t csc, std::size_t m, int reals) {
  if (csc != 1) return;
  for (std::size_t i = 0; i < m; ++i) {
    for (int x = 0; x < reals; x += 64 / int(sizeof(R)))
      __builtin_prefetch(c + std::ptrdiff_t(i) * rsc + x, 1, 3);
  }
}

// The packed tiles of a dozen or more C lines ask for their rows one at a time, spread over the
// depth loop (row i at step i*k/(m + 2)), so that each arrives during the loop and the last ones
// well before the stores. Asked for all at once before the loop, the lines of such a tile queued
// in front of the panel prefetches: in a macro-kernel over a large C, the double AVX-512 tile (24
// lines) ran 5-8% slower. Smaller tiles (the AVX2 ones, 3-6 lines) ask for theirs before the
// loop, in prefetch_c; but a loop of nothing but prefetches is one GCC 12 may delete (C++ loops
// are assumed to end, and a prefetch has no effect it must keep), and it does: these tiles ask
// for nothing, and the hardware finds C's rows. Requests that stay (read prefetches of the
// tile's rows, of the next tile's, or both) measured level in the AVX2 row kernels. With
// NextTile the spread requests also take the same rows of the tile to the right
// (prefetch_next_c).
template <class R, int Rows, int Reals, bool NextTile = false>
class c_rows_ahead {
 public:
  static constexpr bool spread = Rows * ((Reals * int(sizeof(R)) + 63) / 64) >= 12;
  c_rows_ahead(R *c, std::ptrdiff_t rsc, std::ptrdiff_t csc, std::size_t m, std::size_t k)
      : row_(c),
        rs_(rsc),
        left_(m),
        every_(k / (m + 2) > 0 ? k / (m + 2) : 1),
        at_(csc == 1 && m > 0 ? 0 : never) {
    if constexpr (!spread) prefetch_c(c, rsc, csc, m, Reals);
  }
  // One compare per depth step; the step after the last row (or a strided C) is never reached.
  void step(std::size_t p) {
    if constexpr (spread) {
      if (p != at_) return;
      for (int x = 0; x < Reals; x += 64 / int(sizeof(R))) __builtin_prefetch(row_ + x, 1, 3);
      if constexpr (NextTile) {
        for (int x = 0; x < Reals; x += 64 / int(sizeof(R))) __builtin_prefetch(row_ + Reals + x, 1, 3);
      }
      row_ += rs_;
      at_ = --left_ == 0 ? never : at_ + every_;
    }
  }

 private:
  static constexpr std::size_t never = ~std::size_t(0);
  R *row_;
  std::ptrdiff_t rs_;
  std::size_t left_, every_, at_;
};

// C := alpha * acc + beta * C for the m x n part of a real tile.
template <class V, int MR, int NV>
__attribute__((always_inline)) inline void real_store(typename V::reg (&acc)[MR][NV],
                                                      const typename V::real *alpha,
                                                      const typename V::real *beta, typename V::real *c,
                                                      std::ptrdiff_t rsc, std::ptrdiff_t csc, std::size_t m,
                                                      std::size_t n) {
  using R = typename V::real;
  using reg = typename V::reg;
  constexpr int W = V::width;
  constexpr int NR = NV * W;
  const reg va = V::bcast(alpha);
  const reg vb = V::bcast(beta);
  const bool beta_one = *beta == R(1);
  if (csc == 1) {
    // Rows of C are contiguous: full vectors, and masked ones at the right edge.
#pragma GCC unroll 32
    for (int i = 0; i < MR; ++i) {
      if (std::size_t(i) >= m) break;
      R *ci = c + std::ptrdiff_t(i) * rsc;
#pragma GCC unroll 8
      for (int v = 0; v < NV; ++v) {
        const std::ptrdiff_t left = std::ptrdiff_t(n) - v * W;
        if (left >= W) {
          reg cv = V::load(ci + v * W);
          if (!beta_one) cv = V::mul(vb, cv);
          V::store(ci + v * W, V::fma(va, acc[i][v], cv));
        } else if (left > 0) {
          reg cv = V::load_n(ci + v * W, int(left));
          if (!beta_one) cv = V::mul(vb, cv);
          V::store_n(ci + v * W, V::fma(va, acc[i][v], cv), int(left));
        }
      }
    }
    return;
  }
  // Strided C: the same arithmetic on a copy of the m x n part of C.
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

// Real tile: MR rows, NV vectors per row, on packed B micro-panels of NVP vectors per depth
// step (NR = NVP * width). A tile narrow enough for fewer vectors takes the narrower body: the
// panel's columns past n are zero, and the vectors that would only hold them are not computed.
// real_tile_body is the tile itself, inlined into both the one-tile kernel and the row kernel,
// so that the two compute every element alike.
template <class V, int MR, int NV, int NVP, int MRP = MR>
__attribute__((always_inline)) inline void real_tile_body(std::size_t k, const typename V::real *alpha,
                                                          const typename V::real *a,
                                                          const typename V::real *b,
                                                          const typename V::real *beta, typename V::real *c,
                                                          std::ptrdiff_t rsc, std::ptrdiff_t csc,
                                                          std::size_t m, std::size_t n) {
  using R = typename V::real;
  using reg = typename V::reg;
  constexpr int W = V::width;
  constexpr int NR = NVP * W;
  c_rows_ahead<R, MR, NR, prefetch_next_c<V>::value> c_rows(c, rsc, csc, m, k);
  reg acc[MR][NV];
#pragma GCC unroll 32
  for (int i = 0; i < MR; ++i) {
#pragma GCC unroll 8
    for (int v = 0; v < NV; ++v) acc[i][v] = V::zero();
  }
  for (std::size_t p = 0; p < k; ++p) {
    c_rows.step(p);
    prefetch_ahead<MRP *int(sizeof(R))>(a);
    if constexpr (prefetch_b_panel<V>::value) prefetch_ahead<NR *int(sizeof(R))>(b);
    if constexpr (prefetch_next_a<V>::value) __builtin_prefetch(a + MRP * k, 0, 3);
    reg bv[NV];
#pragma GCC unroll 8
    for (int v = 0; v < NV; ++v) bv[v] = V::load(b + v * W);
#pragma GCC unroll 32
    for (int i = 0; i < MR; ++i) {
      const reg ai = V::bcast(a + i);
#pragma GCC unroll 8
      for (int v = 0; v < NV; ++v) acc[i][v] = V::fma(ai, bv[v], acc[i][v]);
    }
    a += MRP;
    b += NR;
  }

  real_store<V, MR, NV>(acc, alpha, beta, c, rsc, csc, m, n);
}

// MRP: the rows of the packed A micro-panel (MR: the rows computed, fewer for an edge tile
// with edge_rows).
template <class V, int MR, int NV, int NVP = NV, int MRP = MR>
void real_tile(std::size_t k, const typename V::real *alpha, const typename V::real *a,
               const typename V::real *b, const typename V::real *beta, typename V::real *c,
               std::ptrdiff_t rsc, std::ptrdiff_t csc, std::size_t m, std::size_t n) {
  if constexpr (NV > 1) {
    if (n <= std::size_t((NV - 1) * V::width))
      return real_tile<V, MR, NV - 1, NVP, MRP>(k, alpha, a, b, beta, c, rsc, csc, m, n);
  }
  if constexpr (edge_rows<V>::value && MR > 1) {
    if (m < std::size_t(MR))
      return real_tile<V, MR - 1, NV, NVP, MRP>(k, alpha, a, b, beta, c, rsc, csc, m, n);
  }
  real_tile_body<V, MR, NV, NVP, MRP>(k, alpha, a, b, beta, c, rsc, csc, m, n);
}

// A row of whole tiles (row_fn): the tile body with the shape fixed (m = MR, n = NR, C by
// rows), so its stores take no masks or edge tests, and one call for the row.
template <class V, int MR, int NV>
void real_row(std::size_t k, std::size_t tiles, const typename V::real *alpha, const typename V::real *a,
              const typename V::real *b, const typename V::real *beta, typename V::real *c,
              std::ptrdiff_t rsc) {
  constexpr std::size_t NR = std::size_t(NV * V::width);
  for (std::size_t t = 0; t < tiles; ++t) {
    real_tile_body<V, MR, NV, NV>(k, alpha, a, b, beta, c, rsc, 1, MR, NR);
    b += NR * k;
    c += NR;
  }
}

// Real tile on unpacked operands (the small-product path): a(i, p) at a[i*rsa + p*csa],
// b(p, j) at b[p*rsb + j]. Only the m x n part is read: rows of A past m read row 0 again
// (their sums are dropped), and the columns of B past n are masked off.
template <class V, int MR, int NV, bool FullWidth>
void real_tile_direct_body(std::size_t k, const typename V::real *alpha, const typename V::real *a,
                           std::ptrdiff_t rsa, std::ptrdiff_t csa, const typename V::real *b,
                           std::ptrdiff_t rsb, const typename V::real *beta, typename V::real *c,
                           std::ptrdiff_t rsc, std::size_t m, std::size_t n) {
  using R = typename V::real;
  using reg = typename V::reg;
  constexpr int W = V::width;
  prefetch_c(c, rsc, 1, m, NV * W);
  const R *ar[MR];
#pragma GCC unroll 32
  for (int i = 0; i < MR; ++i) ar[i] = a + (std::size_t(i) < m ? std::ptrdiff_t(i) * rsa : 0);
  int cnt[NV];
#pragma GCC unroll 8
  for (int v = 0; v < NV; ++v) {
    const std::ptrdiff_t left = std::ptrdiff_t(n) - v * W;
    cnt[v] = left >= W ? W : left > 0 ? int(left) : 0;
  }
  reg acc[MR][NV];
#pragma GCC unroll 32
  for (int i = 0; i < MR; ++i) {
#pragma GCC unroll 8
    for (int v = 0; v < NV; ++v) acc[i][v] = V::zero();
  }
  std::ptrdiff_t pa = 0;
  for (std::size_t p = 0; p < k; ++p, pa += csa, b += rsb) {
    reg bv[NV];
#pragma GCC unroll 8
    for (int v = 0; v < NV; ++v) {
      if (FullWidth) {
        bv[v] = V::load(b + v * W);
      } else {
        bv[v] = cnt[v] == 0 ? V::zero() : V::load_n(b + v * W, cnt[v]);
      }
    }
#pragma GCC unroll 32
    for (int i = 0; i < MR; ++i) {
      const reg ai = V::bcast(ar[i] + pa);
#pragma GCC unroll 8
      for (int v = 0; v < NV; ++v) acc[i][v] = V::fma(ai, bv[v], acc[i][v]);
    }
  }
  real_store<V, MR, NV>(acc, alpha, beta, c, rsc, 1, m, n);
}

template <class V, int MR, int NV>
void real_tile_direct(std::size_t k, const typename V::real *alpha, const typename V::real *a,
                      std::ptrdiff_t rsa, std::ptrdiff_t csa, const typename V::real *b, std::ptrdiff_t rsb,
                      const typename V::real *beta, typename V::real *c, std::ptrdiff_t rsc, std::size_t m,
                      std::size_t n) {
  // A narrow edge tile computes only the vectors that hold its columns.
  if constexpr (NV > 1) {
    if (n <= std::size_t((NV - 1) * V::width))
      return real_tile_direct<V, MR, NV - 1>(k, alpha, a, rsa, csa, b, rsb, beta, c, rsc, m, n);
  }
  if (n == std::size_t(NV * V::width)) {
    real_tile_direct_body<V, MR, NV, true>(k, alpha, a, rsa, csa, b, rsb, beta, c, rsc, m, n);
  } else {
    real_tile_direct_body<V, MR, NV, false>(k, alpha, a, rsa, csa, b, rsb, beta, c, rsc, m, n);
  }
}

// x * s for a complex scalar s = (sr, si) broadcast as vr, vi: (x.re sr - x.im si, x.im sr + x.re si).
template <class V>
inline typename V::reg cmul(typename V::reg x, typename V::reg vr, typename V::reg vi) {
  return V::fmaddsub(x, vr, V::mul(V::swap(x), vi));
}

// C := alpha * (accr + i acci combined) + beta * C for the m x n part of a complex tile.
template <class V, int MR, int NV>
__attribute__((always_inline)) inline void complex_store(typename V::reg (&accr)[MR][NV],
                                                         typename V::reg (&acci)[MR][NV],
                                                         const typename V::real *alpha,
                                                         const typename V::real *beta, typename V::real *c,
                                                         std::ptrdiff_t rsc, std::ptrdiff_t csc,
                                                         std::size_t m, std::size_t n) {
  using R = typename V::real;
  using reg = typename V::reg;
  constexpr int W = V::width;
  constexpr int NRR = NV * W;
  const reg ar = V::bcast(alpha), ai = V::bcast(alpha + 1);
  const reg br = V::bcast(beta), bi = V::bcast(beta + 1);
  const bool beta_one = beta[0] == R(1) && beta[1] == R(0);
  // One row of the tile into `row` (the first `reals` reals of it; a full row is NRR).
  auto combine = [&](R *row, int i, std::ptrdiff_t reals) {
#pragma GCC unroll 8
    for (int v = 0; v < NV; ++v) {
      const std::ptrdiff_t left = reals - v * W;
      if (left <= 0) break;
      const reg ab = V::addsub(accr[i][v], V::swap(acci[i][v]));
      reg cv = left >= W ? V::load(row + v * W) : V::load_n(row + v * W, int(left));
      if (!beta_one) cv = cmul<V>(cv, br, bi);
      cv = V::add(cmul<V>(ab, ar, ai), cv);
      if (left >= W) {
        V::store(row + v * W, cv);
      } else {
        V::store_n(row + v * W, cv, int(left));
      }
    }
  };
  if (csc == 1) {
#pragma GCC unroll 32
    for (int i = 0; i < MR; ++i) {
      if (std::size_t(i) >= m) break;
      combine(c + 2 * std::ptrdiff_t(i) * rsc, i, 2 * std::ptrdiff_t(n));
    }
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
  for (int i = 0; i < MR; ++i) combine(t + i * NRR, i, NRR);
  for (std::size_t i = 0; i < m; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      R *q = c + 2 * (std::ptrdiff_t(i) * rsc + std::ptrdiff_t(j) * csc);
      q[0] = t[i * NRR + 2 * j];
      q[1] = t[i * NRR + 2 * j + 1];
    }
  }
}

// Complex tile: MR rows, NV vectors per row, on packed B micro-panels of NVP vectors (NR =
// NVP * width / 2 complex elements); narrow tiles as in real_tile. Two sets of accumulators
// take a.re * b and a.im * b; one addsub with the swapped second set forms the complex
// products at the end.
template <class V, int MR, int NV, int NVP, int MRP = MR>
__attribute__((always_inline)) inline void complex_tile_body(
    std::size_t k, const typename V::real *alpha, const typename V::real *a, const typename V::real *b,
    const typename V::real *beta, typename V::real *c, std::ptrdiff_t rsc, std::ptrdiff_t csc, std::size_t m,
    std::size_t n) {
  using R = typename V::real;
  using reg = typename V::reg;
  constexpr int W = V::width;
  constexpr int NRR = NV * W;   // reals per tile row
  constexpr int NRP = NVP * W;  // reals per packed depth step
  c_rows_ahead<R, MR, NRR, prefetch_next_c<V>::value> c_rows(c, 2 * rsc, csc, m, k);
  reg accr[MR][NV], acci[MR][NV];
#pragma GCC unroll 32
  for (int i = 0; i < MR; ++i) {
#pragma GCC unroll 8
    for (int v = 0; v < NV; ++v) accr[i][v] = acci[i][v] = V::zero();
  }
  for (std::size_t p = 0; p < k; ++p) {
    c_rows.step(p);
    prefetch_ahead<2 * MRP *int(sizeof(R))>(a);
    if constexpr (prefetch_b_panel<V>::value) prefetch_ahead<NRP *int(sizeof(R))>(b);
    if constexpr (prefetch_next_a<V>::value) __builtin_prefetch(a + 2 * MRP * k, 0, 3);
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
    a += 2 * MRP;
    b += NRP;
  }

  complex_store<V, MR, NV>(accr, acci, alpha, beta, c, rsc, csc, m, n);
}

template <class V, int MR, int NV, int NVP = NV, int MRP = MR>
void complex_tile(std::size_t k, const typename V::real *alpha, const typename V::real *a,
                  const typename V::real *b, const typename V::real *beta, typename V::real *c,
                  std::ptrdiff_t rsc, std::ptrdiff_t csc, std::size_t m, std::size_t n) {
  if constexpr (NV > 1) {
    if (2 * n <= std::size_t((NV - 1) * V::width))
      return complex_tile<V, MR, NV - 1, NVP, MRP>(k, alpha, a, b, beta, c, rsc, csc, m, n);
  }
  if constexpr (edge_rows<V>::value && MR > 1) {
    if (m < std::size_t(MR))
      return complex_tile<V, MR - 1, NV, NVP, MRP>(k, alpha, a, b, beta, c, rsc, csc, m, n);
  }
  complex_tile_body<V, MR, NV, NVP, MRP>(k, alpha, a, b, beta, c, rsc, csc, m, n);
}

// A row of whole complex tiles (row_fn), as real_row; offsets in reals.
template <class V, int MR, int NV>
void complex_row(std::size_t k, std::size_t tiles, const typename V::real *alpha, const typename V::real *a,
                 const typename V::real *b, const typename V::real *beta, typename V::real *c,
                 std::ptrdiff_t rsc) {
  constexpr std::size_t NRR = std::size_t(NV * V::width);
  for (std::size_t t = 0; t < tiles; ++t) {
    complex_tile_body<V, MR, NV, NV>(k, alpha, a, b, beta, c, rsc, 1, MR, NRR / 2);
    b += NRR * k;
    c += NRR;
  }
}

// Complex tile on unpacked operands, as real_tile_direct (element offsets in complex units).
template <class V, int MR, int NV, bool FullWidth>
void complex_tile_direct_body(std::size_t k, const typename V::real *alpha, const typename V::real *a,
                              std::ptrdiff_t rsa, std::ptrdiff_t csa, const typename V::real *b,
                              std::ptrdiff_t rsb, const typename V::real *beta, typename V::real *c,
                              std::ptrdiff_t rsc, std::size_t m, std::size_t n) {
  using R = typename V::real;
  using reg = typename V::reg;
  constexpr int W = V::width;
  prefetch_c(c, 2 * rsc, 1, m, NV * W);
  const R *arow[MR];
#pragma GCC unroll 32
  for (int i = 0; i < MR; ++i) arow[i] = a + 2 * (std::size_t(i) < m ? std::ptrdiff_t(i) * rsa : 0);
  int cnt[NV];
#pragma GCC unroll 8
  for (int v = 0; v < NV; ++v) {
    const std::ptrdiff_t left = 2 * std::ptrdiff_t(n) - v * W;
    cnt[v] = left >= W ? W : left > 0 ? int(left) : 0;
  }
  reg accr[MR][NV], acci[MR][NV];
#pragma GCC unroll 32
  for (int i = 0; i < MR; ++i) {
#pragma GCC unroll 8
    for (int v = 0; v < NV; ++v) accr[i][v] = acci[i][v] = V::zero();
  }
  std::ptrdiff_t pa = 0;
  for (std::size_t p = 0; p < k; ++p, pa += 2 * csa, b += 2 * rsb) {
    reg bv[NV];
#pragma GCC unroll 8
    for (int v = 0; v < NV; ++v) {
      if (FullWidth) {
        bv[v] = V::load(b + v * W);
      } else {
        bv[v] = cnt[v] == 0 ? V::zero() : V::load_n(b + v * W, cnt[v]);
      }
    }
#pragma GCC unroll 32
    for (int i = 0; i < MR; ++i) {
      const reg ar = V::bcast(arow[i] + pa);
      const reg ai = V::bcast(arow[i] + pa + 1);
#pragma GCC unroll 8
      for (int v = 0; v < NV; ++v) {
        accr[i][v] = V::fma(ar, bv[v], accr[i][v]);
        acci[i][v] = V::fma(ai, bv[v], acci[i][v]);
      }
    }
  }
  complex_store<V, MR, NV>(accr, acci, alpha, beta, c, rsc, 1, m, n);
}

template <class V, int MR, int NV>
void complex_tile_direct(std::size_t k, const typename V::real *alpha, const typename V::real *a,
                         std::ptrdiff_t rsa, std::ptrdiff_t csa, const typename V::real *b,
                         std::ptrdiff_t rsb, const typename V::real *beta, typename V::real *c,
                         std::ptrdiff_t rsc, std::size_t m, std::size_t n) {
  if constexpr (NV > 1) {
    if (2 * n <= std::size_t((NV - 1) * V::width))
      return complex_tile_direct<V, MR, NV - 1>(k, alpha, a, rsa, csa, b, rsb, beta, c, rsc, m, n);
  }
  if (2 * n == std::size_t(NV * V::width)) {
    complex_tile_direct_body<V, MR, NV, true>(k, alpha, a, rsa, csa, b, rsb, beta, c, rsc, m, n);
  } else {
    complex_tile_direct_body<V, MR, NV, false>(k, alpha, a, rsa, csa, b, rsb, beta, c, rsc, m, n);
  }
}

}  // namespace
