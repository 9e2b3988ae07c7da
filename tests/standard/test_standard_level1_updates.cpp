// test_standard_level1_updates.cpp: the level-1 routines that update vectors (swap, copy, axpy,
// scal with csscal/zdscal, rot with csrot/zdrot, rotm) through the Fortran interface and CBLAS,
// against the reference bit for bit (their arithmetic is fixed: one product and one sum per
// part, no order to choose), on random lengths and increments of every sign, with the
// untouched reals between the elements and the guards around the buffers compared too; and
// the reference's quick returns: n <= 0, axpy's alpha = 0 (x not read), scal's alpha = 1 (a
// signalling NaN survives) and increments <= 0, scal's alpha = 0 (which multiplies).
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "standard_level1.hpp"

namespace {

using namespace stdtest;

template <class P>
using R_t = typename P::real;

template <class R>
std::string show_bits(R v) {
  unsigned long long b = 0;
  std::memcpy(&b, &v, sizeof v);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%llx", b);
  return buf;
}

template <class P>
std::string prefix() {
  if constexpr (P::complex) return sizeof(R_t<P>) == 4 ? "c" : "z";
  return sizeof(R_t<P>) == 4 ? "s" : "d";
}

// Runs one update three ways, on copies of x and y: our Fortran routine, our CBLAS one and the
// reference's Fortran routine; all three must leave the same bits.
template <class R, class A, class B, class C>
void three_ways(const svec<R> &x, const svec<R> &y, A fortran, B cblas, C reference,
                const std::string &what) {
  svec<R> xf = x, yf = y, xc = x, yc = y, xr = x, yr = y;
  fortran(xf.data(), yf.data());
  cblas(xc.data(), yc.data());
  reference(xr.data(), yr.data());
  EXPECT_TRUE(agree(xf, xr)) << what << ": x, Fortran";
  EXPECT_TRUE(agree(yf, yr)) << what << ": y, Fortran";
  EXPECT_TRUE(agree(xc, xr)) << what << ": x, CBLAS";
  EXPECT_TRUE(agree(yc, yr)) << what << ": y, CBLAS";
}

std::string describe(const std::string &name, blas_int n, blas_int incx, blas_int incy) {
  return name + " n=" + std::to_string(n) + " incx=" + std::to_string(incx) + " incy=" + std::to_string(incy);
}

// A random scalar of the precision (re, im), with the special values 0, 1 and -1 mixed in.
template <class P>
void random_scalar(R_t<P> *a) {
  using R = R_t<P>;
  const int pick = uniform_int(0, 7);
  a[0] = pick == 0 ? R(0) : pick == 1 ? R(1) : pick == 2 ? R(-1) : uniform<R>(-2, 2);
  a[1] = P::complex && pick > 2 ? uniform<R>(-2, 2) : R(0);
}

template <class P>
class StandardLevel1Updates : public ::testing::Test {};
using Precisions = ::testing::Types<S, D, C, Z>;
TYPED_TEST_SUITE(StandardLevel1Updates, Precisions);

TYPED_TEST(StandardLevel1Updates, SwapAndCopyMatchTheReference) {
  using P = TypeParam;
  using R = R_t<P>;
  using F = void (*)(const blas_int *, R *, const blas_int *, R *, const blas_int *);
  using Fc = void (*)(blas_int, void *, blas_int, void *, blas_int);
  for (const char *op : {"swap", "copy"}) {
    const std::string name = prefix<P>() + op;
    for (int rep = 0; rep < 40; ++rep) {
      const blas_int n = random_length(), incx = random_increment(true), incy = random_increment(true);
      const svec<R> x(n, incx, P::w), y(n, incy, P::w);
      three_ways(
          x, y, [&](R *a, R *b) { ours<F>(name + "_")(&n, a, &incx, b, &incy); },
          [&](R *a, R *b) { ours<Fc>("cblas_" + name)(n, a, incx, b, incy); },
          [&](R *a, R *b) { theirs<F>(name + "_")(&n, a, &incx, b, &incy); }, describe(name, n, incx, incy));
    }
  }
}

TYPED_TEST(StandardLevel1Updates, AxpyMatchesTheReference) {
  using P = TypeParam;
  using R = R_t<P>;
  using F = void (*)(const blas_int *, const R *, const R *, const blas_int *, R *, const blas_int *);
  const std::string name = prefix<P>() + "axpy";
  for (int rep = 0; rep < 60; ++rep) {
    const blas_int n = random_length(), incx = random_increment(true), incy = random_increment(true);
    R alpha[2];
    random_scalar<P>(alpha);
    const svec<R> x(n, incx, P::w), y(n, incy, P::w);
    const auto cblas = [&](R *a, R *b) {
      if constexpr (P::complex) {
        using Fc = void (*)(blas_int, const void *, const void *, blas_int, void *, blas_int);
        ours<Fc>("cblas_" + name)(n, alpha, a, incx, b, incy);
      } else {
        using Fc = void (*)(blas_int, R, const R *, blas_int, R *, blas_int);
        ours<Fc>("cblas_" + name)(n, alpha[0], a, incx, b, incy);
      }
    };
    three_ways(
        x, y, [&](R *a, R *b) { ours<F>(name + "_")(&n, alpha, a, &incx, b, &incy); }, cblas,
        [&](R *a, R *b) { theirs<F>(name + "_")(&n, alpha, a, &incx, b, &incy); },
        describe(name, n, incx, incy) + " alpha=" + std::to_string(alpha[0]));
  }
}

// alpha = 0 (of either sign) returns before x is read: NaN and infinity in x leave y alone.
TYPED_TEST(StandardLevel1Updates, AxpyAlphaZeroLeavesY) {
  using P = TypeParam;
  using R = R_t<P>;
  using F = void (*)(const blas_int *, const R *, const R *, const blas_int *, R *, const blas_int *);
  const std::string name = prefix<P>() + "axpy_";
  const blas_int n = 5, one = 1, two = 2;
  for (R zero : {R(0), R(-0.0)}) {
    const R alpha[2] = {zero, P::complex ? -zero : R(0)};
    svec<R> x(n, 1, P::w), y(n, 2, P::w);
    x.at(1)[0] = std::numeric_limits<R>::quiet_NaN();
    x.at(3)[0] = std::numeric_limits<R>::infinity();
    const svec<R> y0 = y;
    svec<R> yr = y;
    ours<F>(name)(&n, alpha, x.data(), &one, y.data(), &two);
    theirs<F>(name)(&n, alpha, x.data(), &one, yr.data(), &two);
    EXPECT_TRUE(agree(y, y0));
    EXPECT_TRUE(agree(yr, y0));
  }
}

// scal, and csscal/zdscal (real alpha, complex x): CBLAS takes the real alpha by value and the
// complex one by pointer.
template <class P, bool RealAlpha>
void check_scal(const std::string &name, blas_int n, blas_int incx, const R_t<P> *alpha,
                const svec<R_t<P>> &x) {
  using R = R_t<P>;
  using F = void (*)(const blas_int *, const R *, R *, const blas_int *);
  const auto cblas = [&](R *a, R *) {
    if constexpr (P::complex && !RealAlpha) {
      using Fc = void (*)(blas_int, const void *, void *, blas_int);
      ours<Fc>("cblas_" + name)(n, alpha, a, incx);
    } else {
      using Fc = void (*)(blas_int, R, void *, blas_int);
      ours<Fc>("cblas_" + name)(n, alpha[0], a, incx);
    }
  };
  const svec<R> none(0, 1, 1);
  three_ways(
      x, none, [&](R *a, R *) { ours<F>(name + "_")(&n, alpha, a, &incx); }, cblas,
      [&](R *a, R *) { theirs<F>(name + "_")(&n, alpha, a, &incx); },
      describe(name, n, incx, 0) + " alpha=" + std::to_string(alpha[0]));
}

TYPED_TEST(StandardLevel1Updates, ScalMatchesTheReference) {
  using P = TypeParam;
  using R = R_t<P>;
  for (int rep = 0; rep < 60; ++rep) {
    const blas_int n = random_length(), incx = random_increment(true);
    R alpha[2];
    random_scalar<P>(alpha);
    const svec<R> x(n, incx, P::w);
    check_scal<P, false>(prefix<P>() + "scal", n, incx, alpha, x);
    if constexpr (P::complex)
      check_scal<P, true>(prefix<P>() + (sizeof(R) == 4 ? "sscal" : "dscal"), n, incx, alpha, x);
  }
}

// alpha = 1 returns at once, so x keeps its bits (a signalling NaN stays signalling); alpha = 0
// multiplies (NaN and infinity become NaN, -2 becomes -0); an increment <= 0 does nothing.
TYPED_TEST(StandardLevel1Updates, ScalSpecialAlphas) {
  using P = TypeParam;
  using R = R_t<P>;
  // The signalling NaN made from its bits at run time (the compiler may quieten a constant one).
  volatile unsigned long long bits = sizeof(R) == 4 ? 0x7fa00000ull : 0x7ff4000000000000ull;
  R snan;
  const unsigned long long b = bits;
  std::memcpy(&snan, &b, sizeof snan);
  const R inf = std::numeric_limits<R>::infinity();
  const blas_int n = 3;
  for (blas_int incx : {1, 2, 0, -1}) {
    for (R a : {R(1), R(0), R(-0.0), R(2)}) {
      const R alpha[2] = {a, R(0)};
      svec<R> x(n, incx, P::w);
      x.at(0)[0] = snan;
      if (n > 1 && incx != 0) {
        x.at(1)[P::w - 1] = inf;
        x.at(2)[0] = R(-2);
      }
      const svec<R> x0 = x;
      std::vector<std::string> names = {prefix<P>() + "scal"};
      if (P::complex) names.push_back(prefix<P>() + (sizeof(R) == 4 ? "sscal" : "dscal"));
      for (const std::string &name : names) {
        if (name.size() == 5 || !P::complex) {
          check_scal<P, false>(name, n, incx, alpha, x);
        } else {
          check_scal<P, true>(name, n, incx, alpha, x);
        }
        svec<R> y = x;
        using F = void (*)(const blas_int *, const R *, R *, const blas_int *);
        ours<F>(name + "_")(&n, alpha, y.data(), &incx);
        if (a == R(1) || incx <= 0) {
          EXPECT_TRUE(same_bits(y.at(0)[0], snan)) << name << " " << a << " " << incx;
          EXPECT_TRUE(agree(y, x0)) << name;
        } else {
          EXPECT_TRUE(std::isnan(y.at(0)[0]) && !same_bits(y.at(0)[0], snan))
              << name << " " << a << " " << incx << " " << show_bits(y.at(0)[0]);
          if (a == R(0) && incx != 0) {
            EXPECT_TRUE(std::isnan(y.at(1)[P::w - 1])) << name;
            // A real alpha scales the parts: -2 * +0 = -0, -2 * -0 = +0. (A complex alpha's
            // zero product adds terms whose signs depend on the other part.)
            if (!P::complex || name.size() == 6) {
              EXPECT_TRUE(same_bits(y.at(2)[0], std::signbit(a) ? R(0) : R(-0.0))) << name;
            }
          }
        }
      }
    }
  }
}

// srot, drot; csrot, zdrot with real c and s on complex vectors.
TYPED_TEST(StandardLevel1Updates, RotMatchesTheReference) {
  using P = TypeParam;
  using R = R_t<P>;
  using F = void (*)(const blas_int *, R *, const blas_int *, R *, const blas_int *, const R *, const R *);
  using Fc = void (*)(blas_int, void *, blas_int, void *, blas_int, R, R);
  const std::string name = P::complex ? (sizeof(R) == 4 ? "csrot" : "zdrot") : prefix<P>() + "rot";
  for (int rep = 0; rep < 60; ++rep) {
    const blas_int n = random_length(), incx = random_increment(true), incy = random_increment(true);
    const R t = uniform<R>(0, R(6.3));
    const int pick = uniform_int(0, 5);
    const R c = pick == 0   ? R(1)
                : pick == 1 ? R(0)
                            : std::cos(t),
            s = pick == 0   ? R(0)
                : pick == 1 ? R(-1)
                            : std::sin(t);
    const svec<R> x(n, incx, P::w), y(n, incy, P::w);
    three_ways(
        x, y, [&](R *a, R *b) { ours<F>(name + "_")(&n, a, &incx, b, &incy, &c, &s); },
        [&](R *a, R *b) { ours<Fc>("cblas_" + name)(n, a, incx, b, incy, c, s); },
        [&](R *a, R *b) { theirs<F>(name + "_")(&n, a, &incx, b, &incy, &c, &s); },
        describe(name, n, incx, incy) + " c=" + std::to_string(c));
  }
}

// Infinite parts and signed zeros: csrot and zdrot form c*x as the complex product (c, 0)*x,
// as the reference does (0 times an infinite part is NaN; the zero terms fix zero signs).
TYPED_TEST(StandardLevel1Updates, RotSpecialValues) {
  using P = TypeParam;
  using R = R_t<P>;
  using F = void (*)(const blas_int *, R *, const blas_int *, R *, const blas_int *, const R *, const R *);
  const std::string name = P::complex ? (sizeof(R) == 4 ? "csrot" : "zdrot") : prefix<P>() + "rot";
  const R inf = std::numeric_limits<R>::infinity(), vals[] = {R(0), R(-0.0), R(1), R(-1), inf, -inf};
  const R cs[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -0.0}, {R(0.6), R(0.8)}};
  const blas_int n = 6, one = 1;
  for (const auto &cs_pair : cs) {
    svec<R> x(n, 1, P::w), y(n, 1, P::w);
    for (blas_int i = 0; i < n; ++i)
      for (int q = 0; q < P::w; ++q) {
        x.at(i)[q] = vals[(i + q) % 6];
        y.at(i)[q] = vals[(i + 2 * q + 1) % 6];
      }
    svec<R> xr = x, yr = y;
    ours<F>(name + "_")(&n, x.data(), &one, y.data(), &one, &cs_pair[0], &cs_pair[1]);
    theirs<F>(name + "_")(&n, xr.data(), &one, yr.data(), &one, &cs_pair[0], &cs_pair[1]);
    EXPECT_TRUE(agree(x, xr) && agree(y, yr)) << name << " c=" << cs_pair[0] << " s=" << cs_pair[1];
  }
}

