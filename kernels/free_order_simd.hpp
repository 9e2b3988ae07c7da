// free_order_simd.hpp: the vector kernels of the free-order orders (free_order.hpp), written
// once over a vector type V that each ISA folder supplies, for contiguous operands. They keep
// the portable kernels' lanes in registers (lane l of a sum is lane l % W of register l / W), add
// the same terms in the same order, and reduce through the same scalar trees
// (free_order_common.hpp), so every result has the portable kernels' bits. No fused
// multiply-add anywhere (the products are rounded on their own, as in the portable code).
//
// V provides: real, reg, width, zero(), load(p), load_n(p, count) (the first count lanes, the
// others zero), store(p, x), store_n(p, x, count), bcast(v), add, sub, mul, abs, max (of two
// non-NaN values), and for complex data swap(x) (exchange the parts of each pair), addsub(a, b)
// (a - b in even lanes, a + b in odd ones) and neg(x); range(lo, hi), the mask of lanes
// [lo, hi), with load_m(p, mask) (the other lanes zero, their memory not touched), store_m(p,
// x, mask) and blend(mask, a, b) (b in the mask's lanes, a elsewhere); narrow(x), the 128-bit
// register of the scalar tree over its lanes (lane l += lane l + h for h = width/2, .., 1, the
// same pairs and operand order) after every step but the last, its lanes 0 and 1 holding the
// sums of the even and of the odd lanes. The double type also has load_widen(p) and
// load_widen_n(p, count): width floats converted to double. x86 types only: the trees end in SSE.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "kernels/free_order_common.hpp"

namespace {

// f(q, offset, count) for register q of each block of L reals over [0, n): count = W for whole
// registers, fewer for the last one (registers past the end are not called: their lanes would
// only add zeros, which leaves a lane sum as it is, since no lane sum is ever -0). The tree that
// follows is the portable one: complex_result and tree over W lanes after whole registers.
template <int L, int W, class F>
__attribute__((always_inline)) inline void blocks(std::size_t n, F f) {
  constexpr int Q = L / W;
  std::size_t e = 0;
  for (; e + L <= n; e += L) {
#pragma GCC unroll 8
    for (int q = 0; q < Q; ++q) f(q, e + std::size_t(q * W), W);
  }
  // The tail, with each register's index a constant (so the sums stay in registers).
  const std::ptrdiff_t rest = std::ptrdiff_t(n - e);
#pragma GCC unroll 16
  for (int q = 0; q < Q; ++q) {
    const std::ptrdiff_t left = rest - q * W;
    if (left >= W) {
      f(q, e + std::size_t(q * W), W);
    } else if (left > 0) {
      f(q, e + std::size_t(q * W), int(left));
    }
  }
}

template <class V>
__attribute__((always_inline)) inline typename V::reg load_part(const typename V::real *p, int count) {
  return count == V::width ? V::load(p) : V::load_n(p, count);
}
template <class V>
__attribute__((always_inline)) inline typename V::reg widen_part(const float *p, int count) {
  return count == V::width ? V::load_widen(p) : V::load_widen_n(p, count);
}

// The tree's steps with h >= W pair whole registers (lane l of register q + h/W goes onto lane
// l of register q); the last register's W lanes then go through the scalar tree. `stop` is 1
// for a full tree, 2 for the complex trees that keep two lanes.
template <class V, int L>
__attribute__((always_inline)) inline typename V::reg fold_registers(typename V::reg *acc) {
  constexpr int W = V::width;
  for (int h = L / 2; h >= W; h /= 2) {
    for (int q = 0; q < h / W; ++q) acc[q] = V::add(acc[q], acc[q + h / W]);
  }
  return acc[0];
}
// The tree's last step (lane 0 + lane 1), and its two lanes before it.
inline float last_step(__m128 c) { return _mm_cvtss_f32(_mm_add_ss(c, _mm_shuffle_ps(c, c, 1))); }
inline double last_step(__m128d c) { return _mm_cvtsd_f64(_mm_add_sd(c, _mm_unpackhi_pd(c, c))); }
inline void two_lanes(__m128 c, float *out) {
  out[0] = _mm_cvtss_f32(c);
  out[1] = _mm_cvtss_f32(_mm_shuffle_ps(c, c, 1));
}
inline void two_lanes(__m128d c, double *out) { _mm_storeu_pd(out, c); }

template <class V, int L>
__attribute__((always_inline)) inline typename V::real lanes_tree(typename V::reg *acc) {
  return last_step(V::narrow(fold_registers<V, L>(acc)));
}
template <class V, int L>
__attribute__((always_inline)) inline cplx<typename V::real> lanes_complex(typename V::reg *p,
                                                                           typename V::reg *q, bool conj) {
  using R = typename V::real;
  R pl[2], ql[2];
  two_lanes(V::narrow(fold_registers<V, L>(p)), pl);
  two_lanes(V::narrow(fold_registers<V, L>(q)), ql);
  return conj ? cplx<R>{pl[0] + pl[1], ql[0] - ql[1]} : cplx<R>{pl[0] - pl[1], ql[0] + ql[1]};
}

template <class V>
struct free_order_vec {
  using R = typename V::real;
  using reg = typename V::reg;
  static constexpr int W = V::width;

