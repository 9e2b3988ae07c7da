// level1_blocks.hpp: the unit-increment bodies of the level-1 kernels, written as plain loops that
// the compiler vectorises for whichever instruction set the including file is built for. Included
// only by kernels/<isa>/level1_<isa>.cpp; everything here has internal linkage, so the copies
// compiled for different instruction sets never mix.
//
// Each element-wise formula is the template's (level1.hpp) spelled out per real: the same
// products, grouped and added in the same order. A difference p - a*b of the complex formulas is
// written p + (-a)*b with the scalar factor negated once outside the loop: the same value (rounding
// is symmetric in sign), but with an add in both the real and the imaginary lane, which keeps the
// vectoriser from pairing lanes into fused multiply-add-subtract instructions.
//
// The fixed-order sums stay one loop: their terms (products, magnitudes) are independent of the
// running sum, so the processor forms them ahead while the sequential add chain, the only limit,
// runs (forming them a block ahead in vector code and storing them measured slower). The norm
// uses vector code to see whether a block can raise its scale at all.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "level1_kernels.hpp"

namespace tarn::level1 {
namespace {

// Elements per block of the norm whose largest magnitude is checked at once.
constexpr std::size_t sum_block = 128;

inline std::size_t min_size(std::size_t a, std::size_t b) { return a < b ? a : b; }

// ---- Element-wise kernels ----

template <class R>
void axpy_body(std::size_t n, R a, const R *__restrict x, R *__restrict y) {
  for (std::size_t i = 0; i < n; ++i) y[i] = a * x[i] + y[i];
}

// y := alpha*x + y with alpha*x = (ar*xr - ai*xi, ar*xi + ai*xr) formed first.
template <class R>
void axpy_c_body(std::size_t n, R ar, R ai, const R *__restrict x, R *__restrict y) {
  const R nai = -ai;
  for (std::size_t i = 0; i < n; ++i) {
    const R xr = x[2 * i], xi = x[2 * i + 1];
    const R re = (ar * xr + nai * xi) + y[2 * i];
    const R im = (ar * xi + ai * xr) + y[2 * i + 1];
    y[2 * i] = re;
    y[2 * i + 1] = im;
  }
}

template <class R>
void scal_body(std::size_t n, R a, R *__restrict x) {
  for (std::size_t i = 0; i < n; ++i) x[i] = a * x[i];
}

template <class R>
void scal_c_body(std::size_t n, R ar, R ai, R *__restrict x) {
  const R nai = -ai;
  for (std::size_t i = 0; i < n; ++i) {
    const R xr = x[2 * i], xi = x[2 * i + 1];
    const R re = ar * xr + nai * xi;
    const R im = ar * xi + ai * xr;
    x[2 * i] = re;
    x[2 * i + 1] = im;
  }
}

template <class R>
void swap_body(std::size_t n, R *__restrict x, R *__restrict y) {
  for (std::size_t i = 0; i < n; ++i) {
    const R t = x[i];
    x[i] = y[i];
    y[i] = t;
  }
}

template <class R>
void rot_body(std::size_t n, R *__restrict x, R *__restrict y, R c, R s) {
  for (std::size_t i = 0; i < n; ++i) {
    const R xi = x[i], yi = y[i];
    x[i] = c * xi + s * yi;
    y[i] = c * yi - s * xi;
  }
}

template <class R>
void rotm_body(std::size_t n, R *__restrict x, R *__restrict y, const R *P) {
  const R flag = P[0];
  if (flag < R(0)) {
    const R h11 = P[1], h21 = P[2], h12 = P[3], h22 = P[4];
    for (std::size_t i = 0; i < n; ++i) {
      const R w = x[i], z = y[i];
      x[i] = w * h11 + z * h12;
      y[i] = w * h21 + z * h22;
    }
  } else if (flag == R(0)) {
    const R h21 = P[2], h12 = P[3];
    for (std::size_t i = 0; i < n; ++i) {
      const R w = x[i], z = y[i];
      x[i] = w + z * h12;
      y[i] = w * h21 + z;
    }
  } else {
    const R h11 = P[1], h22 = P[4];
    for (std::size_t i = 0; i < n; ++i) {
      const R w = x[i], z = y[i];
      x[i] = w * h11 + z;
      y[i] = -w + z * h22;
    }
  }
}

// ---- Index of the largest magnitude ----

// Whole registers as GCC vector types: one 64-byte group of reals (one AVX-512 register, two AVX2
// ones, four SSE ones), with lane-wise compares and selects that stay in registers.
template <class R>
struct group {
  using index = std::conditional_t<sizeof(R) == 4, std::uint32_t, std::uint64_t>;
  typedef R real_v __attribute__((vector_size(64)));
  typedef index index_v __attribute__((vector_size(64)));
  static constexpr std::size_t lanes = 64 / sizeof(R);

