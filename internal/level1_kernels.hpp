// level1_kernels.hpp: the unit-increment bodies of the level-1 kernels as a table per real type and
// instruction set, and the entry points that route a call to the table of the active ISA when the
// operands allow it and to the portable templates of level1.hpp otherwise.
//
// Every table entry gives the bits of the template it stands in for: the same products and sums,
// each sum still added in ascending order. The routing keeps on the templates whatever a fast body
// could not reproduce exactly: non-unit increments, identical operands, and scalars holding a NaN
// (whose payload must come out of the same operand as in the template's order of operands).
#pragma once

#include <cmath>
#include <cstddef>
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
};

template <class R>
const unit_ops<R> &unit_ops_portable();
template <class R>
const unit_ops<R> &unit_ops_avx2();
template <class R>
const unit_ops<R> &unit_ops_avx512();

template <class R>
inline const unit_ops<R> &unit_ops_for(isa which) {
  switch (which) {
    case isa::avx512:
      return unit_ops_avx512<R>();
    case isa::avx2:
      return unit_ops_avx2<R>();
    default:
      return unit_ops_portable<R>();
  }
}
template <class R>
inline const unit_ops<R> &active_unit_ops() {
  return unit_ops_for<R>(active_isa());
}

// ---- Entry points with the signatures of the templates ----

namespace routed {

template <class R>
inline bool any_nan(R a) {
  return std::isnan(a);
}
template <class R>
inline bool any_nan(cplx<R> a) {
  return std::isnan(a.re) || std::isnan(a.im);
}

template <class T>
void axpy(std::size_t N, T alpha, const real_t<T> *X, int incX, real_t<T> *Y, int incY) {
  using R = real_t<T>;
  if (incX != 1 || incY != 1 || X == Y || any_nan(alpha)) return level1::axpy<T>(N, alpha, X, incX, Y, incY);
  if constexpr (is_complex_v<T>) {
    if (abs1(alpha) == R(0)) return;
    active_unit_ops<R>().axpy_c(N, alpha.re, alpha.im, X, Y);
  } else {
    active_unit_ops<R>().axpy(N, alpha, X, Y);
  }
}

template <class T, class A>
void scal(std::size_t N, A alpha, real_t<T> *X, int incX) {
  using R = real_t<T>;
  if (incX != 1 || any_nan(alpha)) return level1::scal<T, A>(N, alpha, X, incX);
  constexpr std::size_t w = is_complex_v<T> ? 2 : 1;
  if constexpr (is_complex_v<A>) {
    active_unit_ops<R>().scal_c(N, alpha.re, alpha.im, X);
  } else {
    active_unit_ops<R>().scal(N * w, alpha, X);
  }
}

template <class T>
void swap(std::size_t N, real_t<T> *X, int incX, real_t<T> *Y, int incY) {
  constexpr std::size_t w = is_complex_v<T> ? 2 : 1;
  if (incX != 1 || incY != 1 || X == Y) return level1::swap<T>(N, X, incX, Y, incY);
  active_unit_ops<real_t<T>>().swap(N * w, X, Y);
}

template <class T>
void copy(std::size_t N, const real_t<T> *X, int incX, real_t<T> *Y, int incY) {
  constexpr std::size_t w = is_complex_v<T> ? 2 : 1;
  if (incX != 1 || incY != 1 || X == Y) return level1::copy<T>(N, X, incX, Y, incY);
  // Moving the bits is all a copy does.
  if (N != 0) std::memcpy(Y, X, N * w * sizeof(real_t<T>));
}

template <class R>
void rot(std::size_t N, R *X, int incX, R *Y, int incY, R c, R s) {
  if (incX != 1 || incY != 1 || X == Y || std::isnan(c) || std::isnan(s))
    return level1::rot<R>(N, X, incX, Y, incY, c, s);
  active_unit_ops<R>().rot(N, X, Y, c, s);
}

template <class R>
void rotm(std::size_t N, R *X, int incX, R *Y, int incY, const R *P) {
  const R flag = P[0];
  if (N == 0 || flag == R(-2)) return;
  if (incX != 1 || incY != 1 || X == Y || std::isnan(P[1]) || std::isnan(P[2]) || std::isnan(P[3]) ||
      std::isnan(P[4]))
    return level1::rotm<R>(N, X, incX, Y, incY, P);
  active_unit_ops<R>().rotm(N, X, Y, P);
}

template <class T>
std::size_t iamax(std::size_t N, const real_t<T> *X, int incX) {
  if (incX != 1) return level1::iamax<T>(N, X, incX);
  if constexpr (is_complex_v<T>) {
    return active_unit_ops<real_t<T>>().iamax_c(N, X);
  } else {
    return active_unit_ops<T>().iamax(N, X);
  }
}

// The sums of magnitudes and the dot products are not routed: their scalar loops in level1.hpp
// already run at one add latency per element, and vector bodies that formed the terms ahead and
// added them in order measured slower (0.7x against 1.0x).

template <class T>
real_t<T> nrm2(std::size_t N, const real_t<T> *X, int incX) {
  using R = real_t<T>;
  if (incX != 1) return level1::nrm2<T>(N, X, incX);
  // A complex vector is the sequence of its parts, real before imaginary.
  constexpr std::size_t w = is_complex_v<T> ? 2 : 1;
  R scale = 0, ssq = 1;
  active_unit_ops<R>().nrm2(N * w, X, scale, ssq);
  return R(double(scale) * std::sqrt(double(ssq)));
}

}  // namespace routed
}  // namespace tarn::level1
