// level1_blocks.hpp: the unit-increment bodies of the level-1 kernels, written on GCC vector
// types of one register's group of reals for whichever instruction set the including file is
// built for. Included only by kernels/<isa>/level1_<isa>.cpp; everything here has internal
// linkage, so the copies compiled for different instruction sets never mix.
//
// Each element-wise formula is the template's (level1.hpp) spelled out per real: the same
// products, grouped and added in the same order. A difference p - a*b of the complex formulas is
// written p + (-a)*b with the scalar factor negated once outside the loop: the same value (rounding
// is symmetric in sign), but with an add in both the real and the imaginary lane, which keeps the
// compiler from pairing lanes into fused multiply-add-subtract instructions.
//
// The norm forms its terms a group at a time in vector code and leaves only the sequential sum
// to scalar adds, and so do the double complex dot product and the double sums of float products
// (dsdot, sdsdot). The sums of magnitudes and ddot are not here: their scalar loops already run at
// one add latency per element. sdot's body is in kernels/level1_sdot_predicted.hpp.
#pragma once

#include <immintrin.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "level1_kernels.hpp"

namespace tarn::level1 {
namespace {

inline std::size_t min_size(std::size_t a, std::size_t b) { return a < b ? a : b; }

// Lane moves with a mask vector: r[l] = a[m[l]] with one source, r[l] = (a, b)[m[l]] with two
// (the lanes of a, then those of b), as GCC's __builtin_shuffle takes them. Clang has no
// shuffle with a mask vector; it gets the moves lane by lane, which it folds into shuffles, the
// masks being constants once the loops that build them unroll.
template <class V, class M>
inline V shuffle(const V &a, const M &m) {
#if defined(__clang__)
  constexpr std::size_t lanes = sizeof(V) / sizeof(a[0]);
  V r;
  for (std::size_t l = 0; l < lanes; ++l) r[l] = a[m[l] % lanes];
  return r;
#else
  return __builtin_shuffle(a, m);
#endif
}
template <class V, class M>
inline V shuffle(const V &a, const V &b, const M &m) {
#if defined(__clang__)
  constexpr std::size_t lanes = sizeof(V) / sizeof(a[0]);
  V r;
  for (std::size_t l = 0; l < lanes; ++l) {
    const std::size_t k = m[l] % (2 * lanes);
    r[l] = k < lanes ? a[k] : b[k - lanes];
  }
  return r;
#else
  return __builtin_shuffle(a, b, m);
#endif
}

// ---- Whole registers ----

// The width of one vector register of the build. (Wider GCC vector types than the registers
// are split, and results kept in structures of them go through memory.)
#if defined(__AVX512F__)
constexpr std::size_t register_bytes = 64;
#elif defined(__AVX__)
constexpr std::size_t register_bytes = 32;
#else
constexpr std::size_t register_bytes = 16;
#endif

// GCC vector types of one group of reals (by default one register), with lane-wise arithmetic,
// compares and selects that stay in registers. Every lane operation is the IEEE operation of the
// scalar formula, so a lane gives the scalar bits.
template <class R, std::size_t Bytes = register_bytes>
struct group {
  using index = std::conditional_t<sizeof(R) == 4, std::uint32_t, std::uint64_t>;
  typedef R real_v __attribute__((vector_size(Bytes)));
  typedef index index_v __attribute__((vector_size(Bytes)));
  static constexpr std::size_t lanes = Bytes / sizeof(R);

