// test_standard_level1_rotg.cpp: the constructions of rotations (srotg, drotg, crotg, zrotg)
// and modified rotations (srotmg, drotmg) through the Fortran interface and CBLAS, against the
// reference bit for bit on random inputs over the whole range (zeros of both signs,
// subnormal, huge, infinite and NaN values: NaN meets any NaN), a few exact cases, and the
// inputs on which the reference's rotmg never returns, where ours must.
#include <unistd.h>

#include <cmath>
#include <limits>
#include <string>

#include "standard_level1.hpp"

extern "C" void drotg_(double *, double *, double *, double *);

namespace {

using namespace stdtest;

template <class R>
bool same4(const R *a, const R *b, int n) {
  for (int i = 0; i < n; ++i)
    if (!same_value(a[i], b[i])) return false;
  return true;
}

template <class R>
std::string show(const R *v, int n) {
  std::string s;
  char buf[48];
  for (int i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%a ", double(v[i]));
    s += buf;
  }
  return s;
}

// Real rotg: a, b -> r, z, c, s in place.
template <class R>
void check_rotg(const char *name, const char *cname, R a, R b) {
  using F = void (*)(R *, R *, R *, R *);
  R f[4] = {a, b, 7, 7}, c[4] = {a, b, 7, 7}, r[4] = {a, b, 7, 7};
  ours<F>(name)(&f[0], &f[1], &f[2], &f[3]);
  ours<F>(cname)(&c[0], &c[1], &c[2], &c[3]);
  theirs<F>(name)(&r[0], &r[1], &r[2], &r[3]);
  EXPECT_TRUE(same4(f, r, 4)) << name << " a=" << a << " b=" << b << ": " << show(f, 4) << "vs "
                              << show(r, 4);
  EXPECT_TRUE(same4(c, r, 4)) << cname << " a=" << a << " b=" << b;
}

TEST(StandardLevel1Rotg, RealMatchesTheReference) {
  for (int rep = 0; rep < 20000; ++rep) {
    check_rotg<float>("srotg_", "cblas_srotg", random_special<float>(false), random_special<float>(false));
    check_rotg<double>("drotg_", "cblas_drotg", random_special<double>(false), random_special<double>(false));
  }
}

// Exact values: b = 0 leaves a (and s is +0 whatever a's sign); a = 0 gives r = b, c = +0,
// s = 1, z = 1; otherwise r takes the sign of the larger input, z = s when |a| > |b|, else 1/c.
TEST(StandardLevel1Rotg, ExactCases) {
  struct {
    double a, b, r, z, c, s;
  } cases[] = {{0, 0, 0, 0, 1, 0},
               {-0.0, 0, -0.0, 0, 1, 0},
               {-3, 0, -3, 0, 1, 0},
               {0, -5, -5, 1, 0, 1},
               {3, 4, 5, 1 / 0.6, 0.6, 0.8},
               {-4, 3, -5, -0.6, 0.8, -0.6},
               {-3, -4, -5, 1 / 0.6, 0.6, 0.8}};
  for (const auto &t : cases) {
    double v[4] = {t.a, t.b, 9, 9};
    drotg_(&v[0], &v[1], &v[2], &v[3]);
    const double want[4] = {t.r, t.z, t.c, t.s};
    for (int i = 0; i < 4; ++i) {
      EXPECT_TRUE(same_bits(v[i], want[i]) || (i == 1 && std::fabs(v[i] - want[i]) < 1e-15))
          << t.a << " " << t.b << " output " << i << ": " << v[i] << " vs " << want[i];
    }
  }
}

// Complex rotg: a -> r, c real, s complex; b is not written.
template <class R>
void check_crotg(const char *name, const char *cname, const R *a, const R *b) {
  using F = void (*)(R *, const R *, R *, R *);
  using Fc = void (*)(void *, void *, R *, void *);
  R fa[2] = {a[0], a[1]}, fb[2] = {b[0], b[1]}, fc = 7, fs[2] = {7, 7};
  R ca[2] = {a[0], a[1]}, cb[2] = {b[0], b[1]}, cc = 7, cs[2] = {7, 7};
  R ra[2] = {a[0], a[1]}, rb[2] = {b[0], b[1]}, rc = 7, rs[2] = {7, 7};
  ours<F>(name)(fa, fb, &fc, fs);
  ours<Fc>(cname)(ca, cb, &cc, cs);
  theirs<F>(name)(ra, rb, &rc, rs);
  const R f[7] = {fa[0], fa[1], fc, fs[0], fs[1], fb[0], fb[1]},
          c[7] = {ca[0], ca[1], cc, cs[0], cs[1], cb[0], cb[1]},
          r[7] = {ra[0], ra[1], rc, rs[0], rs[1], rb[0], rb[1]};
  EXPECT_TRUE(same4(f, r, 7)) << name << " a=(" << a[0] << "," << a[1] << ") b=(" << b[0] << "," << b[1]
                              << "): " << show(f, 7) << "vs " << show(r, 7);
  EXPECT_TRUE(same4(c, r, 7)) << cname;
  EXPECT_TRUE(same_value(fb[0], b[0]) && same_value(fb[1], b[1])) << name << " wrote b";
}

TEST(StandardLevel1Rotg, ComplexMatchesTheReference) {
  for (int rep = 0; rep < 20000; ++rep) {
    // Every third case has a zero a or b (whole or in a part).
    float a[2] = {random_special<float>(false), random_special<float>(false)},
          b[2] = {random_special<float>(false), random_special<float>(false)};
    double za[2] = {random_special<double>(false), random_special<double>(false)},
           zb[2] = {random_special<double>(false), random_special<double>(false)};
    if (rep % 3 == 0) {
      a[0] = a[1] = 0;
      za[rep % 2] = 0;
      zb[1 - rep % 2] = 0;
    }
    check_crotg<float>("crotg_", "cblas_crotg", a, b);
    check_crotg<double>("zrotg_", "cblas_zrotg", za, zb);
  }
}

// ---- rotmg ----

// Inputs on which the reference returns: d1 >= 0 (or negative, which zeroes everything) with
// d2 >= 0, or a negative d2 with b2 of moderate size (then q2 = d2*b2^2 does not underflow, so
// the reference never takes its diagonal form with a negative d2, in which it loops without
// end); all finite. b1, b2 over wide exponents, zeros mixed in.
template <class R>
void random_rotmg_input(R *in) {
  const int pick = uniform_int(0, 9);
  const auto nonneg = [] {
    return std::fabs(uniform_int(0, 9) == 0 ? R(0) : random_magnitude<R>(uniform_int(0, 2) == 0));
  };
  in[0] = pick == 0 ? -nonneg() : nonneg();
  in[1] = pick == 1 ? -std::fabs(random_magnitude<R>(false)) : nonneg();
  in[2] = uniform_int(0, 9) == 0 ? R(0) : random_magnitude<R>(uniform_int(0, 2) == 0);
  in[3] = pick == 1                ? random_magnitude<R>(false)
          : uniform_int(0, 9) == 0 ? R(0)
                                   : random_magnitude<R>(uniform_int(0, 2) == 0);
}

template <class R>
void check_rotmg(const char *name, const char *cname, const R *in) {
  using F = void (*)(R *, R *, R *, const R *, R *);
  using Fc = void (*)(R *, R *, R *, R, R *);
  // d1, d2, b1, then the five parameters (those the flag does not use keep their 9).
  R f[8] = {in[0], in[1], in[2], 9, 9, 9, 9, 9}, c[8] = {in[0], in[1], in[2], 9, 9, 9, 9, 9},
    r[8] = {in[0], in[1], in[2], 9, 9, 9, 9, 9};
  const R b2 = in[3];
  ours<F>(name)(&f[0], &f[1], &f[2], &b2, f + 3);
  ours<Fc>(cname)(&c[0], &c[1], &c[2], b2, c + 3);
  theirs<F>(name)(&r[0], &r[1], &r[2], &b2, r + 3);
  EXPECT_TRUE(same4(f, r, 8)) << name << " in " << show(in, 4) << ": " << show(f, 8) << "vs " << show(r, 8);
  EXPECT_TRUE(same4(c, r, 8)) << cname << " in " << show(in, 4);
}

TEST(StandardLevel1Rotmg, MatchesTheReference) {
  for (int rep = 0; rep < 20000; ++rep) {
    float s[4];
    double d[4];
    random_rotmg_input(s);
    random_rotmg_input(d);
    check_rotmg<float>("srotmg_", "cblas_srotmg", s);
    check_rotmg<double>("drotmg_", "cblas_drotmg", d);
  }
}

// The rescaling of d1 and d2 runs twice or more for these; on every step after the first the
// reference sets h21 = -1 and h12 = 1 again, and the bits show whether we do the same.
TEST(StandardLevel1Rotmg, RepeatedRescaling) {
  const double cases[][4] = {{1e-20, 1, 1, 1e-30}, {1e30, 1, 1, 1}, {1, 1e-25, 1, 1}, {1, 1e25, 1e-3, 1}};
  for (const auto &t : cases) check_rotmg<double>("drotmg_", "cblas_drotmg", t);
}

// The reference never returns for these (a negative d2 that its diagonal form moves into d1,
// which its rescaling then grows without end; an infinite d). Ours must return, with a finite
// rescaled d1 where d was finite: each call runs in a child process, ended by an alarm if it
// hangs.
template <class R>
void expect_returns(const R *t) {
  using F = void (*)(R *, R *, R *, const R *, R *);
  using Fc = void (*)(R *, R *, R *, R, R *);
  const char *name = sizeof(R) == 4 ? "srotmg_" : "drotmg_",
             *cname = sizeof(R) == 4 ? "cblas_srotmg" : "cblas_drotmg";
  const F f = ours<F>(name);
  const Fc fc = ours<Fc>(cname);
  const auto run = [&] {
    alarm(20);
    R d[3] = {t[0], t[1], t[2]}, p[5] = {9, 9, 9, 9, 9}, e[3] = {t[0], t[1], t[2]}, q[5] = {9, 9, 9, 9, 9};
    f(&d[0], &d[1], &d[2], &t[3], p);
    fc(&e[0], &e[1], &e[2], t[3], q);
    const bool finite = std::isfinite(t[0]) && std::isfinite(t[1]);
    const bool ok = !finite || (std::isfinite(d[0]) && std::isfinite(e[0]) && p[0] == -1 && q[0] == -1);
    std::_Exit(ok ? 0 : 1);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "") << name << " " << show(t, 4);
}

TEST(StandardLevel1RotmgDeathTest, ReturnsWhereTheReferenceLoops) {
  const float inf = std::numeric_limits<float>::infinity();
  const float s[][4] = {{-0.0f, -0x1.ac412p-51f, 0x1.80b378p+3f, -0x1.535cdcp-58f},
                        {0, -1e-20f, 2, 1e-20f},
                        {inf, 1, 1, 1},
                        {1, inf, 1, 1}};
  const double d[][4] = {{0, -1e-160, 2, 1e-160}, {double(inf), 1, 1, 1}};
  for (const auto &t : s) expect_returns(t);
  for (const auto &t : d) expect_returns(t);
}

}  // namespace
