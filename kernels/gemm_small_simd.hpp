// gemm_small_simd.hpp: the small-product kernels, written once over the vector abstraction V
// of ukernel_simd.hpp and compiled in each ISA folder (kernels/<isa>/gemm_small_<isa>.cpp).
// A product is cut into column panels of NV vectors and tiles of up to MR rows; each tile keeps
// its sums in registers and reads op(A) and op(B) where they lie: elements of op(A) are
// broadcast from any strides, rows of op(B) are loaded as vectors (masked at the right edge),
// and an op(B) whose rows are not contiguous is copied one panel at a time into a stack block
// first. Conjugation is applied when the sums are combined, the edge tiles of a triangular
// region of C are merged element by element. Everything here has internal linkage (see
// ukernel_simd.hpp).
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "gemm/small_gemm.hpp"
#include "kernels/gemm_small_thin_simd.hpp"

namespace {

using tarn::gemm::region;
using tarn::gemm::small_problem;

enum class small_cover { none, part, all };

// How much of the m x n tile at (i, j) lies in the region (the engine's rule).
inline small_cover small_cover_of(region which, std::size_t i, std::size_t m, std::size_t j, std::size_t n) {
  if (which == region::full) return small_cover::all;
  if (which == region::upper) {
    if (i >= j + n) return small_cover::none;
    return i + m - 1 <= j ? small_cover::all : small_cover::part;
  }
  if (j >= i + m) return small_cover::none;
  return j + n - 1 <= i ? small_cover::all : small_cover::part;
}

inline bool small_in_region(region which, std::size_t i, std::size_t j) {
  return which == region::full || (which == region::upper ? i <= j : i >= j);
}

// The transposing copy of panels of op(B) an ISA has (none: the plain loop): rows<P>(len,
// count, src, si, dst) sets dst[d*P + j] = src[j*si + d] for j < count, d < len, where P is a
// whole number of vectors. With any_count it takes any count <= P (reading only those rows of
// the source, the rest of each panel row zero) and copies complex elements as one double
// (float) or one small_pair (double) each; without, only count = P and real data.
// A complex double element as the unit of a transposing copy.
struct small_pair {
  double v[2];
};

// An ISA may also store a real tile whose rows are C's columns (a C^T computed in place of C):
// store_cols<Rows>(cols, c, ldc, count, update) transposes the tile's Rows x 1-vector column
// `cols` in registers and sets row l < count of C (Rows elements at c + l*ldc) to update(its
// old value, its sums), for tiles of at most cols_rows rows (0: none).
struct small_no_copy {
  static constexpr bool enabled = false, any_count = false;
  static constexpr int cols_rows = 0;
  template <int P, class U>
  static void rows(std::size_t, std::size_t, const U *, std::ptrdiff_t, U *) {}
  template <int Rows, class reg, class R, class F>
  static void store_cols(const reg (&)[Rows], R *, std::ptrdiff_t, int, F) {}
};

template <class V, bool Cplx, int MR, int NV, class Copy = small_no_copy>
struct small_gemm {
  using R = typename V::real;
  using reg = typename V::reg;
  using T = std::conditional_t<Cplx, tarn::cplx<R>, R>;
  static constexpr int W = V::width;
  static constexpr std::ptrdiff_t w = Cplx ? 2 : 1;
  static constexpr int NRR = NV * W;                       // reals across a panel
  static constexpr std::size_t NR = std::size_t(NRR / w);  // elements across a panel

  using ctx = small_problem<T>;

  static reg splat(R v) { return V::bcast(&v); }

