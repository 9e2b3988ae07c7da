// test_standard_level1_reductions.cpp: the level-1 routines that return a value (dot products,
// norms, sums of magnitudes, the index of the largest magnitude, cabs1) through the Fortran
// functions, their subroutine forms and CBLAS, against the reference on random lengths and
// increments (the sums with an error bound: the standard fixes no order of summation), and
// the cases where the reference's rules fix the result exactly: n <= 0, increments <= 0, NaN
// and ties in the searches, infinities in the norms. The complex products are called through
// function pointers returning float _Complex / double _Complex, as gfortran's callers do.
#include <cmath>
#include <limits>
#include <vector>

#include "standard_level1.hpp"

namespace {

using namespace stdtest;

template <class R>
long double eps() {
  return std::numeric_limits<R>::epsilon();
}

// ---- Real dot products: sdot, ddot, dsdot (R elements, S result), sdsdot ----

template <class R, class S>
void check_real_dot(const std::string &name, blas_int n, blas_int incx, blas_int incy) {
  using F = S (*)(const blas_int *, const R *, const blas_int *, const R *, const blas_int *);
  using Fsub = void (*)(const blas_int *, const R *, const blas_int *, const R *, const blas_int *, S *);
  using Fc = S (*)(blas_int, const R *, blas_int, const R *, blas_int);
  svec<R> x(n, incx, 1), y(n, incy, 1);
  const svec<R> x0 = x, y0 = y;
  const S f = ours<F>(name + "_")(&n, x.data(), &incx, y.data(), &incy);
  S sub = -1;
  ours<Fsub>(name + "sub_")(&n, x.data(), &incx, y.data(), &incy, &sub);
  const S c = ours<Fc>("cblas_" + name)(n, x.data(), incx, y.data(), incy);
  const S ref = theirs<F>(name + "_")(&n, x.data(), &incx, y.data(), &incy);
  const std::string what =
      name + " n=" + std::to_string(n) + " incx=" + std::to_string(incx) + " incy=" + std::to_string(incy);
  EXPECT_TRUE(same_bits(f, sub) && same_bits(f, c)) << what << ": " << f << " " << sub << " " << c;
  long double bound = 0;
  for (blas_int i = 0; i < n; ++i) bound += x.mag(i) * y.mag(i);
  bound *= 2 * (n + 2) * eps<S>();
  if (n <= 0) {
    EXPECT_TRUE(same_bits(f, S(0))) << what;
  }
  EXPECT_LE(std::fabs(static_cast<long double>(f) - ref), bound) << what << ": " << f << " vs " << ref;
  EXPECT_TRUE(agree(x, x0) && agree(y, y0)) << what;
}

TEST(StandardLevel1Dot, RealProductsMatchTheReference) {
  for (int rep = 0; rep < 60; ++rep) {
    const blas_int n = random_length(), incx = random_increment(true), incy = random_increment(true);
    check_real_dot<float, float>("sdot", n, incx, incy);
    check_real_dot<double, double>("ddot", n, incx, incy);
    check_real_dot<float, double>("dsdot", n, incx, incy);
  }
}

// sdsdot: alpha + x.y in double, rounded once; n <= 0 gives alpha.
TEST(StandardLevel1Dot, SdsdotMatchesTheReference) {
  using F = float (*)(const blas_int *, const float *, const float *, const blas_int *, const float *,
                      const blas_int *);
  using Fsub = void (*)(const blas_int *, const float *, const float *, const blas_int *, const float *,
                        const blas_int *, float *);
  for (int rep = 0; rep < 80; ++rep) {
    const blas_int n = random_length(), incx = random_increment(true), incy = random_increment(true);
    const float alpha = uniform<float>(-4, 4);
    svec<float> x(n, incx, 1), y(n, incy, 1);
    const float f = ours<F>("sdsdot_")(&n, &alpha, x.data(), &incx, y.data(), &incy);
    float sub = -1;
    ours<Fsub>("sdsdotsub_")(&n, &alpha, x.data(), &incx, y.data(), &incy, &sub);
    const float c = cblas_sdsdot(n, alpha, x.data(), incx, y.data(), incy);
    const float ref = theirs<F>("sdsdot_")(&n, &alpha, x.data(), &incx, y.data(), &incy);
    EXPECT_TRUE(same_bits(f, sub) && same_bits(f, c)) << n;
    // Both sum in double and round once: at most one rounding apart.
    long double bound = 0;
    for (blas_int i = 0; i < n; ++i) bound += x.mag(i) * y.mag(i);
    bound = bound * (n + 2) * eps<double>() + std::fabs(ref) * eps<float>();
    EXPECT_LE(std::fabs(static_cast<long double>(f) - ref), bound) << n << " " << f << " vs " << ref;
    if (n <= 0) {
      EXPECT_TRUE(same_bits(f, alpha));
    }
  }
}

// ---- Complex dot products ----

template <class R>
using fortran_complex = std::conditional_t<sizeof(R) == 4, float _Complex, double _Complex>;

template <class R>
void check_complex_dot(const std::string &name, bool conj, blas_int n, blas_int incx, blas_int incy) {
  using V = fortran_complex<R>;
  using F = V (*)(const blas_int *, const R *, const blas_int *, const R *, const blas_int *);
  using Fsub = void (*)(const blas_int *, const R *, const blas_int *, const R *, const blas_int *, R *);
  using Fc = void (*)(blas_int, const void *, blas_int, const void *, blas_int, void *);
  svec<R> x(n, incx, 2), y(n, incy, 2);
  const V f = ours<F>(name + "_")(&n, x.data(), &incx, y.data(), &incy);
  const V ref = theirs<F>(name + "_")(&n, x.data(), &incx, y.data(), &incy);
  R sub[2] = {-1, -1}, c[2] = {-1, -1}, cref[2] = {-1, -1};
  ours<Fsub>(name + "sub_")(&n, x.data(), &incx, y.data(), &incy, sub);
  ours<Fc>("cblas_" + name + "_sub")(n, x.data(), incx, y.data(), incy, c);
  theirs<Fc>("cblas_" + name + "_sub")(n, x.data(), incx, y.data(), incy, cref);
  const R fr = __real__ f, fi = __imag__ f, rr = __real__ ref, ri = __imag__ ref;
  const std::string what =
      name + " n=" + std::to_string(n) + " incx=" + std::to_string(incx) + " incy=" + std::to_string(incy);
  EXPECT_TRUE(same_bits(fr, sub[0]) && same_bits(fi, sub[1]) && same_bits(fr, c[0]) && same_bits(fi, c[1]))
      << what;
  EXPECT_TRUE(same_bits(rr, cref[0]) && same_bits(ri, cref[1])) << what;
  long double bound = 0, re = 0, im = 0;
  for (blas_int i = 0; i < n; ++i) {
    bound += x.mag(i) * y.mag(i);
    // A long double model of the exact sum, to tell a convention error (a wrong sign of the
    // imaginary part, say) from rounding.
    const long double a = x.at(i)[0], b = conj ? -x.at(i)[1] : x.at(i)[1], p = y.at(i)[0], q = y.at(i)[1];
    re += a * p - b * q;
    im += a * q + b * p;
  }
  bound *= 4 * (n + 2) * eps<R>();
  EXPECT_LE(std::fabs(fr - rr), bound) << what << " re " << fr << " vs " << rr;
  EXPECT_LE(std::fabs(fi - ri), bound) << what << " im " << fi << " vs " << ri;
  EXPECT_LE(std::fabs(fr - re), bound) << what;
  EXPECT_LE(std::fabs(fi - im), bound) << what;
  if (n <= 0) {
    EXPECT_TRUE(same_bits(fr, R(0)) && same_bits(fi, R(0))) << what;
  }
}

TEST(StandardLevel1Dot, ComplexProductsReturnTheirValueAsGfortranDoes) {
  for (int rep = 0; rep < 60; ++rep) {
    const blas_int n = random_length(), incx = random_increment(true), incy = random_increment(true);
    check_complex_dot<float>("cdotu", false, n, incx, incy);
    check_complex_dot<float>("cdotc", true, n, incx, incy);
    check_complex_dot<double>("zdotu", false, n, incx, incy);
    check_complex_dot<double>("zdotc", true, n, incx, incy);
  }
}

// A small product the value of which is exact in every order: (1+2i, 3+4i) with (5+6i, 7+8i).
TEST(StandardLevel1Dot, ComplexValuesExact) {
  using F = double _Complex (*)(const blas_int *, const double *, const blas_int *, const double *,
                                const blas_int *);
  const double x[4] = {1, 2, 3, 4}, y[4] = {5, 6, 7, 8};
  const blas_int n = 2, one = 1, minus = -1;
  const double _Complex u = ours<F>("zdotu_")(&n, x, &one, y, &one),
                        c = ours<F>("zdotc_")(&n, x, &one, y, &one);
  EXPECT_EQ(__real__ u, -18.0);
  EXPECT_EQ(__imag__ u, 68.0);
  EXPECT_EQ(__real__ c, 70.0);
  EXPECT_EQ(__imag__ c, -8.0);
  // A negative increment pairs x's last element with y's first: (3+4i)(5+6i) + (1+2i)(7+8i).
  const double _Complex r = ours<F>("zdotu_")(&n, x, &minus, y, &one);
  EXPECT_EQ(__real__ r, -9.0 + -9.0);
  EXPECT_EQ(__imag__ r, 38.0 + 22.0);
}

// ---- Norms and sums of magnitudes ----

template <class R>
void check_norm(const std::string &name, int w, bool is_asum, blas_int n, blas_int incx) {
  using F = R (*)(const blas_int *, const R *, const blas_int *);
  using Fsub = void (*)(const blas_int *, const R *, const blas_int *, R *);
  using Fc = R (*)(blas_int, const void *, blas_int);
  svec<R> x(n, incx, w);
  const svec<R> x0 = x;
  const R f = ours<F>(name + "_")(&n, x.data(), &incx);
  R sub = -1;
  ours<Fsub>(name + "sub_")(&n, x.data(), &incx, &sub);
  const R c = ours<Fc>("cblas_" + name)(n, x.data(), incx);
  const R ref = theirs<F>(name + "_")(&n, x.data(), &incx);
  const std::string what = name + " n=" + std::to_string(n) + " incx=" + std::to_string(incx);
  EXPECT_TRUE(same_bits(f, sub) && same_bits(f, c)) << what;
  EXPECT_LE(std::fabs(f - ref), 2 * (n + 4) * eps<R>() * std::fabs(ref))
      << what << ": " << f << " vs " << ref;
  if (n <= 0 || (is_asum && incx <= 0)) {
    EXPECT_TRUE(same_bits(f, R(0))) << what;
  }
  EXPECT_TRUE(agree(x, x0)) << what;
}

TEST(StandardLevel1Norms, MatchTheReference) {
  for (int rep = 0; rep < 60; ++rep) {
    const blas_int n = random_length(), incx = random_increment(true);
    check_norm<float>("snrm2", 1, false, n, incx);
    check_norm<double>("dnrm2", 1, false, n, incx);
    check_norm<float>("scnrm2", 2, false, n, incx);
    check_norm<double>("dznrm2", 2, false, n, incx);
    check_norm<float>("sasum", 1, true, n, incx);
    check_norm<double>("dasum", 1, true, n, incx);
    check_norm<float>("scasum", 2, true, n, incx);
    check_norm<double>("dzasum", 2, true, n, incx);
  }
}

// Norms of vectors with infinite, NaN, huge and tiny elements: NaN wherever one is present,
// infinity for infinite elements, no overflow or underflow in between.
TEST(StandardLevel1Norms, SpecialValues) {
  using F = double (*)(const blas_int *, const double *, const blas_int *);
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  struct {
    std::vector<double> x;
    double want;  // NaN: must be NaN; otherwise within a few roundings
  } cases[] = {
      {{inf, nan, 1}, nan},          {{nan, inf, 1}, nan}, {{inf, inf, 1}, inf},
      {{-inf, 1, 1}, inf},           {{0, -0.0, 0}, 0},    {{1e300, 1e300, 1e-300}, std::sqrt(2.0) * 1e300},
      {{3e-300, 4e-300, 0}, 5e-300}, {{3, 4, 12, 0}, 13}};
  for (const auto &t : cases) {
    const blas_int n = blas_int(t.x.size()), one = 1;
    for (const char *name : {"dnrm2_", "dznrm2_"}) {
      const blas_int m = name[1] == 'z' ? n / 2 : n;
      const double f = ours<F>(name)(&m, t.x.data(), &one), ref = theirs<F>(name)(&m, t.x.data(), &one);
      const double tol = 8 * std::numeric_limits<double>::epsilon();
      EXPECT_TRUE(close(f, ref, tol)) << name << " " << f << " vs " << ref;
      if (name[1] != 'z') {
        EXPECT_TRUE(close(f, t.want, tol)) << name << " " << f << " vs " << t.want;
      }
    }
  }
  // A zero increment repeats the element: sqrt(3) * 5; a negative one reads from the lowest
  // address (the same elements).
  const double x[3] = {5, 7, 9};
  const blas_int three = 3, zero = 0, minus = -1;
  EXPECT_NEAR(ours<F>("dnrm2_")(&three, x, &zero), std::sqrt(75.0), 1e-14);
  EXPECT_NEAR(ours<F>("dnrm2_")(&three, x, &minus), std::sqrt(155.0), 1e-13);
  EXPECT_EQ(ours<F>("dasum_")(&three, x, &minus), 0.0);
  EXPECT_EQ(ours<F>("dasum_")(&three, x, &zero), 0.0);
}

// ---- Index of the largest magnitude ----

template <class R>
void check_iamax(const std::string &name, svec<R> &x) {
  using F = blas_int (*)(const blas_int *, const R *, const blas_int *);
  using Fsub = void (*)(const blas_int *, const R *, const blas_int *, blas_int *);
  using Fc = CBLAS_INDEX (*)(blas_int, const void *, blas_int);
  const blas_int n = x.n, inc = x.inc;
  const blas_int f = ours<F>(name + "_")(&n, x.data(), &inc);
  blas_int sub = -7;
  ours<Fsub>(name + "sub_")(&n, x.data(), &inc, &sub);
  const CBLAS_INDEX c = ours<Fc>("cblas_" + name)(n, x.data(), inc);
  const blas_int ref = theirs<F>(name + "_")(&n, x.data(), &inc);
  const CBLAS_INDEX cref = theirs<Fc>("cblas_" + name)(n, x.data(), inc);
  const std::string what = name + " n=" + std::to_string(n) + " inc=" + std::to_string(inc);
  EXPECT_EQ(f, ref) << what;
  EXPECT_EQ(sub, ref) << what;
  EXPECT_EQ(c, cref) << what;
  EXPECT_EQ(c, f > 0 ? CBLAS_INDEX(f - 1) : 0) << what;
}

TEST(StandardLevel1Iamax, MatchesTheReference) {
  for (int rep = 0; rep < 80; ++rep) {
    const blas_int n = random_length(), inc = random_increment(true);
    svec<float> s(n, inc, 1), c(n, inc, 2);
    svec<double> d(n, inc, 1), z(n, inc, 2);
    check_iamax<float>("isamax", s);
    check_iamax<double>("idamax", d);
    check_iamax<float>("icamax", c);
    check_iamax<double>("izamax", z);
  }
}

// The reference's rules fix these: the first of equal maxima; a NaN never exceeds anything,
// but a NaN first element is never exceeded either; n < 1 or inc <= 0 gives 0.
TEST(StandardLevel1Iamax, TiesNaNAndQuickReturns) {
  using F = blas_int (*)(const blas_int *, const double *, const blas_int *);
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct {
    std::vector<double> x;
    blas_int inc;
    blas_int want_real, want_complex;  // Fortran (1-based) index; the complex view pairs reals
  } cases[] = {
      {{nan, 1, 5, 2}, 1, 1, 1},    {{1, nan, 5, 5}, 1, 3, 1}, {{0, 0, 0, 0}, 1, 1, 1},
      {{-0.0, nan, 0, 0}, 1, 1, 1}, {{-3, 3, 1, -1}, 1, 1, 1}, {{1, inf, nan, inf}, 1, 2, 1},
      {{2, 1, 1, 2}, 1, 1, 1},      {{0, 1, 0, -1}, 1, 2, 1},  {{1, 2, 3, 4}, -1, 0, 0},
      {{1, 2, 3, 4}, 0, 0, 0},      {{0, 0, 1, 0}, 2, 2, 1},
  };
  for (const auto &t : cases) {
    const blas_int n = blas_int(t.x.size()) / (t.inc > 1 ? t.inc : 1), nc = n / 2;
    const blas_int f = ours<F>("idamax_")(&n, t.x.data(), &t.inc);
    EXPECT_EQ(f, theirs<F>("idamax_")(&n, t.x.data(), &t.inc));
    EXPECT_EQ(f, t.want_real) << t.x[0] << " " << t.x[1];
    const blas_int g = ours<F>("izamax_")(&nc, t.x.data(), &t.inc);
    EXPECT_EQ(g, theirs<F>("izamax_")(&nc, t.x.data(), &t.inc));
    if (t.inc == 1) {
      EXPECT_EQ(g, t.want_complex) << t.x[0] << " " << t.x[1];
    }
    EXPECT_EQ(cblas_idamax(n, t.x.data(), t.inc), f > 0 ? CBLAS_INDEX(f - 1) : 0);
  }
  const double x[2] = {1, 2};
  const blas_int zero = 0, minus = -2, one = 1;
  EXPECT_EQ(ours<F>("idamax_")(&zero, x, &one), 0);
  EXPECT_EQ(ours<F>("idamax_")(&one, x, &minus), 0);
  EXPECT_EQ(ours<F>("idamax_")(&one, x, &one), 1);
  EXPECT_EQ(cblas_idamax(0, x, 1), 0u);
  EXPECT_EQ(cblas_idamax(2, x, 1), 1u);
  // Complex magnitudes |re| + |im| that overflow tie with an infinite one: the first wins.
  const float big[4] = {3e38f, 3e38f, std::numeric_limits<float>::infinity(), 0};
  const blas_int two = 2;
  using Fs = blas_int (*)(const blas_int *, const float *, const blas_int *);
  EXPECT_EQ(ours<Fs>("icamax_")(&two, big, &one), theirs<Fs>("icamax_")(&two, big, &one));
  EXPECT_EQ(ours<Fs>("icamax_")(&two, big, &one), 1);
}

// ---- cabs1 ----
TEST(StandardLevel1Cabs1, MatchesTheReference) {
  using Fs = float (*)(const void *);
  using Fd = double (*)(const void *);
  using Fssub = void (*)(const void *, float *);
  using Fdsub = void (*)(const void *, double *);
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  const double cases[][2] = {{-3, 4},      {-0.0, -0.0},    {inf, -1}, {nan, 1},
                             {1e38, 3e38}, {1e-45, -1e-45}, {0.1, 0.2}};
  for (const auto &z : cases) {
    const float c[2] = {float(z[0]), float(z[1])};
    float s_sub = -1;
    double d_sub = -1;
    const float s = ours<Fs>("scabs1_")(c);
    ours<Fssub>("scabs1sub_")(c, &s_sub);
    EXPECT_TRUE(same_value(s, theirs<Fs>("scabs1_")(c))) << s;
    EXPECT_TRUE(same_value(s, s_sub) && same_value(s, cblas_scabs1(c)));
    EXPECT_TRUE(same_value(s, std::fabs(c[0]) + std::fabs(c[1])));
    const double d = ours<Fd>("dcabs1_")(z);
    ours<Fdsub>("dcabs1sub_")(z, &d_sub);
    EXPECT_TRUE(same_value(d, theirs<Fd>("dcabs1_")(z))) << d;
    EXPECT_TRUE(same_value(d, d_sub) && same_value(d, cblas_dcabs1(z)));
    EXPECT_TRUE(same_value(d, std::fabs(z[0]) + std::fabs(z[1])));
  }
}

}  // namespace