  // (Vectors pass by reference: a vector by value would have a different calling convention in
  // each instruction set's build.)
  static void load(real_v &v, const R *p) { std::memcpy(&v, p, sizeof v); }
  static void store(R *p, const real_v &v) { std::memcpy(p, &v, sizeof v); }
  static void splat(real_v &v, R a) {
    for (std::size_t l = 0; l < lanes; ++l) v[l] = a;
  }
  static void abs(real_v &v) {
    const index_v magnitude_bits = ~index_v{} >> 1;
    v = real_v(index_v(v) & magnitude_bits);
  }
  // Whether any lane of a compare result is set.
  static bool any(const index_v &m) {
#if defined(__AVX512F__)
    if constexpr (Bytes == 64) return _mm512_test_epi32_mask(__m512i(m), __m512i(m)) != 0;
#endif
#if defined(__AVX__)
    if constexpr (Bytes == 32) return !_mm256_testz_si256(__m256i(m), __m256i(m));
#endif
    if constexpr (Bytes == 16) return _mm_movemask_epi8(__m128i(m)) != 0;
    bool set = false;
    for (std::size_t l = 0; l < lanes; ++l) set |= m[l] != 0;
    return set;
  }
  // The real and imaginary parts of each complex element exchanged.
  static void swap_parts(real_v &v) {
    index_v pairs;
    for (std::size_t l = 0; l < lanes; ++l) pairs[l] = index(l ^ 1);
    v = shuffle(v, pairs);
  }
  // (a, b, a, b, ...): the factors of the complex products.
  static void alternate(real_v &v, R a, R b) {
    for (std::size_t l = 0; l < lanes; ++l) v[l] = l % 2 ? b : a;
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
      v = shuffle(a, b, even) + shuffle(a, b, odd);
    } else {
      load(v, p);
      abs(v);
    }
  }
};

// ---- Element-wise kernels ----

// Runs an element-wise update over n reals a group at a time: `load(i, r)` reads the operands of
// the group at real i and forms its results in r, `store(i, r)` writes them; `one(i)` is the
// scalar formula for real i. Four groups are read and formed before they are written (the
// operands never overlap, so the order of the writes does not matter). The last group of the
// vector is formed first, from the original values, and written last: it covers whatever the
// whole groups leave, and the reals it shares with them get the same values twice.
template <class R, class Result, class Load, class Store, class One>
inline void each_group(std::size_t n, Load load, Store store, One one) {
  constexpr std::size_t V = group<R>::lanes;
  if (n < V) {
    for (std::size_t i = 0; i < n; ++i) one(i);
    return;
  }
  // (Unneeded when the groups cover the vector exactly.)
  const bool ragged = n % V != 0;
  Result last{};  // (set when ragged; the initialiser only quiets a false warning)
  if (ragged) load(n - V, last);
  std::size_t i = 0;
  for (; i + 4 * V <= n; i += 4 * V) {
    Result r0, r1, r2, r3;
    load(i, r0);
    load(i + V, r1);
    load(i + 2 * V, r2);
    load(i + 3 * V, r3);
    store(i, r0);
    store(i + V, r1);
    store(i + 2 * V, r2);
    store(i + 3 * V, r3);
  }
  for (; i + V <= n; i += V) {
    Result r;
    load(i, r);
    store(i, r);
  }
  if (ragged) store(n - V, last);
}

// The same with the groups aligned to their width at `out` (the array they store to), where
// its address allows whole groups of elements to be aligned and the other array the groups read,
// if any, lies at the same offset from a group boundary (the usual case: arrays from malloc). A
// group that straddles two cache lines costs two accesses: misaligned, saxpy/daxpy/drot/zaxpy
// took 1.2-1.75 times as long, from memory and in cache alike. (With the other array at another offset,
// aligning one of them gained nothing for axpy and cost zaxpy a fifth.) The reals before the
// first aligned group go as one unaligned group, formed first from the original values and
// written last, like the ragged end. Unit: reals per element (a group must start on an element).
template <class R, class Result, std::size_t Unit = 1, class Load, class Store, class One>
inline void each_group_aligned(std::size_t n, const R *out, const R *other, Load load, Store store, One one) {
  constexpr std::size_t V = group<R>::lanes, bytes = V * sizeof(R);
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(out);
  const std::size_t mis = std::size_t(at % bytes);
  const bool together = other == nullptr || (reinterpret_cast<std::uintptr_t>(other) - at) % bytes == 0;
  const std::size_t head = together && mis % (Unit * sizeof(R)) == 0 ? (bytes - mis) % bytes / sizeof(R) : 0;
  if (head == 0 || n < head + V) return each_group<R, Result>(n, load, store, one);
  Result first;
  load(0, first);
  each_group<R, Result>(
      n - head, [&](std::size_t i, Result &r) { load(i + head, r); },
      [&](std::size_t i, const Result &r) { store(i + head, r); }, [&](std::size_t i) { one(i + head); });
  store(0, first);
}

template <class R>
struct one_v {
  typename group<R>::real_v v;
};
template <class R>
struct two_v {
  typename group<R>::real_v x, y;
};

template <class R>
void axpy_body(std::size_t n, R a, const R *__restrict x, R *__restrict y) {
  using G = group<R>;
  typename G::real_v va;
  G::splat(va, a);
  each_group_aligned<R, one_v<R>>(
      n, y, x,
      [&](std::size_t i, one_v<R> &r) {
        typename G::real_v vx, vy;
        G::load(vx, x + i);
        G::load(vy, y + i);
        r.v = va * vx + vy;
      },
      [&](std::size_t i, const one_v<R> &r) { G::store(y + i, r.v); },
      [&](std::size_t i) { y[i] = a * x[i] + y[i]; });
}

// y := alpha*x + y with alpha*x = (ar*xr - ai*xi, ar*xi + ai*xr) formed first. In a group this is
// (ar, ar, ...)*x + (-ai, ai, ...)*(x with its parts exchanged), then + y.
template <class R>
void axpy_c_body(std::size_t n, R ar, R ai, const R *__restrict x, R *__restrict y) {
  using G = group<R>;
  const R nai = -ai;
  typename G::real_v vr, vi;
  G::splat(vr, ar);
  G::alternate(vi, nai, ai);
  each_group_aligned<R, one_v<R>, 2>(
      2 * n, y, x,
      [&](std::size_t i, one_v<R> &r) {
        typename G::real_v vx, vs, vy;
        G::load(vx, x + i);
        G::load(vy, y + i);
        vs = vx;
        G::swap_parts(vs);
        r.v = (vr * vx + vi * vs) + vy;
      },
      [&](std::size_t i, const one_v<R> &r) { G::store(y + i, r.v); },
      [&](std::size_t i) {
        // Real i is a real part when i is even.
        y[i] = i % 2 ? (ar * x[i] + ai * x[i - 1]) + y[i] : (ar * x[i] + nai * x[i + 1]) + y[i];
      });
}

template <class R>
void scal_body(std::size_t n, R a, R *__restrict x) {
  using G = group<R>;
  typename G::real_v va;
  G::splat(va, a);
  each_group_aligned<R, one_v<R>>(
      n, x, nullptr,
      [&](std::size_t i, one_v<R> &r) {
        G::load(r.v, x + i);
        r.v = va * r.v;
      },
      [&](std::size_t i, const one_v<R> &r) { G::store(x + i, r.v); },
      [&](std::size_t i) { x[i] = a * x[i]; });
}

template <class R>
void scal_c_body(std::size_t n, R ar, R ai, R *__restrict x) {
  using G = group<R>;
  const R nai = -ai;
  typename G::real_v vr, vi;
  G::splat(vr, ar);
  G::alternate(vi, nai, ai);
  // The scalar steps work on whole elements: an element's new real part must not be read as the
  // old one by its imaginary part.
  if (n < G::lanes / 2) {
    for (std::size_t k = 0; k < n; ++k) {
      const R xr = x[2 * k], xi = x[2 * k + 1];
      x[2 * k] = ar * xr + nai * xi;
      x[2 * k + 1] = ar * xi + ai * xr;
    }
    return;
  }
  each_group_aligned<R, one_v<R>, 2>(
      2 * n, x, nullptr,
      [&](std::size_t i, one_v<R> &r) {
        typename G::real_v vx, vs;
        G::load(vx, x + i);
        vs = vx;
        G::swap_parts(vs);
        r.v = vr * vx + vi * vs;
      },
      [&](std::size_t i, const one_v<R> &r) { G::store(x + i, r.v); }, [&](std::size_t) {});
}

template <class R>
void swap_body(std::size_t n, R *__restrict x, R *__restrict y) {
  for (std::size_t i = 0; i < n; ++i) {
    const R t = x[i];
    x[i] = y[i];
    y[i] = t;
  }
}

// A copy whose stores stream past the caches: whole 64-byte lines of y, each from as many
// registers as it takes, with the bytes before y's first line and after its last whole line
// copied by memcpy. The fence makes the streamed lines visible to other threads before the
// call returns, as ordinary stores would be.
template <class R>
void copy_streamed_body(std::size_t n, const R *x, R *y) {
  const auto *s = reinterpret_cast<const unsigned char *>(x);
  auto *d = reinterpret_cast<unsigned char *>(y);
  std::size_t bytes = n * sizeof(R);
  const std::size_t head = min_size(bytes, (64 - reinterpret_cast<std::uintptr_t>(d) % 64) % 64);
  std::memcpy(d, s, head);
  s += head, d += head, bytes -= head;
  for (; bytes >= 64; s += 64, d += 64, bytes -= 64) {
    for (std::size_t b = 0; b < 64; b += register_bytes) {
#if defined(__AVX512F__)
      _mm512_stream_si512(reinterpret_cast<__m512i *>(d + b), _mm512_loadu_si512(s + b));
#elif defined(__AVX__)
      _mm256_stream_si256(reinterpret_cast<__m256i *>(d + b),
                          _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + b)));
#else
      _mm_stream_si128(reinterpret_cast<__m128i *>(d + b),
                       _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + b)));
