// whitebox_level1_simd.cpp: the raw level-1 kernels give the bits of the portable templates under
// every instruction set this machine can run (the vector bodies for unit increments, the templates
// otherwise), for every length around the vector widths and sum blocks, every increment kind, data
// full of NaN (of both signs, with payloads), infinities, signed zeros and denormals, and touch
// nothing else. NaN results compare as NaN, whatever their sign and payload.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "cpu.hpp"
#include "level1.hpp"
#include "level1_kernels.hpp"
#include "tarnblas.h"
#include "testing.hpp"

namespace {

using tarn::cdouble;
using tarn::cfloat;
using tarntest::guarded;

// Bit for bit, except that any NaN matches any NaN: where two NaN operands meet (x and y both NaN
// in an element, a NaN term added to a NaN sum), which payload survives is the compiler's choice
// of operand order, which differs even between two builds of the portable template.
template <class R>
bool same_bits(R a, R b) {
  return tarntest::same_bits(a, b) || (std::isnan(a) && std::isnan(b));
}

// Kinds of data: plain values; values with specials mixed in; a few small integers (ties for the
// index of the largest magnitude, exact sums); magnitudes that keep growing (a new largest value,
// and a new norm scale, in every stretch).
enum class kind { plain, specials, ties, growing };

template <class R>
R nan_with(std::uint32_t payload, bool negative) {
  R v;
  if constexpr (sizeof(R) == 4) {
    std::uint32_t bits = 0x7fc00000u | (payload & 0x3fffffu) | (negative ? 0x80000000u : 0u);
    std::memcpy(&v, &bits, 4);
  } else {
    std::uint64_t bits = 0x7ff8000000000000ull | (std::uint64_t(payload) << 8) | (negative ? 1ull << 63 : 0);
    std::memcpy(&v, &bits, 8);
  }
  return v;
}

template <class R>
R special_value() {
  using lim = std::numeric_limits<R>;
  switch (tarntest::uniform_int(0, 9)) {
    case 0:
      return nan_with<R>(std::uint32_t(tarntest::uniform_int(1, 1 << 20)), tarntest::uniform_int(0, 1) == 1);
    case 1:
      return lim::infinity();
    case 2:
      return -lim::infinity();
    case 3:
      return R(0);
    case 4:
      return -R(0);
    case 5:
      return lim::denorm_min() * R(tarntest::uniform_int(1, 1000));
    case 6:
      return -lim::min() * tarntest::uniform<R>(R(0.5), R(1));
    case 7:
      return lim::max() * tarntest::uniform<R>();
    case 8:
      return R(1e-3) * tarntest::uniform<R>();
    default:
      return R(1e3) * tarntest::uniform<R>();
  }
}

template <class R>
void fill(guarded<R> &b, kind k) {
  for (std::size_t i = 0; i < b.size(); ++i) {
    switch (k) {
      case kind::plain:
        b[i] = tarntest::uniform<R>();
        break;
      case kind::specials:
        b[i] = tarntest::uniform_int(0, 7) == 0 ? special_value<R>() : tarntest::uniform<R>();
        break;
      case kind::ties:
        b[i] = R(tarntest::uniform_int(-2, 2));
        if (b[i] == R(0) && tarntest::uniform_int(0, 1)) b[i] = -R(0);
        break;
      case kind::growing:
        b[i] = R(1 + i) * tarntest::uniform<R>(R(0.9), R(1)) * (tarntest::uniform_int(0, 1) ? R(1) : R(-1));
        break;
    }
  }
}

template <class R>
R scalar_value(kind k) {
  if (k == kind::specials && tarntest::uniform_int(0, 3) == 0) return special_value<R>();
  if (k == kind::ties) return R(tarntest::uniform_int(-2, 2));
  return tarntest::uniform<R>();
}

template <class R>
void expect_same(const guarded<R> &got, const guarded<R> &want, const char *what) {
  ASSERT_TRUE(got.guards_intact()) << what;
  for (std::size_t i = 0; i < got.size(); ++i)
    ASSERT_TRUE(same_bits(got.data()[i], want.data()[i]))
        << what << " real " << i << ": " << got.data()[i] << " vs " << want.data()[i];
}

template <class R>
guarded<R> copy_of(const guarded<R> &b) {
  guarded<R> c(b.size());
  for (std::size_t i = 0; i < b.size(); ++i) c[i] = b.data()[i];
  return c;
}

// The raw entry points of one precision.
template <class T>
struct raw;
template <>
struct raw<float> {
  static constexpr auto axpy = tarn_blas_raw_saxpy;
  static constexpr auto scal = tarn_blas_raw_sscal;
  static constexpr auto swap = tarn_blas_raw_sswap;
  static constexpr auto copy = tarn_blas_raw_scopy;
  static constexpr auto iamax = tarn_blas_raw_isamax;
  static constexpr auto asum = tarn_blas_raw_sasum;
  static constexpr auto nrm2 = tarn_blas_raw_snrm2;
  static constexpr auto rot = tarn_blas_raw_srot;
  static constexpr auto rotm = tarn_blas_raw_srotm;
};
template <>
struct raw<double> {
  static constexpr auto axpy = tarn_blas_raw_daxpy;
  static constexpr auto scal = tarn_blas_raw_dscal;
  static constexpr auto swap = tarn_blas_raw_dswap;
  static constexpr auto copy = tarn_blas_raw_dcopy;
  static constexpr auto iamax = tarn_blas_raw_idamax;
  static constexpr auto asum = tarn_blas_raw_dasum;
  static constexpr auto nrm2 = tarn_blas_raw_dnrm2;
  static constexpr auto rot = tarn_blas_raw_drot;
  static constexpr auto rotm = tarn_blas_raw_drotm;
};
template <>
struct raw<cfloat> {
  static constexpr auto axpy = tarn_blas_raw_caxpy;
  static constexpr auto scal = tarn_blas_raw_cscal;
  static constexpr auto rscal = tarn_blas_raw_csscal;
  static constexpr auto swap = tarn_blas_raw_cswap;
  static constexpr auto copy = tarn_blas_raw_ccopy;
  static constexpr auto iamax = tarn_blas_raw_icamax;
  static constexpr auto asum = tarn_blas_raw_scasum;
  static constexpr auto nrm2 = tarn_blas_raw_scnrm2;
  static constexpr auto dotu = tarn_blas_raw_cdotu;
  static constexpr auto dotc = tarn_blas_raw_cdotc;
};
template <>
struct raw<cdouble> {
  static constexpr auto axpy = tarn_blas_raw_zaxpy;
  static constexpr auto scal = tarn_blas_raw_zscal;
  static constexpr auto rscal = tarn_blas_raw_zdscal;
  static constexpr auto swap = tarn_blas_raw_zswap;
  static constexpr auto copy = tarn_blas_raw_zcopy;
  static constexpr auto iamax = tarn_blas_raw_izamax;
  static constexpr auto asum = tarn_blas_raw_dzasum;
  static constexpr auto nrm2 = tarn_blas_raw_dznrm2;
  static constexpr auto dotu = tarn_blas_raw_zdotu;
  static constexpr auto dotc = tarn_blas_raw_zdotc;
};

std::vector<std::size_t> lengths() {
  std::vector<std::size_t> n;
  for (std::size_t i = 0; i <= 70; ++i) n.push_back(i);
  for (std::size_t i : {127, 128, 129, 255, 256, 257, 300, 1000, 1031, 4099}) n.push_back(i);
  return n;
}
const int increment_pairs[][2] = {{1, 1}, {2, 1}, {1, 2},  {-1, 1}, {1, -1},  {-1, -1}, {-3, 2},
                                  {0, 1}, {1, 0}, {2, -3}, {2, 2},  {-2, -2}, {2, -2}};

template <class T>
class Level1Simd : public ::testing::Test {};
using Types = ::testing::Types<float, double, cfloat, cdouble>;
TYPED_TEST_SUITE(Level1Simd, Types);

// Runs body(n, incX, incY, kind) under every instruction set the machine has.
template <class Body>
void for_every_case(Body body, bool two_vectors) {
  for (tarn::isa which : {tarn::isa::portable, tarn::isa::avx2, tarn::isa::avx512}) {
    if (which > tarn::detected_isa()) continue;
    tarn::scoped_isa hold(which);
    ASSERT_TRUE(hold.ok());
    SCOPED_TRACE(tarn::isa_name(which));
    for (kind k : {kind::plain, kind::specials, kind::ties, kind::growing}) {
      SCOPED_TRACE(int(k));
      for (std::size_t n : lengths()) {
        SCOPED_TRACE(n);
        for (const auto &inc : increment_pairs) {
          if (!two_vectors && inc[1] != 1) continue;
          // The longest vector only with unit increments (strided searches and norms go in
          // pieces of 256 elements, which 257 .. 1031 already cross).
          if (n > 1100 && (inc[0] != 1 || inc[1] != 1)) continue;
          SCOPED_TRACE(::testing::Message() << "inc " << inc[0] << "," << inc[1]);
          body(n, inc[0], inc[1], k);
          if (::testing::Test::HasFatalFailure()) return;
        }
      }
    }
  }
}

template <class T>
T element_scalar(kind k) {
  using R = tarn::real_t<T>;
  if constexpr (tarn::is_complex_v<T>) {
    return T{scalar_value<R>(k), scalar_value<R>(k)};
  } else {
    return scalar_value<R>(k);
  }
}

TYPED_TEST(Level1Simd, ElementWiseKernelsGiveThePortableBits) {
  using T = TypeParam;
  using R = tarn::real_t<T>;
  constexpr int w = tarn::is_complex_v<T> ? 2 : 1;
  for_every_case(
      [](std::size_t n, int incX, int incY, kind k) {
        guarded<R> x(tarntest::span(n, incX, w)), y(tarntest::span(n, incY, w));
        fill(x, k);
        fill(y, k);
        auto run2 = [&](const char *what, auto ours, auto reference) {
          guarded<R> gx = copy_of(x), gy = copy_of(y), wx = copy_of(x), wy = copy_of(y);
          ours(tarntest::element0(gx.data(), n, incX, w), tarntest::element0(gy.data(), n, incY, w));
          reference(tarntest::element0(wx.data(), n, incX, w), tarntest::element0(wy.data(), n, incY, w));
          expect_same(gx, wx, what);
          expect_same(gy, wy, what);
        };
        const T alpha = element_scalar<T>(k);
        if constexpr (tarn::is_complex_v<T>) {
          const auto *ap =
              reinterpret_cast<const std::conditional_t<sizeof(R) == 4, tarn_cplx_c, tarn_cplx_z> *>(&alpha);
          run2(
              "axpy", [&](R *gx, R *gy) { raw<T>::axpy(n, ap, gx, incX, gy, incY); },
              [&](R *wx, R *wy) { tarn::level1::axpy<T>(n, alpha, wx, incX, wy, incY); });
          run2(
              "scal", [&](R *gx, R *) { raw<T>::scal(n, ap, gx, incX); },
              [&](R *wx, R *) { tarn::level1::scal<T>(n, alpha, wx, incX); });
          run2(
              "real scal", [&](R *gx, R *) { raw<T>::rscal(n, alpha.re, gx, incX); },
              [&](R *wx, R *) { tarn::level1::scal<T>(n, alpha.re, wx, incX); });
        } else {
          run2(
              "axpy", [&](R *gx, R *gy) { raw<T>::axpy(n, alpha, gx, incX, gy, incY); },
              [&](R *wx, R *wy) { tarn::level1::axpy<T>(n, alpha, wx, incX, wy, incY); });
          run2(
              "scal", [&](R *gx, R *) { raw<T>::scal(n, alpha, gx, incX); },
              [&](R *wx, R *) { tarn::level1::scal<T>(n, alpha, wx, incX); });
          const R c = scalar_value<R>(k), s = scalar_value<R>(k);
          run2(
              "rot", [&](R *gx, R *gy) { raw<T>::rot(n, gx, incX, gy, incY, c, s); },
              [&](R *wx, R *wy) { tarn::level1::rot<R>(n, wx, incX, wy, incY, c, s); });
          for (R flag : {R(-2), R(-1), R(0), R(1), R(-0.5), R(3)}) {
            const R P[5] = {flag, scalar_value<R>(k), scalar_value<R>(k), scalar_value<R>(k),
                            scalar_value<R>(k)};
            run2(
                "rotm", [&](R *gx, R *gy) { raw<T>::rotm(n, gx, incX, gy, incY, P); },
                [&](R *wx, R *wy) { tarn::level1::rotm<R>(n, wx, incX, wy, incY, P); });
          }
        }
        run2(
            "swap", [&](R *gx, R *gy) { raw<T>::swap(n, gx, incX, gy, incY); },
            [&](R *wx, R *wy) { tarn::level1::swap<T>(n, wx, incX, wy, incY); });
        run2(
            "copy", [&](R *gx, R *gy) { raw<T>::copy(n, gx, incX, gy, incY); },
            [&](R *wx, R *wy) { tarn::level1::copy<T>(n, wx, incX, wy, incY); });
        // Identical operands (the one overlap the kernels accept) stay on the element order.
        if (incX == incY) {
          guarded<R> g = copy_of(x), r = copy_of(x);
          R *g0 = tarntest::element0(g.data(), n, incX, w), *r0 = tarntest::element0(r.data(), n, incX, w);
          if constexpr (tarn::is_complex_v<T>) {
            const auto *ap =
                reinterpret_cast<const std::conditional_t<sizeof(R) == 4, tarn_cplx_c, tarn_cplx_z> *>(
                    &alpha);
            raw<T>::axpy(n, ap, g0, incX, g0, incX);
          } else {
            raw<T>::axpy(n, alpha, g0, incX, g0, incX);
            raw<T>::rot(n, g0, incX, g0, incX, R(0.6), R(0.8));
          }
          tarn::level1::axpy<T>(n, alpha, r0, incX, r0, incX);
          if constexpr (!tarn::is_complex_v<T>) tarn::level1::rot<R>(n, r0, incX, r0, incX, R(0.6), R(0.8));
          expect_same(g, r, "identical operands");
        }
      },
      true);
}

// The element-wise kernels with unit increments starting at every position within a 64-byte
// line, x and y at one position and apart (the bodies align their groups to the array they
// store to when the other lies alike, and take the elements before as one extra group), every
// instruction set against the portable templates, nothing else in the buffers touched.
TYPED_TEST(Level1Simd, ElementWiseKernelsAtEveryAlignment) {
  using T = TypeParam;
  using R = tarn::real_t<T>;
  constexpr std::size_t w = tarn::is_complex_v<T> ? 2 : 1, shifts = 64 / sizeof(R) / w;
  for (tarn::isa which : {tarn::isa::avx2, tarn::isa::avx512}) {
    if (which > tarn::detected_isa()) continue;
    tarn::scoped_isa hold(which);
    ASSERT_TRUE(hold.ok());
    SCOPED_TRACE(tarn::isa_name(which));
    for (std::size_t n : {std::size_t(17), std::size_t(40), std::size_t(100), std::size_t(1031)}) {
      for (std::size_t sx = 0; sx < shifts; ++sx) {
        guarded<R> x((n + shifts) * w), y((n + shifts) * w);
        // The shift that puts y where x lies within a line (the buffers start 16-byte aligned).
        const std::size_t unit = w * sizeof(R), line = 64;
        const std::uintptr_t xa = reinterpret_cast<std::uintptr_t>(x.data()) + sx * unit,
                             ya = reinterpret_cast<std::uintptr_t>(y.data());
        const std::size_t alike = std::size_t((xa - ya) % line) / unit;
        for (std::size_t sy : {alike, (alike + 3) % shifts}) {  // x and y alike, and apart
          SCOPED_TRACE(::testing::Message() << "n " << n << " shifts " << sx << "," << sy);
          fill(x, kind::specials);
          fill(y, kind::plain);
          const T alpha = element_scalar<T>(kind::plain);
          auto check = [&](const char *what, auto ours, auto reference) {
            guarded<R> gx = copy_of(x), gy = copy_of(y), wx = copy_of(x), wy = copy_of(y);
            ours(gx.data() + sx * w, gy.data() + sy * w);
            reference(wx.data() + sx * w, wy.data() + sy * w);
            expect_same(gx, wx, what);
            expect_same(gy, wy, what);
          };
          if constexpr (tarn::is_complex_v<T>) {
            const auto *ap =
                reinterpret_cast<const std::conditional_t<sizeof(R) == 4, tarn_cplx_c, tarn_cplx_z> *>(
                    &alpha);
            check(
                "axpy", [&](R *gx, R *gy) { raw<T>::axpy(n, ap, gx, 1, gy, 1); },
                [&](R *wx, R *wy) { tarn::level1::axpy<T>(n, alpha, wx, 1, wy, 1); });
            check(
                "scal", [&](R *gx, R *) { raw<T>::scal(n, ap, gx, 1); },
                [&](R *wx, R *) { tarn::level1::scal<T>(n, alpha, wx, 1); });
          } else {
            check(
                "axpy", [&](R *gx, R *gy) { raw<T>::axpy(n, alpha, gx, 1, gy, 1); },
                [&](R *wx, R *wy) { tarn::level1::axpy<T>(n, alpha, wx, 1, wy, 1); });
            check(
                "scal", [&](R *gx, R *) { raw<T>::scal(n, alpha, gx, 1); },
                [&](R *wx, R *) { tarn::level1::scal<T>(n, alpha, wx, 1); });
            check(
                "rot", [&](R *gx, R *gy) { raw<T>::rot(n, gx, 1, gy, 1, R(0.6), R(-0.8)); },
                [&](R *wx, R *wy) { tarn::level1::rot<R>(n, wx, 1, wy, 1, R(0.6), R(-0.8)); });
          }
          if (::testing::Test::HasFatalFailure()) return;
        }
      }
    }
  }
}

// The streaming copy of every instruction set's table (large unit-increment copies), y at every
// position within a 64-byte line and x apart from it, for lengths up to several lines: the bits
// of x, nothing else touched.
TYPED_TEST(Level1Simd, StreamedCopyAtEveryAlignment) {
  using R = tarn::real_t<TypeParam>;
  if constexpr (!tarn::is_complex_v<TypeParam>) {
    constexpr std::size_t shifts = 64 / sizeof(R);
    for (tarn::isa which : {tarn::isa::portable, tarn::isa::avx2, tarn::isa::avx512}) {
      if (which > tarn::detected_isa()) continue;
      SCOPED_TRACE(tarn::isa_name(which));
      const auto body = tarn::level1::unit_ops_for<R>(which).copy_streamed;
      ASSERT_NE(body, nullptr);
      for (std::size_t n = 0; n <= 5 * shifts + 1; ++n) {
        for (std::size_t sy = 0; sy < shifts; ++sy) {
          const std::size_t sx = (sy + 5) % shifts;
          guarded<R> x(n + shifts), y(n + shifts);
          fill(x, kind::specials);
          fill(y, kind::plain);
          guarded<R> want = copy_of(y);
          std::memcpy(want.data() + sy, x.data() + sx, n * sizeof(R));
          body(n, x.data() + sx, y.data() + sy);
          SCOPED_TRACE(::testing::Message() << "n " << n << " shifts " << sx << "," << sy);
          expect_same(y, want, "streamed copy");
          if (::testing::Test::HasFatalFailure()) return;
        }
      }
    }
  }
}

// Copies large enough to stream, through the raw entry point: disjoint vectors get the source's
// bits, and vectors that overlap (a shift by a few elements either way) still move as memmove
// moves them.
TYPED_TEST(Level1Simd, LargeCopiesMoveLikeMemmove) {
  using T = TypeParam;
  using R = tarn::real_t<T>;
  constexpr std::size_t w = tarn::is_complex_v<T> ? 2 : 1;
  const std::size_t n = tarn::level1::copy_streamed_bytes / (w * sizeof(R)) + 13, reals = n * w;
  for (tarn::isa which : {tarn::isa::portable, tarn::isa::avx2, tarn::isa::avx512}) {
    if (which > tarn::detected_isa()) continue;
    tarn::scoped_isa hold(which);
    ASSERT_TRUE(hold.ok());
    SCOPED_TRACE(tarn::isa_name(which));
    guarded<R> x(reals + 3 * w), y(reals + 3 * w);
    fill(x, kind::plain);
    fill(y, kind::plain);
    guarded<R> want = copy_of(y);
    std::memcpy(want.data() + 1, x.data() + 2, reals * sizeof(R));
    raw<T>::copy(n, x.data() + 2, 1, y.data() + 1, 1);
    expect_same(y, want, "disjoint");
    for (std::size_t shift : {std::size_t(0), 3 * w}) {
      guarded<R> b = copy_of(x), m = copy_of(x);
      raw<T>::copy(n, b.data() + shift, 1, b.data() + 3 * w - shift, 1);
      std::memmove(m.data() + 3 * w - shift, m.data() + shift, reals * sizeof(R));
      expect_same(b, m, shift ? "overlap, shifted down" : "overlap, shifted up");
    }
  }
}

TYPED_TEST(Level1Simd, SumsAndIndexGiveThePortableBits) {
  using T = TypeParam;
  using R = tarn::real_t<T>;
  constexpr int w = tarn::is_complex_v<T> ? 2 : 1;
  for_every_case(
      [](std::size_t n, int incX, int incY, kind k) {
        guarded<R> x(tarntest::span(n, incX, w)), y(tarntest::span(n, incY, w));
        fill(x, k);
        fill(y, k);
        const R *x0 = tarntest::element0(x.data(), n, incX, w);
        const R *y0 = tarntest::element0(y.data(), n, incY, w);
        if (incY == 1) {
          EXPECT_EQ(raw<T>::iamax(n, x0, incX), tarn::level1::iamax<T>(n, x0, incX)) << "iamax";
          const R a = raw<T>::asum(n, x0, incX), ra = tarn::level1::asum<T>(n, x0, incX);
          EXPECT_TRUE(same_bits(a, ra)) << "asum " << a << " vs " << ra;
          const R m = raw<T>::nrm2(n, x0, incX), rm = tarn::level1::nrm2<T>(n, x0, incX);
          EXPECT_TRUE(same_bits(m, rm)) << "nrm2 " << m << " vs " << rm;
        }
        if constexpr (tarn::is_complex_v<T>) {
          using C = std::conditional_t<sizeof(R) == 4, tarn_cplx_c, tarn_cplx_z>;
          C u{}, c{};
          raw<T>::dotu(n, x0, incX, y0, incY, &u);
          raw<T>::dotc(n, x0, incX, y0, incY, &c);
          const T ru = tarn::level1::dot<T, T, false>(n, T{0, 0}, x0, incX, y0, incY);
          const T rc = tarn::level1::dot<T, T, true>(n, T{0, 0}, x0, incX, y0, incY);
          EXPECT_TRUE(same_bits(u.re, ru.re) && same_bits(u.im, ru.im)) << "dotu";
          EXPECT_TRUE(same_bits(c.re, rc.re) && same_bits(c.im, rc.im)) << "dotc";
        } else if constexpr (sizeof(R) == 4) {
          const float s = tarn_blas_raw_sdot(n, x0, incX, y0, incY);
          EXPECT_TRUE(same_bits(s, tarn::level1::dot<float, float, false>(n, 0.0f, x0, incX, y0, incY)))
              << "sdot";
          const double d = tarn_blas_raw_dsdot(n, x0, incX, y0, incY);
          EXPECT_TRUE(same_bits(d, tarn::level1::dot<float, double, false>(n, 0.0, x0, incX, y0, incY)))
              << "dsdot";
          const float start = scalar_value<float>(k);
          const float sd = tarn_blas_raw_sdsdot(n, start, x0, incX, y0, incY);
          EXPECT_TRUE(same_bits(
              sd, float(tarn::level1::dot<float, double, false>(n, double(start), x0, incX, y0, incY))))
              << "sdsdot";
        } else {
          const double d = tarn_blas_raw_ddot(n, x0, incX, y0, incY);
          EXPECT_TRUE(same_bits(d, tarn::level1::dot<double, double, false>(n, 0.0, x0, incX, y0, incY)))
              << "ddot";
        }
        ASSERT_TRUE(x.guards_intact());
        ASSERT_TRUE(y.guards_intact());
      },
      true);
}

// The norm takes its vector in groups whose terms it forms at once while the scale stays put: a
// single larger value (a new scale, an infinity, a NaN, a tie with the scale) at every position
// around the group edges, after a run of zeros (no scale yet) or not, and vectors whose every
// value is a tie, a zero or a subnormal.
TYPED_TEST(Level1Simd, NormScaleChangesAtEveryPosition) {
  using T = TypeParam;
  using R = tarn::real_t<T>;
  constexpr int w = tarn::is_complex_v<T> ? 2 : 1;
  using lim = std::numeric_limits<R>;
  for (tarn::isa which : {tarn::isa::portable, tarn::isa::avx2, tarn::isa::avx512}) {
    if (which > tarn::detected_isa()) continue;
    tarn::scoped_isa hold(which);
    ASSERT_TRUE(hold.ok());
    SCOPED_TRACE(tarn::isa_name(which));
    for (std::size_t n : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 23, 24, 33, 40}) {
      const std::size_t reals = n * w;
      for (std::size_t zeros : {std::size_t(0), std::size_t(1), reals / 2}) {
        for (R spike : {R(2), R(-0.5), lim::infinity(), -lim::infinity(), lim::quiet_NaN(), R(0)}) {
          for (std::size_t at = 0; at < reals; ++at) {
            guarded<R> x(reals);
            for (std::size_t i = 0; i < reals; ++i) x[i] = i < zeros ? R(0) : R(0.5) * tarntest::uniform<R>();
            // A tie with the largest magnitude so far, then the spike.
            if (at > 0) x[at - 1] = R(0.5);
            x[at] = spike;
            const R got = raw<T>::nrm2(n, x.data(), 1), want = tarn::level1::nrm2<T>(n, x.data(), 1);
            ASSERT_TRUE(same_bits(got, want)) << "n " << n << " zeros " << zeros << " spike " << spike
                                              << " at " << at << ": " << got << " vs " << want;
            ASSERT_TRUE(x.guards_intact());
          }
        }
      }
      for (R fill : {R(0.5), R(0), lim::denorm_min() * R(3), lim::infinity()}) {
        guarded<R> x(reals);
        for (std::size_t i = 0; i < reals; ++i) x[i] = i % 2 ? fill : -fill;
        const R got = raw<T>::nrm2(n, x.data(), 1), want = tarn::level1::nrm2<T>(n, x.data(), 1);
        ASSERT_TRUE(same_bits(got, want)) << "n " << n << " fill " << fill << ": " << got << " vs " << want;
      }
    }
  }
}

