// standard_level1.hpp: what the tests of the standard level-1 routines share: vectors laid out
// the standard's way in guarded buffers, random values over the whole exponent range, and the
// comparisons.
#pragma once

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "standard_testing.hpp"

namespace stdtest {

// Bitwise identity, except that a NaN meets any NaN.
using tarntest::same_value;
template <class R>
::testing::AssertionResult same_values(const R *x, const R *y, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (!same_value(x[i], y[i]))
      return ::testing::AssertionFailure() << "real " << i << ": " << x[i] << " vs " << y[i];
  return ::testing::AssertionSuccess();
}

// A vector of n elements of w reals with increment inc as the standard lays it out: the
// pointer is its lowest address; element i lies at i*inc elements from it (inc > 0), at
// (n-1-i)*|inc| (inc < 0), always at 0 (inc = 0). The reals between elements are random too
// and must come back unchanged.
template <class R>
struct svec {
  blas_int n, inc;
  int w;
  guarded<R> buf;
  svec(blas_int len, blas_int increment, int width)
      : n(len), inc(increment), w(width), buf(span(len, increment) * std::size_t(width)) {
    buf.fill_random();
  }
  static std::size_t span(blas_int n, blas_int inc) {
    return n <= 0 ? 1 : 1 + std::size_t(n - 1) * std::size_t(inc < 0 ? -inc : inc);
  }
  R *data() { return buf.data(); }
  const R *data() const { return buf.data(); }
  std::size_t offset(blas_int i) const {
    const std::size_t a = std::size_t(inc < 0 ? -inc : inc);
    return (inc >= 0 ? std::size_t(i) * a : std::size_t(n - 1 - i) * a) * std::size_t(w);
  }
  R *at(blas_int i) { return buf.data() + offset(i); }
  // |re| + |im| (or |x|) of element i, for error bounds.
  long double mag(blas_int i) {
    long double m = 0;
    for (int q = 0; q < w; ++q) m += std::fabs(static_cast<long double>(at(i)[q]));
    return m;
  }
};

// Equal buffers (values as same_value compares them) with both sets of guards intact.
template <class R>
::testing::AssertionResult agree(const svec<R> &a, const svec<R> &b) {
  if (!a.buf.guards_intact() || !b.buf.guards_intact()) return ::testing::AssertionFailure() << "guard hit";
  return same_values(a.data(), b.data(), a.buf.size());
}

// a within tol*|b| of b, or both NaN, or equal (infinities).
template <class R>
bool close(R a, R b, R tol) {
  return (std::isnan(a) && std::isnan(b)) || a == b || std::fabs(a - b) <= tol * std::fabs(b);
}

// Random values with a random exponent over most of the range (wide), or near 1.
template <class R>
R random_magnitude(bool wide) {
  auto &g = tarntest::rng();
  const int span = wide ? std::numeric_limits<R>::max_exponent - 4 : 8;
  const int e = std::uniform_int_distribution<int>(-span, span)(g);
  const R m = std::uniform_real_distribution<R>(R(0.5), R(1))(g);
  return (g() & 1 ? -1 : 1) * std::ldexp(m, e);
}
// Values for the constructions: mostly moderate, with zeros of both signs, infinities, NaN,
// subnormal numbers, values near overflow and wide exponents mixed in.
template <class R>
R random_special(bool finite) {
  auto &g = tarntest::rng();
  const R sign = g() & 1 ? R(-1) : R(1);
  switch (std::uniform_int_distribution<int>(0, finite ? 15 : 19)(g)) {
    case 0:
    case 1:
      return sign * R(0);
    case 2:
      return sign * std::numeric_limits<R>::denorm_min() * R(1 + g() % 1000);
    case 3:
      return sign * std::numeric_limits<R>::max() / R(1 + g() % 4);
    case 4:
    case 5:
    case 6:
      return random_magnitude<R>(true);
    case 16:
    case 17:
      return sign * std::numeric_limits<R>::infinity();
    case 18:
    case 19:
      return std::numeric_limits<R>::quiet_NaN();
    default:
      return random_magnitude<R>(false);
  }
}

// Lengths and increments for the random cases: short ones around the kernels' block sizes,
// some long; every sign of increment, zero where the routine takes it.
inline blas_int random_length() {
  const int pick = uniform_int(0, 9);
  if (pick == 0) return -uniform_int(0, 2);
  if (pick < 7) return uniform_int(0, 40);
  return uniform_int(41, pick == 9 ? 3000 : 300);
}
inline blas_int random_increment(bool zero_too) {
  static const blas_int incs[] = {1, 1, 1, 2, 3, -1, -2, -3, 7, 0};
  for (;;) {
    const blas_int inc = incs[uniform_int(0, 9)];
    if (inc != 0 || zero_too) return inc;
  }
}

}  // namespace stdtest