#endif
    }
  }
  _mm_sfence();
  std::memcpy(d, s, bytes);
}

template <class R>
void rot_body(std::size_t n, R *__restrict x, R *__restrict y, R c, R s) {
  using G = group<R>;
  typename G::real_v vc, vs;
  G::splat(vc, c);
  G::splat(vs, s);
  each_group_aligned<R, two_v<R>>(
      n, y, x,
      [&](std::size_t i, two_v<R> &r) {
        typename G::real_v vx, vy;
        G::load(vx, x + i);
        G::load(vy, y + i);
        r.x = vc * vx + vs * vy;
        r.y = vc * vy - vs * vx;
      },
      [&](std::size_t i, const two_v<R> &r) {
        G::store(x + i, r.x);
        G::store(y + i, r.y);
      },
      [&](std::size_t i) {
        const R xi = x[i], yi = y[i];
        x[i] = c * xi + s * yi;
        y[i] = c * yi - s * xi;
      });
}

template <class R>
void rotm_body(std::size_t n, R *__restrict x, R *__restrict y, const R *P) {
  using G = group<R>;
  using V = typename G::real_v;
  const R flag = P[0];
  auto store = [&](std::size_t i, const two_v<R> &r) {
    G::store(x + i, r.x);
    G::store(y + i, r.y);
  };
  if (flag < R(0)) {
    const R h11 = P[1], h21 = P[2], h12 = P[3], h22 = P[4];
    V v11, v21, v12, v22;
    G::splat(v11, h11), G::splat(v21, h21), G::splat(v12, h12), G::splat(v22, h22);
    each_group<R, two_v<R>>(
        n,
        [&](std::size_t i, two_v<R> &r) {
          V w, z;
          G::load(w, x + i);
          G::load(z, y + i);
          r.x = w * v11 + z * v12;
          r.y = w * v21 + z * v22;
        },
        store,
        [&](std::size_t i) {
          const R w = x[i], z = y[i];
          x[i] = w * h11 + z * h12;
          y[i] = w * h21 + z * h22;
        });
  } else if (flag == R(0)) {
    const R h21 = P[2], h12 = P[3];
    V v21, v12;
    G::splat(v21, h21), G::splat(v12, h12);
    each_group<R, two_v<R>>(
        n,
        [&](std::size_t i, two_v<R> &r) {
          V w, z;
          G::load(w, x + i);
          G::load(z, y + i);
          r.x = w + z * v12;
          r.y = w * v21 + z;
        },
        store,
        [&](std::size_t i) {
          const R w = x[i], z = y[i];
          x[i] = w + z * h12;
          y[i] = w * h21 + z;
        });
  } else {
    const R h11 = P[1], h22 = P[4];
    V v11, v22;
    G::splat(v11, h11), G::splat(v22, h22);
    each_group<R, two_v<R>>(
        n,
        [&](std::size_t i, two_v<R> &r) {
          V w, z;
          G::load(w, x + i);
          G::load(z, y + i);
          r.x = w * v11 + z;
          r.y = -w + z * v22;
        },
        store,
        [&](std::size_t i) {
          const R w = x[i], z = y[i];
          x[i] = w * h11 + z;
          y[i] = -w + z * h22;
        });
  }
}

