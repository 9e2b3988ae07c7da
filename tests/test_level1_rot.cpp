// test_level1_rot.cpp: plane rotations in single and double precision, raw and view-level:
// the rotg construction table, rot and rotm against the reference BLAS with every increment
// (bitwise), and rotmg's flags -2, -1, 0, 1 with and without rescaling, against the reference
// and against the defining property of the modified rotation, also on every combination of
// special values (in a child process with a deadline, so that a construction that never
// returns fails the test).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "level1_support.hpp"

namespace {

using l1t::vec;

template <class R>
struct api;
template <>
struct api<float> {
  using V = tarn_vec_s;
  static constexpr auto rotg = tarn_blas_raw_srotg;
  static constexpr auto view_rotg = tarn_blas_srotg;
  static constexpr auto rot = tarn_blas_raw_srot;
  static constexpr auto view_rot = tarn_blas_srot;
  static constexpr auto rotmg = tarn_blas_raw_srotmg;
  static constexpr auto view_rotmg = tarn_blas_srotmg;
  static constexpr auto rotm = tarn_blas_raw_srotm;
  static constexpr auto view_rotm = tarn_blas_srotm;
  static constexpr const char *ref_rotg = "cblas_srotg", *ref_rot = "cblas_srot", *ref_rotmg = "cblas_srotmg",
                              *ref_rotm = "cblas_srotm";
};
template <>
struct api<double> {
  using V = tarn_vec_d;
  static constexpr auto rotg = tarn_blas_raw_drotg;
  static constexpr auto view_rotg = tarn_blas_drotg;
  static constexpr auto rot = tarn_blas_raw_drot;
  static constexpr auto view_rot = tarn_blas_drot;
  static constexpr auto rotmg = tarn_blas_raw_drotmg;
  static constexpr auto view_rotmg = tarn_blas_drotmg;
  static constexpr auto rotm = tarn_blas_raw_drotm;
  static constexpr auto view_rotm = tarn_blas_drotm;
  static constexpr const char *ref_rotg = "cblas_drotg", *ref_rot = "cblas_drot", *ref_rotmg = "cblas_drotmg",
                              *ref_rotm = "cblas_drotm";
};

template <class R>
class Level1Rot : public ::testing::Test {};
using Reals = ::testing::Types<float, double>;
TYPED_TEST_SUITE(Level1Rot, Reals);

// ---- rotg ----

// r = scale * sqrt((a/scale)^2 + (b/scale)^2) with scale = |a| + |b|, everything under the
// root in double, r rounded once: in double precision (3, 4) gives 5 - 1 ulp, not 5.
template <class R>
R scaled_root(R a, R b) {
  const double scale = double(std::fabs(a) + std::fabs(b));
  const double aos = double(a) / scale, bos = double(b) / scale;
  return R(scale * std::sqrt(aos * aos + bos * bos));
}

TYPED_TEST(Level1Rot, ConstructionTable) {
  using R = TypeParam;
  enum z_is { z_s, z_inverse_c, z_one };
  struct rotg_case {
    R a, b;
    int sign;  // of r: that of the larger-magnitude input, b's on a tie
    z_is z;
  };
  const rotg_case cases[] = {
      {3, 4, 1, z_inverse_c},   // |b| >= |a|: z = 1/c
      {4, 3, 1, z_s},           // |a| > |b|: z = s
      {-3, 4, 1, z_inverse_c},  // roe = 4 > 0
      {3, -4, -1, z_inverse_c}, {-4, 3, -1, z_s},
      {0, 5, 1, z_one},                                   // c = 0: z stays 1
      {0, -5, -1, z_one},       {-2, 2, 1, z_inverse_c},  // equal magnitudes: roe is b
      {2, -2, -1, z_inverse_c}, {1e-30f, 3e-30f, 1, z_inverse_c},
      {5e30f, -1e30f, 1, z_s},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(testing::Message() << "a=" << k.a << " b=" << k.b);
    const R r = R(k.sign) * scaled_root(k.a, k.b), c = k.a / r, s = k.b / r;
    const R z = k.z == z_s ? s : k.z == z_one ? R(1) : R(1) / c;
    for (bool view : {false, true}) {
      R a = k.a, b = k.b, cc = -7, ss = -7;
      if (view) {
        EXPECT_EQ(api<R>::view_rotg(&a, &b, &cc, &ss), 0);
      } else {
        api<R>::rotg(&a, &b, &cc, &ss);
      }
      EXPECT_TRUE(l1t::same_bits(a, r)) << a;
      EXPECT_TRUE(l1t::same_bits(b, z)) << b;
      EXPECT_TRUE(l1t::same_bits(cc, c)) << cc;
      EXPECT_TRUE(l1t::same_bits(ss, s)) << ss;
    }
  }
  // Both zero: c = 1, s = 0, r = z = 0.
  R a = 0, b = -0.0, c = -7, s = -7;
  api<R>::rotg(&a, &b, &c, &s);
  EXPECT_TRUE(l1t::same_bits(a, R(0)) && l1t::same_bits(b, R(0)) && c == R(1) && l1t::same_bits(s, R(0)));
}

TEST(Level1RotSingle, ThreeFourFive) {
  float a = 3, b = 4, c, s;
  tarn_blas_raw_srotg(&a, &b, &c, &s);
  EXPECT_EQ(a, 5.0f);
  EXPECT_EQ(c, 0.6f);
  EXPECT_EQ(s, 0.8f);
  EXPECT_EQ(b, 1.0f / 0.6f);
  a = 4, b = 3;
  tarn_blas_raw_srotg(&a, &b, &c, &s);
  EXPECT_EQ(a, 5.0f);
  EXPECT_EQ(b, 0.6f);
}

TYPED_TEST(Level1Rot, ConstructionAgainstReference) {
  using R = TypeParam;
  const auto ref = tarntest::ref<void (*)(R *, R *, R *, R *)>(api<R>::ref_rotg);
  const double u = l1t::eps<R>();
  for (int t = 0; t < 2000; ++t) {
    const R a0 = std::ldexp(tarntest::uniform<R>(), tarntest::uniform_int(-30, 30));
    const R b0 = std::ldexp(tarntest::uniform<R>(), tarntest::uniform_int(-30, 30));
    R a = a0, b = b0, c, s, ra = a0, rb = b0, rc, rs;
    api<R>::rotg(&a, &b, &c, &s);
    ref(&ra, &rb, &rc, &rs);
    SCOPED_TRACE(testing::Message() << "a=" << a0 << " b=" << b0);
    EXPECT_LE(std::fabs(a - ra), 4 * u * std::fabs(ra));
    EXPECT_LE(std::fabs(c - rc), 4 * u);
    EXPECT_LE(std::fabs(s - rs), 4 * u);
    EXPECT_LE(std::fabs(b - rb), 8 * u * std::fabs(rb));
    // The rotation does what it is for.
    EXPECT_LE(std::fabs(double(c) * a0 + double(s) * b0 - a), 4 * u * std::fabs(a));
    EXPECT_LE(std::fabs(-double(s) * a0 + double(c) * b0), 4 * u * std::fabs(a));
  }
}

// ---- rot and rotm: application, every increment, bitwise against the reference. ----

// A modified-rotation parameter block for each flag; the entries the flag implies are NaN, so
// reading them would show.
template <class R>
std::vector<std::array<R, 5>> parameter_blocks() {
  const R nan = std::numeric_limits<R>::quiet_NaN();
  auto h = [] { return tarntest::uniform<R>(-2, 2); };
  return {
      {R(-2), nan, nan, nan, nan},
      {R(-1), h(), h(), h(), h()},
      {R(0), nan, h(), h(), nan},
      {R(1), h(), nan, nan, h()},
  };
}

TYPED_TEST(Level1Rot, ApplicationAgainstReference) {
  using R = TypeParam;
  using A = api<R>;
  const auto ref_rot = tarntest::ref<void (*)(int, R *, int, R *, int, R, R)>(A::ref_rot);
  const auto ref_rotm = tarntest::ref<void (*)(int, R *, int, R *, int, const R *)>(A::ref_rotm);
  for (std::size_t n : l1t::lengths()) {
    for (int incx : l1t::increments()) {
      for (int incy : {1, -2, 0, 3}) {
        SCOPED_TRACE(testing::Message() << "n=" << n << " incx=" << incx << " incy=" << incy);
        vec<R> x(n, incx), y(n, incy);
        x.fill_random();
        y.fill_random();
        const R c = tarntest::uniform<R>(), s = tarntest::uniform<R>();
        {
          vec<R> x1 = x, y1 = y, x2 = x, y2 = y;
          A::rot(n, x1.ours(), incx, y1.ours(), incy, c, s);
          ref_rot(int(n), x2.ref(), incx, y2.ref(), incy, c, s);
          EXPECT_TRUE(l1t::same_raw(x1.raw(), x2.raw()) && l1t::same_raw(y1.raw(), y2.raw())) << "rot";
          EXPECT_TRUE(x1.guards_intact() && y1.guards_intact());
        }
        for (const auto &P : parameter_blocks<R>()) {
          SCOPED_TRACE(testing::Message() << "flag " << P[0]);
          vec<R> x1 = x, y1 = y, x2 = x, y2 = y;
          const auto P0 = P;
          A::rotm(n, x1.ours(), incx, y1.ours(), incy, P.data());
          ref_rotm(int(n), x2.ref(), incx, y2.ref(), incy, P.data());
          EXPECT_TRUE(l1t::same_raw(x1.raw(), x2.raw()) && l1t::same_raw(y1.raw(), y2.raw())) << "rotm";
          EXPECT_TRUE(x1.guards_intact() && y1.guards_intact());
          EXPECT_EQ(std::memcmp(P0.data(), P.data(), sizeof P), 0);
          if (P[0] == R(-2)) {
            EXPECT_TRUE(l1t::same_raw(x1.raw(), x.raw()) && l1t::same_raw(y1.raw(), y.raw()));
          }
        }
        // The view-level functions, on equal sizes, run the same kernels.
        if (incx > 0 && incy > 0) {
          vec<R> x1 = x, y1 = y, x2 = x, y2 = y;
          typename A::V X{n, std::size_t(incx), x1.ours()}, Y{n, std::size_t(incy), y1.ours()};
          const auto P = parameter_blocks<R>()[1];
          EXPECT_EQ(A::view_rot(&X, &Y, c, s), 0);
          EXPECT_EQ(A::view_rotm(&X, &Y, P.data()), 0);
          A::rot(n, x2.ours(), incx, y2.ours(), incy, c, s);
          A::rotm(n, x2.ours(), incx, y2.ours(), incy, P.data());
          EXPECT_TRUE(l1t::same_raw(x1.raw(), x2.raw()) && l1t::same_raw(y1.raw(), y2.raw()));
        }
      }
    }
  }
}

TYPED_TEST(Level1Rot, QuarterTurn) {
  using R = TypeParam;
  R x[] = {1, 2}, y[] = {3, 4};
  api<R>::rot(2, x, 1, y, 1, 0, 1);
  EXPECT_EQ(x[0], R(3));
  EXPECT_EQ(x[1], R(4));
  EXPECT_EQ(y[0], R(-1));
  EXPECT_EQ(y[1], R(-2));
  // N = 0 touches nothing.
  api<R>::rot(0, nullptr, 1, nullptr, 1, 0, 1);
  const R P[5] = {-1, 1, 1, 1, 1};
  api<R>::rotm(0, nullptr, 1, nullptr, 1, P);
}

// ---- rotmg ----

struct rotmg_input {
  double d1, d2, b1, b2;
  const char *what;
};

// Cases with at most one rescaling step, where the reference BLAS and we agree bit for bit.
const rotmg_input single_step_cases[] = {
    {2, 1, 3, 1, "flag 0: |d1 b1^2| > |d2 b2^2|"},
    {1, 2, 1, 3, "flag 1: |d1 b1^2| <= |d2 b2^2|"},
    {1, 1, 1, 1, "flag 1 on a tie"},
    {3, 2, 0, 1.5, "b1 = 0: flag 1 with h11 = h22 = 0"},
    {0, 2, 1.5, 1, "d1 = 0: flag 1"},
    {1, 0.5, 2, 0, "b2 = 0: flag -2"},
    {1, 0, 2, 3, "d2 = 0: flag -2"},
    {-1, 2, 3, 4, "negative d1: everything zeroed, flag -1"},
    {1, -2, 1, 1, "negative d2 dominating: everything zeroed, flag -1"},
    {1, -0.5, 2, 1, "negative d2, flag 0"},
    {0x1p30, 1, 1, 1, "d1 rescaled down once"},
    {0x1p-30, 1, 1, 0x1p-20, "d1 rescaled up once"},
    {1, 0x1p-30, 1, 1, "d2 rescaled up once (flag 0)"},
    {1, 0x1p30, 0x1p20, 1, "d2 rescaled down once (flag 0)"},
    {1, 0x1p30, 1, 1, "flag 1, new d1 rescaled down once"},
    {0x1p-30, 1, 1, 1, "flag 1, new d2 rescaled up once"},
    {1, -0x1p-30, 1, 1, "negative d2 rescaled up once"},
};

// Cases that need several rescaling steps (or steps on both d1 and d2): checked against the
// defining property, since the reference build here re-forms the implied entries of H at every
// step, which is only right for the first.
const rotmg_input several_step_cases[] = {
    {0x1p60, 1, 1, 1, "d1 rescaled down twice"},
    {0x1p-60, 1, 1, 0x1p-40, "d1 rescaled up twice"},
    {0x1p-31, 0x1p28, 0, 100, "b1 = 0, d1 and d2 both rescaled"},
    {0x1p29, 0x1p-31, 0x1p-18, 0x1p-12, "flag 0, d1 down and d2 up"},
    {1e20, 1, 1, 1, "d1 far out"},
    {1, 1e-20, 1, 1, "d2 far out"},
};

// H as a full matrix from a parameter block.
template <class R>
std::array<double, 4> full_h(const R *P) {  // h11, h12, h21, h22
  if (P[0] == R(-1)) return {P[1], P[3], P[2], P[4]};
  if (P[0] == R(0)) return {1, P[3], P[2], 1};
  if (P[0] == R(1)) return {P[1], 1, -1, P[4]};
  return {1, 0, 0, 1};
}

// The modified rotation maps (b1, b2) to (b1', 0), with H^T D' H = D: the weighted sum of
// squares d1 b1^2 + d2 b2^2 is kept, and d1', d2' lie within [4096^-2, 4096^2] unless zero.
template <class R>
void expect_rotmg_property(const rotmg_input &in, R d1, R d2, R b1, const R *P) {
  const auto H = full_h(P);
  const double tol = 64 * l1t::eps<R>();
  const double x = H[0] * in.b1 + H[1] * in.b2, y = H[2] * in.b1 + H[3] * in.b2;
  EXPECT_LE(std::fabs(x - b1), tol * std::fabs(b1));
  EXPECT_LE(std::fabs(y), tol * (std::fabs(H[2] * in.b1) + std::fabs(H[3] * in.b2)));
  const double m00 = H[0] * H[0] * d1 + H[2] * H[2] * d2, m01 = H[0] * H[1] * d1 + H[2] * H[3] * d2,
               m11 = H[1] * H[1] * d1 + H[3] * H[3] * d2;
  EXPECT_LE(std::fabs(m00 - in.d1), tol * std::fabs(in.d1));
  EXPECT_LE(std::fabs(m11 - in.d2), tol * std::fabs(in.d2));
  EXPECT_LE(std::fabs(m01), tol * (std::fabs(H[0] * H[1] * d1) + std::fabs(H[2] * H[3] * d2)));
  for (double d : {double(d1), double(d2)}) {
    if (d != 0) {
      EXPECT_GT(std::fabs(d), 0x1p-24);
      EXPECT_LT(std::fabs(d), 0x1p24);
    }
  }
}

TYPED_TEST(Level1Rot, ModifiedConstructionAgainstReference) {
  using R = TypeParam;
  using A = api<R>;
  const auto ref = tarntest::ref<void (*)(R *, R *, R *, R, R *)>(A::ref_rotmg);
  int flags_seen[4] = {0, 0, 0, 0};
  for (const auto &in : single_step_cases) {
    SCOPED_TRACE(in.what);
    for (bool view : {false, true}) {
      R d1 = R(in.d1), d2 = R(in.d2), b1 = R(in.b1), P[5] = {7, 7, 7, 7, 7};
      R rd1 = d1, rd2 = d2, rb1 = b1, rP[5] = {7, 7, 7, 7, 7};
      if (view) {
        EXPECT_EQ(A::view_rotmg(&d1, &d2, &b1, R(in.b2), P), 0);
      } else {
        A::rotmg(&d1, &d2, &b1, R(in.b2), P);
      }
      ref(&rd1, &rd2, &rb1, R(in.b2), rP);
      // The whole block compares, also the entries a flag leaves unwritten.
      EXPECT_EQ(std::memcmp(P, rP, sizeof P), 0)
          << "ours " << P[0] << " " << P[1] << " " << P[2] << " " << P[3] << " " << P[4] << "; reference "
          << rP[0] << " " << rP[1] << " " << rP[2] << " " << rP[3] << " " << rP[4];
      EXPECT_TRUE(l1t::same_bits(d1, rd1) && l1t::same_bits(d2, rd2) && l1t::same_bits(b1, rb1))
          << d1 << " " << d2 << " " << b1 << " vs " << rd1 << " " << rd2 << " " << rb1;
      if (P[0] != R(-2) && d1 != 0) expect_rotmg_property<R>(in, d1, d2, b1, P);
      flags_seen[int(P[0]) + 2]++;
    }
  }
  for (int f = 0; f < 4; ++f) EXPECT_GT(flags_seen[f], 0) << "flag " << f - 2 << " never produced";

  // Random moderate inputs (no rescaling), every sign of d2.
  for (int t = 0; t < 2000; ++t) {
    const rotmg_input in{std::ldexp(tarntest::uniform<double>(0.5, 1), tarntest::uniform_int(-8, 8)),
                         std::ldexp(tarntest::uniform<double>(-1, 1), tarntest::uniform_int(-8, 8)),
                         std::ldexp(tarntest::uniform<double>(-1, 1), tarntest::uniform_int(-8, 8)),
                         std::ldexp(tarntest::uniform<double>(-1, 1), tarntest::uniform_int(-8, 8)),
                         "random"};
    R d1 = R(in.d1), d2 = R(in.d2), b1 = R(in.b1), P[5] = {7, 7, 7, 7, 7};
    R rd1 = d1, rd2 = d2, rb1 = b1, rP[5] = {7, 7, 7, 7, 7};
    A::rotmg(&d1, &d2, &b1, R(in.b2), P);
    ref(&rd1, &rd2, &rb1, R(in.b2), rP);
    ASSERT_EQ(std::memcmp(P, rP, sizeof P), 0) << in.d1 << " " << in.d2 << " " << in.b1 << " " << in.b2;
    ASSERT_TRUE(l1t::same_bits(d1, rd1) && l1t::same_bits(d2, rd2) && l1t::same_bits(b1, rb1));
  }
}

TYPED_TEST(Level1Rot, ModifiedConstructionRescalesRepeatedly) {
  using R = TypeParam;
  for (const auto &in : several_step_cases) {
    SCOPED_TRACE(in.what);
    R d1 = R(in.d1), d2 = R(in.d2), b1 = R(in.b1), P[5] = {7, 7, 7, 7, 7};
    api<R>::rotmg(&d1, &d2, &b1, R(in.b2), P);
    EXPECT_EQ(P[0], R(-1));  // a rescaled H is always in full form
    expect_rotmg_property<R>(in, d1, d2, b1, P);
    // Applying the rotation with rotm gives (b1', 0).
    R x = R(in.b1), y = R(in.b2);
    api<R>::rotm(1, &x, 1, &y, 1, P);
    EXPECT_LE(std::fabs(double(x) - b1), 64 * l1t::eps<R>() * std::fabs(b1));
  }
  // An infinite d is left alone rather than rescaled for ever.
  const R inf = std::numeric_limits<R>::infinity();
  R d1 = inf, d2 = 1, b1 = 1, P[5];
  api<R>::rotmg(&d1, &d2, &b1, 1, P);
  EXPECT_EQ(d1, inf);
}

// ---- rotmg on every combination of special values ----

// The values every one of d1, d2, b1, b2 takes in the sweep, both signs of each: zero, the
// smallest denormal, a tiny value whose square underflows, one, three, a huge value whose square
// overflows, infinity and NaN.
template <class R>
std::vector<R> special_values() {
  using L = std::numeric_limits<R>;
  const R tiny = sizeof(R) == 4 ? R(1e-30) : R(1e-200), huge = sizeof(R) == 4 ? R(1e30) : R(1e200);
  std::vector<R> v;
  for (R m : {R(0), L::denorm_min(), tiny, R(1), R(3), huge, L::infinity(), L::quiet_NaN()}) {
    v.push_back(m);
    v.push_back(-m);
  }
  return v;
}

// One call's inputs and everything it can write; P starts as a sentinel.
template <class R>
struct rotmg_run {
  R d1, d2, b1, b2, P[5];
};

// Runs rotmg (raw or view-level) on every input of `runs` in a child process, which writes the
// results into memory shared with this one. Returns false, with the index of the input it was
// working on, if the child does not finish before the deadline (or dies).
template <class R>
bool rotmg_in_child(rotmg_run<R> *runs, std::size_t count, bool view, std::size_t *stuck_at) {
  const std::size_t bytes = count * sizeof(rotmg_run<R>) + sizeof(std::size_t);
  void *shared = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) return false;
  auto *progress = static_cast<volatile std::size_t *>(shared);
  auto *out = reinterpret_cast<rotmg_run<R> *>(static_cast<char *>(shared) + sizeof(std::size_t));
  std::memcpy(static_cast<void *>(out), runs, count * sizeof(rotmg_run<R>));
  *progress = 0;
  const pid_t child = fork();
  if (child == 0) {
    for (std::size_t i = 0; i < count; ++i) {
      *progress = i;
      rotmg_run<R> &r = out[i];
      if (view) {
        api<R>::view_rotmg(&r.d1, &r.d2, &r.b1, r.b2, r.P);
      } else {
        api<R>::rotmg(&r.d1, &r.d2, &r.b1, r.b2, r.P);
      }
    }
    *progress = count;
    _exit(0);
  }
  // A generous bound: the whole sweep takes milliseconds, also under the sanitizers.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int status = 0;
  bool finished = false;
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(child, &status, WNOHANG) == child) {
      finished = WIFEXITED(status) && WEXITSTATUS(status) == 0 && *progress == count;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!finished && waitpid(child, &status, WNOHANG) == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  *stuck_at = *progress;
  if (finished) std::memcpy(static_cast<void *>(runs), out, count * sizeof(rotmg_run<R>));
  munmap(shared, bytes);
  return finished;
}