  // The tile's sums, combined: vals[i][v] holds the reals of row i, vectors v (complex: the
  // complex sums with the conjugations applied).
  template <int Rows, int NVa, bool Full>
  __attribute__((always_inline)) static inline void sums(const ctx &x, const R *a, const R *b,
                                                         std::ptrdiff_t rsb, int last,
                                                         reg (&vals)[Rows][NVa]) {
    // One chain of multiply-adds per element, in depth order, as the packed kernels run it: an
    // element's bits then do not depend on the shape of the tile or of the product it lies in.
    // (Splitting the depth of small tiles over several accumulator sets hid the FMA latency, but
    // LAPACK computes the same update on differently shaped blocks and compares the results, and
    // its eigenvalue tests then failed on ill-conditioned matrices.)
    const R *ar[Rows];
#pragma GCC unroll 16
    for (int i = 0; i < Rows; ++i) ar[i] = a + std::ptrdiff_t(i) * x.rsa;
    reg accr[1][Rows][NVa], acci[1][Rows][NVa];
#pragma GCC unroll 16
    for (int i = 0; i < Rows; ++i) {
#pragma GCC unroll 4
      for (int v = 0; v < NVa; ++v) {
        accr[0][i][v] = V::zero();
        if constexpr (Cplx) acci[0][i][v] = V::zero();
      }
    }
    std::ptrdiff_t pa = 0;
    for (std::size_t p = 0; p < x.k; ++p, pa += x.csa, b += rsb) {
      reg bv[NVa];
#pragma GCC unroll 4
      for (int v = 0; v < NVa; ++v)
        bv[v] = (Full || v < NVa - 1) ? V::load(b + v * W) : V::load_n(b + v * W, last);
#pragma GCC unroll 16
      for (int i = 0; i < Rows; ++i) {
        const reg re = V::bcast(ar[i] + pa);
        if constexpr (Cplx) {
          const reg im = V::bcast(ar[i] + pa + 1);
#pragma GCC unroll 4
          for (int v = 0; v < NVa; ++v) {
            accr[0][i][v] = V::fma(re, bv[v], accr[0][i][v]);
            acci[0][i][v] = V::fma(im, bv[v], acci[0][i][v]);
          }
        } else {
#pragma GCC unroll 4
          for (int v = 0; v < NVa; ++v) accr[0][i][v] = V::fma(re, bv[v], accr[0][i][v]);
        }
      }
    }
    if constexpr (!Cplx) {
#pragma GCC unroll 16
      for (int i = 0; i < Rows; ++i) {
#pragma GCC unroll 4
        for (int v = 0; v < NVa; ++v) vals[i][v] = accr[0][i][v];
      }
    } else {
      // accr holds (a.re b.re, a.re b.im) pairs, acci (a.im b.re, a.im b.im); with s = swap(acci):
      // a b = (r - s, r + s) by lanes, conj(a) b = (r + s, r - s), a conj(b) and conj(a) conj(b)
      // are the conjugates of the last and the first.
      const reg minus = splat(R(-1));
      alignas(64) R alt[W];
      for (int l = 0; l < W; ++l) alt[l] = (l & 1) ? R(-1) : R(1);
      const reg odd_neg = V::load(alt);
      const bool flip = x.conja != x.conjb;
#pragma GCC unroll 16
      for (int i = 0; i < Rows; ++i) {
#pragma GCC unroll 4
        for (int v = 0; v < NVa; ++v) {
          reg s = V::swap(acci[0][i][v]);
          if (flip) s = V::mul(s, minus);
          reg ab = V::addsub(accr[0][i][v], s);
          if (x.conjb) ab = V::mul(ab, odd_neg);
          vals[i][v] = ab;
        }
      }
    }
  }

  // x * (sr + i si) on (re, im) pairs, the scalar broadcast as vr, vi.
  static reg cmul(reg v, reg vr, reg vi) { return V::fmaddsub(v, vr, V::mul(V::swap(v), vi)); }

