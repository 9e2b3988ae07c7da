// test_level3_ops_triangular.cpp: trmm and trsm (s, d, c, z) against the reference CBLAS on
// random shapes, every Side/Uplo/TransA/Diag (and values outside the enumerations), padded
// leading dimensions, NaN in A's other triangle and, for a unit diagonal, on the diagonal;
// alpha = 0 and empty shapes.
#include "level3_ops_support.hpp"

namespace {

using namespace l3test;

// Around the diagonal block order (64) and the width below which blocks are done directly.
constexpr std::size_t kSizes[] = {0, 1, 2, 3, 5, 15, 16, 31, 33, 63, 64, 65, 100, 130};

std::size_t pick_size() { return kSizes[tarntest::uniform_int(0, int(std::size(kSizes)) - 1)]; }

const scal kAlphas[] = {{1, 0}, {-0.75, 0.5}, {2, -1}};

template <class P>
void random_triangular(bool solve) {
  for (int side : {int(CblasLeft), int(CblasRight), 9})
    for (int uplo : {int(CblasUpper), int(CblasLower), 0})
      for (int trans : {int(CblasNoTrans), int(CblasTrans), int(CblasConjTrans), 7})
        for (int diag : {int(CblasNonUnit), int(CblasUnit), 0})
          tri_case<P>(solve, side, uplo, trans, diag, pick_size(), pick_size(),
                      kAlphas[tarntest::uniform_int(0, 2)]);
}

TEST(Trmm, RandomShapesAllSelectorsAgainstReference) {
  random_triangular<S>(false);
  random_triangular<D>(false);
  random_triangular<Cc>(false);
  random_triangular<Z>(false);
}
TEST(Trsm, RandomShapesAllSelectorsAgainstReference) {
  random_triangular<S>(true);
  random_triangular<D>(true);
  random_triangular<Cc>(true);
  random_triangular<Z>(true);
}

// Several levels of halving, wide and narrow right-hand sides.
TEST(Triangular, LargeShapes) {
  tri_case<D>(false, CblasLeft, CblasUpper, CblasNoTrans, CblasNonUnit, 300, 90, {1.5, 0});
  tri_case<D>(false, CblasRight, CblasLower, CblasTrans, CblasUnit, 40, 290, {-1, 0});
  tri_case<D>(true, CblasLeft, CblasLower, CblasNoTrans, CblasNonUnit, 310, 70, {2, 0});
  tri_case<D>(true, CblasRight, CblasUpper, CblasTrans, CblasNonUnit, 50, 300, {1, 0});
  tri_case<D>(true, CblasLeft, CblasUpper, CblasTrans, CblasUnit, 260, 3, {1, 0});
  tri_case<Z>(true, CblasRight, CblasLower, CblasConjTrans, CblasNonUnit, 40, 200, {0.5, 1});
  tri_case<Z>(false, CblasLeft, CblasUpper, CblasConjTrans, CblasUnit, 200, 40, {0.5, -1});
  tri_case<S>(true, CblasLeft, CblasUpper, CblasNoTrans, CblasNonUnit, 200, 200, {1, 0});
}

// alpha = 0: B := 0*B exactly (NaN stays NaN) and A is not read (all NaN here); M = 0 or
// N = 0 touches nothing.
template <class P>
void tri_special(bool solve) {
  using R = typename P::real;
  const std::size_t M = 6, N = 4;
  mat<P> A(M, M, 1);  // all NaN
  mat<P> B(M, N, 2);
  B.fill_all();
  B.at(2, 3)[0] = std::numeric_limits<R>::quiet_NaN();
  const mat<P> before = B;
  triangular<P>(true, solve, CblasLeft, CblasUpper, CblasNoTrans, CblasNonUnit, M, N, {0, 0}, A, B);
  for (std::size_t i = 0; i < M; ++i)
    for (std::size_t j = 0; j < N; ++j) {
      if constexpr (P::complex) {
        // (0 + 0i)(re + im i) by the textbook formula.
        const R re = before.at(i, j)[0], im = before.at(i, j)[1];
        EXPECT_TRUE(same_bits(B.at(i, j)[0], R(0) * re - R(0) * im));
        EXPECT_TRUE(same_bits(B.at(i, j)[1], R(0) * im + R(0) * re));
      } else {
        EXPECT_TRUE(same_bits(B.at(i, j)[0], R(0) * before.at(i, j)[0]));
      }
    }
  EXPECT_TRUE(std::isnan(B.at(2, 3)[0]));
  expect_matches(
      B, B, before, [](std::size_t, std::size_t j) { return j < 4; }, 0, "padding");

  mat<P> e(0, 0, 0);
  triangular<P>(true, solve, CblasLeft, CblasUpper, CblasNoTrans, CblasNonUnit, 0, 5, {1, 0}, e, e);
  triangular<P>(true, solve, CblasRight, CblasLower, CblasTrans, CblasUnit, 5, 0, {1, 0}, e, e);
  EXPECT_TRUE(e.buf.guards_intact());
}

TEST(Triangular, AlphaZeroAndEmptyShapes) {
  tri_special<S>(false);
  tri_special<D>(true);
  tri_special<Cc>(true);
  tri_special<Z>(false);
}

}  // namespace
