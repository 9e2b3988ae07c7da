// whitebox_standard_level2_variants.cpp: the forms of the level-2 templates that only the
// standard interfaces use (products of conj(A), the transposed real walk without zero skips,
// the symmetric and Hermitian products with real diagonals and conjugated triangles, the
// rank-2 row operations without conjugation, and the rank-1/rank-2 walks with conjugated row
// factors, skipped zero rows and real diagonals) give the same bits under every instruction set
// this machine can run as under the portable build: random operands with NaN, infinities,
// signed zeros and exact zeros, shapes around the vector widths and row blocks, increments 1,
// 2, -1 and 0.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "cpu.hpp"
#include "level2_products.hpp"
#include "rank_update.hpp"
#include "rank_update_walks.hpp"
#include "scalar.hpp"
#include "testing.hpp"

namespace {

using tarntest::guarded;

// The fixture holds no state; it only carries the element type, so each test body below is
// compiled for all four precisions. Operands are buffers of reals, with w reals per element (2 for
// complex, 1 for real), which is why lengths are multiplied by w throughout.
template <class T>
class StandardVariantsSimd : public ::testing::Test {};
using Types = ::testing::Types<float, double, tarn::cfloat, tarn::cdouble>;
TYPED_TEST_SUITE(StandardVariantsSimd, Types);

// Of the 40 equally likely draws, one gives NaN, one infinity, one -0.0, two +0.0 and 35 an
// ordinary number in the range -1 to 1. Specials stay rare enough for finite arithmetic to be
// compared too: about two thirds of 8-element runs hold neither NaN nor infinity (0.95^8 is 0.66).
template <class R>
R special_or_random() {
  switch (tarntest::uniform_int(0, 39)) {
    case 0:
      return std::numeric_limits<R>::quiet_NaN();
    case 1:
      return std::numeric_limits<R>::infinity();
    case 2:
      return R(-0.0);
    case 3:
    case 4:
      return R(0);
    default:
      return tarntest::uniform<R>(R(-1), R(1));
  }
}
// Draws per real, not per element, so a complex element can have NaN or zero in one part and an
// ordinary number in the other.
template <class R>
void fill(guarded<R> &g, bool specials) {
  for (std::size_t i = 0; i < g.size(); ++i)
    g[i] = specials ? special_or_random<R>() : tarntest::uniform<R>();
}
// Kind 0 is exactly zero, kind 1 exactly one (1 + 0i for complex) and any other kind is random, so
// callers can aim at the factors a product may handle on a path of its own.
template <class T>
T random_scalar(int kind) {
  using R = tarn::real_t<T>;
  const R re = kind == 0 ? R(0) : kind == 1 ? R(1) : tarntest::uniform<R>(R(-2), R(2));
  // For a real T this part is still drawn with kind 2 and then dropped.
  const R im = kind < 2 ? R(0) : tarntest::uniform<R>(R(-2), R(2));
  if constexpr (tarn::is_complex_v<T>) {
    return T{re, im};
  } else {
    return re;
  }
}
// The same bits; two NaNs match whatever their sign and payload.
using tarntest::same_value;
// Compares the whole buffers, including the places between strided elements, so a stray write
// shows up as well as a wrong result. The loop runs to a.size(), so b must be at least as long;
// callers allocate both with the same size. The index in the message counts reals: real 7 of a
// complex buffer is the imaginary part of element 3.
template <class R>
::testing::AssertionResult same_buffers(const guarded<R> &a, const guarded<R> &b) {
  for (std::size_t k = 0; k < a.size(); ++k)
    if (!same_value(a.data()[k], b.data()[k]))
      return ::testing::AssertionFailure() << "real " << k << ": " << a.data()[k] << " vs " << b.data()[k];
  if (!a.guards_intact() || !b.guards_intact()) return ::testing::AssertionFailure() << "guards";
  return ::testing::AssertionSuccess();
}

// The tests draw an index from 0 to 17 into these 18 entries with literal bounds; a change in the
// number of entries must be carried over to those draws.
const std::size_t sizes[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 24, 31, 33, 40, 64, 67};
// Increment 1 appears twice to be drawn more often. Zero has to stay last: the walk test draws
// indices 0 to 3 to leave it out.
const int incs[] = {1, 1, 2, -1, 0};

TYPED_TEST(StandardVariantsSimd, ProductsGiveThePortableBits) {
  using T = TypeParam;
  using R = tarn::real_t<T>;
  constexpr int w = tarn::is_complex_v<T> ? 2 : 1;
  const auto &base = tarn::l2::product_ops_for<T>(tarn::isa::portable);
  int cases = 0;
  for (tarn::isa which : {tarn::isa::avx2, tarn::isa::avx512}) {
    // Relies on the enumerators being ordered from portable up to avx512.
    if (which > tarn::detected_isa()) continue;
    SCOPED_TRACE(tarn::isa_name(which));
    const auto &ops = tarn::l2::product_ops_for<T>(which);
    // op 0: general_conj, 1: general_all_rows, 2-3: sym_band_std[0/1], 4-5: sym_packed_std[0/1]
    for (int o = 0; o < 6; ++o)
      for (int rep = 0; rep < 100; ++rep) {
        const bool general = o < 2;
        const std::size_t M = sizes[tarntest::uniform_int(0, 17)], N = sizes[tarntest::uniform_int(0, 17)];
        const std::size_t rows = general ? M : N;
        // One draw serves both families: the transposition for the general forms and, through sel
        // == 0, the upper triangle for the symmetric ones.
        const int sel = tarntest::uniform_int(0, 2);
        const CBLAS_TRANSPOSE tr = sel == 0 ? CblasNoTrans : sel == 1 ? CblasTrans : CblasConjTrans;
        const bool upper = sel == 0;
        // The sizes go up to 67, so 100 and SIZE_MAX both reach past the matrix and cut nothing
        // off. SIZE_MAX also makes a plain i + KU wrap around, which a band limit has to allow
        // for.
        const std::size_t bands[] = {0, 1, 2, 3, 5, 8, 17, 100, SIZE_MAX};
        const std::size_t KL = bands[tarntest::uniform_int(0, 8)], KU = bands[tarntest::uniform_int(0, 8)];
        // Odd repetitions of the forms that take K use the full triangle, N - 1, with N == 0 kept
        // apart because the unsigned subtraction would wrap. Otherwise K may exceed N - 1, for
        // example K = 17 with N = 3.
        const std::size_t K = o < 4 && rep % 2 ? (N == 0 ? 0 : N - 1) : std::min<std::size_t>(KL, 100);
        const std::ptrdiff_t lda = std::ptrdiff_t(N) + tarntest::uniform_int(0, 3) + 1;
        const int incX = incs[tarntest::uniform_int(0, 4)], incY = incs[tarntest::uniform_int(0, 4)];
        const bool trans = general && tr != CblasNoTrans;
        // A transposed product reads x along the rows of A and writes y along its columns, so the
        // two lengths change places.
        const std::size_t lenx = trans ? rows : N, leny = trans ? N : rows;
        // Packed storage has no leading dimension: N = 5 complex takes 15 elements, or 30 reals.
        const std::size_t alen = o >= 4 ? N * (N + 1) / 2 * w : rows * std::size_t(lda) * w;
        // Over the 100 repetitions alpha is zero in 20, one in 12 (multiples of 7 that are not
        // multiples of 5) and random in 68.
        const T alpha = random_scalar<T>(rep % 5 == 0 ? 0 : rep % 7 == 0 ? 1 : 2);
        // beta is zero in the same repetitions that fill the buffers with specials, so NaN or
        // infinity already in y shows whether both builds treat beta = 0 alike.
        const T beta = random_scalar<T>(rep % 3);
        guarded<R> A(alen), X(tarntest::span(lenx, incX, w)), want(tarntest::span(leny, incY, w)),
            got(want.size());
        fill(A, rep % 3 == 0);
        fill(X, rep % 3 == 0);
        fill(want, rep % 3 == 0);
        // The step of 3 reals alternates between real and imaginary parts, so a complex factor may
        // be left half zero, which must not count as a zero element.
        for (std::size_t i = 0; i < X.size(); i += 3)
          if (tarntest::uniform_int(0, 2) == 0) X[i] = 0;  // zero factors: the rows a skip would pass over
        // Both runs must start from the same y, gaps included, since beta scales the old values
        // and the comparison covers the whole buffer.
        for (std::size_t k = 0; k < want.size(); ++k) got[k] = want[k];
        const R *x0 = tarntest::element0(X.data(), lenx, incX, w);
        auto run = [&](const tarn::l2::product_ops<T> &t, guarded<R> &y) {
          R *y0 = tarntest::element0(y.data(), leny, incY, w);
          if (o == 0) t.general_conj(tr, M, N, KL, KU, alpha, A.data(), lda, x0, incX, beta, y0, incY);
          if (o == 1) t.general_all_rows(tr, M, N, KL, KU, alpha, A.data(), lda, x0, incX, beta, y0, incY);
          if (o == 2 || o == 3)
            t.sym_band_std[o - 2](upper, N, K, alpha, A.data(), lda, x0, incX, beta, y0, incY);
          if (o == 4 || o == 5) t.sym_packed_std[o - 4](upper, N, alpha, A.data(), x0, incX, beta, y0, incY);
        };
        run(base, want);
        run(ops, got);
        ASSERT_TRUE(same_buffers(got, want))
            << "op " << o << " sel " << sel << " M " << M << " N " << N << " KL " << KL << " KU " << KU
            << " K " << K << " incX " << incX << " incY " << incY;
        ++cases;
      }
  }
  // Without this skip a machine limited to the portable build would pass over both instruction
  // sets, leave cases at 0 and fail the check below. With AVX2 alone the count reaches 6 * 100 =
  // 600.
  if (tarn::detected_isa() == tarn::isa::portable) GTEST_SKIP() << "only the portable build runs here";
  EXPECT_GT(cases, 0);
}

// The vector bodies of conjugated rows give the bits of the one-element loops: x (and y) with
// increment 1 (the bodies) and the same vectors with increment 2 (the loops), in every build.
TYPED_TEST(StandardVariantsSimd, ConjugatedBodiesGiveTheOneElementBits) {
  using T = TypeParam;
  using R = tarn::real_t<T>;
  constexpr std::size_t w = tarn::is_complex_v<T> ? 2 : 1;
  // The portable build belongs in this list because two paths of the same build are compared, not
  // one build with another.
  for (tarn::isa which : {tarn::isa::portable, tarn::isa::avx2, tarn::isa::avx512}) {
    if (which > tarn::detected_isa()) continue;
    SCOPED_TRACE(tarn::isa_name(which));
    const auto &ops = tarn::l2::product_ops_for<T>(which);
    for (std::size_t n : {1, 2, 3, 4, 5, 7, 8, 9, 16, 17, 33, 67, 300}) {
      const std::size_t M = n % 7 + 9;
      const std::ptrdiff_t lda = std::ptrdiff_t(n) + 1;
      // A serves the M x n general product and the n x n triangles, hence the larger row count: n
      // = 300 gives M = 15, but the triangles need 300 rows. The packed form needs n(n + 1) / 2
      // elements and fits as well.
      guarded<R> A(std::max(M, n) * std::size_t(lda) * w), x1(n * w), x2(2 * n * w), y1(M * w), y2(M * w);
      fill(A, n % 2 == 0);
      fill(x1, n % 3 == 0);
      fill(y1, false);
      // Element j moves to place 2j: for complex and j = 3, reals 6 and 7 of x1 go to 12 and 13 of
      // x2.
      for (std::size_t j = 0; j < n; ++j)
        for (std::size_t q = 0; q < w; ++q) x2[2 * j * w + q] = x1[j * w + q];
      for (std::size_t k = 0; k < y1.size(); ++k) y2[k] = y1[k];
      const T alpha = random_scalar<T>(2), beta = random_scalar<T>(2);
      ops.general_conj(CblasNoTrans, M, n, SIZE_MAX, SIZE_MAX, alpha, A.data(), lda, x1.data(), 1, beta,
                       y1.data(), 1);
      ops.general_conj(CblasNoTrans, M, n, SIZE_MAX, SIZE_MAX, alpha, A.data(), lda, x2.data(), 2, beta,
                       y2.data(), 1);
      ASSERT_TRUE(same_buffers(y1, y2)) << "n " << n;
      // The Hermitian products of conjugated triangles (full, band and packed): y with
      // increment 1 (the shared stretches in vector bodies) and 2 (the loop).
      if constexpr (tarn::is_complex_v<T>) {
        // Takes the full triangle when n is a multiple of 3 and a half-width band otherwise: n = 9
        // gives 8, n = 8 gives 4.
        const std::size_t K = n % 3 == 0 ? n - 1 : n / 2;
        for (int f = 0; f < 4; ++f) {
          guarded<R> z1(n * w), z2(2 * n * w);
          fill(z1, false);
          for (std::size_t j = 0; j < n; ++j)
            for (std::size_t q = 0; q < w; ++q) z2[2 * j * w + q] = z1[j * w + q];
          // Forms 0 and 1 are the band product with the upper and lower triangle, 2 and 3 the
          // packed product in the same order.
          const bool up = f % 2 == 0;
          auto run = [&](const R *x, int inc, R *z) {
            if (f < 2) ops.sym_band_std[1](up, n, K, alpha, A.data(), lda, x, inc, beta, z, inc);
            if (f >= 2) ops.sym_packed_std[1](up, n, alpha, A.data(), x, inc, beta, z, inc);
          };
          run(x1.data(), 1, z1.data());
          run(x2.data(), 2, z2.data());
          // z2 is twice as long as z1, so same_buffers cannot compare them; elements are matched
          // one by one and the guards checked separately.
          for (std::size_t j = 0; j < n; ++j)
            for (std::size_t q = 0; q < w; ++q)
              ASSERT_TRUE(same_value(z1[j * w + q], z2[2 * j * w + q]))
                  << "n " << n << " form " << f << " j " << j;
          EXPECT_TRUE(z1.guards_intact() && z2.guards_intact());
        }
      }
    }
  }
}

TYPED_TEST(StandardVariantsSimd, RankTwoRowsWithoutConjugationGiveThePortableBits) {
  using T = TypeParam;
  using R = tarn::real_t<T>;
  constexpr std::size_t w = tarn::is_complex_v<T> ? 2 : 1;
  const auto &base = tarn::update::row_ops_portable<T>();
  for (tarn::isa which : {tarn::isa::avx2, tarn::isa::avx512}) {
    if (which > tarn::detected_isa()) continue;
    SCOPED_TRACE(tarn::isa_name(which));
    const auto &ops = tarn::update::row_ops_for<T>(which);
    for (std::size_t n : {0, 1, 2, 3, 5, 7, 8, 9, 15, 16, 17, 31, 33, 64, 100, 257, 1030}) {
      // Four rows of n elements lie end to end for the x4 operations. The single-row operations
      // get the first, and as all four are compared, a write running past its end is noticed in
      // the second.
      guarded<R> u(n * w), v(n * w), a(4 * n * w);
      fill(u, n % 2 == 1);
      fill(v, n % 2 == 1);
      fill(a, false);
      T s1[4], s2[4], s3[4];
      for (int r = 0; r < 4; ++r)
        s1[r] = random_scalar<T>(2), s2[r] = random_scalar<T>(2), s3[r] = random_scalar<T>(2);
      for (int op = 0; op < 4; ++op) {
        guarded<R> want(a.size()), got(a.size());
        // Each operation starts again from the untouched a, so a difference belongs to the
        // operation named in the message.
        for (std::size_t k = 0; k < a.size(); ++k) want[k] = got[k] = a[k];
        auto run = [&](const tarn::update::row_ops<T> &o, R *dst) {
          R *const rows[4] = {dst, dst + n * w, dst + 2 * n * w, dst + 3 * n * w};
          if (op == 0) o.rank2_plain(n, s1[0], u.data(), s2[0], v.data(), dst);
          if (op == 1) o.rank2_packed_plain(n, s1[0], s2[0], s3[0], u.data(), v.data(), dst);
          if (op == 2) o.rank2_plain_x4(n, s1, u.data(), s2, v.data(), rows);
          if (op == 3) o.rank2_packed_plain_x4(n, s1[0], s2, s3, u.data(), v.data(), rows);
        };
        run(base, want.data());
        run(ops, got.data());
        ASSERT_TRUE(same_buffers(got, want)) << "op " << op << " n " << n;
      }
    }
  }
}

// The whole walks with the standard interfaces' options, under each instruction set.
TYPED_TEST(StandardVariantsSimd, RankUpdateWalksGiveThePortableBits) {
  using T = TypeParam;
  using R = tarn::real_t<T>;
  constexpr int w = tarn::is_complex_v<T> ? 2 : 1;
  tarn::update::walk_options opt;
  opt.skip_zero_rows = true;
  opt.real_diagonal = true;
  for (tarn::isa which : {tarn::isa::avx2, tarn::isa::avx512}) {
    if (which > tarn::detected_isa()) continue;
    SCOPED_TRACE(tarn::isa_name(which));
    // 0 and 1 are two forms of ger, 2 and 3 rank-1 updates, 4 to 7 rank-2 updates. From 2 on, an
    // odd number means packed storage, passed with leading dimension 0. 6 and 7 repeat 4 and 5
    // with fresh operands, giving each rank-2 form 80 cases.
    for (int o = 0; o < 8; ++o)
      for (int rep = 0; rep < 40; ++rep) {
        const std::size_t M = sizes[tarntest::uniform_int(0, 17)], N = sizes[tarntest::uniform_int(0, 17)];
        const bool packed = o % 2 == 1;
        const CBLAS_UPLO uplo = rep % 2 ? CblasUpper : CblasLower;
        const std::ptrdiff_t lda = std::ptrdiff_t(std::max(M, N)) + tarntest::uniform_int(0, 2) + 1;
        const int incX = incs[tarntest::uniform_int(0, 3)], incY = incs[tarntest::uniform_int(0, 3)];
        // x has one element per row of A: M for the rectangular ger, N for the triangular updates.
        const std::size_t rows = o < 2 ? M : N;
        const std::size_t alen = packed && o >= 2 ? N * (N + 1) / 2 * w : rows * std::size_t(lda) * w;
        guarded<R> A(alen), X(tarntest::span(rows, incX, w)), Y(tarntest::span(N, incY, w));
        fill(A, false);
        fill(X, rep % 3 == 0);
        fill(Y, rep % 3 == 0);
        // The step of 2 reals lands on real parts for complex types, so both parts are cleared and
        // the element is wholly zero; a half-zero element would not make a zero row.
        for (std::size_t i = 0; i < X.size(); i += 2) {  // zero elements: rows the walks skip
          if (tarntest::uniform_int(0, 2) != 0) continue;
          X[i] = 0;
          if (w == 2 && i + 1 < X.size()) X[i + 1] = 0;
        }
        const T alpha = random_scalar<T>(2);
        const R *x0 = tarntest::element0(X.data(), rows, incX, w);
        const R *y0 = tarntest::element0(Y.data(), N, incY, w);
        // The walks take no table of operations as the other tests do, so the instruction set is
        // forced for the duration of the call. A failed assertion here leaves the lambda, not the
        // test.
        auto run = [&](tarn::isa isa, guarded<R> &a) {
          tarn::scoped_isa force(isa);
          ASSERT_TRUE(force.ok());
          if (o == 0) tarn::update::ger<T, false, true>(M, N, alpha, x0, incX, y0, incY, a.data(), lda, opt);
          if (o == 1) tarn::update::ger<T, true, false>(M, N, alpha, x0, incX, y0, incY, a.data(), lda, opt);
          // The rank-1 updates take a real factor even for complex elements, so alpha cannot be
          // used for them.
          const R ra = tarn::is_complex_v<T> ? R(0.75) : R(-0.5);
          if (o == 2) tarn::update::rank1_update<T, false, true>(uplo, N, ra, x0, incX, a.data(), lda, opt);
          if (o == 3) tarn::update::rank1_update<T, true, true>(uplo, N, ra, x0, incX, a.data(), 0, opt);
          if (o == 4 || o == 6)
            tarn::update::rank2_update<T, false, true>(uplo, N, alpha, x0, incX, y0, incY, a.data(), lda,
                                                       opt);
          if (o == 5 || o == 7)
            tarn::update::rank2_update<T, true, true>(uplo, N, alpha, x0, incX, y0, incY, a.data(), 0, opt);
        };
        guarded<R> want(A.size()), got(A.size());
        for (std::size_t k = 0; k < A.size(); ++k) want[k] = got[k] = A[k];
        run(tarn::isa::portable, want);
        run(which, got);
        ASSERT_TRUE(same_buffers(got, want))
            << "walk " << o << " M " << M << " N " << N << " incX " << incX << " incY " << incY;
      }
  }
}

}  // namespace