  // C := alpha * vals + beta * C on rows of C that are contiguous (rsc in reals). With a masked
  // right edge every load of C comes before the first store: a masked store's 64 bytes span
  // the start of the next row, and a load from there waits until that store has left the core.
  template <int Rows, int NVa, bool Full>
  __attribute__((always_inline)) static inline void store_rows(const ctx &x, reg (&vals)[Rows][NVa], R *c,
                                                               std::ptrdiff_t rsc, int last) {
    const reg ar = splat(x.alpha[0]), br = splat(x.beta[0]);
    const reg ai = splat(x.alpha[1]), bi = splat(x.beta[1]);
    // beta_zero: C's old value is not used at all (a NaN there does not survive); the sum is
    // added to +0, as a C set to zero first would give it.
    const auto update = [&](reg cv, int i, int v) __attribute__((always_inline)) {
      if (x.beta_zero) cv = V::zero();
      if constexpr (Cplx) {
        if (!x.beta_one && !x.beta_zero) cv = cmul(cv, br, bi);
        return V::add(cmul(vals[i][v], ar, ai), cv);
      } else {
        if (!x.beta_one && !x.beta_zero) cv = V::mul(br, cv);
        return V::fma(ar, vals[i][v], cv);
      }
    };
    if constexpr (Full) {
#pragma GCC unroll 16
      for (int i = 0; i < Rows; ++i) {
        R *ci = c + std::ptrdiff_t(i) * rsc;
#pragma GCC unroll 4
        for (int v = 0; v < NVa; ++v) V::store(ci + v * W, update(V::load(ci + v * W), i, v));
      }
    } else {
      reg cv[Rows][NVa];
#pragma GCC unroll 16
      for (int i = 0; i < Rows; ++i) {
        const R *ci = c + std::ptrdiff_t(i) * rsc;
#pragma GCC unroll 4
        for (int v = 0; v < NVa; ++v)
          cv[i][v] = v < NVa - 1 ? V::load(ci + v * W) : V::load_n(ci + v * W, last);
      }
#pragma GCC unroll 16
      for (int i = 0; i < Rows; ++i) {
        R *ci = c + std::ptrdiff_t(i) * rsc;
#pragma GCC unroll 4
        for (int v = 0; v < NVa; ++v) {
          if (v < NVa - 1) {
            V::store(ci + v * W, update(cv[i][v], i, v));
          } else {
            V::store_n(ci + v * W, update(cv[i][v], i, v), last);
          }
        }
      }
    }
  }

  // The same for a real tile whose rows are C's columns (C(i, j) at c + j + i*ldc): each vector
  // of the tile's columns is transposed in registers into rows of C, with the arithmetic of
  // store_rows.
  template <int Rows, int NVa>
  __attribute__((always_inline)) static inline void store_cols(const ctx &x, reg (&vals)[Rows][NVa], R *c,
                                                               std::ptrdiff_t ldc, int last) {
    const reg ar = splat(x.alpha[0]), br = splat(x.beta[0]);
    const auto update = [&](reg cv, reg v) __attribute__((always_inline)) {
      if (x.beta_zero) cv = V::zero();
      if (!x.beta_one && !x.beta_zero) cv = V::mul(br, cv);
      return V::fma(ar, v, cv);
    };
#pragma GCC unroll 4
    for (int v = 0; v < NVa; ++v) {
      reg col[Rows];
#pragma GCC unroll 16
      for (int i = 0; i < Rows; ++i) col[i] = vals[i][v];
      Copy::template store_cols<Rows>(col, c + std::ptrdiff_t(v) * W * ldc, ldc, v < NVa - 1 ? W : last,
                                      update);
    }
  }