  static R dot(std::size_t n, const R *x, const R *y) {
    constexpr int L = sum_lanes<R>;
    reg acc[L / W];
    for (auto &a : acc) a = V::zero();
    blocks<L, W>(n, [&](int q, std::size_t o, int c) {
      acc[q] = V::add(acc[q], V::mul(load_part<V>(x + o, c), load_part<V>(y + o, c)));
    });
    return lanes_tree<V, L>(acc);
  }

  static R asum(std::size_t n, const R *x) {
    constexpr int L = sum_lanes<R>;
    reg acc[L / W];
    for (auto &a : acc) a = V::zero();
    blocks<L, W>(
        n, [&](int q, std::size_t o, int c) { acc[q] = V::add(acc[q], V::abs(load_part<V>(x + o, c))); });
    return lanes_tree<V, L>(acc);
  }

  // n complex elements.
  static void cdot(std::size_t n, const R *x, const R *y, bool conj, R *out) {
    constexpr int L = sum_lanes<R>;
    reg p[L / W], q[L / W];
    for (int r = 0; r < L / W; ++r) p[r] = q[r] = V::zero();
    blocks<L, W>(2 * n, [&](int r, std::size_t o, int c) {
      const reg xv = load_part<V>(x + o, c), yv = load_part<V>(y + o, c);
      p[r] = V::add(p[r], V::mul(xv, yv));
      q[r] = V::add(q[r], V::mul(xv, V::swap(yv)));
    });
    const cplx<R> v = lanes_complex<V, L>(p, q, conj);
    out[0] = v.re;
    out[1] = v.im;
  }

  // Sum of squares and largest magnitude (double data).
  static void sumsq(std::size_t n, const R *x, R *sum, R *amax) {
    constexpr int L = sum_lanes<R>;
    reg acc[L / W], big = V::zero();
    for (auto &a : acc) a = V::zero();
    blocks<L, W>(n, [&](int q, std::size_t o, int c) {
      const reg v = load_part<V>(x + o, c);
      acc[q] = V::add(acc[q], V::mul(v, v));
      big = V::max(big, V::abs(v));
    });
    *sum = lanes_tree<V, L>(acc);
    alignas(64) R b[W];
    V::store(b, big);
    R m = 0;
    for (int l = 0; l < W; ++l) m = b[l] > m ? b[l] : m;
    *amax = m;
  }

  static R sumsq_scaled(std::size_t n, const R *x, R scale) {
    constexpr int L = sum_lanes<R>;
    const reg s = V::bcast(scale);
    reg acc[L / W];
    for (auto &a : acc) a = V::zero();
    blocks<L, W>(n, [&](int q, std::size_t o, int c) {
      const reg v = V::mul(load_part<V>(x + o, c), s);
      acc[q] = V::add(acc[q], V::mul(v, v));
    });
    return lanes_tree<V, L>(acc);
  }

