// test_standard_gemm.cpp: ?gemm through CBLAS (both layouts) and the Fortran interface, against
// the reference on random shapes that cross the engine's tile and block sizes, every pair of
// transpose options, padded leading dimensions with guards; beta = 0 assigning zero; the
// argument checks in the reference's order, each reported once and touching nothing.
#include <algorithm>
#include <limits>
#include <string>

#include "standard_testing.hpp"

namespace {

using namespace stdtest;

template <class P>
using R_t = typename P::real;

// Our CBLAS entry point and the reference's, by precision.
template <class P>
const char *cblas_name() {
  if constexpr (P::complex) {
    return sizeof(R_t<P>) == 4 ? "cblas_cgemm" : "cblas_zgemm";
  } else {
    return sizeof(R_t<P>) == 4 ? "cblas_sgemm" : "cblas_dgemm";
  }
}

template <class P>
void ours_cblas(CBLAS_LAYOUT l, CBLAS_TRANSPOSE ta, CBLAS_TRANSPOSE tb, blas_int m, blas_int n, blas_int k,
                const R_t<P> *al, const R_t<P> *a, blas_int lda, const R_t<P> *b, blas_int ldb,
                const R_t<P> *be, R_t<P> *c, blas_int ldc) {
  if constexpr (std::is_same_v<P, S>) cblas_sgemm(l, ta, tb, m, n, k, *al, a, lda, b, ldb, *be, c, ldc);
  if constexpr (std::is_same_v<P, D>) cblas_dgemm(l, ta, tb, m, n, k, *al, a, lda, b, ldb, *be, c, ldc);
  if constexpr (std::is_same_v<P, C>) cblas_cgemm(l, ta, tb, m, n, k, al, a, lda, b, ldb, be, c, ldc);
  if constexpr (std::is_same_v<P, Z>) cblas_zgemm(l, ta, tb, m, n, k, al, a, lda, b, ldb, be, c, ldc);
}

template <class P>
void reference_cblas(CBLAS_LAYOUT l, CBLAS_TRANSPOSE ta, CBLAS_TRANSPOSE tb, blas_int m, blas_int n,
                     blas_int k, const R_t<P> *al, const R_t<P> *a, blas_int lda, const R_t<P> *b,
                     blas_int ldb, const R_t<P> *be, R_t<P> *c, blas_int ldc) {
  using R = R_t<P>;
  if constexpr (P::complex) {
    using fn = void (*)(int, int, int, blas_int, blas_int, blas_int, const void *, const void *, blas_int,
                        const void *, blas_int, const void *, void *, blas_int);
    reference<fn>(cblas_name<P>(), ilp64)(l, ta, tb, m, n, k, al, a, lda, b, ldb, be, c, ldc);
  } else {
    using fn = void (*)(int, int, int, blas_int, blas_int, blas_int, R, const R *, blas_int, const R *,
                        blas_int, R, R *, blas_int);
    reference<fn>(cblas_name<P>(), ilp64)(l, ta, tb, m, n, k, *al, a, lda, b, ldb, *be, c, ldc);
  }
}

// One product through CBLAS in the given layout, ours against the reference. The tolerance
// allows each element of C a different order of its k products.
template <class P>
void compare(CBLAS_LAYOUT layout, CBLAS_TRANSPOSE ta, CBLAS_TRANSPOSE tb, blas_int m, blas_int n, blas_int k,
             R_t<P> alpha_re, R_t<P> beta_re) {
  using R = R_t<P>;
  const bool row = layout == CblasRowMajor;
  // op(A) is m x k: A stored rows x cols in the layout's order.
  const bool a_t = ta != CblasNoTrans, b_t = tb != CblasNoTrans;
  const blas_int ar = a_t ? k : m, ac = a_t ? m : k, br = b_t ? n : k, bc = b_t ? k : n;
  // Stored as "lines" of length ld: columns (col-major) or rows (row-major).
  const auto lines = [&](blas_int r, blas_int c) { return row ? r : c; };
  const auto len = [&](blas_int r, blas_int c) { return row ? c : r; };
  const blas_int lda = std::max<blas_int>(1, len(ar, ac)) + uniform_int(0, 3);
  const blas_int ldb = std::max<blas_int>(1, len(br, bc)) + uniform_int(0, 3);
  const blas_int ldc = std::max<blas_int>(1, len(m, n)) + uniform_int(0, 3);
  guarded<R> a(std::size_t(lda) * lines(ar, ac) * P::w), b(std::size_t(ldb) * lines(br, bc) * P::w);
  guarded<R> c(std::size_t(ldc) * lines(m, n) * P::w), c_ref(c.size());
  a.fill_random();
  b.fill_random();
  c.fill_random();
  std::copy(c.data(), c.data() + c.size(), c_ref.data());
  const R alpha[2] = {alpha_re, P::complex ? R(0.25) : R(0)},
          beta[2] = {beta_re, P::complex ? R(-0.5) : R(0)};
  ours_cblas<P>(layout, ta, tb, m, n, k, alpha, a.data(), lda, b.data(), ldb, beta, c.data(), ldc);
  reference_cblas<P>(layout, ta, tb, m, n, k, alpha, a.data(), lda, b.data(), ldb, beta, c_ref.data(), ldc);
  const R tol = R(4) * R(k + 2) * P::eps * R(P::complex ? 4 : 1);
  EXPECT_TRUE(near_all(c.data(), c_ref.data(), c.size(), tol))
      << (row ? "row" : "col") << " ta=" << ta << " tb=" << tb << " m=" << m << " n=" << n << " k=" << k
      << " alpha=" << alpha_re << " beta=" << beta_re;
  EXPECT_TRUE(a.guards_intact() && b.guards_intact() && c.guards_intact());
}

template <class P>
class StandardGemm : public ::testing::Test {};
using Precisions = ::testing::Types<S, D, C, Z>;
TYPED_TEST_SUITE(StandardGemm, Precisions);

TYPED_TEST(StandardGemm, MatchesReferenceOnRandomShapes) {
  using P = TypeParam;
  const CBLAS_TRANSPOSE ops[] = {CblasNoTrans, CblasTrans, CblasConjTrans};
  for (CBLAS_LAYOUT layout : {CblasColMajor, CblasRowMajor})
    for (CBLAS_TRANSPOSE ta : ops)
      for (CBLAS_TRANSPOSE tb : ops)
        for (int rep = 0; rep < 6; ++rep) {
          const blas_int m = uniform_int(0, rep < 4 ? 20 : 90), n = uniform_int(0, rep < 4 ? 20 : 90),
                         k = uniform_int(0, rep < 4 ? 20 : 300);
          const R_t<P> alphas[] = {1, 0, R_t<P>(-0.75)}, betas[] = {1, 0, R_t<P>(0.5)};
          compare<P>(layout, ta, tb, m, n, k, alphas[rep % 3], betas[(rep / 3 + rep) % 3]);
        }
}

// beta = 0 assigns zero: a NaN or an infinity in C does not survive, with or without a product.
TYPED_TEST(StandardGemm, BetaZeroOverwritesNaN) {
  using P = TypeParam;
  using R = R_t<P>;
  for (R alpha_re : {R(1), R(0)}) {
    const blas_int m = 5, n = 3, k = 4;
    matrix<P> a(m, k, m), b(k, n, k), c(m, n, m);
    for (std::size_t i = 0; i < c.buf.size(); ++i)
      c.buf[i] = i % 2 ? std::numeric_limits<R>::infinity() : NAN;
    const R alpha[2] = {alpha_re, 0}, beta[2] = {0, 0};
    ours_cblas<P>(CblasColMajor, CblasNoTrans, CblasNoTrans, m, n, k, alpha, a.data(), m, b.data(), k, beta,
                  c.data(), m);
    for (std::size_t i = 0; i < c.buf.size(); ++i) {
      ASSERT_TRUE(std::isfinite(c.buf[i])) << i;
      if (alpha_re == 0) {
        ASSERT_TRUE(same_bits(c.buf[i], R(0))) << i;
      }
    }
  }
}

// Within one block of the depth (the engine's shortest is 192), and where no product takes the
// engine's unfused fallback loop (products of at most 8^3 multiply-adds that the register-tile
// path declines), an element of C has the same bits whatever the shape of the product it lies in: LAPACK
// computes the same update on blocks of different shapes (its eigenvalue paths with and without vectors, for
// one) and compares the results, which ill-conditioned problems amplify.
TEST(StandardGemmShapes, AnElementDoesNotDependOnTheShape) {
  constexpr blas_int k = 100, big = 300;
  std::vector<double> a(std::size_t(big) * k * 2), b(std::size_t(k) * big * 2), c(std::size_t(big) * big * 2);
  for (auto &x : a) x = uniform<double>();
  for (auto &x : b) x = uniform<double>();
  double first_d = 0, first_z[2] = {0, 0};
  const double one[2] = {1, 0}, zero[2] = {0, 0};
  for (blas_int n : {1, 2, 3, 5, 8, 13, 16, 33, 64, 100, 250}) {
    cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, n, n, k, 1.0, a.data(), big, b.data(), k, 0.0,
                c.data(), n);
    if (n == 1) first_d = c[0];
    EXPECT_TRUE(same_bits(first_d, c[0])) << "dgemm " << n;
    cblas_zgemm(CblasColMajor, CblasNoTrans, CblasConjTrans, n, n, k, one, a.data(), big, b.data(), big, zero,
                c.data(), n);
    if (n == 1) first_z[0] = c[0], first_z[1] = c[1];
    EXPECT_TRUE(same_bits(first_z[0], c[0]) && same_bits(first_z[1], c[1])) << "zgemm " << n;
  }
}

