// test_level3_ops_rank.cpp: the rank-k and rank-2k updates (syrk, syr2k in s, d, c, z; herk,
// her2k in c, z) against the reference CBLAS on random shapes, every Uplo/Trans (and values
// outside the enumerations), padded leading dimensions, NaN in the other triangle of C that
// must stay untouched; the quick returns, the multiplying beta and the real Hermitian diagonal.
#include "level3_ops_support.hpp"

namespace {

using namespace l3test;

constexpr std::size_t kOrders[] = {0, 1, 2, 3, 5, 17, 31, 32, 33, 47, 64, 65, 100};
constexpr std::size_t kDepths[] = {0, 1, 3, 16, 33, 70};

template <class T, std::size_t n>
T pick(const T (&list)[n]) {
  return list[tarntest::uniform_int(0, int(n) - 1)];
}

const scal kAlphas[] = {{1, 0}, {-0.75, 0.5}, {2.5, -1}, {0, 0}};
const scal kBetas[] = {{1, 0}, {0, 0}, {-1.5, 0.25}, {0.5, 0}};

template <class P>
void random_rank(bool herm, bool two) {
  for (int uplo : {int(CblasUpper), int(CblasLower), 0}) {
    for (int trans : {int(CblasNoTrans), int(CblasTrans), int(CblasConjTrans), 5}) {
      for (int rep = 0; rep < 2; ++rep) {
        rank_case<P>(herm, two, uplo, trans, pick(kOrders), pick(kDepths), pick(kAlphas), pick(kBetas));
      }
    }
  }
}

TEST(Syrk, RandomShapesAllSelectorsAgainstReference) {
  random_rank<S>(false, false);
  random_rank<D>(false, false);
  random_rank<Cc>(false, false);
  random_rank<Z>(false, false);
}
TEST(Herk, RandomShapesAllSelectorsAgainstReference) {
  random_rank<Cc>(true, false);
  random_rank<Z>(true, false);
}
TEST(Syr2k, RandomShapesAllSelectorsAgainstReference) {
  random_rank<S>(false, true);
  random_rank<D>(false, true);
  random_rank<Cc>(false, true);
  random_rank<Z>(false, true);
}
TEST(Her2k, RandomShapesAllSelectorsAgainstReference) {
  random_rank<Cc>(true, true);
  random_rank<Z>(true, true);
}

// Orders well beyond the diagonal blocks, so the triangle is split over several levels.
TEST(RankUpdates, LargeShapes) {
  rank_case<D>(false, false, CblasUpper, CblasNoTrans, 300, 50, {1, 0}, {0.5, 0});
  rank_case<D>(false, false, CblasLower, CblasTrans, 257, 40, {-2, 0}, {1, 0});
  rank_case<D>(false, true, CblasUpper, CblasTrans, 260, 30, {0.5, 0}, {-1, 0});
  rank_case<Z>(true, false, CblasLower, CblasConjTrans, 140, 20, {1.5, 0}, {2, 0});
  rank_case<Z>(true, true, CblasUpper, CblasNoTrans, 150, 20, {0.5, -1}, {0, 0});
  rank_case<S>(false, true, CblasLower, CblasNoTrans, 200, 25, {1, 0}, {1, 0});
}

// alpha = 0 or K = 0 with beta = 1: nothing touched (A, B all NaN and unread); otherwise only
// the triangle is scaled, exactly, with the Hermitian diagonal made real; beta = 0 multiplies.
template <class P>
void rank_special(bool herm, bool two) {
  using R = typename P::real;
  const std::size_t N = 9, K = 4;
  mat<P> A(N, K, 1), B(N, K, 1);  // all NaN
  mat<P> C(N, N, 2);
  C.fill_all();
  const mat<P> before = C;
  const auto none = [](std::size_t, std::size_t) { return false; };
  rank_update<P>(true, herm, CblasUpper, CblasNoTrans, N, K, {0, 0}, A, two ? &B : nullptr, {1, 0}, C);
  expect_matches(C, before, before, none, 0, "alpha 0, beta 1");
  rank_update<P>(true, herm, CblasLower, CblasTrans, N, 0, {1, 0}, A, two ? &B : nullptr, {1, 0}, C);
  expect_matches(C, before, before, none, 0, "K 0, beta 1");

  rank_update<P>(true, herm, CblasLower, CblasNoTrans, N, K, {0, 0}, A, two ? &B : nullptr, {2, 0}, C);
  for (std::size_t i = 0; i < N; ++i) {
    for (std::size_t j = 0; j < N; ++j) {
      for (int k = 0; k < P::w; ++k) {
        const R old = before.at(i, j)[k];
        const R expected = j > i ? old : (herm && i == j && k == 1) ? R(0) : R(2) * old;
        EXPECT_TRUE(same_bits(C.at(i, j)[k], expected)) << i << " " << j << " " << k;
      }
    }
  }

  mat<P> A2(N, K, 0), B2(N, K, 0), C2(N, N, 0);
  A2.fill_all();
  B2.fill_all();
  C2.fill_all();
  C2.at(1, 4)[0] = std::numeric_limits<R>::quiet_NaN();
  rank_update<P>(true, herm, CblasUpper, CblasNoTrans, N, K, {1, 0}, A2, two ? &B2 : nullptr, {0, 0}, C2);
  EXPECT_TRUE(std::isnan(C2.at(1, 4)[0]));
  EXPECT_FALSE(std::isnan(C2.at(1, 5)[0]));
  // Without a product too (alpha = 0 with A and B all NaN and unread, or K = 0): the NaN stays,
  // the rest of the triangle becomes zero.
  rank_update<P>(true, herm, CblasUpper, CblasNoTrans, N, K, {0, 0}, A, two ? &B : nullptr, {0, 0}, C2);
  EXPECT_TRUE(std::isnan(C2.at(1, 4)[0]));
  EXPECT_EQ(C2.at(1, 5)[0], R(0));
  rank_update<P>(true, herm, CblasUpper, CblasTrans, N, 0, {1, 0}, A, two ? &B : nullptr, {0, 0}, C2);
  EXPECT_TRUE(std::isnan(C2.at(1, 4)[0]));

  if (herm) {
    // The real beta scales real and imaginary parts on their own: an infinite imaginary part
    // of C stays out of the real part (a complex product with beta + 0i would make it NaN).
    const std::size_t n = 40;
    mat<P> A3(n, K, 0), B3(n, K, 0), C3(n, n, 0);
    A3.fill_all();
    B3.fill_all();
    C3.fill_all();
    C3.at(2, 30)[1] = std::numeric_limits<R>::infinity();
    C3.at(33, 5)[1] = -std::numeric_limits<R>::infinity();
    rank_update<P>(true, herm, CblasUpper, CblasNoTrans, n, K, {1, 0}, A3, two ? &B3 : nullptr, {0.5, 0}, C3);
    rank_update<P>(true, herm, CblasLower, CblasTrans, n, K, {1, 0}, A3, two ? &B3 : nullptr, {0.5, 0}, C3);
    EXPECT_TRUE(std::isfinite(C3.at(2, 30)[0]));
    EXPECT_TRUE(std::isinf(C3.at(2, 30)[1]));
    EXPECT_TRUE(std::isfinite(C3.at(33, 5)[0]));
    EXPECT_TRUE(std::isinf(C3.at(33, 5)[1]));
  }

  mat<P> e(0, 0, 0);
  rank_update<P>(true, herm, CblasUpper, CblasNoTrans, 0, K, {1, 0}, e, two ? &e : nullptr, {0, 0}, e);
  EXPECT_TRUE(e.buf.guards_intact());
}

TEST(RankUpdates, QuickReturnsAndScaling) {
  rank_special<S>(false, false);
  rank_special<D>(false, true);
  rank_special<Cc>(true, false);
  rank_special<Z>(true, true);
  rank_special<Z>(false, false);
}

}  // namespace
