// level1.hpp: the portable level-1 kernels, one template per operation family over the element
// type (float, double, cfloat, cdouble). They fix the arithmetic bit for bit: the precision and
// ascending order of every running sum, the quick returns and the order of the updates.
//
// The exported raw kernels (blas_raw/*.cpp) are one-line shims onto these templates. A faster
// ISA-specific path may later take over some cases behind the same entry point, but it must
// give the same bits as the template, which stays the reference the tests compare it with.
#pragma once

#include <cmath>
#include <cstddef>

#include "access.hpp"
#include "elements.hpp"
#include "scalar.hpp"

namespace tarn::level1 {

// The element-wise loops over strided vectors: f(p) (or f(p, q) for a pair of vectors) for
// elements 0 .. N-1 in increasing order, four per pass from one position product, the others
// stepped by the increment. The loads and stores keep their one-element-loop order, which
// matters when the operands overlap or an increment is 0.
template <class T, class F>
inline void each(std::size_t N, const strided<T> &x, F f) {
  const std::ptrdiff_t a = x.inc;
  std::size_t i = 0;
  for (; i + 4 <= N; i += 4) {
    real_t<T> *p = x.at(i);
    f(p);
    f(p + a);
    f(p + 2 * a);
    f(p + 3 * a);
  }
  for (; i < N; ++i) f(x.at(i));
}
template <class T, class F>
inline void each(std::size_t N, const strided<T> &x, const strided<T> &y, F f) {
  const std::ptrdiff_t a = x.inc, b = y.inc;
  std::size_t i = 0;
  for (; i + 4 <= N; i += 4) {
    real_t<T> *p = x.at(i), *q = y.at(i);
    f(p, q);
    f(p + a, q + b);
    f(p + 2 * a, q + 2 * b);
    f(p + 3 * a, q + 3 * b);
  }
  for (; i < N; ++i) f(x.at(i), y.at(i));
}

// The precision every step of a single-precision running sum is formed in: the product of
// two floats is exact in double, so only the addition is rounded, then the sum once more to
// float when it is stored.
template <class T>
struct wide {
  using type = double;
};
template <class R>
struct wide<cplx<R>> {
  using type = cdouble;
};
template <class T>
using wide_t = typename wide<T>::type;

template <class W, class T>
inline W widen(T v) {
  if constexpr (is_complex_v<T>) {
    return W{v.re, v.im};
  } else {
    return W(v);
  }
}
template <class S, class W>
inline S narrow(W v) {
  if constexpr (is_complex_v<S>) {
    using R = real_t<S>;
    return S{R(v.re), R(v.im)};
  } else {
    return S(v);
  }
}

// ---- Dot products ----
// sum := start; for i ascending: sum := S(wide(sum) + wide(op(x_i)) * wide(y_i)), op being the
// conjugation when Conj is set. S is the precision the running sum is stored in between steps:
// float for sdot/cdotu/cdotc (rounded once per element), double for ddot/zdot*, and double for
// dsdot and sdsdot (float elements, one rounding at the end by the caller for sdsdot).
template <class T, class S, bool Conj>
inline S dot_step(S sum, T x, T y) {
  using W = wide_t<T>;
  W xi = widen<W>(x);
  if constexpr (Conj) xi = conj(xi);
  // The term is formed whole (both parts from the same four values) before it is added.
  const W term = xi * widen<W>(y);
  return narrow<S>(widen<W>(sum) + term);
}

template <class T, class S, bool Conj>
S dot(std::size_t N, S start, const real_t<T> *X, std::ptrdiff_t incX, const real_t<T> *Y,
      std::ptrdiff_t incY) {
  const auto x = make_vec<T>(X, incX);
  const auto y = make_vec<T>(Y, incY);
  S sum = start;
  for (std::size_t i = 0; i < N; ++i) sum = dot_step<T, S, Conj>(sum, x.load(i), y.load(i));
  return sum;
}

// ---- Euclidean norm ----
// A running scale (the largest magnitude so far) and a scaled sum of squares, so that no value
// is squared unscaled: sum of squares = scale^2 * ssq. A complex vector is the sequence of its
// 2N parts, real before imaginary. Both variables are kept in the element precision.
template <class R>
inline void nrm2_step(R v, R &scale, R &ssq) {
  if (v == R(0)) return;
  const R a = std::fabs(v);
  if (scale < a) {
    const R r = scale / a;
    ssq = R(1) + (ssq * r) * r;
    scale = a;
  } else if (a == scale) {
    // (a/scale)^2 is 1 for a finite scale; saying so directly keeps two infinities at +inf
    // instead of inf/inf = NaN.
    ssq = ssq + R(1);
  } else {
    // a < scale, or a is NaN (which then propagates).
    const R q = a / scale;
    ssq = ssq + q * q;
  }
}

template <class T>
real_t<T> nrm2(std::size_t N, const real_t<T> *X, std::ptrdiff_t incX) {
  using R = real_t<T>;
  const auto x = make_vec<T>(X, incX);
  R scale = 0, ssq = 1;
  for (std::size_t i = 0; i < N; ++i) {
    const T v = x.load(i);
    if constexpr (is_complex_v<T>) {
      nrm2_step(v.re, scale, ssq);
      nrm2_step(v.im, scale, ssq);
    } else {
      nrm2_step(v, scale, ssq);
    }
  }
  // The double-precision square root; for single precision the product is formed in double
  // and rounded once.
  return R(double(scale) * std::sqrt(double(ssq)));
}

// ---- Sum of magnitudes: |x| for real, |re| + |im| (formed first) for complex. ----
template <class T>
real_t<T> asum(std::size_t N, const real_t<T> *X, std::ptrdiff_t incX) {
  using R = real_t<T>;
  const auto x = make_vec<T>(X, incX);
  R sum = 0;
  for (std::size_t i = 0; i < N; ++i) sum = sum + abs1(x.load(i));
  return sum;
}

// ---- Index of the largest magnitude ----
// Starting from best = 0 with a strict comparison: the first of equal maxima wins, a zero or
// NaN magnitude never replaces the default position 0.
template <class T>
std::size_t iamax(std::size_t N, const real_t<T> *X, std::ptrdiff_t incX) {
  using R = real_t<T>;
  const auto x = make_vec<T>(X, incX);
  R best = 0;
  std::size_t position = 0;
  for (std::size_t i = 0; i < N; ++i) {
    const R m = abs1(x.load(i));
    if (m > best) {
      best = m;
      position = i;
    }
  }
  return position;
}

// ---- Swap and copy: values are moved whole, never recomputed. ----
template <class T>
void swap(std::size_t N, real_t<T> *X, std::ptrdiff_t incX, real_t<T> *Y, std::ptrdiff_t incY) {
  const strided<T> x(X, incX), y(Y, incY);
  each(N, x, y, [](real_t<T> *p, real_t<T> *q) {
    const T xi = get<T>(p), yi = get<T>(q);
    put<T>(p, yi);
    put<T>(q, xi);
  });
}

template <class T>
void copy(std::size_t N, const real_t<T> *X, std::ptrdiff_t incX, real_t<T> *Y, std::ptrdiff_t incY) {
  const auto x = make_vec<T>(X, incX);
  const strided<T> y(Y, incY);
  each(N, x, y, [](real_t<T> *p, real_t<T> *q) { put<T>(q, get<T>(p)); });
}

// ---- axpy: y := alpha*x + y ----
// Real: no test of alpha (alpha = 0 times an infinite or NaN x still gives NaN). Unit
// increments take a path without position arithmetic: the N mod 4 leading elements first, then
// blocks of four; it gives the same values in the same order as the general path.
// Complex: returns before anything else when |ar| + |ai| is 0; alpha*x is formed first, then
// the old y is added.
template <class T>
void axpy(std::size_t N, T alpha, const real_t<T> *X, std::ptrdiff_t incX, real_t<T> *Y,
          std::ptrdiff_t incY) {
  if constexpr (is_complex_v<T>) {
    if (abs1(alpha) == real_t<T>(0)) return;
    const auto x = make_vec<T>(X, incX);
    const strided<T> y(Y, incY);
    each(N, x, y, [alpha](real_t<T> *p, real_t<T> *q) { put<T>(q, alpha * get<T>(p) + get<T>(q)); });
  } else {
    if (incX == 1 && incY == 1) {
      const std::size_t m = N % 4;
      for (std::size_t i = 0; i < m; ++i) Y[i] = alpha * X[i] + Y[i];
      for (std::size_t i = m; i + 3 < N; i += 4) {
        Y[i] = alpha * X[i] + Y[i];
        Y[i + 1] = alpha * X[i + 1] + Y[i + 1];
        Y[i + 2] = alpha * X[i + 2] + Y[i + 2];
        Y[i + 3] = alpha * X[i + 3] + Y[i + 3];
      }
      return;
    }
    const auto x = make_vec<T>(X, incX);
    const strided<T> y(Y, incY);
    each(N, x, y, [alpha](real_t<T> *p, real_t<T> *q) { put<T>(q, alpha * get<T>(p) + get<T>(q)); });
  }
}

// ---- Scaling: x := alpha*x, a multiplication for every element (alpha = 0 turns NaN and
// infinity into NaN). A is T (sscal, dscal, cscal, zscal) or the real type (csscal, zdscal). ----
template <class T, class A>
void scal(std::size_t N, A alpha, real_t<T> *X, std::ptrdiff_t incX) {
  const strided<T> x(X, incX);
  each(N, x, [alpha](real_t<T> *p) { put<T>(p, alpha * get<T>(p)); });
}

// ---- Plane rotations (real precisions only) ----

// Constructs c, s, r and z with c*a + s*b = r and -s*a + c*b = 0: r carries the sign of the
// larger-magnitude input (b on a tie), and z lets the caller rebuild c and s from one number.
// The sum of squares under the root is formed in double and given to the double square root;
// scale, r, c, s and z are values of the element precision.
template <class R>
void rotg(R *a, R *b, R *c, R *s) {
  const R av = *a, bv = *b;
  const bool a_larger = std::fabs(av) > std::fabs(bv);
  const R roe = a_larger ? av : bv;
  const R scale = std::fabs(av) + std::fabs(bv);
  R r, z;
  if (scale == R(0)) {
    *c = 1;
    *s = 0;
    r = 0;
    z = 0;
  } else {
    // Everything under the root (the quotients too) is formed in double; only r is rounded.
    const double aos = double(av) / double(scale), bos = double(bv) / double(scale);
    r = R(double(scale) * std::sqrt(aos * aos + bos * bos));
    if (roe < R(0)) r = -r;
    const R cv = av / r, sv = bv / r;
    *c = cv;
    *s = sv;
    z = 1;
    if (a_larger) z = sv;
    if (std::fabs(bv) >= std::fabs(av) && cv != R(0)) z = R(1) / cv;
  }
  *a = r;
  *b = z;
}

// x_i := c*x + s*y, y_i := c*y - s*x, both from the old pair; x_i is written first.
template <class R>
void rot(std::size_t N, R *X, std::ptrdiff_t incX, R *Y, std::ptrdiff_t incY, R c, R s) {
  const strided<R> x(X, incX), y(Y, incY);
  each(N, x, y, [c, s](R *p, R *q) {
    const R xi = *p, yi = *q;
    *p = c * xi + s * yi;
    *q = c * yi - s * xi;
  });
}

// The modified rotation H, coded by P[0] (the flag):
//   -2: H is the identity;
//   -1: H = [[P[1], P[3]], [P[2], P[4]]]  (h11, h21, h12, h22 in P[1..4]);
//    0: h11 = h22 = 1 implied, h21 = P[2], h12 = P[3];
//    1: h12 = 1 and h21 = -1 implied, h11 = P[1], h22 = P[4].
// Other flags: below 0 reads as -1, above 0 (or NaN) as 1. Implied unit entries are not
// multiplied by.
template <class R>
void rotm(std::size_t N, R *X, std::ptrdiff_t incX, R *Y, std::ptrdiff_t incY, const R *P) {
  const R flag = P[0];
  if (N == 0 || flag == R(-2)) return;
  const strided<R> x(X, incX), y(Y, incY);
  if (flag < R(0)) {
    const R h11 = P[1], h21 = P[2], h12 = P[3], h22 = P[4];
    each(N, x, y, [=](R *p, R *q) {
      const R w = *p, z = *q;
      *p = w * h11 + z * h12;
      *q = w * h21 + z * h22;
    });
  } else if (flag == R(0)) {
    const R h21 = P[2], h12 = P[3];
    each(N, x, y, [=](R *p, R *q) {
      const R w = *p, z = *q;
      *p = w + z * h12;
      *q = w * h21 + z;
    });
  } else {
    const R h11 = P[1], h22 = P[4];
    each(N, x, y, [=](R *p, R *q) {
      const R w = *p, z = *q;
      *p = w * h11 + z;
      *q = -w + z * h22;
    });
  }
}

// The two forms of rotmg's construction, as compile-time policies of the one template below.
// rotmg_native: the native definition. rotmg_reference: the reference BLAS's arithmetic
// operation for operation (the standard interfaces give its bits): its 1/gamma^2 is the
// decimal 5.9604645e-8, not the power of two; a d2*b2*b2 that underflows to -0 from a negative
// d2 goes on to the diagonal form (its exchange then hands the rescaling a negative d1, which is
// rescaled by its magnitude); and it sets the implied entries h21 = -1, h12 = 1 of H again on
// every rescaling step after the first, overwriting their scaled values.
struct rotmg_native {
  template <class R>
  static R rgamma_sq() {
    return R(1) / R(16777216);
  }
  static constexpr bool negative_zero_is_negative = true;
  static constexpr bool rebuilds_every_step = false;
};
struct rotmg_reference {
  template <class R>
  static R rgamma_sq() {
    return R(5.9604645e-8);
  }
  static constexpr bool negative_zero_is_negative = false;
  static constexpr bool rebuilds_every_step = true;
};

// Constructs the modified rotation that zeroes the second component of
// (sqrt(d1)*b1, sqrt(d2)*b2), updating d1, d2 and b1, and codes it in P as rotm reads it.
// d1 and d2 are kept within [gamma^-2, gamma^2] (gamma = 4096) by rescaling, which moves the
// factor into H (turning it into the full form, flag -1). A negative d1 (or a case that cannot
// be rotated) zeroes H, d1, d2 and b1 with flag -1; a zero d2*b2 gives flag -2 and changes
// nothing else. An infinite d1 or d2 is left unscaled (it would never come into range), so
// every input returns.
template <class R, class Form = rotmg_native>
void rotmg(R *d1, R *d2, R *b1, R b2, R *P) {
  const R gamma = 4096, gamma_sq = gamma * gamma, rgamma_sq = Form::template rgamma_sq<R>();
  R dd1 = *d1, dd2 = *d2, x1 = *b1;
  const R y1 = b2;
  R flag = -1, h11 = 0, h12 = 0, h21 = 0, h22 = 0;

  bool zero_all = dd1 < R(0);
  if (!zero_all) {
    const R p2 = dd2 * y1;
    if (p2 == R(0)) {
      P[0] = R(-2);
      return;
    }
    const R p1 = dd1 * x1;
    const R q2 = p2 * y1;
    const R q1 = p1 * x1;
    if (std::fabs(q1) > std::fabs(q2)) {
      // Off-diagonal form: h11 = h22 = 1.
      h21 = -y1 / x1;
      h12 = p2 / p1;
      const R u = R(1) - h12 * h21;
      if (u > R(0)) {
        flag = 0;
        dd1 = dd1 / u;
        dd2 = dd2 / u;
        x1 = x1 * u;
      } else {
        zero_all = true;  // only reachable through rounding
      }
    } else if (q2 < R(0) || (Form::negative_zero_is_negative && q2 == R(0) && std::signbit(q2))) {
      // The native form takes d2 < 0 with d2*b2*b2 underflowed to -0 as the negative case too:
      // swapping that d2 into d1 would hand the rescaling a negative d1.
      zero_all = true;
    } else {
      // Diagonal form: h12 = 1, h21 = -1; d1 and d2 trade places.
      flag = 1;
      h11 = p1 / p2;
      h22 = x1 / y1;
      const R u = R(1) + h11 * h22;
      const R t = dd2 / u;
      dd2 = dd1 / u;
      dd1 = t;
      x1 = y1 * u;
    }
  }

  if (zero_all) {
    flag = -1;
    h11 = h12 = h21 = h22 = 0;
    dd1 = dd2 = x1 = 0;
  } else {
    // Before a rescale, the implied entries of H become explicit (the reference's form: again
    // on every step).
    auto make_full = [&] {
      if (flag == R(0)) {
        h11 = 1;
        h22 = 1;
      } else if (flag > R(0) || Form::rebuilds_every_step) {
        h21 = -1;
        h12 = 1;
      }
      flag = -1;
    };
    // Rescaled by magnitude: a finite nonzero d comes into range whatever its sign. (The native
    // form's d1 is never negative here.)
    if (dd1 != R(0) && std::isfinite(dd1)) {
      while (std::fabs(dd1) <= rgamma_sq || std::fabs(dd1) >= gamma_sq) {
        make_full();
        if (std::fabs(dd1) <= rgamma_sq) {
          dd1 = dd1 * gamma_sq;
          x1 = x1 / gamma;
          h11 = h11 / gamma;
          h12 = h12 / gamma;
        } else {
          dd1 = dd1 / gamma_sq;
          x1 = x1 * gamma;
          h11 = h11 * gamma;
          h12 = h12 * gamma;
        }
      }
    }
    if (dd2 != R(0) && std::isfinite(dd2)) {
      while (std::fabs(dd2) <= rgamma_sq || std::fabs(dd2) >= gamma_sq) {
        make_full();
        if (std::fabs(dd2) <= rgamma_sq) {
          dd2 = dd2 * gamma_sq;
          h21 = h21 / gamma;
          h22 = h22 / gamma;
        } else {
          dd2 = dd2 / gamma_sq;
          h21 = h21 * gamma;
          h22 = h22 * gamma;
        }
      }
    }
  }

  if (flag < R(0)) {
    P[1] = h11;
    P[2] = h21;
    P[3] = h12;
    P[4] = h22;
  } else if (flag == R(0)) {
    P[2] = h21;
    P[3] = h12;
  } else {
    P[1] = h11;
    P[4] = h22;
  }
  P[0] = flag;
  *d1 = dd1;
  *d2 = dd2;
  *b1 = x1;
}

}  // namespace tarn::level1