// ---- Index of the largest magnitude ----

template <class R, bool C>
inline R magnitude(const R *x, std::size_t k) {
  if constexpr (C) {
    return std::fabs(x[2 * k]) + std::fabs(x[2 * k + 1]);
  } else {
    return std::fabs(x[k]);
  }
}

// Takes (b, bat) into (a, at) lane by lane where b is larger, or equal at a smaller position.
template <class G>
inline void merge_lanes(typename G::real_v &a, typename G::index_v &at, const typename G::real_v &b,
                        const typename G::index_v &bat) {
  const auto take = (b > a) | ((b == a) & (bat < at));
  a = take ? b : a;
  at = take ? bat : at;
}

// Folds the lanes of (top, where) onto lane 0, halving them at each step (Half lanes apart
// first); the lane moves are constants of each step.
template <class G, std::size_t Half>
inline void fold_lanes(typename G::real_v &top, typename G::index_v &where) {
  if constexpr (Half >= 1) {
    using I = typename G::index;
    typename G::index_v upper;
    for (std::size_t l = 0; l < G::lanes; ++l) upper[l] = I((l + Half) % G::lanes);
    merge_lanes<G>(top, where, shuffle(top, upper), shuffle(where, upper));
    fold_lanes<G, Half / 2>(top, where);
  }
}

