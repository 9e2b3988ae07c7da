// standard_testing.hpp: fixtures for the tests of the standard interfaces: the integer of the
// library under test, our routines and the reference's by name, column-major operands with
// guards, and a comparison with the reference that allows for a different order of summation.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "reference.hpp"
#include "testing.hpp"

#ifdef TARNBLAS_TEST_ILP64
#define TARNBLAS_ILP64 1
#endif
#include "tarnblas/cblas.h"

namespace stdtest {

using tarntest::guarded;
using tarntest::same_bits;
using tarntest::uniform;
using tarntest::uniform_int;
using blas_int = CBLAS_INT;

// Whether this program tests the 64-bit-integer library (the reference of that width is then
// the oracle).
#ifdef TARNBLAS_TEST_ILP64
inline constexpr bool ilp64 = true;
#else
inline constexpr bool ilp64 = false;
#endif

// Our routine by its exported name, as a program linked against the library reaches it (from
// the program's global scope), and the reference's routine of the same name and integer width.
template <class Fn>
Fn ours(const std::string &name) {
  void *f = dlsym(RTLD_DEFAULT, name.c_str());
  if (!f) ADD_FAILURE() << "our library exports no " << name;
  return reinterpret_cast<Fn>(f);
}
template <class Fn>
Fn theirs(const std::string &name) {
  return reference<Fn>(name.c_str(), ilp64);
}

// Reals per element, and the real type, of the four precisions given as their real type and a
// complex flag.
template <class R, bool Cplx>
struct prec {
  using real = R;
  static constexpr bool complex = Cplx;
  static constexpr int w = Cplx ? 2 : 1;
  static constexpr R eps = std::numeric_limits<R>::epsilon();
};
using S = prec<float, false>;
using D = prec<double, false>;
using C = prec<float, true>;
using Z = prec<double, true>;

// A column-major m x n matrix with leading dimension ld >= m inside a guarded buffer; the
// padding rows below m hold random values too (the routines must not change them).
template <class P>
struct matrix {
  using R = typename P::real;
  blas_int rows, cols, ld;
  guarded<R> buf;
  matrix(blas_int m, blas_int n, blas_int ldim)
      : rows(m), cols(n), ld(ldim), buf(std::size_t(ldim) * std::size_t(n > 0 ? n : 0) * P::w) {
    buf.fill_random();
  }
  R *data() { return buf.data(); }
  R &re(blas_int i, blas_int j) { return buf[(std::size_t(i) + std::size_t(j) * std::size_t(ld)) * P::w]; }
};

// |x - y| <= tol elementwise over two buffers of reals of equal size (NaN must meet NaN).
template <class R>
::testing::AssertionResult near_all(const R *x, const R *y, std::size_t n, R tol) {
  for (std::size_t i = 0; i < n; ++i) {
    if (std::isnan(x[i]) != std::isnan(y[i]) || (!std::isnan(x[i]) && std::fabs(x[i] - y[i]) > tol))
      return ::testing::AssertionFailure()
             << "element " << i << ": " << x[i] << " vs " << y[i] << " (tol " << tol << ")";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace stdtest
