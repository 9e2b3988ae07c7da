// level1_support.hpp: what the level-1 tests share: the per-precision tables of our functions
// and the reference's, a guarded strided vector that knows both addressing conventions, and
// the exact-arithmetic models used for bitwise expectations.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "testing.hpp"

namespace l1t {

using tarntest::guarded;
using tarntest::same_bits;

// A complex element on the test side, with the textbook formulas spelled out where used.
template <class R>
struct cx {
  R re, im;
};

template <class T>
struct element {
  using real = T;
  static constexpr int width = 1;
};
template <class R>
struct element<cx<R>> {
  using real = R;
  static constexpr int width = 2;
};
template <class T>
using real_of = typename element<T>::real;
template <class T>
inline constexpr bool is_cx = element<T>::width == 2;

template <class T>
T random_element(real_of<T> lo = -1, real_of<T> hi = 1) {
  if constexpr (is_cx<T>) {
    const real_of<T> re = tarntest::uniform<real_of<T>>(lo, hi);
    return T{re, tarntest::uniform<real_of<T>>(lo, hi)};
  } else {
    return tarntest::uniform<T>(lo, hi);
  }
}

template <class T>
bool same(T a, T b) {
  if constexpr (is_cx<T>) {
    return same_bits(a.re, b.re) && same_bits(a.im, b.im);
  } else {
    return same_bits(a, b);
  }
}
template <class T>
std::string show(T v) {
  if constexpr (is_cx<T>) {
    return "(" + std::to_string(double(v.re)) + ", " + std::to_string(double(v.im)) + ")";
  } else {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a", double(v));
    return buf;
  }
}

// An n-element vector with increment inc laid out in a guarded buffer. ours() is the pointer
// our raw kernels take (element 0, the highest address for inc < 0); ref() the lowest address,
// which the reference takes.
template <class T>
class vec {
 public:
  using R = real_of<T>;
  static constexpr int W = element<T>::width;

  vec(std::size_t n, int inc) : n_(n), inc_(inc), buf_(tarntest::span(n, inc, W)) {}

  std::size_t size() const { return n_; }
  int inc() const { return inc_; }
  R *ref() { return buf_.data(); }
  R *ours() { return tarntest::element0(buf_.data(), n_, inc_, W); }

  R *slot(std::size_t i) { return ours() + std::ptrdiff_t(i) * inc_ * W; }
  T get(std::size_t i) {
    const R *q = slot(i);
    if constexpr (is_cx<T>) {
      return T{q[0], q[1]};
    } else {
      return *q;
    }
  }
  void set(std::size_t i, T v) {
    R *q = slot(i);
    if constexpr (is_cx<T>) {
      q[0] = v.re;
      q[1] = v.im;
    } else {
      *q = v;
    }
  }
  // Every real of the span, between the elements too, gets a random value.
  void fill_random(R lo = -1, R hi = 1) { buf_.fill_random(lo, hi); }
  void assign(const std::vector<T> &values) {
    for (std::size_t i = 0; i < values.size(); ++i) set(i, values[i]);
  }
  // The elements in logical order (with inc = 0, the one slot N times).
  std::vector<T> elements() {
    std::vector<T> out(n_);
    for (std::size_t i = 0; i < n_; ++i) out[i] = get(i);
    return out;
  }
  // All reals of the span, as they lie in memory.
  std::vector<R> raw() const { return std::vector<R>(buf_.data(), buf_.data() + buf_.size()); }
  bool guards_intact() const { return buf_.guards_intact(); }

 private:
  std::size_t n_;
  int inc_;
  guarded<R> buf_;
};

template <class R>
bool same_raw(const std::vector<R> &a, const std::vector<R> &b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!same_bits(a[i], b[i])) return false;
  return true;
}

// Increments that exercise every addressing case: forward, backward, repeated element.
inline const std::vector<int> &increments() {
  static const std::vector<int> incs{1, 2, 3, -1, -2, -3, 0};
  return incs;
}
// Lengths around the real axpy block of four, and a longer one.
inline const std::vector<std::size_t> &lengths() {
  static const std::vector<std::size_t> ns{0, 1, 2, 3, 4, 5, 7, 8, 13, 64, 257};
  return ns;
}

template <class R>
constexpr R eps() {
  return std::numeric_limits<R>::epsilon();
}

}  // namespace l1t