// The result is the first position of the largest magnitude (NaN never counts, a zero maximum
// leaves position 0): whatever order the comparisons run in, as long as ties go to the smaller
// position, and an element seen twice changes nothing. Each lane keeps its own largest value and
// where it first appeared (strict >); four sets of lanes run side by side and are merged at the
// end of a stretch, the lanes then halving at each step, then the stretches in order. The last
// group of a stretch is read again where it ends, which covers what the whole groups leave.
template <class R, bool C>
std::size_t iamax_body(std::size_t n, const R *x) {
  using G = group<R>;
  using I = typename G::index;
  using real_v = typename G::real_v;
  using index_v = typename G::index_v;
  constexpr std::size_t V = G::lanes, U = 4, L = U * V;
  constexpr std::size_t stretch = std::size_t(1) << 24;  // positions within a stretch fit in I
  constexpr std::size_t w = C ? 2 : 1;
  if (n < V) {
    R best = 0;
    std::size_t position = 0;
    for (std::size_t k = 0; k < n; ++k) {
      const R v = magnitude<R, C>(x, k);
      if (v > best) best = v, position = k;
    }
    return position;
  }
  index_v iota;
  for (std::size_t l = 0; l < V; ++l) iota[l] = I(l);
  R best = 0;
  std::size_t position = 0;
  for (std::size_t base = 0; base < n; base += stretch) {
    // A short final stretch starts earlier so that it still holds a whole group.
    const std::size_t start = n - base < V ? n - V : base;
    const std::size_t m = min_size(stretch, n - start);
    const R *xb = x + start * w;
    real_v acc[U];
    index_v at[U];
    for (std::size_t u = 0; u < U; ++u) acc[u] = real_v{}, at[u] = index_v{};
    auto step = [&](std::size_t u, std::size_t j) {
      real_v v;
      G::template magnitude<C>(v, xb + j * w);
      const auto gt = v > acc[u];
      acc[u] = gt ? v : acc[u];
      at[u] = gt ? iota + I(j) : at[u];
    };
    std::size_t j = 0;
    for (; j + L <= m; j += L)
      for (std::size_t u = 0; u < U; ++u) step(u, j + u * V);
    for (; j + V <= m; j += V) step(0, j);
    if (j < m) step(U - 1, m - V);
    merge_lanes<G>(acc[0], at[0], acc[1], at[1]);
    merge_lanes<G>(acc[2], at[2], acc[3], at[3]);
    merge_lanes<G>(acc[0], at[0], acc[2], at[2]);
    fold_lanes<G, V / 2>(acc[0], at[0]);
    if (acc[0][0] > best) best = acc[0][0], position = start + at[0][0];
  }
  return position;
}