// Where the values the construction forms from these inputs fall, in long double (which holds
// them all): the inputs, d1 b1, d2 b2, q1 = d1 b1^2, q2 = d2 b2^2, b1/b2, b2/b1, d1 b1/(d2 b2),
// q1/q2 and their inverses; and, for the form that |q1| > |q2| selects, the entries of H and b1'
// after the rescaling, which multiplies the first row and b1' by sqrt(d1 before / d1 after)
// and the second row likewise with d2 (`out` gives the d's after).
enum class rotmg_range { normal, underflows, overflows };
template <class R>
rotmg_range rotmg_classify(const rotmg_run<R> &in, const rotmg_run<R> &out) {
  using L = long double;
  const L d1 = in.d1, d2 = in.d2, b1 = in.b1, b2 = in.b2, p1 = d1 * b1, p2 = d2 * b2, q1 = p1 * b1,
          q2 = p2 * b2;
  std::vector<L> formed = {d1, d2, b1, b2, p1, p2, q1, q2};
  if (b2 != 0) formed.push_back(b1 / b2);
  if (b1 != 0) formed.push_back(b2 / b1);
  if (p2 != 0) formed.insert(formed.end(), {p1 / p2, q1 / q2});
  if (p1 != 0) formed.insert(formed.end(), {p2 / p1, q2 / q1});
  if (p2 != 0 && q2 != 0) {
    L row1[2], row2[2], d1_before, d2_before, b1_before;  // (h11, h12), (h21, h22)
    if (std::fabs(q1) > std::fabs(q2)) {
      const L u = 1 + q2 / q1;
      row1[0] = 1, row1[1] = p2 / p1, row2[0] = -b2 / b1, row2[1] = 1;
      d1_before = d1 / u, d2_before = d2 / u, b1_before = b1 * u;
    } else {
      const L u = 1 + q1 / q2;
      row1[0] = p1 / p2, row1[1] = 1, row2[0] = -1, row2[1] = b1 / b2;
      d1_before = d2 / u, d2_before = d1 / u, b1_before = b2 * u;
    }
    const L g1 = out.d1 != 0 ? std::sqrt(std::fabs(d1_before / L(out.d1))) : L(1);
    const L g2 = out.d2 != 0 ? std::sqrt(std::fabs(d2_before / L(out.d2))) : L(1);
    formed.insert(formed.end(), {d1_before, d2_before, row1[0] / g1, row1[1] / g1, b1_before / g1,
                                 row2[0] / g2, row2[1] / g2});
  }
  rotmg_range range = rotmg_range::normal;
  for (L v : formed) {
    if (!(std::fabs(v) <= L(std::numeric_limits<R>::max()))) return rotmg_range::overflows;
    if (v != 0 && std::fabs(v) < L(std::numeric_limits<R>::min())) range = rotmg_range::underflows;
  }
  return range;
}