  // Float data summed in double lanes (V is the double type).
  static R dsdot(std::size_t n, const float *x, const float *y) {
    constexpr int L = sum_lanes<double>;
    reg acc[L / W];
    for (auto &a : acc) a = V::zero();
    blocks<L, W>(n, [&](int q, std::size_t o, int c) {
      acc[q] = V::add(acc[q], V::mul(widen_part<V>(x + o, c), widen_part<V>(y + o, c)));
    });
    return lanes_tree<V, L>(acc);
  }
  static R ssumsq(std::size_t n, const float *x) {
    constexpr int L = sum_lanes<double>;
    reg acc[L / W];
    for (auto &a : acc) a = V::zero();
    blocks<L, W>(n, [&](int q, std::size_t o, int c) {
      const reg v = widen_part<V>(x + o, c);
      acc[q] = V::add(acc[q], V::mul(v, v));
    });
    return lanes_tree<V, L>(acc);
  }
};

// The solves for contiguous lines and x (step and incx one element). G: rows whose dots go
// together in the row form (sharing the loads of x).
template <class V, bool Cplx, int G>
struct free_order_solve {
  using R = typename V::real;
  using reg = typename V::reg;
  using T = std::conditional_t<Cplx, cplx<R>, R>;
  static constexpr int W = V::width;
  static constexpr std::ptrdiff_t w = Cplx ? 2 : 1;
  static constexpr int L = row_lanes<R>;
  static constexpr int Q = L / W;

  // Row form: the dots of g rows (rows[] their parts' starts) with x over len elements.
  template <int Gn>
  static void row_dots(const R *const *rows, const R *x, std::size_t len, bool conj, T *out) {
    reg p[Gn][Q], q[Gn][Q];
    for (int g = 0; g < Gn; ++g) {
      for (int r = 0; r < Q; ++r) p[g][r] = q[g][r] = V::zero();
    }
    blocks<L, W>(std::size_t(w) * len, [&](int r, std::size_t o, int c) {
      const reg xv = load_part<V>(x + o, c);
      if constexpr (Cplx) {
        const reg xs = V::swap(xv);
#pragma GCC unroll 4
        for (int g = 0; g < Gn; ++g) {
          const reg a = load_part<V>(rows[g] + o, c);
          p[g][r] = V::add(p[g][r], V::mul(a, xv));
          q[g][r] = V::add(q[g][r], V::mul(a, xs));
        }
      } else {
#pragma GCC unroll 4
        for (int g = 0; g < Gn; ++g) p[g][r] = V::add(p[g][r], V::mul(load_part<V>(rows[g] + o, c), xv));
      }
    });
    for (int g = 0; g < Gn; ++g) {
      if constexpr (Cplx) {
        out[g] = lanes_complex<V, L>(p[g], q[g], conj);
      } else {
        (void)conj;
        out[g] = lanes_tree<V, L>(p[g]);
      }
    }
  }

  static void rows_form(const solve_args<R> &s) {
    const std::size_t n = s.n;
    const bool band = s.k < n - 1;
    T dots[row_block];
    // The dots of the block's rows, their parts [from(i), to(i)) outside the block.
    const auto block_dots = [&](std::size_t i0, std::size_t i1, auto from, auto to) {
      std::size_t i = i0;
      if (!band) {
        // Every row's part starts at the same column: G rows at a time share the loads of x.
        for (; i + G <= i1; i += G) {
          const std::size_t f = from(i), len = to(i) - f;
          if (to(i) <= f) {
            for (int g = 0; g < G; ++g) dots[i - i0 + std::size_t(g)] = tarn::zero<T>();
            continue;
          }
          const R *rows[G];
          for (int g = 0; g < G; ++g) rows[g] = line_of(s.m, i + std::size_t(g)) + std::ptrdiff_t(f) * w;
          row_dots<G>(rows, s.x + std::ptrdiff_t(f) * w, len, s.conj, dots + (i - i0));
        }
      }
      for (; i < i1; ++i) {
        const std::size_t f = from(i), t = to(i);
        if (t <= f) {
          dots[i - i0] = tarn::zero<T>();
          continue;
        }
        const R *row = line_of(s.m, i) + std::ptrdiff_t(f) * w;
        row_dots<1>(&row, s.x + std::ptrdiff_t(f) * w, t - f, s.conj, dots + (i - i0));
      }
    };
    if (s.lower) {
      for (std::size_t i0 = 0; i0 < n; i0 += row_block) {
        const std::size_t i1 = n - i0 < row_block ? n : i0 + row_block;
        block_dots(
            i0, i1, [&](std::size_t i) { return line_first(s, i); }, [&](std::size_t) { return i0; });
        for (std::size_t i = i0; i < i1; ++i) row_finish<T>(s, i, i0, i1, dots[i - i0]);
      }
    } else {
      for (std::size_t i1 = n; i1 > 0;) {
        const std::size_t i0 = i1 > row_block ? i1 - row_block : 0;
        block_dots(
            i0, i1, [&](std::size_t) { return i1; }, [&](std::size_t i) { return line_end(s, i); });
        for (std::size_t i = i1; i-- > i0;) row_finish<T>(s, i, i0, i1, dots[i - i0]);
        i1 = i0;
      }
    }
  }