// ---- Single precision dot product ----

// dsdot's and sdsdot's sum := sum + double(x_i)*double(y_i), kept in double: the products of a
// register's group formed at once, then added in order straight from the register.
template <class R>
double dsdot_body(std::size_t n, const R *x, const R *y, double start) {
  static_assert(sizeof(R) == 4, "float elements, double sums");
  using W = std::conditional_t<sizeof(R) == 4, double, R>;  // (dependent, as the attribute needs)
  constexpr std::size_t V = register_bytes / sizeof(W);
  typedef R narrow_v __attribute__((vector_size(V * sizeof(R))));
  typedef W wide_v __attribute__((vector_size(V * sizeof(W))));
  double sum = start;
  std::size_t i = 0;
  for (; i + V <= n; i += V) {
    if (i % (64 / sizeof(R)) == 0) {
      __builtin_prefetch(reinterpret_cast<const char *>(x + i) + routed::prefetch_bytes);
      __builtin_prefetch(reinterpret_cast<const char *>(y + i) + routed::prefetch_bytes);
    }
    narrow_v a, b;
    std::memcpy(&a, x + i, sizeof a);
    std::memcpy(&b, y + i, sizeof b);
    const wide_v t = __builtin_convertvector(a, wide_v) * __builtin_convertvector(b, wide_v);
    for (std::size_t l = 0; l < V; ++l) sum = sum + t[l];
  }
  for (; i < n; ++i) sum = sum + double(x[i]) * double(y[i]);
  return sum;
}

// ---- Euclidean norm ----

// The norm's running scale and scaled sum of squares over n reals, a group at a time. While no
// element of a group is larger than the current scale (which must be positive), the scale stays
// put and every element adds (|v|/scale)^2: exactly 1 for |v| = scale (which keeps an infinite
// scale from giving inf/inf), exactly 0 for a zero (which leaves the sum as skipping it would),
// NaN for a NaN (which compares false with the scale). Those terms are formed for the group in
// vector code, off the path of the sum, which then only adds them in order, straight from the
// register. A group that can raise the scale is stepped one element at a time, as is the
// remainder the groups leave.
//
// The groups are one register of the build, but at most 32 bytes: the sum runs at one add
// latency per element whatever the width, and on the measured Skylake-SP 64-byte divisions and
// products made the whole loop a third slower (the core clocks down for them). Two groups go
// per step under one test, which halves the loop's own work per element (2-3% on the Zen 5
// host, where the loop then runs within 2-4% of the bare one-add chain).
constexpr std::size_t norm_group_bytes = register_bytes < 32 ? register_bytes : 32;

