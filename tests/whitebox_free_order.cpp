// whitebox_free_order.cpp: the free-order kernels of the standard layer (free_order.hpp): every
// ISA path gives the portable path's bits (NaN payloads aside), results agree with the
// reference BLAS (and a long double sum) within error bounds for every length around the lane
// and block sizes and every increment kind, nrm2 neither overflows nor underflows, the solves
// follow the documented mapping of the column-major standard calls (checked against the
// reference trsv, tbsv, tpsv on the same arrays), and nothing outside the operands is touched
// or read (the margins and every unused element hold NaN).
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <vector>

#include "cpu.hpp"
#include "free_order.hpp"
#include "testing.hpp"

namespace {

using tarn::cdouble;
using tarn::cfloat;
using tarn::cplx;
using tarntest::guarded;
namespace fo = tarn::free_order;

constexpr int ColMajor = 102, Upper = 121, Lower = 122, NoTrans = 111, Trans = 112, ConjTrans = 113,
              NonUnit = 131, Unit = 132;

const tarn::isa kIsas[] = {tarn::isa::portable, tarn::isa::avx2, tarn::isa::avx512};

template <class R>
bool same(R a, R b) {
  return tarntest::same_bits(a, b) || (std::isnan(a) && std::isnan(b));
}

// f() on every ISA this machine runs; each result must have the portable result's bits.
// `bits(result, out)` appends the reals of a result.
template <class F>
std::vector<double> on_every_isa(F f, const char *what) {
  std::vector<std::vector<double>> all;
  for (tarn::isa which : kIsas) {
    if (which > tarn::detected_isa()) continue;
    tarn::scoped_isa force(which);
    all.push_back(f());
  }
  for (std::size_t p = 1; p < all.size(); ++p) {
    EXPECT_EQ(all[p].size(), all[0].size());
    for (std::size_t i = 0; i < all[0].size() && i < all[p].size(); ++i)
      EXPECT_TRUE(same(all[p][i], all[0][i]))
          << what << ": ISA " << p << " element " << i << ": " << all[p][i] << " vs portable " << all[0][i];
  }
  return all[0];
}

template <class R>
R eps() {
  return std::numeric_limits<R>::epsilon();
}

// A vector of n elements of `parts` reals with increment inc (elements) in a guarded buffer:
// base is the lowest element, zero() element 0.
template <class R>
struct vec {
  std::size_t n;
  int parts;
  std::ptrdiff_t inc;
  guarded<R> buf;
  vec(std::size_t n_, int parts_, std::ptrdiff_t inc_)
      : n(n_),
        parts(parts_),
        inc(inc_),
        buf(n_ == 0 ? 1 : ((n_ - 1) * std::size_t(inc_ < 0 ? -inc_ : inc_) + 1) * parts_) {
    for (std::size_t e = 0; e < n; ++e)
      for (int p = 0; p < parts; ++p) at(e)[p] = tarntest::uniform<R>();
  }
  R *zero() { return buf.data() + (inc < 0 ? std::ptrdiff_t(n - 1) * -inc * parts : 0); }
  R *at(std::size_t e) { return zero() + std::ptrdiff_t(e) * inc * parts; }
};

const std::size_t kLengths[] = {0, 1, 2, 3, 7, 8, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 129, 1000, 4099};
// Increment pairs (x, y): unit, both strided, negative, zero, mixed.
const std::ptrdiff_t kIncs[][2] = {{1, 1}, {2, 2}, {-1, -1}, {-3, 1}, {0, 1}, {1, -2}};

template <class R>
void check_level1_real() {
  using fsum = long double;
  const bool single = sizeof(R) == 4;
  using ref_dot = R (*)(int, const R *, int, const R *, int);
  using ref_one = R (*)(int, const R *, int);
  auto rdot = tarntest::ref<ref_dot>(single ? "cblas_sdot" : "cblas_ddot");
  auto rasum = tarntest::ref<ref_one>(single ? "cblas_sasum" : "cblas_dasum");
  auto rnrm2 = tarntest::ref<ref_one>(single ? "cblas_snrm2" : "cblas_dnrm2");
  ASSERT_TRUE(rdot && rasum && rnrm2);
  for (std::size_t n : kLengths) {
    for (const auto &inc : kIncs) {
      const std::ptrdiff_t incx = inc[0], incy = inc[1];
      vec<R> x(n, 1, incx), y(n, 1, incy);
      fsum dot = 0, mag = 0, asum = 0, ss = 0;
      for (std::size_t e = 0; e < n; ++e) {
        dot += fsum(*x.at(e)) * *y.at(e);
        mag += std::fabs(fsum(*x.at(e)) * *y.at(e));
        asum += std::fabs(fsum(*x.at(e)));
        ss += fsum(*x.at(e)) * *x.at(e);
      }
      const auto res = on_every_isa(
          [&] {
            return std::vector<double>{fo::dot<R>(n, x.zero(), incx, y.zero(), incy),
                                       fo::asum<R>(n, x.zero(), incx), fo::nrm2<R>(n, x.zero(), incx)};
          },
          "real level 1");
      const fsum tol = 2 * fsum(n + 2) * eps<R>();
      EXPECT_LE(std::fabs(res[0] - dot), tol * mag + 1e-300) << "dot n " << n << " inc " << incx;
      EXPECT_LE(std::fabs(res[1] - asum), tol * asum + 1e-300) << "asum n " << n << " inc " << incx;
      EXPECT_LE(std::fabs(res[2] - std::sqrt(ss)), 4 * eps<R>() * std::sqrt(ss) * (single ? 1 : fsum(n + 2)))
          << "nrm2 n " << n;
      if (incx > 0) {
        const int ni = int(n);
        const R rd = rdot(ni, x.buf.data(), int(incx), y.buf.data(), int(incy));
        EXPECT_LE(std::fabs(res[0] - rd), 2 * tol * mag + 1e-300);
        EXPECT_LE(std::fabs(res[1] - rasum(ni, x.buf.data(), int(incx))), 2 * tol * asum + 1e-300);
        EXPECT_LE(std::fabs(res[2] - rnrm2(ni, x.buf.data(), int(incx))),
                  8 * fsum(n + 2) * eps<R>() * std::sqrt(ss));
      }
      EXPECT_TRUE(x.buf.guards_intact() && y.buf.guards_intact());
    }
  }
}

TEST(FreeOrderLevel1, RealSumsAgreeOnEveryPathAndWithReference) {
  check_level1_real<float>();
  check_level1_real<double>();
}

TEST(FreeOrderLevel1, MixedPrecisionDots) {
  auto rdsdot = tarntest::ref<double (*)(int, const float *, int, const float *, int)>("cblas_dsdot");
  auto rsdsdot = tarntest::ref<float (*)(int, float, const float *, int, const float *, int)>("cblas_sdsdot");
  ASSERT_TRUE(rdsdot && rsdsdot);
  for (std::size_t n : kLengths) {
    for (const auto &inc : kIncs) {
      const std::ptrdiff_t incx = inc[0], incy = inc[1];
      vec<float> x(n, 1, incx), y(n, 1, incy);
      long double exact = 0, mag = 0;
      for (std::size_t e = 0; e < n; ++e) {
        exact += (long double)(*x.at(e)) * *y.at(e);
        mag += std::fabs((long double)(*x.at(e)) * *y.at(e));
      }
      const float sb = 0.75f;
      const auto res = on_every_isa(
          [&] {
            return std::vector<double>{fo::dsdot(n, x.zero(), incx, y.zero(), incy),
                                       fo::sdsdot(n, sb, x.zero(), incx, y.zero(), incy)};
          },
          "dsdot");
      EXPECT_LE(std::fabs(res[0] - exact), 2 * (n + 2) * eps<double>() * mag + 1e-300) << n;
      const long double s = sb + exact;
      EXPECT_LE(std::fabs(res[1] - s), eps<float>() * std::fabs(s) + 4 * (n + 2) * eps<double>() * (mag + 1))
          << n;
      if (incx > 0) {
        EXPECT_LE(std::fabs(res[0] - rdsdot(int(n), x.buf.data(), int(incx), y.buf.data(), int(incy))),
                  4 * (n + 2) * eps<double>() * mag + 1e-300);
        EXPECT_LE(std::fabs(res[1] - rsdsdot(int(n), sb, x.buf.data(), int(incx), y.buf.data(), int(incy))),
                  2 * eps<float>() * (std::fabs(s) + 1));
      }
    }
  }
}

template <class R>
void check_level1_complex() {
  using fsum = long double;
  const bool single = sizeof(R) == 4;
  using ref_dot = void (*)(int, const void *, int, const void *, int, void *);
  using ref_one = R (*)(int, const void *, int);
  auto rdotu = tarntest::ref<ref_dot>(single ? "cblas_cdotu_sub" : "cblas_zdotu_sub");
  auto rdotc = tarntest::ref<ref_dot>(single ? "cblas_cdotc_sub" : "cblas_zdotc_sub");
  auto rasum = tarntest::ref<ref_one>(single ? "cblas_scasum" : "cblas_dzasum");
  auto rnrm2 = tarntest::ref<ref_one>(single ? "cblas_scnrm2" : "cblas_dznrm2");
  ASSERT_TRUE(rdotu && rdotc && rasum && rnrm2);
  for (std::size_t n : kLengths) {
    for (const auto &inc : kIncs) {
      const std::ptrdiff_t incx = inc[0], incy = inc[1];
      vec<R> x(n, 2, incx), y(n, 2, incy);
      fsum ur = 0, ui = 0, cr = 0, ci = 0, mag = 0, asum = 0, ss = 0;
      for (std::size_t e = 0; e < n; ++e) {
        const fsum a = x.at(e)[0], b = x.at(e)[1], c = y.at(e)[0], d = y.at(e)[1];
        ur += a * c - b * d;
        ui += a * d + b * c;
        cr += a * c + b * d;
        ci += a * d - b * c;
        mag += (std::fabs(a) + std::fabs(b)) * (std::fabs(c) + std::fabs(d));
        asum += std::fabs(a) + std::fabs(b);
        ss += a * a + b * b;
      }
      const auto res = on_every_isa(
          [&] {
            const cplx<R> u = fo::dotu<R>(n, x.zero(), incx, y.zero(), incy);
            const cplx<R> c = fo::dotc<R>(n, x.zero(), incx, y.zero(), incy);
            return std::vector<double>{u.re,
                                       u.im,
                                       c.re,
                                       c.im,
                                       fo::asum_complex<R>(n, x.zero(), incx),
                                       fo::nrm2_complex<R>(n, x.zero(), incx)};
          },
          "complex level 1");
      const fsum tol = 2 * fsum(2 * n + 2) * eps<R>() * mag + 1e-300;
      EXPECT_LE(std::fabs(res[0] - ur), tol) << n << " " << incx;
      EXPECT_LE(std::fabs(res[1] - ui), tol);
      EXPECT_LE(std::fabs(res[2] - cr), tol);
      EXPECT_LE(std::fabs(res[3] - ci), tol);
      EXPECT_LE(std::fabs(res[4] - asum), 2 * fsum(2 * n + 2) * eps<R>() * asum + 1e-300);
      EXPECT_LE(std::fabs(res[5] - std::sqrt(ss)),
                4 * eps<R>() * std::sqrt(ss) * (single ? 1 : fsum(2 * n + 2)));
      if (incx > 0) {
        R u[2], c[2];
        rdotu(int(n), x.buf.data(), int(incx), y.buf.data(), int(incy), u);
        rdotc(int(n), x.buf.data(), int(incx), y.buf.data(), int(incy), c);
        EXPECT_LE(std::fabs(res[0] - u[0]), 2 * tol);
        EXPECT_LE(std::fabs(res[1] - u[1]), 2 * tol);
        EXPECT_LE(std::fabs(res[2] - c[0]), 2 * tol);
        EXPECT_LE(std::fabs(res[3] - c[1]), 2 * tol);
        EXPECT_LE(std::fabs(res[4] - rasum(int(n), x.buf.data(), int(incx))),
                  4 * fsum(2 * n + 2) * eps<R>() * asum + 1e-300);
        EXPECT_LE(std::fabs(res[5] - rnrm2(int(n), x.buf.data(), int(incx))),
                  8 * fsum(2 * n + 2) * eps<R>() * std::sqrt(ss));
      }
      EXPECT_TRUE(x.buf.guards_intact() && y.buf.guards_intact());
    }
  }
}

TEST(FreeOrderLevel1, ComplexSumsAgreeOnEveryPathAndWithReference) {
  check_level1_complex<float>();
  check_level1_complex<double>();
}

// n elements of R between two inaccessible pages: the last `slack` elements before the upper
// one are not part of the array (at_start: the array starts right after the lower one instead).
// A vector load whose window reaches into either page faults unless its lanes there are
// masked off; the kernels must also not rely on masked-off lanes there (a fault-suppressing
// load into an unmapped page is correct but takes a microcode assist).
template <class R>
class fenced {
 public:
  fenced(std::size_t n, std::size_t slack, bool at_start) {
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    inner_ = ((n + slack) * sizeof(R) + page - 1) / page * page;
    bytes_ = inner_ + 2 * page;
    base_ = static_cast<char *>(
        mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (base_ == MAP_FAILED) return;
    mprotect(base_, page, PROT_NONE);
    mprotect(base_ + page + inner_, page, PROT_NONE);
    data_ = at_start ? reinterpret_cast<R *>(base_ + page)
                     : reinterpret_cast<R *>(base_ + page + inner_) - std::ptrdiff_t(slack + n);
    for (std::size_t i = 0; i < n; ++i) data_[i] = tarntest::uniform<R>();
  }
  ~fenced() {
    if (base_ != MAP_FAILED) munmap(base_, bytes_);
  }
  fenced(const fenced &) = delete;
  fenced &operator=(const fenced &) = delete;
  bool ok() const { return base_ != MAP_FAILED; }
  R *data() { return data_; }

 private:
  char *base_ = static_cast<char *>(MAP_FAILED);
  std::size_t inner_ = 0, bytes_ = 0;
  R *data_ = nullptr;
};

// Every sum over arrays that end at or within a vector of an inaccessible page, or start right
// after one: lengths around the lane counts and the vector widths, every path against the
// portable one bit for bit.
template <class R>
void check_fenced_sums() {
  for (std::size_t n : {1, 2, 3, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 40, 63, 64, 65, 100, 127, 129, 1000}) {
    for (std::size_t slack : {0, 1, 3, 8}) {
      for (bool at_start : {false, true}) {
        if (at_start && slack > 0) continue;
        fenced<R> x(2 * n, slack, at_start), y(2 * n, slack, at_start);
        fenced<float> fx(n, slack, at_start), fy(n, slack, at_start);
        ASSERT_TRUE(x.ok() && y.ok() && fx.ok() && fy.ok());
        // The first n of the 2n reals, then all 2n as n complex elements; at_start false puts
        // the complex sums' arrays against the upper page and the real ones a vector of
        // elements further from it.
        const R *xr = x.data() + n, *yr = y.data() + n;
        on_every_isa(
            [&] {
              const cplx<R> u = fo::dotu<R>(n, x.data(), 1, y.data(), 1);
              const cplx<R> c = fo::dotc<R>(n, x.data(), 1, y.data(), 1);
              return std::vector<double>{fo::dot<R>(n, xr, 1, yr, 1),
                                         fo::asum<R>(n, xr, 1),
                                         fo::nrm2<R>(n, xr, 1),
                                         u.re,
                                         u.im,
                                         c.re,
                                         c.im,
                                         fo::asum_complex<R>(n, x.data(), 1),
                                         fo::nrm2_complex<R>(n, x.data(), 1),
                                         fo::dsdot(n, fx.data(), 1, fy.data(), 1),
                                         fo::nrm2<float>(n, fx.data(), 1)};
            },
            "sums against an inaccessible page");
        // The scaled norm: the same data far below the underflow threshold.
        for (std::size_t i = 0; i < n; ++i) x.data()[n + i] *= R(sizeof(R) == 4 ? 1 : 0x1p-1000);
        on_every_isa([&] { return std::vector<double>{fo::nrm2<R>(n, xr, 1)}; }, "scaled norm");
      }
    }
  }
}

TEST(FreeOrderLevel1, ArraysAgainstAnInaccessiblePage) {
  check_fenced_sums<float>();
  check_fenced_sums<double>();
}

// Norms of data whose squares overflow or underflow, exact answers (3-4-5 triangles scaled by
// powers of two), and the special values.
TEST(FreeOrderLevel1, NormsNeitherOverflowNorUnderflow) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  struct dcase {
    std::vector<double> x;
    double want;
  };
  const dcase dcases[] = {
      {{3 * 0x1p1000, 4 * 0x1p1000}, 5 * 0x1p1000},
      {{3 * 0x1p-1000, 4 * 0x1p-1000}, 5 * 0x1p-1000},
      {{3 * 0x1p-1070, 4 * 0x1p-1070}, 5 * 0x1p-1070},  // subnormal
      {{0x1p1023, 0x1p1023, 0x1p1023, 0x1p1023}, inf},  // the norm itself overflows
      {{0x1p1022, 0x1p1022, 0x1p1022, 0x1p1022}, 0x1p1023},
      {{0x1p-1074}, 0x1p-1074},
      {{-7}, 7},
      {{0, -0.0, 0}, 0},
      {{0x1p600, 0x1p-600}, 0x1p600},
      {{inf, 1}, inf},
      {{-inf, inf}, inf},
      {{1, nan, inf}, nan},
  };
  for (const dcase &c : dcases) {
    const auto res = on_every_isa(
        [&] { return std::vector<double>{fo::nrm2<double>(c.x.size(), c.x.data(), 1)}; }, "dnrm2 special");
    if (std::isnan(c.want)) {
      EXPECT_TRUE(std::isnan(res[0]));
    } else if (std::isinf(c.want) || c.want == 0) {
      EXPECT_EQ(res[0], c.want);
    } else {
      EXPECT_LE(std::fabs(res[0] - c.want), 2 * eps<double>() * c.want) << c.want;
    }
  }
  // Long vectors of huge and of tiny values, on every path (the scaled second pass).
  for (double scale : {0x1p1000, 0x1p-1050, 0x1p-600}) {
    std::vector<double> x(1001);
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = scale * (i % 2 ? 3 : 4) / 8;
    const double want = scale / 8 * std::sqrt(501.0 * 16 + 500.0 * 9);
    const auto res = on_every_isa(
        [&] {
          return std::vector<double>{fo::nrm2<double>(x.size(), x.data(), 1),
                                     fo::nrm2_complex<double>(500, x.data(), 1)};
        },
        "dnrm2 scaled");
    EXPECT_LE(std::fabs(res[0] - want), 64 * eps<double>() * want) << scale;
    const double want_c = scale / 8 * std::sqrt(500.0 * 16 + 500.0 * 9);  // the first 1000 reals
    EXPECT_LE(std::fabs(res[1] - want_c), 64 * eps<double>() * want_c) << scale;
  }
  // Single precision: squares summed in double cannot overflow or underflow.
  const float fx[] = {3e30f, 4e30f}, fy[] = {3e-30f, 4e-30f}, fz[] = {3 * 0x1p-140f, 4 * 0x1p-140f};
  EXPECT_FLOAT_EQ(fo::nrm2<float>(2, fx, 1), 5e30f);
  EXPECT_FLOAT_EQ(fo::nrm2<float>(2, fy, 1), 5e-30f);
  EXPECT_EQ(fo::nrm2<float>(2, fz, 1), 5 * 0x1p-140f);
  EXPECT_EQ(fo::nrm2_complex<float>(1, fx, 1), 5e30f);
  const float finf[] = {1, std::numeric_limits<float>::infinity()};
  EXPECT_EQ(fo::nrm2<float>(2, finf, 1), std::numeric_limits<float>::infinity());
}

TEST(FreeOrderLevel1, SpecialValuesPropagate) {
  const double inf = std::numeric_limits<double>::infinity();
  const double x[] = {1, 2, inf, 4}, y[] = {1, 0, 1, 1}, z[] = {1, 2, 3, 4};
  EXPECT_EQ(fo::dot<double>(4, x, 1, y, 1), inf);
  EXPECT_TRUE(std::isnan(fo::dot<double>(4, x, 1, y + 3, -1)));  // inf * 0
  EXPECT_EQ(fo::asum<double>(4, x, 1), inf);
  EXPECT_EQ(fo::dot<double>(4, z, 1, z, 1), 30);  // exact
  EXPECT_EQ(fo::asum<double>(0, z, 1), 0);
  EXPECT_EQ(fo::dot<double>(3, z, 0, z, 1), 6);
}

// ---- Solves ----

template <class T>
struct solve_types;
template <>
struct solve_types<float> {
  using R = float;
  static constexpr int w = 1;
  static constexpr const char *tr = "cblas_strsv", *tb = "cblas_stbsv", *tp = "cblas_stpsv";
};
template <>
struct solve_types<double> {
  using R = double;
  static constexpr int w = 1;
  static constexpr const char *tr = "cblas_dtrsv", *tb = "cblas_dtbsv", *tp = "cblas_dtpsv";
};
template <>
struct solve_types<cfloat> {
  using R = float;
  static constexpr int w = 2;
  static constexpr const char *tr = "cblas_ctrsv", *tb = "cblas_ctbsv", *tp = "cblas_ctpsv";
};
template <>
struct solve_types<cdouble> {
  using R = double;
  static constexpr int w = 2;
  static constexpr const char *tr = "cblas_ztrsv", *tb = "cblas_ztbsv", *tp = "cblas_ztpsv";
};

template <class T>
class FreeOrderSolve : public ::testing::Test {};
using SolveTypes = ::testing::Types<float, double, cfloat, cdouble>;
TYPED_TEST_SUITE(FreeOrderSolve, SolveTypes);

enum class storage { dense, band, packed };

// One standard-layer call (column-major A, uplo, trans, diag) on ours through the documented
// mapping and on the reference; x agrees within the bound, every path gives the same bits.
template <class T>
void check_solve(storage st, int uplo, int trans, int diag, std::size_t n, std::size_t k, int lda_pad,
                 std::ptrdiff_t incx) {
  using S = solve_types<T>;
  using R = typename S::R;
  constexpr int w = S::w;
  SCOPED_TRACE(::testing::Message() << "storage " << int(st) << " uplo " << uplo << " trans " << trans
                                    << " diag " << diag << " n " << n << " k " << k << " incx " << incx);
  const bool upper = uplo == Upper;
  const std::size_t lda = st == storage::band ? k + 1 + std::size_t(lda_pad) : n + std::size_t(lda_pad);
  const std::size_t reals = st == storage::packed ? n * (n + 1) / 2 * w : lda * n * w;
  guarded<R> a(reals == 0 ? 1 : reals);
  // Every element no call may read stays the guard NaN: the other triangle, the band's corners,
  // the padding, and the diagonal of a unit matrix.
  const auto set = [&](std::size_t i, std::size_t j, std::size_t off) {
    const bool diag_el = i == j;
    for (int p = 0; p < w; ++p) {
      R v = diag_el ? (p == 0 ? R(n + 2) + tarntest::uniform<R>() : tarntest::uniform<R>())
                    : tarntest::uniform<R>();
      if (diag_el && diag == Unit) v = a.guard_value();
      a[off * w + std::size_t(p)] = v;
    }
  };
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t i = 0; i < n; ++i) {
      if (upper ? i > j : i < j) continue;
      if (st == storage::band && (upper ? j - i > k : i - j > k)) continue;
      std::size_t off = 0;
      if (st == storage::dense) off = i + j * lda;
      if (st == storage::band) off = (upper ? k + i - j : i - j) + j * lda;
      if (st == storage::packed) off = upper ? i + j * (j + 1) / 2 : i + (2 * n - j - 1) * j / 2;
      set(i, j, off);
    }
  }
  vec<R> x0(n, w, incx);
  vec<R> xr(n, w, incx);
  std::memcpy(xr.buf.data(), x0.buf.data(), xr.buf.size() * sizeof(R));
  const int ni = int(n), inci = int(incx);
  if (st == storage::dense) {
    tarntest::ref<void (*)(int, int, int, int, int, const void *, int, void *, int)>(S::tr)(
        ColMajor, uplo, trans, diag, ni, a.data(), int(lda), xr.buf.data(), inci);
  } else if (st == storage::band) {
    tarntest::ref<void (*)(int, int, int, int, int, int, const void *, int, void *, int)>(S::tb)(
        ColMajor, uplo, trans, diag, ni, int(k), a.data(), int(lda), xr.buf.data(), inci);
  } else {
    tarntest::ref<void (*)(int, int, int, int, int, const void *, void *, int)>(S::tp)(
        ColMajor, uplo, trans, diag, ni, a.data(), xr.buf.data(), inci);
  }
  const bool unit = diag == Unit, conj = trans == ConjTrans, no_trans = trans == NoTrans;
  const bool lower = no_trans ? uplo == Lower : uplo == Upper;
  const auto res = on_every_isa(
      [&] {
        vec<R> x(n, w, incx);
        std::memcpy(x.buf.data(), x0.buf.data(), x.buf.size() * sizeof(R));
        const std::ptrdiff_t ld = std::ptrdiff_t(lda);
        if (st == storage::dense) {
          fo::trsv<T>(lower, conj, unit, n, a.data(), no_trans ? 1 : ld, no_trans ? ld : 1, x.zero(), incx);
        } else if (st == storage::band) {
          const R *a0 = a.data() + (upper ? std::ptrdiff_t(k) * w : 0);
          fo::tbsv<T>(lower, conj, unit, n, k, a0, no_trans ? 1 : ld - 1, no_trans ? ld - 1 : 1, x.zero(),
                      incx);
        } else {
          fo::tpsv<T>(lower, no_trans, conj, unit, n, a.data(), x.zero(), incx);
        }
        EXPECT_TRUE(x.buf.guards_intact());
        std::vector<double> out;
        for (std::size_t e = 0; e < n; ++e)
          for (int p = 0; p < w; ++p) out.push_back(x.at(e)[p]);
        return out;
      },
      "solve");
  double big = 0;
  for (std::size_t e = 0; e < n; ++e)
    for (int p = 0; p < w; ++p) big = std::max(big, std::fabs(double(xr.at(e)[p])));
  const double tol = 8 * double(n + 2) * double(eps<R>()) * (big + 1);
  for (std::size_t e = 0; e < n; ++e) {
    for (int p = 0; p < w; ++p) {
      ASSERT_LE(std::fabs(res[e * w + std::size_t(p)] - double(xr.at(e)[p])), tol)
          << "storage " << int(st) << " uplo " << uplo << " trans " << trans << " diag " << diag << " n " << n
          << " k " << k << " incx " << incx << " element " << e;
    }
  }
  EXPECT_TRUE(a.guards_intact());
}

