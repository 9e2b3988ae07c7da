// whitebox_triangular_smith.cpp: the complex solves with Smith's quotients (the flag entries with
// smith set, as the standard interfaces call them) give the same bits under every instruction set
// as under the portable build, on triangles whose diagonals lie near the ends of the range; a
// solve of order 1 is smith_divide exactly; and smith_divide itself, checked on values where its
// two branches and the textbook quotient part ways.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>

#include "cpu.hpp"
#include "scalar.hpp"
#include "testing.hpp"
#include "triangular_ops.hpp"

namespace {

using tarntest::guarded;

template <class T>
class TriangularSmith : public ::testing::Test {};
using Types = ::testing::Types<tarn::cfloat, tarn::cdouble>;
TYPED_TEST_SUITE(TriangularSmith, Types);

using tarntest::same_value;

TYPED_TEST(TriangularSmith, FlagEntriesGiveThePortableBits) {
  using T = TypeParam;
  using R = tarn::real_t<T>;
  const bool single = sizeof(R) == 4;
  const R scales[] = {R(single ? 1e30 : 1e300), R(single ? 1e-30 : 1e-300), R(single ? 3e19 : 2e154), R(1)};
  const std::size_t sizes[] = {1, 2, 3, 5, 8, 9, 16, 17, 33, 64, 100};
  const std::ptrdiff_t incs[] = {1, 1, 2, -1, 0};
  int cases = 0;
  for (tarn::isa which : {tarn::isa::avx2, tarn::isa::avx512}) {
    if (which > tarn::detected_isa()) continue;
    SCOPED_TRACE(tarn::isa_name(which));
    for (int rep = 0; rep < 192; ++rep) {
      const bool packed = rep % 3 == 2;
      const tarn::tri::form opt{rep % 2 == 0, (rep / 2) % 2 == 0, (rep / 4) % 2 == 0, false, true};
      const R s = scales[(rep / 8) % 4];
      const std::size_t N = sizes[tarntest::uniform_int(0, 10)];
      const std::size_t K = packed ? N - 1 : std::size_t(tarntest::uniform_int(0, int(N) - 1));
      const std::ptrdiff_t lda = std::ptrdiff_t(N) + tarntest::uniform_int(0, 2);
      const std::ptrdiff_t incX = incs[tarntest::uniform_int(0, 4)];
      const std::size_t alen = packed ? N * (N + 1) : N * std::size_t(lda) * 2;
      guarded<R> A(alen), want(tarntest::span(N, int(incX), 2)), got(want.size());
      // Every element scaled by s; the diagonal (where the rows put it) of magnitude 1 to 2 times s,
      // its parts in either order of size.
      for (std::size_t k = 0; k < A.size(); ++k) A[k] = s * tarntest::uniform<R>(R(-1), R(1)) / R(N + 1);
      for (std::size_t i = 0; i < N; ++i) {
        const std::size_t d =
            packed ? (opt.upper ? i * (2 * N - i + 1) / 2 : i * (i + 1) / 2 + i) : i * std::size_t(lda) + i;
        const R big = s * tarntest::uniform<R>(R(1), R(2)), small = s * tarntest::uniform<R>(R(-1), R(1));
        A[2 * d] = i % 2 ? big : small;
        A[2 * d + 1] = i % 2 ? small : -big;
      }
      for (std::size_t k = 0; k < want.size(); ++k) got[k] = want[k] = s * tarntest::uniform<R>(R(-1), R(1));
      auto run = [&](tarn::isa isa, R *x) {
        tarn::scoped_isa force(isa);
        ASSERT_TRUE(force.ok());
        const auto &ops = tarn::tri::triangular<T>();
        R *x0 = tarntest::element0(x, N, int(incX), 2);
        if (packed) {
          ops.packed_solve_as(opt, N, A.data(), x0, incX);
        } else {
          ops.band_solve_as(opt, N, K, A.data(), lda, x0, incX);
        }
      };
      run(tarn::isa::portable, want.data());
      run(which, got.data());
      for (std::size_t k = 0; k < got.size(); ++k)
        ASSERT_TRUE(same_value(got[k], want[k]))
            << (packed ? "packed" : "band") << " upper " << opt.upper << " trans " << opt.trans << " conj "
            << opt.conj << " scale " << s << " N " << N << " K " << K << " incX " << incX << " real " << k
            << " got " << got[k] << " want " << want[k];
      ++cases;
    }
  }
  if (cases == 0) GTEST_SKIP() << "no vector instruction set on this machine";
}

// Order 1: the solve is the one quotient, Smith's (conjugated divisor under conj); without the
// flag the textbook one, whose denominator overflows here.
TYPED_TEST(TriangularSmith, OrderOneIsSmithDivide) {
  using T = TypeParam;
  using R = tarn::real_t<T>;
  const R big = R(sizeof(R) == 4 ? 1e30 : 1e300);
  const T a{big, -big / 4}, b{big / 2, big};
  for (bool conj : {false, true}) {
    const T d = conj ? tarn::conj(a) : a, want = tarn::smith_divide(b, d);
    R A[2] = {a.re, a.im}, x[2] = {b.re, b.im};
    tarn::tri::triangular<T>().band_solve_as({true, false, conj, false, true}, 1, 0, A, 1, x, 1);
    EXPECT_TRUE(tarntest::same_bits(x[0], want.re) && tarntest::same_bits(x[1], want.im)) << conj;
    EXPECT_TRUE(std::isfinite(want.re) && std::isfinite(want.im));
    R y[2] = {b.re, b.im};
    tarn::tri::triangular<T>().band_solve_as({true, false, conj, false}, 1, 0, A, 1, y, 1);
    EXPECT_FALSE(std::isfinite(y[0]) && std::isfinite(y[1])) << "the textbook quotient of the native entries";
  }
}

// Smith's method by hand: (1 + 2i) / (3 + 4i) = (11 + 2i) / 25 through the branch |re| < |im|
// (ratio 3/4, divisor 4 + 3 * 0.75 = 6.25, parts (0.75 + 2) / 6.25 and (1.5 - 1) / 6.25, all
// exact in binary but the last quotients), the other branch with the parts exchanged, and
// divisors near the ends of the range where c^2 + d^2 overflows or underflows.
TYPED_TEST(TriangularSmith, SmithDivideFollowsItsBranches) {
  using T = TypeParam;
  using R = tarn::real_t<T>;
  const T q = tarn::smith_divide(T{1, 2}, T{3, 4});
  EXPECT_EQ(q.re, R(2.75) / R(6.25));
  EXPECT_EQ(q.im, R(0.5) / R(6.25));
  const T p = tarn::smith_divide(T{2, 1}, T{4, 3});  // ratio 0.75, divisor 6.25: (2.75, -0.5) / 6.25
  EXPECT_EQ(p.re, R(2.75) / R(6.25));
  EXPECT_EQ(p.im, R(-0.5) / R(6.25));
  const R big = std::numeric_limits<R>::max() / 4, tiny = std::numeric_limits<R>::min() * 4;
  for (R s : {big, tiny}) {
    const T r = tarn::smith_divide(T{s, s}, T{s, s});  // tie: the second branch, ratio 1
    EXPECT_EQ(r.re, R(1));
    EXPECT_EQ(r.im, R(0));
    const T u = tarn::smith_divide(T{s, 0}, T{0, s});  // -i
    EXPECT_EQ(u.re, R(0));
    EXPECT_EQ(u.im, R(-1));
  }
}

}  // namespace