// Where the norm's t-th real lies: Parts = 0 for contiguous reals, 1 for reals `inc` apart, 2
// for the parts of complex elements `inc` reals apart (t/2 the element, t%2 the part).
template <int Parts, class R>
inline const R *norm_real(const R *x, std::ptrdiff_t inc, std::size_t t) {
  if constexpr (Parts == 0) return x + t;
  if constexpr (Parts == 1) return x + std::ptrdiff_t(t) * inc;
  return x + std::ptrdiff_t(t >> 1) * inc + std::ptrdiff_t(t & 1);
}

template <int Parts, class R>
void nrm2_run(std::size_t n, const R *x, std::ptrdiff_t inc, R &scale_io, R &ssq_io) {
  using G = group<R, norm_group_bytes>;
  using real_v = typename G::real_v;
  using index_v = typename G::index_v;
  constexpr std::size_t V = G::lanes;
  // A group from contiguous reals in one load; from spread ones lane by lane, which the core
  // does beside the sum, off its path.
  auto load = [=](real_v &v, std::size_t t) {
    if constexpr (Parts == 0) {
      G::load(v, x + t);
    } else {
      for (std::size_t l = 0; l < V; ++l) v[l] = *norm_real<Parts>(x, inc, t + l);
    }
  };
  R scale = scale_io, ssq = ssq_io;
  real_v one;
  G::splat(one, R(1));
  std::size_t i = 0;
  for (; i + 2 * V <= n; i += 2 * V) {
    real_v a, b;
    load(a, i);
    load(b, i + V);
    G::abs(a);
    G::abs(b);
    const bool raises = !(scale > R(0)) || G::any(index_v(a > scale) | index_v(b > scale));
    if (!raises) {
      const real_v qa = a / scale, qb = b / scale;
      const real_v ta = a == scale ? one : qa * qa, tb = b == scale ? one : qb * qb;
      for (std::size_t l = 0; l < V; ++l) ssq = ssq + ta[l];
      for (std::size_t l = 0; l < V; ++l) ssq = ssq + tb[l];
    } else {
      for (std::size_t l = 0; l < 2 * V; ++l) nrm2_step(*norm_real<Parts>(x, inc, i + l), scale, ssq);
    }
  }
  for (; i < n; ++i) nrm2_step(*norm_real<Parts>(x, inc, i), scale, ssq);
  scale_io = scale;
  ssq_io = ssq;
}
template <class R>
void nrm2_body(std::size_t n, const R *x, R &scale, R &ssq) {
  nrm2_run<0>(n, x, 0, scale, ssq);
}
template <class R>
void nrm2_spread_body(std::size_t n, const R *x, std::ptrdiff_t inc, bool pairs, R &scale, R &ssq) {
  pairs ? nrm2_run<2>(n, x, inc, scale, ssq) : nrm2_run<1>(n, x, inc, scale, ssq);
}

// ---- Complex dot product ----