  template <int Rows, int NVa, bool Full>
  static void tile(const ctx &x, const R *a, const R *b, std::ptrdiff_t rsb, R *c, std::size_t i0,
                   std::size_t j0, std::size_t nb, small_cover how) {
    const int last = int(std::ptrdiff_t(nb) * w - (NVa - 1) * W);
    reg vals[Rows][NVa];
    sums<Rows, NVa, Full>(x, a, b, rsb, last, vals);
    if (how == small_cover::all && x.csc == w) {
      store_rows<Rows, NVa, Full>(x, vals, c, x.rsc, last);
      return;
    }
    alignas(64) R t[Rows * NRR];
    if (how == small_cover::all) {
      // Strided C: the same arithmetic on a copy of the tile (zero past its columns).
      for (int q = 0; q < Rows * NRR; ++q) t[q] = R(0);
      for (int i = 0; i < Rows; ++i) {
        for (std::size_t j = 0; j < nb; ++j) {
          for (std::ptrdiff_t q = 0; q < w; ++q)
            t[i * NRR + std::ptrdiff_t(j) * w + q] = c[i * x.rsc + std::ptrdiff_t(j) * x.csc + q];
        }
      }
      store_rows<Rows, NVa, Full>(x, vals, t, NRR, last);
      for (int i = 0; i < Rows; ++i) {
        for (std::size_t j = 0; j < nb; ++j) {
          for (std::ptrdiff_t q = 0; q < w; ++q)
            c[i * x.rsc + std::ptrdiff_t(j) * x.csc + q] = t[i * NRR + std::ptrdiff_t(j) * w + q];
        }
      }
      return;
    }
    // A tile across the region's edge: alpha * sums into the scratch tile, then each element
    // inside the region becomes that plus beta * C (the engine's rule for such tiles).
    const reg ar = splat(x.alpha[0]), ai = splat(x.alpha[1]);
    for (int i = 0; i < Rows; ++i) {
      for (int v = 0; v < NVa; ++v) {
        if constexpr (Cplx) {
          V::store(t + i * NRR + v * W, cmul(vals[i][v], ar, ai));
        } else {
          V::store(t + i * NRR + v * W, V::mul(ar, vals[i][v]));
        }
      }
    }
    for (int i = 0; i < Rows; ++i) {
      for (std::size_t j = 0; j < nb; ++j) {
        if (!small_in_region(x.which, i0 + std::size_t(i), j0 + j)) continue;
        R *q = c + i * x.rsc + std::ptrdiff_t(j) * x.csc;
        const R *s = t + i * NRR + std::ptrdiff_t(j) * w;
        if constexpr (Cplx) {
          tarn::cplx<R> old{q[0], q[1]};
          if (x.beta_zero) {
            old = tarn::cplx<R>{R(0), R(0)};
          } else if (!x.beta_one) {
            old = tarn::cplx<R>{x.beta[0], x.beta[1]} * old;
          }
          q[0] = s[0] + old.re;
          q[1] = s[1] + old.im;
        } else {
          q[0] = s[0] + (x.beta_zero ? R(0) : x.beta_one ? q[0] : x.beta[0] * q[0]);
        }
      }
    }
  }

  // A whole tile of a real C^T stored into C (C's rows are the tile's columns): a function of
  // its own, as the transposes inside tile() slowed its other cases (dgemm n = 32 by 15%).
  template <int Rows, int NVa, bool Full>
  static void tile_cols(const ctx &x, const R *a, const R *b, std::ptrdiff_t rsb, R *c, std::size_t nb) {
    const int last = int(std::ptrdiff_t(nb) * w - (NVa - 1) * W);
    reg vals[Rows][NVa];
    sums<Rows, NVa, Full>(x, a, b, rsb, last, vals);
    store_cols<Rows, NVa>(x, vals, c, x.csc, last);
  }

  template <int Rows, int NVa>
  __attribute__((always_inline)) static inline void by_nv(int nva, bool full, const ctx &x, const R *a,
                                                          const R *b, std::ptrdiff_t rsb, R *c,
                                                          std::size_t i0, std::size_t j0, std::size_t nb,
                                                          small_cover how) {
    if constexpr (NVa > 1) {
      if (nva < NVa) return by_nv<Rows, NVa - 1>(nva, full, x, a, b, rsb, c, i0, j0, nb, how);
    }
    if constexpr (!Cplx && Rows <= Copy::cols_rows) {
      if (how == small_cover::all && x.rsc == 1 && x.csc != 1) {
        if (full) return tile_cols<Rows, NVa, true>(x, a, b, rsb, c, nb);
        return tile_cols<Rows, NVa, false>(x, a, b, rsb, c, nb);
      }
    }
    if (full) {
      tile<Rows, NVa, true>(x, a, b, rsb, c, i0, j0, nb, how);
    } else {
      tile<Rows, NVa, false>(x, a, b, rsb, c, i0, j0, nb, how);
    }
  }

  template <int Rows>
  __attribute__((always_inline)) static inline void by_rows(int rows, int nva, bool full, const ctx &x,
                                                            const R *a, const R *b, std::ptrdiff_t rsb, R *c,
                                                            std::size_t i0, std::size_t j0, std::size_t nb,
                                                            small_cover how) {
    if constexpr (Rows > 1) {
      if (rows < Rows) return by_rows<Rows - 1>(rows, nva, full, x, a, b, rsb, c, i0, j0, nb, how);
    }
    by_nv<Rows, NV>(nva, full, x, a, b, rsb, c, i0, j0, nb, how);
  }