TYPED_TEST(FreeOrderSolve, MatchesReferenceOnEveryPath) {
  using T = TypeParam;
  const std::size_t sizes[] = {1, 2, 5, 8, 9, 31, 32, 33, 65, 100};
  const std::ptrdiff_t incs[] = {1, -1, 2, -3};
  int c = 0;
  for (std::size_t n : sizes) {
    for (int uplo : {Upper, Lower}) {
      for (int trans : {NoTrans, Trans, ConjTrans}) {
        for (int diag : {NonUnit, Unit}) {
          const std::ptrdiff_t incx = incs[c++ % 4];
          check_solve<T>(storage::dense, uplo, trans, diag, n, 0, c % 3, incx);
          check_solve<T>(storage::packed, uplo, trans, diag, n, 0, 0, incx);
          for (std::size_t k : {std::size_t(0), std::size_t(1), std::size_t(3), n + 1})
            check_solve<T>(storage::band, uplo, trans, diag, n, k, c % 2, incx);
          if (::testing::Test::HasFatalFailure()) return;
        }
      }
    }
  }
}

// Band solves whose band spans one to several blocks and vectors: bands just under, at and
// past the column block (8 or 16 columns) and the vector widths, on lengths where the blocks
// beside the ends of x and the ones between them all occur.
TYPED_TEST(FreeOrderSolve, BandsAroundBlockAndVectorSizes) {
  using T = TypeParam;
  const std::size_t bands[] = {2, 7, 8, 9, 15, 16, 17, 24, 31, 32, 33, 47};
  // Five increments over four cases a band: each case meets the contiguous (vector) path.
  const std::ptrdiff_t incs[] = {1, 1, -1, 1, 2};
  int c = 0;
  for (std::size_t n : {std::size_t(67), std::size_t(130)}) {
    for (std::size_t k : bands) {
      for (int uplo : {Upper, Lower}) {
        for (int trans : {NoTrans, Trans}) {
          const std::ptrdiff_t incx = incs[c++ % 5];
          check_solve<T>(storage::band, uplo, trans, c % 3 ? NonUnit : Unit, n, k, c % 2, incx);
          if (::testing::Test::HasFatalFailure()) return;
        }
      }
    }
  }
}