// The double complex dot product's sum := sum + x_i*y_i (x_i conjugated first when conj) over n
// complex elements: the terms of a group formed at once in vector code, then added to the sum
// one element at a time, both parts in one pair add, straight from the register. Each term has
// the template's products in the template's order, re = xr*yr - xi*yi and im = xr*yi + xi*yr
// (the differences and sums of the same two product vectors, interleaved); conjugation flips the
// sign of xi before the products, as the template's conj does. The sum itself is the only chain:
// everything else runs beside it.
template <class R, bool Conj>
void dot_c_run(std::size_t n, const R *x, const R *y, R *sum_io) {
  using G = group<R>;
  using real_v = typename G::real_v;
  using index_v = typename G::index_v;
  using index = typename G::index;
  typedef R pair_v __attribute__((vector_size(2 * sizeof(R))));
  constexpr std::size_t V = G::lanes / 2;  // complex elements per group
  constexpr std::size_t per_line = 64 / (2 * sizeof(R));
  constexpr std::size_t groups_per_line = per_line / V;
  static_assert(groups_per_line * V == per_line, "a group divides a cache line");
  index_v re_of, im_of, swapped, blend, flip{};
  for (std::size_t l = 0; l < 2 * V; ++l) {
    re_of[l] = index(l & ~std::size_t(1));
    im_of[l] = index(l | 1);
    swapped[l] = index(l ^ 1);
    blend[l] = index(l % 2 ? 2 * V + l : l);  // the difference's real lanes, the sum's imaginary
    if (l % 2) flip[l] = index(1) << (8 * sizeof(R) - 1);
  }
  // One group's terms: p = (xr*yr, xr*yi), q = (xi*yi, xi*yr) per element.
  auto terms = [&](const R *xp, const R *yp) {
    real_v a, b;
    G::load(a, xp);
    G::load(b, yp);
    if constexpr (Conj) a = real_v(index_v(a) ^ flip);
    const real_v p = shuffle(a, re_of) * b;
    if constexpr (V == 1) {
      // (One element per 16-byte register, which has no blend: the difference is the sum of
      // the negated product, xr*yr + (-xi)*yi, the same value.)
      const index_v negated = index_v(shuffle(a, im_of)) ^ shuffle(flip, swapped);
      return real_v(p + real_v(negated) * shuffle(b, swapped));
    } else {
      const real_v q = shuffle(a, im_of) * shuffle(b, swapped);
      return real_v(shuffle(p - q, p + q, blend));
    }
  };
  pair_v sum{sum_io[0], sum_io[1]};
  std::size_t i = 0;
  for (; i + per_line <= n; i += per_line) {
    __builtin_prefetch(reinterpret_cast<const char *>(x + 2 * i) + routed::prefetch_bytes);
    __builtin_prefetch(reinterpret_cast<const char *>(y + 2 * i) + routed::prefetch_bytes);
    for (std::size_t g = 0; g < groups_per_line; ++g) {
      const real_v t = terms(x + 2 * (i + g * V), y + 2 * (i + g * V));
      for (std::size_t k = 0; k < V; ++k) sum = sum + pair_v{t[2 * k], t[2 * k + 1]};
    }
  }
  // The rest, less than a line, a group at a time through the same terms: each group's elements
  // copied into a zeroed group first, and only theirs added.
  for (; i < n; i += V) {
    const std::size_t m = min_size(V, n - i);
    R xs[2 * V] = {}, ys[2 * V] = {};
    std::memcpy(xs, x + 2 * i, 2 * m * sizeof(R));
    std::memcpy(ys, y + 2 * i, 2 * m * sizeof(R));
    const real_v t = terms(xs, ys);
    for (std::size_t k = 0; k < m; ++k) sum = sum + pair_v{t[2 * k], t[2 * k + 1]};
  }
  sum_io[0] = sum[0];
  sum_io[1] = sum[1];
}
template <class R>
void dot_c_body(std::size_t n, const R *x, const R *y, bool conj, R *sum_io) {
  conj ? dot_c_run<R, true>(n, x, y, sum_io) : dot_c_run<R, false>(n, x, y, sum_io);
}

template <class R>
constexpr unit_ops<R> make_unit_ops() {
  unit_ops<R> ops{&axpy_body<R>,        &axpy_c_body<R>, &scal_body<R>,       &scal_c_body<R>,
                  &swap_body<R>,        &rot_body<R>,    &rotm_body<R>,       &iamax_body<R, false>,
                  &iamax_body<R, true>, &nrm2_body<R>,   &nrm2_spread_body<R>};
  // (Single complex sums are rounded to single precision after every add; that, not the terms,
  // limits them, and they keep the template.)
  if constexpr (sizeof(R) == 8) ops.dot_c = &dot_c_body<R>;
  if constexpr (sizeof(R) == 4) ops.dsdot = &dsdot_body<R>;
  ops.copy_streamed = &copy_streamed_body<R>;
  return ops;
}

}  // namespace
}  // namespace tarn::level1