// Checks one returned construction on finite inputs against what defines it: flag -2 changes
// nothing and needs d2*b2 = 0; the zeroed result (flag -1, H = 0, d1 = d2 = b1 = 0) needs a
// negative d1 or d2; d1', d2' lie within [4096^-2, 4096^2] unless zero; and, where nothing the
// construction forms leaves R's normal range, H maps (b1, b2) to (b1', 0) with
// d1' b1'^2 = d1 b1^2 + d2 b2^2 (in long double, relative to the terms). Where a product
// underflows (d1 b1 to 0, say) the construction's quotients lose it, so only the other rules
// apply; a non-finite result is allowed only where a quotient or product overflows (H cannot
// hold it). Returns whether the full property was checked.
template <class R>
bool expect_rotmg_defined(const rotmg_run<R> &in, const rotmg_run<R> &out) {
  using L = long double;
  const rotmg_range range = rotmg_classify(in, out);
  const R flag = out.P[0];
  if (flag == R(-2)) {
    EXPECT_EQ(in.d2 * in.b2, R(0));
    EXPECT_TRUE(l1t::same_bits(in.d1, out.d1) && l1t::same_bits(in.d2, out.d2) &&
                l1t::same_bits(in.b1, out.b1));
    EXPECT_EQ(std::memcmp(in.P + 1, out.P + 1, 4 * sizeof(R)), 0);
    return range == rotmg_range::normal;
  }
  EXPECT_TRUE(flag == R(-1) || flag == R(0) || flag == R(1)) << flag;
  const auto H = full_h(out.P);
  bool finite = std::isfinite(out.d1) && std::isfinite(out.d2) && std::isfinite(out.b1);
  for (double h : H) finite = finite && std::isfinite(h);
  if (!finite) {
    EXPECT_EQ(range, rotmg_range::overflows) << "non-finite result from inputs in range";
    return false;
  }
  if (H[0] == 0 && H[1] == 0 && H[2] == 0 && H[3] == 0) {
    EXPECT_TRUE(in.d1 < 0 || in.d2 < 0) << "zeroed without a negative weight";
    EXPECT_TRUE(out.d1 == 0 && out.d2 == 0 && out.b1 == 0);
    return range == rotmg_range::normal;
  }
  EXPECT_GE(in.d1, R(0)) << "a negative d1 is always zeroed";
  for (R d : {out.d1, out.d2}) {
    if (d != 0) {
      EXPECT_GT(std::fabs(d), R(0x1p-24));
      EXPECT_LT(std::fabs(d), R(0x1p24));
    }
  }
  if (range != rotmg_range::normal) return false;
  const L tol = 64 * L(l1t::eps<R>());
  const L b1 = in.b1, b2 = in.b2, b1out = out.b1;
  const L t1 = L(H[2]) * b1, t2 = L(H[3]) * b2;
  EXPECT_LE(std::fabs(t1 + t2), tol * (std::fabs(t1) + std::fabs(t2))) << "second component";
  const L s1 = L(H[0]) * b1, s2 = L(H[1]) * b2;
  EXPECT_LE(std::fabs(s1 + s2 - b1out), tol * (std::fabs(s1) + std::fabs(s2))) << "first component";
  const L w1 = L(in.d1) * b1 * b1, w2 = L(in.d2) * b2 * b2, w = L(out.d1) * b1out * b1out;
  EXPECT_LE(std::fabs(w - (w1 + w2)), tol * (std::fabs(w1) + std::fabs(w2))) << "weighted sum of squares";
  return true;
}