// A failing check is reported once, with the routine's name and the parameter's number (CBLAS:
// counted with the layout, in the caller's positions whatever the layout), and touches nothing.
struct bad_call {
  const char *what;
  CBLAS_LAYOUT layout;
  int ta, tb;
  blas_int m, n, k, lda, ldb, ldc;
  long long cblas_info;  // as the caller counts (after the row-major mapping of exchanged arguments)
};
TEST(StandardGemmChecks, ReportsTheFirstFailingArgument) {
  const bad_call calls[] = {
      {"layout", CBLAS_LAYOUT(0), 111, 111, 2, 2, 2, 2, 2, 2, 1},
      {"transa", CblasColMajor, 99, 111, 2, 2, 2, 2, 2, 2, 2},
      {"transb", CblasColMajor, 111, 99, 2, 2, 2, 2, 2, 2, 3},
      {"transa row", CblasRowMajor, 99, 111, 2, 2, 2, 2, 2, 2, 2},
      {"m", CblasColMajor, 111, 111, -1, 2, 2, 2, 2, 2, 4},
      {"n", CblasColMajor, 111, 111, 2, -1, 2, 2, 2, 2, 5},
      {"k", CblasColMajor, 111, 111, 2, 2, -1, 2, 2, 2, 6},
      {"lda", CblasColMajor, 111, 111, 3, 2, 2, 2, 2, 3, 9},
      {"ldb", CblasColMajor, 111, 111, 2, 2, 3, 2, 2, 2, 11},
      {"ldc", CblasColMajor, 111, 111, 3, 2, 2, 3, 2, 2, 14},
      {"m before n", CblasColMajor, 111, 111, -1, -1, 2, 2, 2, 2, 4},
      // Row-major: the column-major routine sees N and M exchanged and checks its M (our N) first.
      {"m row", CblasRowMajor, 111, 111, -1, 2, 2, 2, 2, 2, 4},
      {"n row", CblasRowMajor, 111, 111, 2, -1, 2, 2, 2, 2, 5},
      {"both row", CblasRowMajor, 111, 111, -1, -1, 2, 2, 2, 2, 5},
      {"lda row", CblasRowMajor, 111, 111, 2, 2, 3, 2, 3, 2, 9},
      {"ldb row", CblasRowMajor, 111, 111, 2, 3, 2, 2, 2, 3, 11},
      {"ldc row", CblasRowMajor, 111, 111, 2, 3, 2, 2, 3, 2, 14},
  };
  for (const bad_call &t : calls) {
    double a[16], b[16], c[16];
    for (int i = 0; i < 16; ++i) a[i] = b[i] = c[i] = i;
    clear_reports();
    cblas_dgemm(t.layout, CBLAS_TRANSPOSE(t.ta), CBLAS_TRANSPOSE(t.tb), t.m, t.n, t.k, 1.0, a, t.lda, b,
                t.ldb, 0.0, c, t.ldc);
    ASSERT_EQ(reports().size(), 1u) << t.what;
    const report &r = reports()[0];
    EXPECT_TRUE(r.cblas) << t.what;
    EXPECT_EQ(r.routine, "cblas_dgemm") << t.what;
    // The reporter sees the routine's own numbering and RowMajorStrg; map as cblas_xerbla does.
    long long info = r.info;
    if (r.row_major && (info == 4 || info == 5))
      info = 9 - info;
    else if (r.row_major && (info == 9 || info == 11))
      info = 20 - info;
    EXPECT_EQ(info, t.cblas_info) << t.what;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(c[i], i) << t.what;
  }
}