// Solves whose x and matrix end at, or start right after, an inaccessible page (the vectors at
// the ends of x in the column form, the masked loads of the band's edges and of the row dots),
// every path against the portable one bit for bit: dense, band and packed, both triangles, both
// forms.
TYPED_TEST(FreeOrderSolve, ArraysAgainstAnInaccessiblePage) {
  using T = TypeParam;
  using R = typename solve_types<T>::R;
  constexpr std::size_t w = solve_types<T>::w;
  for (std::size_t n : {std::size_t(3), std::size_t(17), std::size_t(70)}) {
    for (bool at_start : {false, true}) {
      const std::size_t k = 9, lda = n, bld = k + 1;
      // bands[0] stored lower (diagonal in row 0 of each column), bands[1] upper (row k).
      fenced<R> a(n * lda * w, 0, at_start), pack_grow(n * (n + 1) / 2 * w, 0, at_start),
          pack_shrink(n * (n + 1) / 2 * w, 0, at_start);
      fenced<R> band_lo(n * bld * w, 0, at_start), band_up(n * bld * w, 0, at_start);
      fenced<R> x(n * w, 0, at_start);
      ASSERT_TRUE(a.ok() && band_lo.ok() && band_up.ok() && pack_grow.ok() && pack_shrink.ok() && x.ok());
      for (std::size_t j = 0; j < n; ++j) {
        a.data()[(j + j * lda) * w] = R(n + 2);
        band_lo.data()[(j * bld) * w] = R(k + 2);
        band_up.data()[(k + j * bld) * w] = R(k + 2);
      }
      // Packed lines that grow (line j holds indices 0..j) and that shrink (j..n-1).
      for (std::size_t j = 0; j < n; ++j) {
        pack_grow.data()[(j * (j + 1) / 2 + j) * w] = R(n + 2);
        pack_shrink.data()[(j * (2 * n - j + 1) / 2) * w] = R(n + 2);
      }
      std::vector<R> x0(x.data(), x.data() + n * w);
      for (bool lower : {false, true}) {
        for (bool trans : {false, true}) {
          on_every_isa(
              [&] {
                std::vector<double> out;
                const auto run = [&](auto solve) {
                  std::memcpy(x.data(), x0.data(), x0.size() * sizeof(R));
                  solve();
                  out.insert(out.end(), x.data(), x.data() + n * w);
                };
                const std::ptrdiff_t ld = std::ptrdiff_t(lda), bl = std::ptrdiff_t(bld);
                run([&] {
                  fo::trsv<T>(lower, false, false, n, a.data(), trans ? ld : 1, trans ? 1 : ld, x.data(), 1);
                });
                // The stored triangle: lower for a lower M without transposition.
                const R *b0 = lower != trans ? band_lo.data() : band_up.data() + std::ptrdiff_t(k * w);
                run([&] {
                  fo::tbsv<T>(lower, false, false, n, k, b0, trans ? bl - 1 : 1, trans ? 1 : bl - 1, x.data(),
                              1);
                });
                // Lines that grow: the rows of a lower M, the columns of an upper one.
                const bool by_columns = !trans;
                const R *ap = (by_columns != lower ? pack_grow : pack_shrink).data();
                run([&] { fo::tpsv<T>(lower, by_columns, false, false, n, ap, x.data(), 1); });
                for (double v : out) EXPECT_TRUE(std::isfinite(v));
                return out;
              },
              "solves against an inaccessible page");
        }
      }
    }
  }
}