  // x_i := x_i - M(i, c) x_c for the rows [r0, r1) and the columns cols[0..nc) in that order.
  template <int NC>
  static void update_rows(const R *const *cols, const T *xc, std::size_t r0, std::size_t r1, bool conj,
                          R *x) {
    reg br[NC], bi[NC];
    for (int c = 0; c < NC; ++c) {
      if constexpr (Cplx) {
        br[c] = V::bcast(xc[c].re);
        bi[c] = V::bcast(xc[c].im);
      } else {
        br[c] = V::bcast(xc[c]);
      }
    }
    const std::size_t end = std::size_t(w) * r1;
    for (std::size_t o = std::size_t(w) * r0; o < end; o += W) {
      const int cnt = end - o >= std::size_t(W) ? W : int(end - o);
      reg xv = load_part<V>(x + o, cnt);
#pragma GCC unroll 8
      for (int c = 0; c < NC; ++c) {
        const reg mv = load_part<V>(cols[c] + o, cnt);
        if constexpr (Cplx) {
          const reg p1 = V::mul(mv, br[c]), p2 = V::mul(V::swap(mv), bi[c]);
          xv = V::sub(xv, conj ? V::addsub(p2, V::neg(p1)) : V::addsub(p1, p2));
        } else {
          (void)conj;
          xv = V::sub(xv, V::mul(mv, br[c]));
        }
      }
      if (cnt == W) {
        V::store(x + o, xv);
      } else {
        V::store_n(x + o, xv, cnt);
      }
    }
  }

  // Columns per block: at least eight, and a whole number of vectors of x, so that each block's
  // vectors of x lie where the previous block stored its own (forwarded, not straddled).
  static constexpr std::size_t column_block =
      8 * std::size_t(w) >= std::size_t(W) ? 8 : std::size_t(W) / std::size_t(w);
  // The product of column element vector mv and x_j (br, bi: x_j's parts broadcast), as
  // the scalar code rounds it.
  static reg product(reg mv, reg br, reg bi, bool conj) {
    if constexpr (Cplx) {
      const reg p1 = V::mul(mv, br), p2 = V::mul(V::swap(mv), bi);
      return conj ? V::addsub(p2, V::neg(p1)) : V::addsub(p1, p2);
    } else {
      (void)conj;
      (void)bi;
      return V::mul(mv, br);
    }
  }

  // The block's columns in the solve's order (ascending for lower, descending for upper) and
  // their solved values of x.
  static void block_columns(const solve_args<R> &s, std::size_t j0, const R **cols, T *xc) {
    for (std::size_t q = 0; q < column_block; ++q) {
      const std::size_t j = s.lower ? j0 + q : j0 + column_block - 1 - q;
      cols[q] = line_of(s.m, j);
      xc[q] = get<T>(s.x + std::ptrdiff_t(j) * w);
    }
  }