TYPED_TEST(Level1Rot, ModifiedConstructionReturnsForEveryInput) {
  using R = TypeParam;
  // The inputs that once drove a negative d1 into the rescaling for ever: d2 b2^2 underflows
  // to -0, which is the negative case.
  const rotmg_run<R> found[] = {
      {R(0.25), R(-1), R(0), sizeof(R) == 4 ? R(1e-30) : R(1e-200), {7, 7, 7, 7, 7}},
      {R(0), R(-0.5), R(0), R(1e-30), {7, 7, 7, 7, 7}},
  };
  std::vector<rotmg_run<R>> runs(std::begin(found), std::end(found));
  const auto values = special_values<R>();
  for (R d1 : values)
    for (R d2 : values)
      for (R b1 : values)
        for (R b2 : values) runs.push_back({d1, d2, b1, b2, {7, 7, 7, 7, 7}});

  std::vector<rotmg_run<R>> raw = runs, view = runs;
  std::size_t stuck = 0;
  ASSERT_TRUE(rotmg_in_child(raw.data(), raw.size(), false, &stuck))
      << "raw rotmg did not return for d1=" << runs[stuck].d1 << " d2=" << runs[stuck].d2
      << " b1=" << runs[stuck].b1 << " b2=" << runs[stuck].b2;
  ASSERT_TRUE(rotmg_in_child(view.data(), view.size(), true, &stuck))
      << "view-level rotmg did not return for d1=" << runs[stuck].d1 << " d2=" << runs[stuck].d2
      << " b1=" << runs[stuck].b1 << " b2=" << runs[stuck].b2;

  int checked = 0, partly = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const auto &in = runs[i];
    SCOPED_TRACE(testing::Message() << "d1=" << in.d1 << " d2=" << in.d2 << " b1=" << in.b1
                                    << " b2=" << in.b2);
    ASSERT_EQ(std::memcmp(&raw[i], &view[i], sizeof raw[i]), 0) << "raw and view-level differ";
    if (std::isfinite(in.d1) && std::isfinite(in.d2) && std::isfinite(in.b1) && std::isfinite(in.b2)) {
      ++(expect_rotmg_defined(in, raw[i]) ? checked : partly);
    }
    if (testing::Test::HasFailure()) break;
  }
  // 12^4 finite inputs and the two found ones.
  EXPECT_EQ(checked + partly, 20738);
  std::printf("rotmg sweep: %d finite inputs checked fully, %d outside the normal range\n", checked, partly);
  // The two found inputs are zeroed: flag -1 with H = 0.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(raw[i].P[0], R(-1));
    EXPECT_TRUE(raw[i].d1 == 0 && raw[i].d2 == 0 && raw[i].b1 == 0);
  }
}

}  // namespace
