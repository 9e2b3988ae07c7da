// test_level3_ops_symm.cpp: symm (s, d, c, z) and hemm (c, z) against the reference CBLAS on
// random shapes, every Side/Uplo (and values outside the enumerations), padded leading
// dimensions and NaN in A's other triangle; the quick returns and the multiplying beta.
#include "level3_ops_support.hpp"

namespace {

using namespace l3test;

constexpr std::size_t kSizes[] = {0, 1, 2, 3, 5, 8, 17, 31, 33, 64, 65, 97};

std::size_t pick_size() { return kSizes[tarntest::uniform_int(0, int(std::size(kSizes)) - 1)]; }

const scal kAlphas[] = {{1, 0}, {-0.75, 0.5}, {2.5, -1}};
const scal kBetas[] = {{1, 0}, {0, 0}, {-1.5, 0.25}};

template <class P>
void random_symm(bool herm) {
  for (int side : {int(CblasLeft), int(CblasRight), 3}) {
    for (int uplo : {int(CblasUpper), int(CblasLower), -1}) {
      for (int rep = 0; rep < 3; ++rep) {
        const scal alpha = kAlphas[tarntest::uniform_int(0, 2)], beta = kBetas[tarntest::uniform_int(0, 2)];
        symm_case<P>(herm, side, uplo, pick_size(), pick_size(), alpha, beta);
      }
    }
  }
}

TEST(Symm, RandomShapesAllSelectorsAgainstReference) {
  random_symm<S>(false);
  random_symm<D>(false);
  random_symm<Cc>(false);
  random_symm<Z>(false);
}

TEST(Hemm, RandomShapesAllSelectorsAgainstReference) {
  random_symm<Cc>(true);
  random_symm<Z>(true);
}

// Beyond the engine's and the expansion's block sizes.
TEST(Symm, LargeShapes) {
  symm_case<D>(false, CblasLeft, CblasUpper, 300, 70, {1.5, 0}, {0.5, 0});
  symm_case<D>(false, CblasRight, CblasLower, 70, 300, {-1, 0}, {1, 0});
  symm_case<Z>(true, CblasLeft, CblasLower, 260, 9, {0.5, 1}, {0, 1});
  symm_case<S>(false, CblasRight, CblasUpper, 5, 280, {1, 0}, {0, 0});
}

// An A too large to expand at once (over 32 MiB): expanded and multiplied panel by panel.
TEST(Symm, ExpandedInPanels) {
  symm_case<Z>(false, CblasLeft, CblasUpper, 1500, 2, {1, 0.5}, {0.5, 0});
  symm_case<Z>(true, CblasRight, CblasLower, 3, 1500, {-1, 0}, {1, 0});
}

// alpha = 0 and beta = 1: nothing is read or written; alpha = 0 otherwise: C := beta*C exactly,
// A and B unread (all NaN here); beta = 0 multiplies, so NaN in C stays NaN.
template <class P>
void symm_special(bool herm) {
  using R = typename P::real;
  const std::size_t M = 7, N = 5;
  mat<P> A(M, M, 1), B(M, N, 2);  // all NaN
  mat<P> C(M, N, 1);
  C.fill_all();
  const mat<P> before = C;
  symm<P>(true, herm, CblasLeft, CblasUpper, M, N, {0, 0}, A, B, {1, 0}, C);
  expect_matches(
      C, before, before, [](std::size_t, std::size_t) { return false; }, 0, "alpha 0 beta 1");
  symm<P>(true, herm, CblasRight, CblasLower, M, N, {0, 0}, A, B, {2, 0}, C);
  for (std::size_t i = 0; i < M; ++i)
    for (std::size_t j = 0; j < N; ++j)
      for (int k = 0; k < P::w; ++k) EXPECT_TRUE(same_bits(C.at(i, j)[k], R(2) * before.at(i, j)[k]));

  // beta = 0 with a NaN in C.
  mat<P> A2(M, M, 0);
  A2.fill_all();
  mat<P> B2(M, N, 0);
  B2.fill_all();
  mat<P> C2(M, N, 0);
  C2.fill_all();
  C2.at(3, 2)[0] = std::numeric_limits<R>::quiet_NaN();
  symm<P>(true, herm, CblasLeft, CblasUpper, M, N, {1, 0}, A2, B2, {0, 0}, C2);
  EXPECT_TRUE(std::isnan(C2.at(3, 2)[0]));
  EXPECT_FALSE(std::isnan(C2.at(3, 1)[0]));
  // Without a product too (alpha = 0, A and B all NaN and unread): the NaN stays, the rest
  // becomes zero.
  symm<P>(true, herm, CblasRight, CblasUpper, M, N, {0, 0}, A, B, {0, 0}, C2);
  EXPECT_TRUE(std::isnan(C2.at(3, 2)[0]));
  EXPECT_EQ(C2.at(3, 1)[0], R(0));

  // M = 0 or N = 0: empty operands, nothing touched.
  for (auto mn : {std::pair<std::size_t, std::size_t>{0, 4}, {4, 0}}) {
    mat<P> e(0, 0, 0);
    symm<P>(true, herm, CblasLeft, CblasUpper, mn.first, mn.second, {1, 0}, e, e, {0, 0}, e);
  }
}

TEST(Symm, QuickReturnsAndScaling) {
  symm_special<S>(false);
  symm_special<D>(false);
  symm_special<Cc>(false);
  symm_special<Z>(true);
}

}  // namespace
