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
// (a - b in even lanes, a + b in odd ones) and neg(x); shift_down(x, s) (lane l := lane l + s,
// the top s lanes zero, 0 < s < width); range(lo, hi), the mask of lanes
// [lo, hi), with load_m(p, mask) (the other lanes zero, their memory not touched), store_m(p,
// x, mask) and blend(mask, a, b) (b in the mask's lanes, a elsewhere); narrow(x), the 128-bit
// register of the scalar tree over its lanes (lane l += lane l + h for h = width/2, .., 1, the
// same pairs and operand order) after every step but the last, its lanes 0 and 1 holding the
// sums of the even and of the odd lanes. The double type also has load_widen(p) and
// load_widen_n(p, count) and load_widen_m(p, lo, hi) (the floats of lanes [lo, hi), the others
// zero): width floats converted to double. x86 types only: the trees end in SSE.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "kernels/free_order_common.hpp"

namespace {

// Whether the lanes [lo, hi) of W elements of `size` bytes from p lie in the pages of the whole
// W. A masked load or store whose masked-off lanes reach into a page none of its lanes in use
// touch (past the end of an array, where the next page may not be mapped) takes a microcode
// assist on AMD cores: some hundreds of cycles, more than a whole call at n = 1000. Such a
// load or store goes through a copy on the stack instead.
inline bool lanes_share_pages(const void *p, std::size_t size, int w, int lo, int hi) {
  const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(p);
  const auto page = [](std::uintptr_t v) { return v >> 12; };
  return page(a) == page(a + std::size_t(lo) * size) &&
         page(a + std::size_t(w) * size - 1) == page(a + std::size_t(hi) * size - 1);
}

// The lanes [lo, hi) of the W from p (hi > lo), the others zero; no memory outside the lanes
// in use is read or written (store_lanes leaves the other lanes' memory as it is).
template <class V>
__attribute__((always_inline)) inline typename V::reg load_lanes(const typename V::real *p, int lo, int hi) {
  using R = typename V::real;
  if (lo == 0 && hi == V::width) return V::load(p);
  if (lanes_share_pages(p, sizeof(R), V::width, lo, hi)) return V::load_m(p, V::range(lo, hi));
  alignas(64) R t[V::width] = {};
  for (int l = lo; l < hi; ++l) t[l] = p[l];
  return V::load(t);
}
template <class V>
__attribute__((always_inline)) inline void store_lanes(typename V::real *p, typename V::reg x, int lo,
                                                       int hi) {
  using R = typename V::real;
  if (lo == 0 && hi == V::width) return V::store(p, x);
  if (lanes_share_pages(p, sizeof(R), V::width, lo, hi)) return V::store_m(p, x, V::range(lo, hi));
  alignas(64) R t[V::width];
  V::store(t, x);
  for (int l = lo; l < hi; ++l) p[l] = t[l];
}
// The first count lanes (0 <= count <= W).
template <class V>
__attribute__((always_inline)) inline typename V::reg load_part(const typename V::real *p, int count) {
  if (count == V::width) return V::load(p);
  if (count <= 0) return V::zero();
  if (lanes_share_pages(p, sizeof(typename V::real), V::width, 0, count)) return V::load_n(p, count);
  return load_lanes<V>(p, 0, count);
}
template <class V>
__attribute__((always_inline)) inline void store_part(typename V::real *p, typename V::reg x, int count) {
  if (count == V::width) return V::store(p, x);
  if (lanes_share_pages(p, sizeof(typename V::real), V::width, 0, count)) return V::store_n(p, x, count);
  store_lanes<V>(p, x, 0, count);
}
// W floats widened to W doubles (V the double type).
template <class V>
__attribute__((always_inline)) inline typename V::reg widen_part(const float *p, int count) {
  if (count == V::width) return V::load_widen(p);
  if (count <= 0) return V::zero();
  if (lanes_share_pages(p, sizeof(float), V::width, 0, count)) return V::load_widen_n(p, count);
  alignas(64) float t[V::width] = {};
  for (int l = 0; l < count; ++l) t[l] = p[l];
  return V::load_widen(t);
}

// f(std::integral_constant<int, i>) for i = 0, .., N - 1.
template <int... I, class F>
__attribute__((always_inline)) inline void each_of(std::integer_sequence<int, I...>, F f) {
  (f(std::integral_constant<int, I>{}), ...);
}
template <int N, class F>
__attribute__((always_inline)) inline void each(F f) {
  each_of(std::make_integer_sequence<int, N>{}, f);
}
// The index an integral constant stands for (read without its conversion operator, which an
// unoptimised build emits as a mergeable definition shared with other objects).
template <int i>
constexpr int index_of(std::integral_constant<int, i>) {
  return i;
}

// K operand pointers (std::array's operator[] would likewise be a mergeable definition).
template <class P, std::size_t K>
struct pointers {
  const P *p[K];
  const P *&operator[](std::size_t i) { return p[i]; }
  const P *operator[](std::size_t i) const { return p[i]; }
};

// The registers of a lane sum, indexed by integral constants. Named members rather than an
// array: GCC keeps an array of vectors in memory at the end of a loop (the lane sums would go
// through the stack between the loop, its tail and the tree), separate variables it keeps in
// registers. Up to eight; those past the sum's count are never used.
template <class V>
struct regs {
  using reg = typename V::reg;
  reg r0, r1, r2, r3, r4, r5, r6, r7;
  explicit regs(reg z) : r0(z), r1(z), r2(z), r3(z), r4(z), r5(z), r6(z), r7(z) {}
  template <int q>
  __attribute__((always_inline)) reg &operator[](std::integral_constant<int, q>) {
    static_assert(q >= 0 && q < 8, "at most eight registers");
    if constexpr (q == 0) return r0;
    if constexpr (q == 1) return r1;
    if constexpr (q == 2) return r2;
    if constexpr (q == 3) return r3;
    if constexpr (q == 4) return r4;
    if constexpr (q == 5) return r5;
    if constexpr (q == 6) return r6;
    if constexpr (q == 7) return r7;
  }
};
template <int q>
using reg_index = std::integral_constant<int, q>;

// How the registers of a block are loaded: whole (W lanes); masked (the first count lanes,
// count from 0 to W, in a window known to end in the page of the operand's last element); or
// careful, for a window that may reach into a page none of its lanes in use touch: a register
// whose lanes in use end before that page loads the window that ends where the page begins,
// its lanes in use masked, and moves them down (shift_down), all in registers, so that the
// kernels keep no stack frame.
struct whole_tag {};
struct masked_tag {};
struct careful_tag {};
// The lanes of a window from p that lie past the page p is in (0 if none).
template <class V>
__attribute__((always_inline)) inline int lanes_past_page(const void *p) {
  const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(p);
  const int in_page = int(((a | 4095) + 1 - a) / sizeof(typename V::real));
  return in_page >= V::width ? 0 : V::width - in_page;
}
template <class V>
__attribute__((always_inline)) inline typename V::reg load_reg(const typename V::real *p, int, whole_tag) {
  return V::load(p);
}
template <class V>
__attribute__((always_inline)) inline typename V::reg load_reg(const typename V::real *p, int count,
                                                               masked_tag) {
  return V::load_n(p, count);
}
template <class V>
__attribute__((always_inline)) inline typename V::reg load_reg(const typename V::real *p, int count,
                                                               careful_tag) {
  if (count >= V::width) return V::load(p);
  if (count <= 0) return V::zero();
  const int past = lanes_past_page<V>(p);
  if (count + past > V::width) return V::load_n(p, count);  // lanes in use in both pages
  return V::shift_down(V::load_m(p - past, V::range(past, past + count)), past);
}
template <class V>
__attribute__((always_inline)) inline typename V::reg widen_reg(const float *p, int, whole_tag) {
  return V::load_widen(p);
}
template <class V>
__attribute__((always_inline)) inline typename V::reg widen_reg(const float *p, int count, masked_tag) {
  return V::load_widen_n(p, count);
}
template <class V>
__attribute__((always_inline)) inline typename V::reg widen_reg(const float *p, int count, careful_tag) {
  if (count >= V::width) return V::load_widen(p);
  if (count <= 0) return V::zero();
  const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(p);
  const int in_page = int(((a | 4095) + 1 - a) / sizeof(float));
  const int past = in_page >= V::width ? 0 : V::width - in_page;
  if (count + past > V::width) return V::load_widen_n(p, count);
  return V::shift_down(V::load_widen_m(p - past, past, past + count), past);
}

// Whether the window of `reals` elements of `size` bytes from p ends in the page of its
// element rest - 1 (the last one of the array; rest >= 1).
inline bool window_in_pages(const void *p, std::size_t size, std::ptrdiff_t rest, int reals) {
  const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(p);
  return ((a + std::size_t(rest) * size - 1) >> 12) == ((a + std::size_t(reals) * size - 1) >> 12);
}

// f(q, count, tag, at) for register q of each block of L reals over [0, n) of K operands of
// P (at[i]: where register q of operand i starts): count = W for whole registers; the last
// block, when n leaves one, calls every register with its count of lanes left (W, fewer, or
// none: its masked loads then give zeros, whose products only add +0 to lane sums, which
// leaves them as they are, since no lane sum is ever -0). Every register is called with a
// constant index and without a branch, so the sums stay in registers. The last block's loads
// are masked ones when its window ends in the page of every operand's last element, else
// careful ones (see lanes_share_pages and the tags). The tree
// that follows is the portable one: complex_result and tree over W lanes after whole
// registers.
// How blocks() loads the last block: as the test of its pages says, or (when the caller has
// made that test itself, see tails_fit) masked or careful throughout.
enum class tail_mode { tested, masked, careful };
template <int L, class P, std::size_t K>
__attribute__((always_inline)) inline bool tails_fit(std::size_t n, const pointers<P, K> &ops) {
  const std::size_t e = n - n % std::size_t(L);
  if (e == n) return true;
  bool fit = true;
  for (std::size_t i = 0; i < K; ++i)
    fit = fit && window_in_pages(ops[i] + e, sizeof(P), std::ptrdiff_t(n - e), L);
  return fit;
}
template <int L, int W, tail_mode M = tail_mode::tested, class P, std::size_t K, class F>
__attribute__((always_inline)) inline void blocks(std::size_t n, const pointers<P, K> &ops, F f) {
  constexpr int Q = L / W;
  std::size_t e = 0;
  for (; e + L <= n; e += L) {
    each<Q>([&](auto q) {
      pointers<P, K> at;
      for (std::size_t i = 0; i < K; ++i) at[i] = ops[i] + e + std::size_t(index_of(q) * W);
      f(q, W, whole_tag{}, at);
    });
  }
  const std::ptrdiff_t rest = std::ptrdiff_t(n - e);
  if (rest == 0) return;
  const auto tail = [&](auto tag) {
    each<Q>([&](auto q) {
      const std::ptrdiff_t left = rest - index_of(q) * W;
      pointers<P, K> at;
      for (std::size_t i = 0; i < K; ++i) at[i] = ops[i] + e + std::size_t(index_of(q) * W);
      f(q, int(left >= W ? W : left > 0 ? left : 0), tag, at);
    });
  };
  if constexpr (M == tail_mode::masked) {
    tail(masked_tag{});
  } else if constexpr (M == tail_mode::careful) {
    tail(careful_tag{});
  } else if (tails_fit<L>(n, ops)) {
    tail(masked_tag{});
  } else {
    tail(careful_tag{});
  }
}

// The tree's steps with h >= W pair whole registers (lane l of register q + h/W goes onto lane
// l of register q); the last register's W lanes then go through the scalar tree. A: regs or an
// array of registers.
template <class V, int H, class A>
__attribute__((always_inline)) inline void fold_from(A &acc) {
  constexpr int W = V::width;
  if constexpr (H >= W) {
    each<H / W>([&](auto q) { acc[q] = V::add(acc[q], acc[reg_index<decltype(q)::value + H / W>{}]); });
    fold_from<V, H / 2>(acc);
  }
}
template <class V, int L, class A>
__attribute__((always_inline)) inline typename V::reg fold_registers(A &acc) {
  fold_from<V, L / 2>(acc);
  return acc[reg_index<0>{}];
}
// The tree's last step (lane 0 + lane 1), and its two lanes before it.
inline float last_step(__m128 c) { return _mm_cvtss_f32(_mm_add_ss(c, _mm_shuffle_ps(c, c, 1))); }
inline double last_step(__m128d c) { return _mm_cvtsd_f64(_mm_add_sd(c, _mm_unpackhi_pd(c, c))); }
inline void two_lanes(__m128 c, float *out) {
  out[0] = _mm_cvtss_f32(c);
  out[1] = _mm_cvtss_f32(_mm_shuffle_ps(c, c, 1));
}
inline void two_lanes(__m128d c, double *out) { _mm_storeu_pd(out, c); }

template <class V, int L, class A>
__attribute__((always_inline)) inline typename V::real lanes_tree(A &acc) {
  return last_step(V::narrow(fold_registers<V, L>(acc)));
}
template <class V, int L, class A>
__attribute__((always_inline)) inline cplx<typename V::real> lanes_complex(A &p, A &q, bool conj) {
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
  using one = pointers<R, 1>;
  using two = pointers<R, 2>;
  // Each sum tests the pages of its last block first; when they do not fit, it runs again as
  // its careful instance (a tail call), so that the common instance keeps no stack frame.
  static constexpr tail_mode mode(bool careful) { return careful ? tail_mode::careful : tail_mode::masked; }

  template <bool C = false>
  __attribute__((noinline)) static R dot(std::size_t n, const R *x, const R *y) {
    if constexpr (!C) {
      if (!tails_fit<sum_lanes<R>>(n, two{{x, y}})) return dot<true>(n, x, y);
    }
    constexpr int L = sum_lanes<R>;
    regs<V> acc(V::zero());
    blocks<L, W, mode(C)>(n, two{{x, y}}, [&](auto q, int c, auto t, const two &at) {
      acc[q] = V::add(acc[q], V::mul(load_reg<V>(at[0], c, t), load_reg<V>(at[1], c, t)));
    });
    return lanes_tree<V, L>(acc);
  }

  template <bool C = false>
  __attribute__((noinline)) static R asum(std::size_t n, const R *x) {
    if constexpr (!C) {
      if (!tails_fit<sum_lanes<R>>(n, one{{x}})) return asum<true>(n, x);
    }
    constexpr int L = sum_lanes<R>;
    regs<V> acc(V::zero());
    blocks<L, W, mode(C)>(n, one{{x}}, [&](auto q, int c, auto t, const one &at) {
      acc[q] = V::add(acc[q], V::abs(load_reg<V>(at[0], c, t)));
    });
    return lanes_tree<V, L>(acc);
  }

  // n complex elements.
  template <bool C = false>
  __attribute__((noinline)) static void cdot(std::size_t n, const R *x, const R *y, bool conj, R *out) {
    if constexpr (!C) {
      if (!tails_fit<sum_lanes<R>>(2 * n, two{{x, y}})) return cdot<true>(n, x, y, conj, out);
    }
    constexpr int L = sum_lanes<R>;
    regs<V> p(V::zero()), q(V::zero());
    blocks<L, W, mode(C)>(2 * n, two{{x, y}}, [&](auto r, int c, auto t, const two &at) {
      const reg xv = load_reg<V>(at[0], c, t), yv = load_reg<V>(at[1], c, t);
      p[r] = V::add(p[r], V::mul(xv, yv));
      q[r] = V::add(q[r], V::mul(xv, V::swap(yv)));
    });
    const cplx<R> v = lanes_complex<V, L>(p, q, conj);
    out[0] = v.re;
    out[1] = v.im;
  }

  // Sum of squares and largest magnitude (double data).
  template <bool C = false>
  __attribute__((noinline)) static void sumsq(std::size_t n, const R *x, R *sum, R *amax) {
    if constexpr (!C) {
      if (!tails_fit<sum_lanes<R>>(n, one{{x}})) return sumsq<true>(n, x, sum, amax);
    }
    constexpr int L = sum_lanes<R>;
    regs<V> acc(V::zero());
    reg big = V::zero();
    blocks<L, W, mode(C)>(n, one{{x}}, [&](auto q, int c, auto t, const one &at) {
      const reg v = load_reg<V>(at[0], c, t);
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

  template <bool C = false>
  __attribute__((noinline)) static R sumsq_scaled(std::size_t n, const R *x, R scale) {
    if constexpr (!C) {
      if (!tails_fit<sum_lanes<R>>(n, one{{x}})) return sumsq_scaled<true>(n, x, scale);
    }
    constexpr int L = sum_lanes<R>;
    const reg s = V::bcast(scale);
    regs<V> acc(V::zero());
    blocks<L, W, mode(C)>(n, one{{x}}, [&](auto q, int c, auto t, const one &at) {
      const reg v = V::mul(load_reg<V>(at[0], c, t), s);
      acc[q] = V::add(acc[q], V::mul(v, v));
    });
    return lanes_tree<V, L>(acc);
  }

  // Float data summed in double lanes (V is the double type).
  template <bool C = false>
  __attribute__((noinline)) static R dsdot(std::size_t n, const float *x, const float *y) {
    if constexpr (!C) {
      if (!tails_fit<sum_lanes<double>>(n, pointers<float, 2>{{x, y}})) return dsdot<true>(n, x, y);
    }
    constexpr int L = sum_lanes<double>;
    using ftwo = pointers<float, 2>;
    regs<V> acc(V::zero());
    blocks<L, W, mode(C)>(n, ftwo{{x, y}}, [&](auto q, int c, auto t, const ftwo &at) {
      acc[q] = V::add(acc[q], V::mul(widen_reg<V>(at[0], c, t), widen_reg<V>(at[1], c, t)));
    });
    return lanes_tree<V, L>(acc);
  }
  template <bool C = false>
  __attribute__((noinline)) static R ssumsq(std::size_t n, const float *x) {
    if constexpr (!C) {
      if (!tails_fit<sum_lanes<double>>(n, pointers<float, 1>{{x}})) return ssumsq<true>(n, x);
    }
    constexpr int L = sum_lanes<double>;
    using fone = pointers<float, 1>;
    regs<V> acc(V::zero());
    blocks<L, W, mode(C)>(n, fone{{x}}, [&](auto q, int c, auto t, const fone &at) {
      const reg v = widen_reg<V>(at[0], c, t);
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
  // The lane sums of up to four rows, as regs (named members, kept in registers).
  struct regs4 {
    regs<V> r0, r1, r2, r3;
    explicit regs4(reg z) : r0(z), r1(z), r2(z), r3(z) {}
    template <int g>
    __attribute__((always_inline)) regs<V> &operator[](std::integral_constant<int, g>) {
      if constexpr (g == 0) return r0;
      if constexpr (g == 1) return r1;
      if constexpr (g == 2) return r2;
      if constexpr (g == 3) return r3;
    }
  };

  // Row form: the dots of g rows (rows[] their parts' starts) with x over len elements. ahead
  // (reals; 0: none): how far past each row the rows whose dots come next lie, which are
  // prefetched a line per register as these are read (the row parts are short streams, too
  // short for the hardware's prefetch to ramp up on; dtpsv transposed upper, n = 256, took 8 %
  // less time). Prefetches change no sum.
  template <int Gn>
  static void row_dots(const R *const *rows, const R *x, std::size_t len, bool conj, T *out,
                       std::ptrdiff_t ahead = 0) {
    static_assert(Gn >= 1 && Gn <= 4, "at most four rows at a time");
    regs4 p(V::zero()), q(V::zero());
    // Operand 0 is x, operand 1 + g row g.
    using ops = pointers<R, Gn + 1>;
    ops all;
    all[0] = x;
    for (int g = 0; g < Gn; ++g) all[std::size_t(g) + 1] = rows[g];
    blocks<L, W>(std::size_t(w) * len, all, [&](auto r, int c, auto t, const ops &at) {
      const reg xv = load_reg<V>(at[0], c, t);
      if constexpr (Cplx) {
        const reg xs = V::swap(xv);
        each<Gn>([&](auto g) {
          const reg a = load_reg<V>(at[std::size_t(index_of(g)) + 1], c, t);
          p[g][r] = V::add(p[g][r], V::mul(a, xv));
          q[g][r] = V::add(q[g][r], V::mul(a, xs));
        });
      } else {
        if constexpr (std::is_same_v<decltype(t), whole_tag>) {
          if (ahead != 0)
            each<Gn>([&](auto g) { __builtin_prefetch(at[std::size_t(index_of(g)) + 1] + ahead); });
        }
        each<Gn>([&](auto g) {
          p[g][r] = V::add(p[g][r], V::mul(load_reg<V>(at[std::size_t(index_of(g)) + 1], c, t), xv));
        });
      }
    });
    each<Gn>([&](auto g) {
      if constexpr (Cplx) {
        out[index_of(g)] = lanes_complex<V, L>(p[g], q[g], conj);
      } else {
        (void)conj;
        out[index_of(g)] = lanes_tree<V, L>(p[g]);
      }
    });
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
            for (int g = 0; g < G; ++g) dots[i - i0 + std::size_t(g)] = T{};
            continue;
          }
          const R *rows[G];
          for (int g = 0; g < G; ++g) rows[g] = line_of(s.m, i + std::size_t(g)) + std::ptrdiff_t(f) * w;
          // Packed and lower, the next G rows come next (in this block or the next one), their
          // parts from the same column on, just past these in memory. (Dense rows lie an lda
          // apart: prefetching them cost dtrsv transposed upper at n = 4096 a tenth.)
          const std::ptrdiff_t ahead = s.m.packed != 0 && s.lower && i + 2 * G <= n
                                           ? line_of(s.m, i + std::size_t(G)) - line_of(s.m, i)
                                           : 0;
          row_dots<G>(rows, s.x + std::ptrdiff_t(f) * w, len, s.conj, dots + (i - i0), ahead);
        }
      }
      for (; i < i1; ++i) {
        const std::size_t f = from(i), t = to(i);
        if (t <= f) {
          dots[i - i0] = T{};
          continue;
        }
        const R *row = line_of(s.m, i) + std::ptrdiff_t(f) * w;
        row_dots<1>(&row, s.x + std::ptrdiff_t(f) * w, t - f, s.conj, dots + (i - i0));
      }
    };
    // The block's rows after their dots: a whole block in registers, a short one row by row.
    const auto finish_block = [&](std::size_t i0, std::size_t i1) {
      if (i1 - i0 == row_block) {
        if (s.k < row_block - 1) {
          row_block_fixed<T, row_block, true>(s, i0, dots);
        } else {
          row_block_fixed<T, row_block, false>(s, i0, dots);
        }
      } else if (s.lower) {
        for (std::size_t i = i0; i < i1; ++i) row_finish<T>(s, i, i0, i1, dots[i - i0]);
      } else {
        for (std::size_t i = i1; i-- > i0;) row_finish<T>(s, i, i0, i1, dots[i - i0]);
      }
    };
    if (s.lower) {
      for (std::size_t i0 = 0; i0 < n; i0 += row_block) {
        const std::size_t i1 = n - i0 < row_block ? n : i0 + row_block;
        block_dots(
            i0, i1, [&](std::size_t i) { return line_first(s, i); }, [&](std::size_t) { return i0; });
        finish_block(i0, i1);
      }
    } else {
      for (std::size_t i1 = n; i1 > 0;) {
        const std::size_t i0 = i1 > row_block ? i1 - row_block : 0;
        block_dots(
            i0, i1, [&](std::size_t) { return i1; }, [&](std::size_t i) { return line_end(s, i); });
        finish_block(i0, i1);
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
    // Whole vectors, then the last one (its loads and stores tested against the page past
    // the end, see load_part).
    const auto one = [&](std::size_t o, int cnt, auto load, auto store) {
      reg xv = load(x + o, cnt);
#pragma GCC unroll 8
      for (int c = 0; c < NC; ++c) {
        const reg mv = load(cols[c] + o, cnt);
        if constexpr (Cplx) {
          const reg p1 = V::mul(mv, br[c]), p2 = V::mul(V::swap(mv), bi[c]);
          xv = V::sub(xv, conj ? V::addsub(p2, V::neg(p1)) : V::addsub(p1, p2));
        } else {
          (void)conj;
          xv = V::sub(xv, V::mul(mv, br[c]));
        }
      }
      store(x + o, xv, cnt);
    };
    const std::size_t end = std::size_t(w) * r1;
    std::size_t o = std::size_t(w) * r0;
    for (; o + W <= end; o += W) {
      one(
          o, W, [](const R *p, int) { return V::load(p); }, [](R *p, reg v, int) { V::store(p, v); });
    }
    if (o < end) {
      one(
          o, int(end - o), [](const R *p, int cnt) { return load_part<V>(p, cnt); },
          [](R *p, reg v, int cnt) { store_part<V>(p, v, cnt); });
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
        // The masked-off lanes lie inside the band's array (this block is away from its ends).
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
        const int l0 = int(r0 > c ? r0 - c : 0), l1 = int(r1 - c < W ? r1 - c : W);
        const int m0 = int(c < 0 ? -c : 0), m1 = int(rn - c < W ? rn - c : W);
        const reg xv = load_lanes<V>(s.x + c, m0, m1);
        const reg out = V::blend(V::range(l0, l1), xv,
                                 V::sub(xv, product(load_lanes<V>(cols[q] + c, l0, l1), br, bi, s.conj)));
        store_lanes<V>(s.x + c, out, m0, m1);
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
  static constexpr auto sdot = &vs::template dot<false>;
  static constexpr auto ddot = &vd::template dot<false>;
  static constexpr auto dsdot = &vd::template dsdot<false>;
  static constexpr auto cdot = &vs::template cdot<false>;
  static constexpr auto zdot = &vd::template cdot<false>;
  static constexpr auto sasum = &vs::template asum<false>;
  static constexpr auto dasum = &vd::template asum<false>;
  static constexpr auto ssumsq = &vd::template ssumsq<false>;
  static constexpr auto dsumsq = &vd::template sumsq<false>;
  static constexpr auto dsumsq_scaled = &vd::template sumsq_scaled<false>;
};
// (constexpr: the tables are constant-initialised, ready before any static constructor runs.)
template <class VS, class VD, int GR, int GC>
constexpr tarn::free_order::table simd_table() {
  using k = simd_kernels<VS, VD>;
  return {k::sdot,
          k::ddot,
          k::dsdot,
          k::cdot,
          k::zdot,
          k::sasum,
          k::dasum,
          k::ssumsq,
          k::dsumsq,
          k::dsumsq_scaled,
          free_order_solve<VS, false, GR>::run,
          free_order_solve<VD, false, GR>::run,
          free_order_solve<VS, true, GC>::run,
          free_order_solve<VD, true, GC>::run};
}

}  // namespace