  // A whole tile with C's rows contiguous, as a function of its own: the one-tile products
  // (m <= MR, n within one panel) call it straight from run(), through a table by shape, so
  // that they pay for nothing of the panel and tile loops (the smallest products' time is
  // mostly such fixed cost).
  using plain_fn = void (*)(const ctx &, int);
  template <int Rows, int NVa, bool Full>
  static void plain_tile(const ctx &x, int last) {
    reg vals[Rows][NVa];
    sums<Rows, NVa, Full>(x, x.a, x.b, x.rsb, last, vals);
    store_rows<Rows, NVa, Full>(x, vals, x.c, x.rsc, last);
  }
  // (A plain array in a struct of this file's own: a std::array's accessors would be shared,
  // mergeable definitions between the ISA objects in an unoptimised build.)
  struct plain_set {
    plain_fn f[MR * NV * 2];
  };
  template <int... I>
  static constexpr plain_set plain_table(std::integer_sequence<int, I...>) {
    return plain_set{{&plain_tile<I / (2 * NV) + 1, I / 2 % NV + 1, I % 2 == 1>...}};
  }
  // Entry ((rows - 1) * NV + vectors - 1) * 2 + (the last vector full).
  static constexpr plain_set plain_tiles = plain_table(std::make_integer_sequence<int, MR * NV * 2>{});

  static void run(const small_problem<T> &p) {
    if (p.csb == w) {
      if (p.m <= std::size_t(MR) && p.n <= NR && p.csc == w && p.which == region::full) {
        const int reals = int(std::ptrdiff_t(p.n) * w), nva = (reals + W - 1) / W;
        plain_tiles.f[((int(p.m) - 1) * NV + nva - 1) * 2 + (reals == nva * W ? 1 : 0)](
            p, reals - (nva - 1) * W);
        return;
      }
      in_place_panels(p);
    } else {
      copied_panels(p);
    }
  }

  // dst[d*P + j] = src[j*si + d] for P = vecs whole vectors of reals (in units U: a real, or
  // a complex float as one double), j < count, d < len.
  template <class U, int Vecs = NV>
  static void copy_rows(std::size_t vecs, std::size_t len, std::size_t count, const U *src, std::ptrdiff_t si,
                        U *dst) {
    if constexpr (Vecs > 1) {
      if (vecs < std::size_t(Vecs)) return copy_rows<U, Vecs - 1>(vecs, len, count, src, si, dst);
    }
    Copy::template rows<int(Vecs * W * sizeof(R) / sizeof(U))>(len, count, src, si, dst);
  }

  // The product with op(B) read in place (out of run(), whose one-tile case then needs no
  // stack frame).
  __attribute__((noinline)) static void in_place_panels(const small_problem<T> &p) { panels(p, nullptr); }

  // The product with op(B) copied one column panel at a time into a stack block (kept out of
  // run(), whose stack frame stays small for the common case).
  __attribute__((noinline)) static void copied_panels(const small_problem<T> &p) {
    alignas(64) R panel[tarn::gemm::small_max_depth * NRR];
    panels(p, panel);
  }

