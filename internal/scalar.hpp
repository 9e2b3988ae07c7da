// scalar.hpp: the element types of the four precisions: our own complex pair with the exact
// textbook formulas (never std::complex, whose multiply and divide treat infinities and NaN
// differently), and the traits that map a precision to its real type.
#pragma once

#include <cmath>
#include <type_traits>

namespace tarn {

// A complex element or scalar, real part first: layout-compatible with tarn_cplx_c/_z and with
// one element of a complex array.
template <class R>
struct cplx {
  R re;
  R im;
};

using cfloat = cplx<float>;
using cdouble = cplx<double>;

template <class T>
struct is_complex : std::false_type {};
template <class R>
struct is_complex<cplx<R>> : std::true_type {};
template <class T>
inline constexpr bool is_complex_v = is_complex<T>::value;

// real_t<float> = float, real_t<cplx<float>> = float.
template <class T>
struct real_of {
  using type = T;
};
template <class R>
struct real_of<cplx<R>> {
  using type = R;
};
template <class T>
using real_t = typename real_of<T>::type;

// The exact formulas: (a + bi)(c + di) = (ac - bd) + (ad + bc)i, each product rounded, then
// the sum. Compiled with -ffp-contract=off so no multiply-add is fused behind our back.
template <class R>
constexpr cplx<R> operator+(cplx<R> a, cplx<R> b) {
  return {a.re + b.re, a.im + b.im};
}
template <class R>
constexpr cplx<R> operator-(cplx<R> a, cplx<R> b) {
  return {a.re - b.re, a.im - b.im};
}
template <class R>
constexpr cplx<R> operator*(cplx<R> a, cplx<R> b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
template <class R>
constexpr cplx<R> operator*(R a, cplx<R> b) {
  return {a * b.re, a * b.im};
}
template <class R>
constexpr cplx<R> conj(cplx<R> a) {
  return {a.re, -a.im};
}
template <class R>
constexpr R conj(R a) {
  return a;
}
// a / b by Smith's method, operation for operation as GCC compiles a Fortran complex quotient
// (-fcx-fortran-rules, what the reference BLAS is built with): the divisor's smaller part over
// its larger one, so no square of a part is formed and the quotient stays finite and accurate
// wherever it is representable (the textbook (ac + bd) / (c^2 + d^2) overflows or underflows
// its denominator for parts beyond about the square roots of the range). The standard
// interfaces divide with it; the native kernels keep their textbook quotients.
template <class R>
inline cplx<R> smith_divide(cplx<R> a, cplx<R> b) {
  if (std::fabs(b.re) < std::fabs(b.im)) {
    const R ratio = b.re / b.im, div = b.re * ratio + b.im;
    return {(a.re * ratio + a.im) / div, (a.im * ratio - a.re) / div};
  }
  const R ratio = b.im / b.re, div = b.im * ratio + b.re;
  return {(a.im * ratio + a.re) / div, (a.im - a.re * ratio) / div};
}
template <class R>
constexpr bool operator==(cplx<R> a, cplx<R> b) {
  return a.re == b.re && a.im == b.im;
}
template <class R>
constexpr bool operator!=(cplx<R> a, cplx<R> b) {
  return !(a == b);
}

// Zero and one of any element type.
template <class T>
constexpr T zero() {
  if constexpr (is_complex_v<T>) {
    return T{0, 0};
  } else {
    return T(0);
  }
}
template <class T>
constexpr T one() {
  if constexpr (is_complex_v<T>) {
    return T{1, 0};
  } else {
    return T(1);
  }
}

// |re| + |im| for complex, |x| for real: the cheap magnitude that BLAS uses for pivoting.
template <class T>
inline real_t<T> abs1(T x) {
  if constexpr (is_complex_v<T>) {
    return std::fabs(x.re) + std::fabs(x.im);
  } else {
    return std::fabs(x);
  }
}

// A scalar argument as the kernels see it: real scalars come by value, complex ones through
// a pointer to tarn_cplx_c / tarn_cplx_z, which has the layout of cplx<R>.
template <class R>
inline cplx<R> load_scalar(const void *p) {
  const R *r = static_cast<const R *>(p);
  return {r[0], r[1]};
}

}  // namespace tarn