// Real vectors with increment +-2 have vector bodies (masked loads and stores) on some
// instruction sets: the reals between the elements and around the vectors hold signalling NaNs
// with a payload of their own, which any arithmetic would quiet and any move would carry to
// another place, so each must come back with its own bits.
template <class R>
R marked(std::size_t place, int operand) {
  using U = std::conditional_t<sizeof(R) == 4, std::uint32_t, std::uint64_t>;
  const U exponent = sizeof(R) == 4 ? U(0x7f800000u) : U(0x7ff0000000000000u);
  U bits = exponent | (U(place) << 2) | U(operand + 1);  // quiet bit clear, payload nonzero
  R v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

TYPED_TEST(Level1Simd, IncrementTwoTouchesOnlyItsElements) {
  using T = TypeParam;
  using R = tarn::real_t<T>;
  if constexpr (!tarn::is_complex_v<T>) {
    for (tarn::isa which : {tarn::isa::portable, tarn::isa::avx2, tarn::isa::avx512}) {
      if (which > tarn::detected_isa()) continue;
      tarn::scoped_isa hold(which);
      ASSERT_TRUE(hold.ok());
      SCOPED_TRACE(tarn::isa_name(which));
      for (int inc : {2, -2}) {
        for (std::size_t n = 1; n <= 21; ++n) {
          const std::size_t margin = 20, count = 2 * n - 1 + 2 * margin;
          auto run = [&](const char *what, auto op) {
            std::vector<R> x(count), y(count);
            std::vector<bool> element(count, false);
            for (std::size_t i = 0; i < count; ++i) x[i] = marked<R>(i, 0), y[i] = marked<R>(i, 1);
            R *x0 = tarntest::element0(x.data() + margin, n, inc),
              *y0 = tarntest::element0(y.data() + margin, n, inc);
            for (std::size_t i = 0; i < n; ++i) {
              const std::ptrdiff_t at = (x0 - x.data()) + std::ptrdiff_t(i) * inc;
              element[std::size_t(at)] = true;
              x[std::size_t(at)] = tarntest::uniform<R>(R(-1), R(1));
              y[std::size_t(at)] = tarntest::uniform<R>(R(-1), R(1));
            }
            op(x0, y0);
            for (std::size_t i = 0; i < count; ++i)
              if (!element[i]) {
                ASSERT_TRUE(tarntest::same_bits(x[i], marked<R>(i, 0)))
                    << what << " x place " << i << " n " << n;
                ASSERT_TRUE(tarntest::same_bits(y[i], marked<R>(i, 1)))
                    << what << " y place " << i << " n " << n;
              }
          };
          run("scal", [&](R *x0, R *) { raw<T>::scal(n, R(3), x0, inc); });
          run("axpy", [&](R *x0, R *y0) { raw<T>::axpy(n, R(3), x0, inc, y0, inc); });
          run("swap", [&](R *x0, R *y0) { raw<T>::swap(n, x0, inc, y0, inc); });
          run("copy", [&](R *x0, R *y0) { raw<T>::copy(n, x0, inc, y0, inc); });
          run("rot", [&](R *x0, R *y0) { raw<T>::rot(n, x0, inc, y0, inc, R(0.6), R(0.8)); });
        }
      }
    }
  }
}

// Strided norms and searches run the vector bodies piece by piece on stack copies: a spike
// (new scale, infinity, NaN, a tie) on either side of each piece boundary must give the
// template's bits and index, the running scale and sum carried across.
TYPED_TEST(Level1Simd, StridedPiecesCarryTheState) {
  using T = TypeParam;
  using R = tarn::real_t<T>;
  constexpr int w = tarn::is_complex_v<T> ? 2 : 1;
  using lim = std::numeric_limits<R>;
  const std::size_t n = 700;
  for (tarn::isa which : {tarn::isa::portable, tarn::isa::avx2, tarn::isa::avx512}) {
    if (which > tarn::detected_isa()) continue;
    tarn::scoped_isa hold(which);
    ASSERT_TRUE(hold.ok());
    SCOPED_TRACE(tarn::isa_name(which));
    for (int inc : {2, -3}) {
      for (std::size_t at : {std::size_t(0), std::size_t(255), std::size_t(256), std::size_t(257),
                             std::size_t(511), std::size_t(512), std::size_t(699)}) {
        for (R spike : {R(4), lim::infinity(), lim::quiet_NaN(), R(0.5)}) {
          guarded<R> x(tarntest::span(n, inc, w));
          for (std::size_t i = 0; i < x.size(); ++i) x[i] = R(0.5) * tarntest::uniform<R>();
          R *x0 = tarntest::element0(x.data(), n, inc, w);
          // A tie in an earlier piece, then the spike (real part of a complex element).
          x0[std::ptrdiff_t(at / 3) * inc * w] = R(0.5);
          x0[std::ptrdiff_t(at) * inc * w] = spike;
          SCOPED_TRACE(::testing::Message() << "inc " << inc << " at " << at << " spike " << spike);
          const R got = raw<T>::nrm2(n, x0, inc), want = tarn::level1::nrm2<T>(n, x0, inc);
          EXPECT_TRUE(same_bits(got, want)) << got << " vs " << want;
          EXPECT_EQ(raw<T>::iamax(n, x0, inc), tarn::level1::iamax<T>(n, x0, inc));
          ASSERT_TRUE(x.guards_intact());
        }
      }
    }
  }
}

// The single-precision running sum is rounded to double, then to float, after every add. A step
// whose exact sum lies just off a float halfway point that the rounding to double lands on gives
// another float than one rounding straight from the exact sum: from 1 + 2^-23, adding
// 2^-24 (1 - 2^-40) (the product of 2^-12 (1 + 2^-20) and 2^-12 (1 - 2^-20)) rounds to
// 1 + 3 * 2^-24 in double and then, a tie, to the even 1 + 2^-22, where the exact sum's own
// rounding is 1 + 2^-23. That step at every position of the vector, among small values, must
// still give the template's sum.
TEST(SingleDot, DoubleRoundingTiesAtEveryPosition) {
  const float one_up = 1.0f + std::ldexp(1.0f, -23);
  const float a = std::ldexp(1.0f + std::ldexp(1.0f, -20), -12);
  const float b = std::ldexp(1.0f - std::ldexp(1.0f, -20), -12);
  ASSERT_EQ(float(double(one_up) + double(a) * double(b)), 1.0f + std::ldexp(1.0f, -22));
  for (tarn::isa which : {tarn::isa::portable, tarn::isa::avx2, tarn::isa::avx512}) {
    if (which > tarn::detected_isa()) continue;
    tarn::scoped_isa hold(which);
    SCOPED_TRACE(tarn::isa_name(which));
    for (std::size_t n : {2, 17, 40, 67}) {
      for (std::size_t k = 1; k < n; ++k) {
        // Zeros before the tie (the sum stays 0); after it, terms of a few units in the sum's
        // last place, which every later step must add.
        std::vector<float> x(n, 0.0f), y(n, 0.0f);
        x[k - 1] = 1.0f, y[k - 1] = one_up;
        x[k] = a, y[k] = b;
        for (std::size_t i = k + 1; i < n; ++i) x[i] = tarntest::uniform<float>(), y[i] = 0x1p-18f;
        const float want = tarn::level1::dot<float, float, false>(n, 0.0f, x.data(), 1, y.data(), 1);
        const float got = tarn_blas_raw_sdot(n, x.data(), 1, y.data(), 1);
        ASSERT_TRUE(same_bits(got, want)) << "n " << n << " tie at " << k << ": " << got << " vs " << want;
        if (k + 1 == n) {
          ASSERT_EQ(got, 1.0f + std::ldexp(1.0f, -22));
        }
      }
    }
  }
}

}  // namespace

// The forced instruction set is a per-thread setting read on every call: forcing one thread
// must leave the others on the detected set, and ending the force restores the thread's own.
TEST(ForcedIsa, HoldsForItsOwnThreadOnly) {
  const tarn::isa detected = tarn::detected_isa();
  tarn::isa seen_elsewhere = tarn::isa::portable, seen_here = detected;
  {
    tarn::scoped_isa force(tarn::isa::portable);
    ASSERT_TRUE(force.ok());
    seen_here = tarn::active_isa();
    std::thread other([&] { seen_elsewhere = tarn::active_isa(); });
    other.join();
  }
  EXPECT_EQ(seen_here, tarn::isa::portable);
  EXPECT_EQ(seen_elsewhere, detected);
  EXPECT_EQ(tarn::active_isa(), detected);
}