  // Column panels of op(B) (read in place, or copied to `panel` when it is not null), and the
  // row tiles of each.
  __attribute__((always_inline)) static inline void panels(const small_problem<T> &p, R *panel) {
    // Panels and row tiles of equal size rather than full ones and a thin remainder: a thin
    // tile has too few independent sums to keep the multiply-add units busy.
    constexpr std::size_t per_vector = std::size_t(W / w);
    const std::size_t vectors = (p.n + per_vector - 1) / per_vector;
    const std::size_t n_panels = (vectors + NV - 1) / NV;
    const std::size_t n_tiles = (p.m + MR - 1) / MR;
    // (One division each, and none for a single panel or tile.)
    const std::size_t vec_base = n_panels == 1 ? vectors : vectors / n_panels;
    const std::size_t vec_extra = n_panels == 1 ? 0 : vectors - vec_base * n_panels;
    const std::size_t row_base = n_tiles == 1 ? p.m : p.m / n_tiles;
    const std::size_t row_extra = n_tiles == 1 ? 0 : p.m - row_base * n_tiles;
    for (std::size_t q = 0, j0 = 0; q < n_panels; ++q) {
      const std::size_t vecs = vec_base + (q < vec_extra ? 1 : 0);
      const std::size_t nb = vecs * per_vector < p.n - j0 ? vecs * per_vector : p.n - j0;
      const R *b;
      std::ptrdiff_t rsb;
      if (panel == nullptr) {
        b = p.b + std::ptrdiff_t(j0) * w;
        rsb = p.rsb;
      } else if (Copy::enabled && !Cplx && p.rsb == 1 && (Copy::any_count || (nb * w) % W == 0)) {
        // Rows of op(B) (columns of the panel) with contiguous depth: register transposes, the
        // panel's rows whole vectors long (zero past its nb columns).
        copy_rows<R>(vecs, p.k, nb, p.b + std::ptrdiff_t(j0) * p.csb, p.csb, panel);
        b = panel;
        rsb = std::ptrdiff_t(vecs) * W;
      } else if (Copy::enabled && Copy::any_count && Cplx && sizeof(R) == 4 && p.rsb == 2 && p.csb % 2 == 0) {
        // The same for complex float, an element moved as one double.
        copy_rows<double>(vecs, p.k, nb, reinterpret_cast<const double *>(p.b + std::ptrdiff_t(j0) * p.csb),
                          p.csb / 2, reinterpret_cast<double *>(panel));
        b = panel;
        rsb = std::ptrdiff_t(vecs) * W;
      } else if (Copy::enabled && Copy::any_count && Cplx && sizeof(R) == 8 && p.rsb == 2 && p.csb % 2 == 0) {
        // And complex double, an element moved as one pair.
        copy_rows<small_pair>(vecs, p.k, nb,
                              reinterpret_cast<const small_pair *>(p.b + std::ptrdiff_t(j0) * p.csb),
                              p.csb / 2, reinterpret_cast<small_pair *>(panel));
        b = panel;
        rsb = std::ptrdiff_t(vecs) * W;
      } else {
        for (std::size_t d = 0; d < p.k; ++d) {
          const R *src = p.b + std::ptrdiff_t(d) * p.rsb + std::ptrdiff_t(j0) * p.csb;
          R *dst = panel + d * NRR;
          for (std::size_t j = 0; j < nb; ++j) {
            for (std::ptrdiff_t r = 0; r < w; ++r)
              dst[std::ptrdiff_t(j) * w + r] = src[std::ptrdiff_t(j) * p.csb + r];
          }
        }
        b = panel;
        rsb = NRR;
      }
      const int reals = int(std::ptrdiff_t(nb) * w);
      const int nva = (reals + W - 1) / W;
      const bool full = reals == nva * W;
      std::size_t i0 = 0;
      for (std::size_t t = 0; t < n_tiles; ++t) {
        const std::size_t mb = row_base + (t < row_extra ? 1 : 0);
        const small_cover how = small_cover_of(p.which, i0, mb, j0, nb);
        if (how != small_cover::none) {
          by_rows<MR>(int(mb), nva, full, p, p.a + std::ptrdiff_t(i0) * p.rsa, b, rsb,
                      p.c + std::ptrdiff_t(i0) * p.rsc + std::ptrdiff_t(j0) * p.csc, i0, j0, nb, how);
        }
        i0 += mb;
      }
      j0 += nb;
    }
  }
};

// A real product on the tile family its shape wants: MR rows x NV vectors in general; NVw
// vectors across when C has at most MRw rows (a flat C: more independent sums per tile, 2 x 32
// x 16 went from 0.62 to 0.90 of OpenBLAS); one vector across and up to MRt rows when op(B)
// is at most a vector wide (a tall C: sgemm n = 10 / 12 from 0.79-0.85 / 0.82-0.88 to 1.2 of
// libxsmm with 12 rows; 24 rows ran 64 x 8 x 8 at half the speed, a row pointer each being
// more than the registers). A thin op(B) (less than half a vector wide) beside at least two
// vectors' worth of rows of C is computed down C's columns: every multiply-add then fills a
// whole vector (32 x 2 x 32 used two lanes of eight). One or two columns stored whole go to the
// column tiles (gemm_small_thin_simd.hpp, where V can transpose in registers), the others are
// computed as C^T = op(B)^T op(A)^T, whose rows are as long as C's columns, with op(A)^T
// through the transposing copy. Each element is the same
// chain of multiply-adds in depth order whatever the tile (a b and b a round alike), so its
// bits do not depend on the family.
template <class V, class Copy, int MR, int NV, int MRw, int NVw, int MRt>
__attribute__((always_inline)) inline void small_real_on(const small_problem<typename V::real> &p) {
  if (p.m <= std::size_t(MRw)) return small_gemm<V, false, MRw, NVw, Copy>::run(p);
  if constexpr (MRt > MR) {
    if (p.n <= std::size_t(V::width) && p.m > std::size_t(MR))
      return small_gemm<V, false, MRt, 1, Copy>::run(p);
  }
  small_gemm<V, false, MR, NV, Copy>::run(p);
}

// C^T = op(B)^T op(A)^T (out of small_real(), whose one-tile products then need no frame for
// the turned record).
template <class V, class Copy, int MR, int NV, int MRw, int NVw, int MRt>
__attribute__((noinline)) void small_real_turned(const small_problem<typename V::real> &p) {
  small_problem<typename V::real> q = p;
  q.m = p.n;
  q.n = p.m;
  q.a = p.b;
  q.rsa = p.csb;
  q.csa = p.rsb;
  q.b = p.a;
  q.rsb = p.csa;
  q.csb = p.rsa;
  q.rsc = p.csc;
  q.csc = p.rsc;
  q.which = p.which == region::upper ? region::lower : p.which == region::lower ? region::upper : p.which;
  small_real_on<V, Copy, MR, NV, MRw, NVw, MRt>(q);
}

template <class V, class Copy, int MR, int NV, int MRw, int NVw, int MRt>
void small_real(const small_problem<typename V::real> &p) {
  constexpr std::size_t W = std::size_t(V::width);
  if constexpr (Copy::cols_rows >= MR && Copy::cols_rows >= MRw) {
    // Both operands transposed (op(B)'s depth contiguous, op(A)'s rows of C), C by rows: C^T =
    // op(B)^T op(A)^T reads both in place, with broadcasts from op(B)^T's rows and vectors of
    // op(A)^T's, and its tiles are transposed in registers into C, where op(B) would otherwise
    // be copied panel by panel. (Not when C^T would take the tall tiles, taller than the
    // transposes, nor below 8 x 8, where the copy costs less than the transposes: dgemm 4 x 4 x
    // 4 ran at 0.91 of OpenBLAS turned, 1.0 copied.)
    if (p.rsb == 1 && p.csb != 1 && p.rsa == 1 && p.csc == 1 && p.m >= 8 && p.n >= 8 &&
        (MRt <= Copy::cols_rows || p.m > W || p.n <= std::size_t(MR)))
      return small_real_turned<V, Copy, MR, NV, MRw, NVw, MRt>(p);
  }
  // (op(A)^T is read in place when its rows are contiguous, else copied a panel at a time,
  // which bounds the depth.)
  if (2 * p.n < W && p.m >= 2 * W) {
    // One or two columns of C stored whole: its columns in the vectors, no copy (32 x 2 x 32
    // dgemm / sgemm from 0.5 / 0.6 of OpenBLAS, computed turned, to 1.2 / 1.6).
    if (small_thin_fits<V>(p)) return small_thin_product<V>(p);
    if (p.rsa == 1 || p.k <= tarn::gemm::small_max_depth)
      return small_real_turned<V, Copy, MR, NV, MRw, NVw, MRt>(p);
  }
  small_real_on<V, Copy, MR, NV, MRw, NVw, MRt>(p);
}

}  // namespace