// Row-major callers (the native layout): M = A with rs = lda, cs = 1 (row form), and a general
// stride pair, against the reference in row-major order.
TYPED_TEST(FreeOrderSolve, RowMajorAndGeneralStrides) {
  using T = TypeParam;
  using S = solve_types<T>;
  using R = typename S::R;
  constexpr int w = S::w;
  for (std::size_t n : {3, 40, 77}) {
    for (bool lower : {false, true}) {
      const std::size_t lda = n + 3;
      guarded<R> a(2 * lda * n * w);  // room for a column stride of two elements
      for (std::size_t q = 0; q < a.size(); ++q) a[q] = tarntest::uniform<R>();
      for (std::size_t i = 0; i < n; ++i) a[(i * lda + i) * w] = R(n + 2);
      // Row-major, row stride lda: compared with the reference row-major trsv.
      vec<R> x0(n, w, 1);
      vec<R> xr(n, w, 1);
      std::memcpy(xr.buf.data(), x0.buf.data(), xr.buf.size() * sizeof(R));
      tarntest::ref<void (*)(int, int, int, int, int, const void *, int, void *, int)>(S::tr)(
          101, lower ? Lower : Upper, NoTrans, NonUnit, int(n), a.data(), int(lda), xr.buf.data(), 1);
      const auto res = on_every_isa(
          [&] {
            vec<R> x(n, w, 1);
            std::memcpy(x.buf.data(), x0.buf.data(), x.buf.size() * sizeof(R));
            fo::trsv<T>(lower, false, false, n, a.data(), std::ptrdiff_t(lda), 1, x.zero(), 1);
            std::vector<double> out(x.buf.data(), x.buf.data() + n * w);
            // Column stride 2: M(i, j) at a[i*lda + 2j], a different matrix, on every path.
            std::memcpy(x.buf.data(), x0.buf.data(), x.buf.size() * sizeof(R));
            fo::trsv<T>(lower, false, false, n, a.data(), std::ptrdiff_t(lda), 2, x.zero(), 1);
            out.insert(out.end(), x.buf.data(), x.buf.data() + n * w);
            return out;
          },
          "row-major solve");
      double big = 0;
      for (std::size_t q = 0; q < n * w; ++q) big = std::max(big, std::fabs(double(xr.buf[q])));
      for (std::size_t q = 0; q < n * w; ++q)
        ASSERT_LE(std::fabs(res[q] - xr.buf[q]), 8 * double(n + 2) * double(eps<R>()) * (big + 1)) << n;
    }
  }
}

}  // namespace