  // (Vectors pass by reference: a 64-byte vector by value would have a different calling
  // convention in each instruction set's build.)
  static void load(real_v &v, const R *p) { std::memcpy(&v, p, sizeof v); }
  static void abs(real_v &v) {
    const index_v magnitude_bits = ~index_v{} >> 1;
    v = real_v(index_v(v) & magnitude_bits);
  }
  // Magnitudes of `lanes` consecutive elements starting at p: |x| for real, |re| + |im| for
  // complex (the parts of two groups separated into even and odd lanes first).
  template <bool C>
  static void magnitude(real_v &v, const R *p) {
    if constexpr (C) {
      real_v a, b;
      load(a, p);
      load(b, p + lanes);
      abs(a);
      abs(b);
      index_v even, odd;
      for (std::size_t l = 0; l < lanes; ++l) even[l] = index(2 * l), odd[l] = index(2 * l + 1);
      v = __builtin_shuffle(a, b, even) + __builtin_shuffle(a, b, odd);
    } else {
      load(v, p);
      abs(v);
    }
  }
};

template <class R, bool C>
inline R magnitude(const R *x, std::size_t k) {
  if constexpr (C) {
    return std::fabs(x[2 * k]) + std::fabs(x[2 * k + 1]);
  } else {
    return std::fabs(x[k]);
  }
}

// The result is the first position of the largest magnitude (NaN never counts, a zero maximum
// leaves position 0): whatever order the comparisons run in, as long as ties go to the smaller
// position. Each lane keeps its own largest value and where it first appeared (strict >); the
// lanes are merged at the end of a stretch, then the stretches in order.
template <class R, bool C>
std::size_t iamax_body(std::size_t n, const R *x) {
  using G = group<R>;
  using I = typename G::index;
  using real_v = typename G::real_v;
  using index_v = typename G::index_v;
  constexpr std::size_t V = G::lanes, U = 4, L = U * V;
  constexpr std::size_t stretch = std::size_t(1) << 24;  // positions within a stretch fit in I
  constexpr std::size_t w = C ? 2 : 1;
  index_v iota;
  for (std::size_t l = 0; l < V; ++l) iota[l] = I(l);
  R best = 0;
  std::size_t position = 0;
  for (std::size_t base = 0; base < n; base += stretch) {
    const std::size_t m = min_size(stretch, n - base);
    const R *xb = x + base * w;
    real_v acc[U];
    index_v at[U];
    for (std::size_t u = 0; u < U; ++u) acc[u] = real_v{}, at[u] = index_v{};
    std::size_t j = 0;
    for (; j + L <= m; j += L) {
      for (std::size_t u = 0; u < U; ++u) {
        real_v v;
        G::template magnitude<C>(v, xb + (j + u * V) * w);
        const auto gt = v > acc[u];
        acc[u] = gt ? v : acc[u];
        at[u] = gt ? iota + I(j + u * V) : at[u];
      }
    }
    R lane[L];
    I lane_at[L];
    std::memcpy(lane, acc, sizeof lane);
    std::memcpy(lane_at, at, sizeof lane_at);
    // The lanes hold no NaN: any order of comparisons finds their maximum.
    R top = 0;
    for (std::size_t l = 0; l < L; ++l) top = lane[l] > top ? lane[l] : top;
    I where = I(~I(0));
    for (std::size_t l = 0; l < L; ++l) {
      const I c = lane[l] == top ? lane_at[l] : I(~I(0));
      where = c < where ? c : where;
    }
    std::size_t top_at = where;
    for (; j < m; ++j) {
      const R v = magnitude<R, C>(xb, j);
      if (v > top) top = v, top_at = j;
    }
    if (top > best) best = top, position = base + top_at;
  }
  return position;
}

// The norm's running scale and scaled sum of squares over n reals. While no element of a block
// is larger than the current scale (which must be positive), the scale stays put and every step
// of the block adds (|v|/scale)^2 (exactly 1 for |v| = scale, which keeps an infinite scale
// from giving inf/inf; exactly 0 for a zero, which leaves the sum as skipping it would), with no
// branch on the scale; the block's largest magnitude is found in vector code. A block that raises the scale
// is stepped one element at a time.
template <class R>
void nrm2_body(std::size_t n, const R *x, R &scale_io, R &ssq_io) {
  R scale = scale_io, ssq = ssq_io;
  for (std::size_t i = 0; i < n; i += sum_block) {
    const std::size_t b = min_size(sum_block, n - i);
    const R *xb = x + i;
    if (scale > R(0)) {
      // Largest magnitude of the block; NaNs never win a comparison and are left to the terms.
      using G = group<R>;
      typename G::real_v most{};
      std::size_t j = 0;
      for (; j + G::lanes <= b; j += G::lanes) {
        typename G::real_v a;
        G::load(a, xb + j);
        G::abs(a);
        most = a > most ? a : most;
      }
      R top = 0;
      for (std::size_t l = 0; l < G::lanes; ++l) top = most[l] > top ? most[l] : top;
      for (; j < b; ++j) {
        const R a = std::fabs(xb[j]);
        top = a > top ? a : top;
      }
      if (!(scale < top)) {
        for (std::size_t k = 0; k < b; ++k) {
          const R a = std::fabs(xb[k]);
          const R q = a / scale;
          ssq = ssq + (a == scale ? R(1) : q * q);
        }
        continue;
      }
    }
    for (std::size_t k = 0; k < b; ++k) nrm2_step(xb[k], scale, ssq);
  }
  scale_io = scale;
  ssq_io = ssq;
}

template <class R>
constexpr unit_ops<R> make_unit_ops() {
  return unit_ops<R>{&axpy_body<R>,        &axpy_c_body<R>, &scal_body<R>, &scal_c_body<R>,
                     &swap_body<R>,        &rot_body<R>,    &rotm_body<R>, &iamax_body<R, false>,
                     &iamax_body<R, true>, &nrm2_body<R>};
}

}  // namespace
}  // namespace tarn::level1