// srotm, drotm with every flag: -2 (identity), -1 (full H), 0, 1, and values between or NaN.
TYPED_TEST(StandardLevel1Updates, RotmMatchesTheReference) {
  using P = TypeParam;
  using R = R_t<P>;
  if constexpr (!P::complex) {
    using F = void (*)(const blas_int *, R *, const blas_int *, R *, const blas_int *, const R *);
    using Fc = void (*)(blas_int, R *, blas_int, R *, blas_int, const R *);
    const std::string name = prefix<P>() + "rotm";
    const R flags[] = {-2, -1, 0, 1, R(-0.5), R(0.5), R(3), std::numeric_limits<R>::quiet_NaN()};
    for (int rep = 0; rep < 64; ++rep) {
      const blas_int n = random_length(), incx = random_increment(true), incy = random_increment(true);
      const R param[5] = {flags[rep % 8], uniform<R>(-2, 2), uniform<R>(-2, 2), uniform<R>(-2, 2),
                          uniform<R>(-2, 2)};
      const svec<R> x(n, incx, 1), y(n, incy, 1);
      three_ways(
          x, y, [&](R *a, R *b) { ours<F>(name + "_")(&n, a, &incx, b, &incy, param); },
          [&](R *a, R *b) { ours<Fc>("cblas_" + name)(n, a, incx, b, incy, param); },
          [&](R *a, R *b) { theirs<F>(name + "_")(&n, a, &incx, b, &incy, param); },
          describe(name, n, incx, incy) + " flag=" + std::to_string(param[0]));
    }
  }
}

}  // namespace