  // The band's part beside the diagonal block [j0, j0 + B) of the column form (below it for
  // lower, above it for upper): x_i := x_i - M(i, j) x_j for the block's columns j in the
  // solve's order, on the rows each column reaches: k rows beside the block, which the
  // block's first column reaches only in part and its last column wholly (lower; upper the
  // mirror). The vectors of x lie a whole number of vectors from the block's edge; with B a
  // whole number of vectors, the next block loads exactly the vectors this one stored, which
  // the core forwards, and no vector straddles two stores. Lanes a column does not reach are
  // blended back unchanged.
  //
  // Away from the ends of x the shape is the same for every block: the vectors next to the
  // block are reached by all B columns (a plain product, update_rows), the last few in part;
  // the masks of those (shape) are worked out once per solve.
  using mask = decltype(V::range(0, 0));
  static constexpr std::size_t B = column_block;
  static constexpr int max_partial = int(std::size_t(w) * B / std::size_t(W)) + 2;
  struct panel_shape {
    std::size_t full_rows;  // the rows of the vectors every column reaches wholly
    int partial;            // the vectors after them
    std::ptrdiff_t reach;   // reals from the block's edge to the end of the last vector
    mask lanes[max_partial][B];
    bool any[max_partial][B];
  };
  static void shape_of(std::size_t k, bool lower, panel_shape &ps) {
    const std::ptrdiff_t kk = std::ptrdiff_t(k), b = std::ptrdiff_t(B);
    const std::ptrdiff_t vectors = (w * kk + W - 1) / W;
    const std::ptrdiff_t full = w * (kk + 1 - b) > 0 ? w * (kk + 1 - b) / W : 0;
    ps.full_rows = std::size_t(full * W / w);
    ps.partial = int(vectors - full);
    ps.reach = vectors * W;
    for (int p = 0; p < ps.partial; ++p) {
      const std::ptrdiff_t m = full + p;
      for (std::size_t q = 0; q < B; ++q) {
        // Lower: column q reaches the lanes [0, w(q + k + 1 - B) - mW) of vector m (vector m
        // starting mW reals past the block); upper: the lanes [w(B - 1 - q - k) + (m + 1)W, W)
        // (vector m ending mW reals before the block).
        const std::ptrdiff_t qq = std::ptrdiff_t(q);
        const std::ptrdiff_t lo = lower ? 0 : w * (b - 1 - qq - kk) + (m + 1) * W;
        const std::ptrdiff_t hi = lower ? w * (qq + kk + 1 - b) - m * W : W;
        const int l0 = int(lo < 0 ? 0 : lo > W ? W : lo), l1 = int(hi < 0 ? 0 : hi > W ? W : hi);
        ps.lanes[p][q] = V::range(l0, l1);
        ps.any[p][q] = l0 < l1;
      }
    }
  }
  // Whether the block's panel lies inside x (then shape describes it).
  static bool inside(const solve_args<R> &s, std::size_t j0, const panel_shape &ps) {
    return s.lower ? w * std::ptrdiff_t(j0 + B) + ps.reach <= w * std::ptrdiff_t(s.n)
                   : w * std::ptrdiff_t(j0) >= ps.reach;
  }
  static void band_panel(const solve_args<R> &s, std::size_t j0, const panel_shape &ps) {
    const R *cols[B];
    T xc[B];
    block_columns(s, j0, cols, xc);
    if (ps.full_rows > 0) {
      if (s.lower) {
        update_rows<int(B)>(cols, xc, j0 + B, j0 + B + ps.full_rows, s.conj, s.x);
      } else {
        update_rows<int(B)>(cols, xc, j0 - ps.full_rows, j0, s.conj, s.x);
      }
    }
    reg br[B], bi[B];
    for (std::size_t q = 0; q < B; ++q) {
      if constexpr (Cplx) {
        br[q] = V::bcast(xc[q].re);
        bi[q] = V::bcast(xc[q].im);
      } else {
        br[q] = bi[q] = V::bcast(xc[q]);
      }
    }
    const std::ptrdiff_t fr = w * std::ptrdiff_t(ps.full_rows);
    for (int p = 0; p < ps.partial; ++p) {
      const std::ptrdiff_t c =
          s.lower ? w * std::ptrdiff_t(j0 + B) + fr + p * W : w * std::ptrdiff_t(j0) - fr - (p + 1) * W;
      reg xv = V::load(s.x + c);
#pragma GCC unroll 16
      for (std::size_t q = 0; q < B; ++q) {
        if (!ps.any[p][q]) continue;
        const mask m = ps.lanes[p][q];
        xv = V::blend(m, xv, V::sub(xv, product(V::load_m(cols[q] + c, m), br[q], bi[q], s.conj)));
      }
      V::store(s.x + c, xv);
    }
  }
  // The same near the ends of x, column by column (the terms of each x_i in the same order).
  static void band_panel_edge(const solve_args<R> &s, std::size_t j0) {
    const std::ptrdiff_t n = std::ptrdiff_t(s.n), k = std::ptrdiff_t(s.k), rn = w * n;
    const R *cols[B];
    T xc[B];
    block_columns(s, j0, cols, xc);
    for (std::size_t q = 0; q < B; ++q) {
      const std::ptrdiff_t j = std::ptrdiff_t(s.lower ? j0 + q : j0 + B - 1 - q);
      const std::ptrdiff_t r0 = s.lower ? w * std::ptrdiff_t(j0 + B) : w * (j - k > 0 ? j - k : 0);
      const std::ptrdiff_t r1 = s.lower ? w * (j + k + 1 < n ? j + k + 1 : n) : w * std::ptrdiff_t(j0);
      reg br, bi;
      if constexpr (Cplx) {
        br = V::bcast(xc[q].re);
        bi = V::bcast(xc[q].im);
      } else {
        br = bi = V::bcast(xc[q]);
      }
      // Vectors at whole multiples of W from the block's edge, as in band_panel.
      const std::ptrdiff_t edge = s.lower ? r0 : w * std::ptrdiff_t(j0);
      std::ptrdiff_t c = s.lower ? r0 : edge - W;
      for (; s.lower ? c < r1 : c + W > r0; c += s.lower ? W : -W) {
        const auto rows = V::range(int(r0 > c ? r0 - c : 0), int(r1 - c < W ? r1 - c : W));
        const auto mem = V::range(int(c < 0 ? -c : 0), int(rn - c < W ? rn - c : W));
        const reg xv = V::load_m(s.x + c, mem);
        const reg out = V::blend(rows, xv, V::sub(xv, product(V::load_m(cols[q] + c, rows), br, bi, s.conj)));
        V::store_m(s.x + c, out, mem);
      }
    }
  }

