// level1_kernels.hpp: the unit-increment bodies of the level-1 kernels as a table per real type and
// instruction set, and the entry points that route a call to the table of the active ISA when the
// operands allow it and to the portable templates of level1.hpp otherwise.
//
// Every table entry gives the bits of the template it stands in for: the same products and sums,
// each sum still added in ascending order. The routing keeps on the templates whatever a fast body
// could not reproduce exactly: non-unit increments, identical operands, and scalars holding a NaN
// (whose payload must come out of the same operand as in the template's order of operands).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "cpu.hpp"
#include "level1.hpp"

namespace tarn::level1 {

// n counts reals except where an entry says complex elements.
template <class R>
struct unit_ops {
  void (*axpy)(std::size_t n, R a, const R *x, R *y);
  void (*axpy_c)(std::size_t n, R ar, R ai, const R *x, R *y);  // n complex elements
  void (*scal)(std::size_t n, R a, R *x);
  void (*scal_c)(std::size_t n, R ar, R ai, R *x);  // n complex elements
  void (*swap)(std::size_t n, R *x, R *y);
  void (*rot)(std::size_t n, R *x, R *y, R c, R s);
  void (*rotm)(std::size_t n, R *x, R *y, const R *P);  // flag not -2
  std::size_t (*iamax)(std::size_t n, const R *x);
  std::size_t (*iamax_c)(std::size_t n, const R *x);  // n complex elements
  void (*nrm2)(std::size_t n, const R *x, R &scale, R &ssq);
  // The same over n reals inc reals apart, or (pairs) over the parts of n / 2 complex elements
  // inc reals apart.
  void (*nrm2_spread)(std::size_t n, const R *x, std::ptrdiff_t inc, bool pairs, R &scale, R &ssq);
  // sum[0..1] := the complex sum + x*y (x conjugated when conj) over n complex elements; null
  // where the template stays (single precision).
  void (*dot_c)(std::size_t n, const R *x, const R *y, bool conj, R *sum) = nullptr;
  // sdot's running sum from start over n elements (float only; null where the template stays).
  R (*sdot)(std::size_t n, const R *x, const R *y, R start) = nullptr;
  // dsdot's double sum from start over n float elements (float only).
  double (*dsdot)(std::size_t n, const R *x, const R *y, double start) = nullptr;
  // Real vectors with increment 2 (every second real, as the parts of complex data lie), n
  // elements; null where the build has no such body. Each touches only its elements, never the
  // reals between them, which may belong to another operand.
  void (*scal_pairs)(std::size_t n, R a, R *x) = nullptr;
  void (*axpy_pairs)(std::size_t n, R a, const R *x, R *y) = nullptr;
  void (*swap_pairs)(std::size_t n, R *x, R *y) = nullptr;
  void (*copy_pairs)(std::size_t n, const R *x, R *y) = nullptr;
  void (*rot_pairs)(std::size_t n, R *x, R *y, R c, R s) = nullptr;
  // y := x over n reals with stores that bypass the caches, for copies too large for them to
  // hold; x and y do not overlap. Null where the build has none.
  void (*copy_streamed)(std::size_t n, const R *x, R *y) = nullptr;
};

// The smallest copy (in bytes) that streams its stores past the caches. An ordinary store
// first reads its line into the cache; a streaming store writes whole lines to memory without
// that read, so a copy too large for the caches moves two thirds of the bytes it otherwise
// would. Below this size the copy may still be wanted in the cache by the caller's next step.
// (glibc's memmove streams too, but above a threshold it derives from the reported cache
// sizes; virtual machines that report a whole socket's cache put that out of reach.)
constexpr std::size_t copy_streamed_bytes = std::size_t(8) << 20;

// The tables, defined in kernels/<isa>/level1_<isa>.cpp. (Objects rather than functions that
// return them: a call costs a noticeable part of a short vector's time.)
extern const unit_ops<float> unit_ops_portable_s, unit_ops_avx2_s, unit_ops_avx512_s;
extern const unit_ops<double> unit_ops_portable_d, unit_ops_avx2_d, unit_ops_avx512_d;

// sdot's predicted-and-checked bodies (kernels/<isa>/level1_sdot_predicted_<isa>.cpp), and the
// table of a build that has one.
float sdot_predicted_avx2(std::size_t n, const float *x, const float *y, float start);
float sdot_predicted_avx512(std::size_t n, const float *x, const float *y, float start);
constexpr unit_ops<float> with_sdot(unit_ops<float> ops,
                                    float (*sdot)(std::size_t, const float *, const float *, float)) {
  ops.sdot = sdot;
  return ops;
}

template <class R>
inline const unit_ops<R> &unit_ops_for(isa which) {
  if constexpr (sizeof(R) == 4) {
    return which == isa::avx512 ? unit_ops_avx512_s
           : which == isa::avx2 ? unit_ops_avx2_s
                                : unit_ops_portable_s;
  } else {
    return which == isa::avx512 ? unit_ops_avx512_d
           : which == isa::avx2 ? unit_ops_avx2_d
                                : unit_ops_portable_d;
  }
}
template <class R>
inline const unit_ops<R> &active_unit_ops() {
  return unit_ops_for<R>(active_isa());
}

// ---- Entry points with the signatures of the templates ----

namespace routed {

// Increment 2 or -2 for every operand, the same for all: an increment of -2 visits the same
// places from the other end, which an element-wise operation on disjoint operands may do.
// Returns the first place of the walk in increasing memory order, or null for other increments.
template <class R>
inline R *pairs_start(R *p, std::ptrdiff_t inc, std::ptrdiff_t common, std::size_t N) {
  if (inc != common || (inc != 2 && inc != -2)) return nullptr;
  return inc > 0 ? p : p - 2 * std::ptrdiff_t(N - 1);
}

// Whether the `bytes` from x and those from y share no byte.
inline bool disjoint(const void *x, const void *y, std::size_t bytes) {
  const auto a = reinterpret_cast<std::uintptr_t>(x), b = reinterpret_cast<std::uintptr_t>(y);
  return a < b ? b - a >= bytes : a - b >= bytes;
}

template <class R>
inline bool any_nan(R a) {
  return std::isnan(a);
}
template <class R>
inline bool any_nan(cplx<R> a) {
  return std::isnan(a.re) || std::isnan(a.im);
}

// Each entry fetches the active table once (the ISA lookup is a call and a thread-local read)
// and tests the unit-increment case, the common one, first.
template <class T>
void axpy(std::size_t N, T alpha, const real_t<T> *X, std::ptrdiff_t incX, real_t<T> *Y,
          std::ptrdiff_t incY) {
  using R = real_t<T>;
  const bool plain = X != Y && !any_nan(alpha);
  if (incX == 1 && incY == 1 && plain) {
    if constexpr (is_complex_v<T>) {
      if (abs1(alpha) == R(0)) return;
      active_unit_ops<R>().axpy_c(N, alpha.re, alpha.im, X, Y);
    } else {
      active_unit_ops<R>().axpy(N, alpha, X, Y);
    }
    return;
  }
  if constexpr (!is_complex_v<T>) {
    if (N > 0 && plain) {
      const R *x = pairs_start(X, incX, incY, N);
      R *y = pairs_start(Y, incY, incX, N);
      const auto body = active_unit_ops<R>().axpy_pairs;
      if (x && y && body) return body(N, alpha, x, y);
    }
  }
  level1::axpy<T>(N, alpha, X, incX, Y, incY);
}

template <class T, class A>
void scal(std::size_t N, A alpha, real_t<T> *X, std::ptrdiff_t incX) {
  using R = real_t<T>;
  constexpr std::size_t w = is_complex_v<T> ? 2 : 1;
  const bool plain = !any_nan(alpha);
  if (incX == 1 && plain) {
    if constexpr (is_complex_v<A>) {
      active_unit_ops<R>().scal_c(N, alpha.re, alpha.im, X);
    } else {
      active_unit_ops<R>().scal(N * w, alpha, X);
    }
    return;
  }
  if constexpr (!is_complex_v<T>) {
    if (N > 0 && plain) {
      const auto body = active_unit_ops<R>().scal_pairs;
      if (R *x = pairs_start(X, incX, incX, N); x && body) return body(N, alpha, x);
    }
  }
  level1::scal<T, A>(N, alpha, X, incX);
}

template <class T>
void swap(std::size_t N, real_t<T> *X, std::ptrdiff_t incX, real_t<T> *Y, std::ptrdiff_t incY) {
  constexpr std::size_t w = is_complex_v<T> ? 2 : 1;
  if (incX == 1 && incY == 1 && X != Y) return active_unit_ops<real_t<T>>().swap(N * w, X, Y);
  if constexpr (!is_complex_v<T>) {
    if (N > 0 && X != Y) {
      T *x = pairs_start(X, incX, incY, N), *y = pairs_start(Y, incY, incX, N);
      const auto body = active_unit_ops<T>().swap_pairs;
      if (x && y && body) return body(N, x, y);
    }
  }
  level1::swap<T>(N, X, incX, Y, incY);
}

template <class T>
void copy(std::size_t N, const real_t<T> *X, std::ptrdiff_t incX, real_t<T> *Y, std::ptrdiff_t incY) {
  constexpr std::size_t w = is_complex_v<T> ? 2 : 1;
  if (incX == 1 && incY == 1 && X != Y) {
    // Moving the bits is all a copy does. memmove, not memcpy: vectors that overlap without
    // being identical (a copy that shifts a vector by a few elements) are then still well
    // defined.
    const std::size_t bytes = N * w * sizeof(real_t<T>);
    if (bytes >= copy_streamed_bytes && disjoint(X, Y, bytes)) {
      if (const auto body = active_unit_ops<real_t<T>>().copy_streamed) return body(N * w, X, Y);
    }
    if (N != 0) std::memmove(Y, X, bytes);
    return;
  }
  if constexpr (!is_complex_v<T>) {
    if (N > 0 && X != Y) {
      const T *x = pairs_start(X, incX, incY, N);
      T *y = pairs_start(Y, incY, incX, N);
      const auto body = active_unit_ops<T>().copy_pairs;
      if (x && y && body) return body(N, x, y);
    }
  }
  level1::copy<T>(N, X, incX, Y, incY);
}

template <class R>
void rot(std::size_t N, R *X, std::ptrdiff_t incX, R *Y, std::ptrdiff_t incY, R c, R s) {
  const bool plain = X != Y && !std::isnan(c) && !std::isnan(s);
  if (incX == 1 && incY == 1 && plain) return active_unit_ops<R>().rot(N, X, Y, c, s);
  if (N > 0 && plain) {
    R *x = pairs_start(X, incX, incY, N), *y = pairs_start(Y, incY, incX, N);
    const auto body = active_unit_ops<R>().rot_pairs;
    if (x && y && body) return body(N, x, y, c, s);
  }
  level1::rot<R>(N, X, incX, Y, incY, c, s);
}

template <class R>
void rotm(std::size_t N, R *X, std::ptrdiff_t incX, R *Y, std::ptrdiff_t incY, const R *P) {
  const R flag = P[0];
  if (N == 0 || flag == R(-2)) return;
  if (incX != 1 || incY != 1 || X == Y || std::isnan(P[1]) || std::isnan(P[2]) || std::isnan(P[3]) ||
      std::isnan(P[4]))
    return level1::rotm<R>(N, X, incX, Y, incY, P);
  active_unit_ops<R>().rotm(N, X, Y, P);
}

// Strided searches and norms run the unit-increment bodies on pieces of the vector copied to
// the stack: the copy costs about one store per element, while the one-element loop pays a
// compare-and-branch (iamax) or a division (nrm2) per element.
inline constexpr std::size_t gather_elements = 256;

template <class T>
std::size_t unit_iamax(std::size_t n, const real_t<T> *x) {
  if constexpr (is_complex_v<T>) {
    return active_unit_ops<real_t<T>>().iamax_c(n, x);
  } else {
    return active_unit_ops<T>().iamax(n, x);
  }
}

template <class T>
std::size_t iamax(std::size_t N, const real_t<T> *X, std::ptrdiff_t incX) {
  if (incX == 1) return unit_iamax<T>(N, X);
  if (incX == 0 || N <= 8) return level1::iamax<T>(N, X, incX);
  // Piece by piece: a piece's first largest magnitude replaces the best so far only when it is
  // strictly larger, which keeps the first index of the largest magnitude. A piece with no
  // magnitude above zero reports its element 0, whose magnitude (zero or NaN) never wins.
  using R = real_t<T>;
  constexpr std::ptrdiff_t w = width_v<T>;
  const std::ptrdiff_t inc = std::ptrdiff_t(incX) * w;
  R buf[gather_elements * w];
  R best = 0;
  std::size_t position = 0;
  for (std::size_t i = 0; i < N; i += gather_elements) {
    const std::size_t n = std::min(gather_elements, N - i);
    level1::copy<T>(n, X + std::ptrdiff_t(i) * inc, incX, buf, 1);
    const std::size_t k = unit_iamax<T>(n, buf);
    const R m = abs1(get<T>(buf + std::ptrdiff_t(k) * w));
    if (m > best) {
      best = m;
      position = i + k;
    }
  }
  return position;
}

// The sums of magnitudes and the real dot products keep scalar loops: they already run at one add
// latency per element, and vector bodies that formed the terms ahead and added them in order
// measured slower (0.7x against 1.0x). With unit increments they ask for the operands a few
// cache lines ahead, once per line: at one element per add latency a long vector otherwise
// waits on memory (the sums read one or two streams, fewer than the memory needs in flight).

// How far ahead of the element being added the unit-increment sums ask for their operands.
constexpr std::size_t prefetch_bytes = 2048;

// Folds step over i = 0..n-1 (acc = step(acc, i)) for unit-increment operands of elem_bytes per
// element, asking for the cache line prefetch_bytes ahead of each of `arrays` once per line.
// (The running value is passed along rather than captured, so that it stays in a register.)
template <std::size_t elem_bytes, class Acc, class Step, class... Arrays>
inline Acc fold_prefetched(std::size_t n, Acc acc, Step step, const Arrays *...arrays) {
  constexpr std::size_t per_line = 64 / elem_bytes;
  std::size_t i = 0;
  for (; i + per_line <= n; i += per_line) {
    (__builtin_prefetch(reinterpret_cast<const char *>(arrays) + i * elem_bytes + prefetch_bytes), ...);
    for (std::size_t k = 0; k < per_line; ++k) acc = step(acc, i + k);
  }
  for (; i < n; ++i) acc = step(acc, i);
  return acc;
}

template <class T, class S, bool Conj>
S dot(std::size_t N, S start, const real_t<T> *X, std::ptrdiff_t incX, const real_t<T> *Y,
      std::ptrdiff_t incY) {
  // Sums stored in single precision wait on the rounding after each add, not on memory. sdot's
  // table body predicts its sums and checks them (where the build has fused multiply-adds); the
  // complex ones keep the template.
  if constexpr (sizeof(real_t<S>) == 4) {
    if constexpr (std::is_same_v<T, float>) {
      const auto body = active_unit_ops<float>().sdot;
      if (incX == 1 && incY == 1 && body) return body(N, X, Y, start);
    }
    return level1::dot<T, S, Conj>(N, start, X, incX, Y, incY);
  } else {
    if (incX != 1 || incY != 1) return level1::dot<T, S, Conj>(N, start, X, incX, Y, incY);
    if constexpr (std::is_same_v<T, float>) {
      return active_unit_ops<float>().dsdot(N, X, Y, start);
    } else if constexpr (std::is_same_v<T, cdouble>) {
      double sum[2] = {start.re, start.im};
      active_unit_ops<double>().dot_c(N, X, Y, Conj, sum);
      return cdouble{sum[0], sum[1]};
    } else {
      return fold_prefetched<sizeof(T)>(
          N, start, [X, Y](S acc, std::size_t i) { return dot_step<T, S, Conj>(acc, X[i], Y[i]); }, X, Y);
    }
  }
}

template <class T>
real_t<T> asum(std::size_t N, const real_t<T> *X, std::ptrdiff_t incX) {
  if (incX != 1) return level1::asum<T>(N, X, incX);
  const strided<T> x(const_cast<real_t<T> *>(X), 1);
  return fold_prefetched<sizeof(T)>(
      N, real_t<T>(0), [x](real_t<T> acc, std::size_t i) { return acc + abs1(x.load(i)); }, X);
}

template <class T>
real_t<T> nrm2(std::size_t N, const real_t<T> *X, std::ptrdiff_t incX) {
  using R = real_t<T>;
  if (incX == 0 || (incX != 1 && N <= 8)) return level1::nrm2<T>(N, X, incX);
  // A complex vector is the sequence of its parts, real before imaginary.
  constexpr std::size_t w = is_complex_v<T> ? 2 : 1;
  R scale = 0, ssq = 1;
  if (incX == 1) {
    active_unit_ops<R>().nrm2(N * w, X, scale, ssq);
  } else {
    const std::ptrdiff_t inc = std::ptrdiff_t(incX) * std::ptrdiff_t(w);
    active_unit_ops<R>().nrm2_spread(N * w, X, inc, w == 2, scale, ssq);
  }
  return R(double(scale) * std::sqrt(double(ssq)));
}

}  // namespace routed
}  // namespace tarn::level1