extern "C" void dgemm_(const char *, const char *, const blas_int *, const blas_int *, const blas_int *,
                       const double *, const double *, const blas_int *, const double *, const blas_int *,
                       const double *, double *, const blas_int *, std::size_t, std::size_t);

TEST(StandardGemmChecks, FortranReportsThroughXerbla) {
  double a[16] = {}, b[16] = {}, c[16];
  for (int i = 0; i < 16; ++i) c[i] = i;
  const double one = 1, zero = 0;
  struct {
    const char *ta, *tb;
    blas_int m, n, k, lda, ldb, ldc;
    long long info;
  } calls[] = {{"X", "N", 2, 2, 2, 2, 2, 2, 1},  {"n", "q", 2, 2, 2, 2, 2, 2, 2},
               {"N", "N", -1, 2, 2, 2, 2, 2, 3}, {"t", "N", 2, 2, 3, 2, 3, 2, 8},
               {"N", "c", 2, 2, 2, 2, 1, 2, 10}, {"N", "N", 2, 2, 2, 2, 2, 1, 13}};
  for (const auto &t : calls) {
    clear_reports();
    dgemm_(t.ta, t.tb, &t.m, &t.n, &t.k, &one, a, &t.lda, b, &t.ldb, &zero, c, &t.ldc, 1, 1);
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_FALSE(reports()[0].cblas);
    EXPECT_EQ(reports()[0].routine, "DGEMM");
    EXPECT_EQ(reports()[0].info, t.info);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(c[i], i);
  }
  // Lower-case options are accepted, and a valid call reports nothing.
  clear_reports();
  const blas_int two = 2;
  dgemm_("t", "c", &two, &two, &two, &one, a, &two, b, &two, &zero, c, &two, 1, 1);
  EXPECT_TRUE(reports().empty());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(c[i], 0.0);
}

}  // namespace