  static void columns_form(const solve_args<R> &s) {
    const std::size_t n = s.n;
    const bool band = s.k < n - 1;
    panel_shape ps{};
    if (band && s.k > 0) {
      shape_of(s.k, s.lower, ps);
    }
    // A whole block: its diagonal block, then the rest of its columns' reach (the band's part
    // beside the block, or the dense rows below or above it as one product).
    const auto block = [&](std::size_t j0) {
      if (s.k < B - 1) {
        column_block_diag_fixed<T, B, true>(s, j0);
      } else {
        column_block_diag_fixed<T, B, false>(s, j0);
      }
      if (band) {
        if (s.k == 0) return;
        if (inside(s, j0, ps)) {
          band_panel(s, j0, ps);
        } else {
          band_panel_edge(s, j0);
        }
        return;
      }
      const R *cols[B];
      T xc[B];
      block_columns(s, j0, cols, xc);
      if (s.lower) {
        update_rows<int(B)>(cols, xc, j0 + B, n, s.conj, s.x);
      } else {
        update_rows<int(B)>(cols, xc, 0, j0, s.conj, s.x);
      }
    };
    // The last block (lower) or the first (upper) may be short; nothing lies beyond it.
    if (s.lower) {
      std::size_t j0 = 0;
      for (; j0 + B <= n; j0 += B) block(j0);
      if (j0 < n) column_block_diag<T>(s, j0, n);
    } else {
      std::size_t j1 = n;
      for (; j1 >= B; j1 -= B) block(j1 - B);
      if (j1 > 0) column_block_diag<T>(s, 0, j1);
    }
  }

  static void run(const solve_args<R> &s) {
    if (s.column_form) {
      columns_form(s);
    } else {
      rows_form(s);
    }
  }
};

// The table of an ISA from its float and double types VS and VD; GR, GC: rows whose dots go
// together in the real and in the complex row form.
template <class VS, class VD>
struct simd_kernels {
  using vs = free_order_vec<VS>;
  using vd = free_order_vec<VD>;
  static void dsumsq(std::size_t n, const double *x, double *sum, double *amax) {
    vd::sumsq(n, x, sum, amax);
  }
  static void cdot(std::size_t n, const float *x, const float *y, bool conj, float *out) {
    vs::cdot(n, x, y, conj, out);
  }
  static void zdot(std::size_t n, const double *x, const double *y, bool conj, double *out) {
    vd::cdot(n, x, y, conj, out);
  }
};
// (constexpr: the tables are constant-initialised, ready before any static constructor runs.)
template <class VS, class VD, int GR, int GC>
constexpr tarn::free_order::table simd_table() {
  using k = simd_kernels<VS, VD>;
  return {k::vs::dot,
          k::vd::dot,
          k::vd::dsdot,
          k::cdot,
          k::zdot,
          k::vs::asum,
          k::vd::asum,
          k::vd::ssumsq,
          k::dsumsq,
          k::vd::sumsq_scaled,
          free_order_solve<VS, false, GR>::run,
          free_order_solve<VD, false, GR>::run,
          free_order_solve<VS, true, GC>::run,
          free_order_solve<VD, true, GC>::run};
}

}  // namespace
