// test_level3_gemm.cpp: gemm in four precisions through the C interface: random shapes that
// cross the micro-tile and block sizes, every transpose selector, padded leading dimensions
// with guards, against the reference CBLAS (row-major); the scaling rules; the view checks.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "testing.hpp"

namespace {

using tarntest::guarded;

// ---- Per-precision plumbing: our raw gemm, the reference, and element access. ----
template <class R>
struct cx {
  R re, im;
};

template <class T>
struct prec;

template <>
struct prec<float> {
  using R = float;
  static constexpr int w = 1;
  static constexpr const char *ref_name = "cblas_sgemm";
  using ref_fn = void (*)(int, int, int, int, int, int, float, const float *, int, const float *, int, float,
                          float *, int);
  static void ours(CBLAS_TRANSPOSE ta, CBLAS_TRANSPOSE tb, size_t m, size_t n, size_t k, cx<R> al, const R *a,
                   int lda, const R *b, int ldb, cx<R> be, R *c, int ldc) {
    tarn_blas_raw_sgemm(ta, tb, m, n, k, al.re, a, lda, b, ldb, be.re, c, ldc);
  }
  static void ref(CBLAS_TRANSPOSE ta, CBLAS_TRANSPOSE tb, int m, int n, int k, cx<R> al, const R *a, int lda,
                  const R *b, int ldb, cx<R> be, R *c, int ldc) {
    tarntest::ref<ref_fn>(ref_name)(tarntest::RowMajor, ta, tb, m, n, k, al.re, a, lda, b, ldb, be.re, c,
                                    ldc);
  }
};
template <>
struct prec<double> {
  using R = double;
  static constexpr int w = 1;
  static constexpr const char *ref_name = "cblas_dgemm";
  using ref_fn = void (*)(int, int, int, int, int, int, double, const double *, int, const double *, int,
                          double, double *, int);
  static void ours(CBLAS_TRANSPOSE ta, CBLAS_TRANSPOSE tb, size_t m, size_t n, size_t k, cx<R> al, const R *a,
                   int lda, const R *b, int ldb, cx<R> be, R *c, int ldc) {
    tarn_blas_raw_dgemm(ta, tb, m, n, k, al.re, a, lda, b, ldb, be.re, c, ldc);
  }
  static void ref(CBLAS_TRANSPOSE ta, CBLAS_TRANSPOSE tb, int m, int n, int k, cx<R> al, const R *a, int lda,
                  const R *b, int ldb, cx<R> be, R *c, int ldc) {
    tarntest::ref<ref_fn>(ref_name)(tarntest::RowMajor, ta, tb, m, n, k, al.re, a, lda, b, ldb, be.re, c,
                                    ldc);
  }
};
template <class R, class S>
struct complex_prec {
  static constexpr int w = 2;
  using ref_fn = void (*)(int, int, int, int, int, int, const void *, const void *, int, const void *, int,
                          const void *, void *, int);
};
struct cf {};
struct zd {};
template <>
struct prec<cf> : complex_prec<float, tarn_cplx_c> {
  using R = float;
  static constexpr const char *ref_name = "cblas_cgemm";
  static void ours(CBLAS_TRANSPOSE ta, CBLAS_TRANSPOSE tb, size_t m, size_t n, size_t k, cx<R> al, const R *a,
                   int lda, const R *b, int ldb, cx<R> be, R *c, int ldc) {
    const tarn_cplx_c alpha{al.re, al.im}, beta{be.re, be.im};
    tarn_blas_raw_cgemm(ta, tb, m, n, k, &alpha, a, lda, b, ldb, &beta, c, ldc);
  }
  static void ref(CBLAS_TRANSPOSE ta, CBLAS_TRANSPOSE tb, int m, int n, int k, cx<R> al, const R *a, int lda,
                  const R *b, int ldb, cx<R> be, R *c, int ldc) {
    tarntest::ref<ref_fn>(ref_name)(tarntest::RowMajor, ta, tb, m, n, k, &al, a, lda, b, ldb, &be, c, ldc);
  }
};
template <>
struct prec<zd> : complex_prec<double, tarn_cplx_z> {
  using R = double;
  static constexpr const char *ref_name = "cblas_zgemm";
  static void ours(CBLAS_TRANSPOSE ta, CBLAS_TRANSPOSE tb, size_t m, size_t n, size_t k, cx<R> al, const R *a,
                   int lda, const R *b, int ldb, cx<R> be, R *c, int ldc) {
    const tarn_cplx_z alpha{al.re, al.im}, beta{be.re, be.im};
    tarn_blas_raw_zgemm(ta, tb, m, n, k, &alpha, a, lda, b, ldb, &beta, c, ldc);
  }
  static void ref(CBLAS_TRANSPOSE ta, CBLAS_TRANSPOSE tb, int m, int n, int k, cx<R> al, const R *a, int lda,
                  const R *b, int ldb, cx<R> be, R *c, int ldc) {
    tarntest::ref<ref_fn>(ref_name)(tarntest::RowMajor, ta, tb, m, n, k, &al, a, lda, b, ldb, &be, c, ldc);
  }
};

// A row-major matrix of r x c elements with ld >= c, inside a guarded buffer whose padding
// (the ld - c elements after each row) also holds the guard value.
template <class P>
struct matrix {
  using R = typename P::R;
  size_t rows, cols, ld;
  guarded<R> buf;
  matrix(size_t r, size_t c, size_t pad)
      : rows(r), cols(c), ld(std::max<size_t>(c + pad, 1)), buf(r * ld * P::w) {
    for (size_t i = 0; i < rows; ++i) {
      for (size_t j = 0; j < cols * P::w; ++j) buf[i * ld * P::w + j] = tarntest::uniform<R>();
    }
  }
  R *data() { return buf.data(); }
  R &at(size_t i, size_t j, int part = 0) { return buf[(i * ld + j) * P::w + part]; }
  // Every element outside the r x c part, margins included, still holds the guard.
  bool padding_intact() const {
    if (!buf.guards_intact()) return false;
    for (size_t i = 0; i < rows; ++i) {
      for (size_t j = cols * P::w; j < ld * P::w; ++j) {
        if (!tarntest::same_bits(buf.data()[i * ld * P::w + j], guarded<R>::guard_value())) return false;
      }
    }
    return true;
  }
};

const CBLAS_TRANSPOSE kTrans[] = {CblasNoTrans, CblasTrans, CblasConjTrans};

template <class T>
class Gemm : public ::testing::Test {};
using Precisions = ::testing::Types<float, double, cf, zd>;
TYPED_TEST_SUITE(Gemm, Precisions);

// Runs one product against the reference; the error bound is a few units of roundoff times
// the depth, relative to |alpha| sum |a||b| + |beta||c| per element.
template <class P>
void check_product(size_t m, size_t n, size_t k, CBLAS_TRANSPOSE ta, CBLAS_TRANSPOSE tb,
                   cx<typename P::R> alpha, cx<typename P::R> beta) {
  using R = typename P::R;
  const bool na = ta == CblasNoTrans, nb = tb == CblasNoTrans;
  matrix<P> A(na ? m : k, na ? k : m, size_t(tarntest::uniform_int(0, 3)));
  matrix<P> B(nb ? k : n, nb ? n : k, size_t(tarntest::uniform_int(0, 3)));
  matrix<P> C(m, n, size_t(tarntest::uniform_int(0, 3)));
  matrix<P> Cref = C;
  P::ours(ta, tb, m, n, k, alpha, A.data(), int(A.ld), B.data(), int(B.ld), beta, C.data(), int(C.ld));
  P::ref(ta, tb, int(m), int(n), int(k), alpha, A.data(), int(A.ld), B.data(), int(B.ld), beta, Cref.data(),
         int(Cref.ld));
  ASSERT_TRUE(C.padding_intact()) << "wrote outside C, m=" << m << " n=" << n << " k=" << k;
  const double eps = std::numeric_limits<R>::epsilon();
  const double amag = std::fabs(alpha.re) + std::fabs(alpha.im),
               bmag = std::fabs(beta.re) + std::fabs(beta.im);
  // sum_p |a_ip||b_pj| <= (sum_p |a_ip|) * max_p |b_pj| (|re| + |im| magnitudes): a bound in
  // O(m k + k n) rather than a second product.
  std::vector<double> row_sum(m, 0.0), col_max(n, 0.0);
  for (size_t i = 0; i < m; ++i) {
    for (size_t p = 0; p < k; ++p) {
      for (int part = 0; part < P::w; ++part)
        row_sum[i] += std::fabs(na ? A.at(i, p, part) : A.at(p, i, part));
    }
  }
  for (size_t p = 0; p < k; ++p) {
    for (size_t j = 0; j < n; ++j) {
      double mb = 0;
      for (int part = 0; part < P::w; ++part) mb += std::fabs(nb ? B.at(p, j, part) : B.at(j, p, part));
      col_max[j] = std::max(col_max[j], mb);
    }
  }
  for (size_t i = 0; i < m; ++i) {
    for (size_t j = 0; j < n; ++j) {
      double mc = 0;
      for (int part = 0; part < P::w; ++part) mc += std::fabs(Cref.at(i, j, part));
      const double bound =
          4 * eps * double(k + 3) * (amag * row_sum[i] * col_max[j] + bmag * (mc + 2)) + 1e-30;
      for (int part = 0; part < P::w; ++part) {
        const double got = C.at(i, j, part), want = Cref.at(i, j, part);
        ASSERT_LE(std::fabs(got - want), bound)
            << "m=" << m << " n=" << n << " k=" << k << " ta=" << ta << " tb=" << tb << " at (" << i << ","
            << j << ") part " << part;
      }
    }
  }
}

// Shapes around the tile sizes (MR up to 8, NR up to 48) and the block sizes (kc 256/384,
// nc 192..512, mc 960..2048), kept small in the other dimensions so the reference stays cheap;
// products up to 128^3 multiply-adds with op(B) untransposed take the unpacked path, the last
// two shapes are just above it.
struct shape {
  size_t m, n, k;
};
const shape kShapes[] = {
    {1, 1, 1},     {2, 3, 4},     {3, 5, 7},     {4, 4, 33},      {5, 9, 17},    {7, 11, 23},   {8, 24, 8},
    {9, 25, 10},   {6, 8, 12},    {13, 47, 29},  {17, 49, 31},    {12, 16, 64},  {23, 13, 3},   {31, 97, 11},
    {8, 48, 1},    {64, 64, 64},  {3, 7, 257},   {5, 6, 385},     {4, 5, 513},   {9, 193, 6},   {7, 385, 5},
    {3, 481, 9},   {2, 513, 4},   {961, 5, 6},   {1025, 3, 4},    {2049, 2, 3},  {33, 77, 300}, {100, 3, 100},
    {3, 100, 100}, {1, 200, 200}, {200, 1, 200}, {140, 150, 100}, {50, 500, 90},
};

TYPED_TEST(Gemm, MatchesReferenceForEveryTransposeAndShape) {
  using P = prec<TypeParam>;
  using R = typename P::R;
  for (const shape &s : kShapes) {
    for (CBLAS_TRANSPOSE ta : kTrans) {
      for (CBLAS_TRANSPOSE tb : kTrans) {
        // The largest shapes are there for the paths of an untransposed op(B); a transposed
        // one is always packed, which the smaller shapes cover.
        if (s.m * s.n * s.k > 500000 && tb != CblasNoTrans) continue;
        const cx<R> alpha{tarntest::uniform<R>(0.5, 2), P::w == 2 ? tarntest::uniform<R>() : R(0)};
        const cx<R> beta{tarntest::uniform<R>(), P::w == 2 ? tarntest::uniform<R>() : R(0)};
        check_product<P>(s.m, s.n, s.k, ta, tb, alpha, beta);
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
  }
}

TYPED_TEST(Gemm, SpecialScalarsMatchReference) {
  using P = prec<TypeParam>;
  using R = typename P::R;
  const cx<R> scalars[] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {R(0.5), R(-2)}};
  for (const cx<R> &alpha : scalars) {
    for (const cx<R> &beta : scalars) {
      if (P::w == 1 && (alpha.im != 0 || beta.im != 0)) continue;
      check_product<P>(19, 53, 37, CblasNoTrans, CblasConjTrans, alpha, beta);
      check_product<P>(1, 9, 1, CblasTrans, CblasNoTrans, alpha, beta);
    }
  }
}

// A selector other than NoTrans, Trans and ConjTrans is a plain transpose.
TYPED_TEST(Gemm, UnknownSelectorIsPlainTranspose) {
  using P = prec<TypeParam>;
  using R = typename P::R;
  matrix<P> A(5, 6, 1), B(7, 5, 2), C1(6, 7, 0);
  matrix<P> C2 = C1;
  const cx<R> alpha{1, P::w == 2 ? R(0.5) : R(0)}, beta{R(0.25), 0};
  P::ours(CBLAS_TRANSPOSE(0), CBLAS_TRANSPOSE(114), 6, 7, 5, alpha, A.data(), int(A.ld), B.data(), int(B.ld),
          beta, C1.data(), int(C1.ld));
  P::ours(CblasTrans, CblasTrans, 6, 7, 5, alpha, A.data(), int(A.ld), B.data(), int(B.ld), beta, C2.data(),
          int(C2.ld));
  for (size_t i = 0; i < C1.buf.size(); ++i) EXPECT_TRUE(tarntest::same_bits(C1.buf[i], C2.buf[i])) << i;
}

// beta multiplies: beta = 0 keeps a NaN of C (large enough to take the blocked path too).
TYPED_TEST(Gemm, BetaZeroMultipliesNaN) {
  using P = prec<TypeParam>;
  using R = typename P::R;
  for (size_t n : {size_t(3), size_t(70)}) {
    matrix<P> A(n, n, 0), B(n, n, 0), C(n, n, 1);
    for (size_t i = 0; i < n; ++i) {
      for (size_t j = 0; j < n; ++j) C.at(i, j) = std::numeric_limits<R>::quiet_NaN();
    }
    P::ours(CblasNoTrans, CblasNoTrans, n, n, n, {1, 0}, A.data(), int(A.ld), B.data(), int(B.ld), {0, 0},
            C.data(), int(C.ld));
    for (size_t i = 0; i < n; ++i) {
      for (size_t j = 0; j < n; ++j) ASSERT_TRUE(std::isnan(C.at(i, j))) << i << "," << j;
    }
    EXPECT_TRUE(C.padding_intact());
  }
}

// alpha = 0 or K = 0 leaves exactly beta * C, and A and B are not read (they hold NaN);
// alpha = 0 with beta = 1, and M = 0 or N = 0, touch nothing at all.
TYPED_TEST(Gemm, NoProductLeavesOnlyBetaScaling) {
  using P = prec<TypeParam>;
  using R = typename P::R;
  const R nan = std::numeric_limits<R>::quiet_NaN();
  struct scaling_case {
    cx<R> alpha;
    size_t k;
    cx<R> beta;
  };
  const scaling_case cases[] = {{{0, 0}, 20, {1, 0}},
                                {{0, 0}, 20, {2, 0}},
                                {{1, 0}, 0, {1, 0}},
                                {{2, 0}, 0, {R(-0.5), P::w == 2 ? R(1) : R(0)}},
                                {{0, 0}, 0, {0, 0}}};
  for (const scaling_case &sc : cases) {
    matrix<P> A(30, 20, 1), B(20, 40, 1), C(30, 40, 1);
    for (size_t i = 0; i < A.buf.size(); ++i) A.buf[i] = nan;
    for (size_t i = 0; i < B.buf.size(); ++i) B.buf[i] = nan;
    matrix<P> before = C;
    P::ours(CblasNoTrans, CblasNoTrans, 30, 40, sc.k, sc.alpha, A.data(), int(A.ld), B.data(), int(B.ld),
            sc.beta, C.data(), int(C.ld));
    for (size_t i = 0; i < 30; ++i) {
      for (size_t j = 0; j < 40; ++j) {
        R want[2];
        if (P::w == 1) {
          want[0] = sc.beta.re * before.at(i, j);
        } else {
          const R cr = before.at(i, j, 0), ci = before.at(i, j, 1);
          want[0] = sc.beta.re * cr - sc.beta.im * ci;
          want[1] = sc.beta.re * ci + sc.beta.im * cr;
        }
        for (int part = 0; part < P::w; ++part)
          ASSERT_TRUE(tarntest::same_bits(C.at(i, j, part), want[part]));
      }
    }
    EXPECT_TRUE(C.padding_intact());
  }
  // M = 0 or N = 0: nothing is read, not even the scalars (complex ones come by pointer).
  R c = 7;
  P::ours(CblasNoTrans, CblasNoTrans, 0, 5, 5, {1, 0}, nullptr, 5, nullptr, 5, {0, 0}, nullptr, 5);
  P::ours(CblasTrans, CblasNoTrans, 5, 0, 5, {1, 0}, nullptr, 5, nullptr, 5, {0, 0}, nullptr, 5);
  EXPECT_EQ(c, 7);
}

TEST(GemmRaw, ComplexScalarsAreNotReadWhenNothingIsComputed) {
  tarn_blas_raw_zgemm(CblasNoTrans, CblasNoTrans, 0, 4, 4, nullptr, nullptr, 4, nullptr, 4, nullptr, nullptr,
                      4);
  tarn_blas_raw_cgemm(CblasNoTrans, CblasNoTrans, 4, 0, 4, nullptr, nullptr, 4, nullptr, 4, nullptr, nullptr,
                      4);
  SUCCEED();
}

// ---- View level ----
struct view_case {
  CBLAS_TRANSPOSE ta, tb;
  size_t k;
  size_t ar, ac, br, bc, cr, cc;
  int failing_check;  // 0: passes; 1..4: the check that fails
};
const view_case kViewCases[] = {
    {CblasNoTrans, CblasNoTrans, 3, 2, 3, 3, 4, 2, 4, 0},
    {CblasTrans, CblasNoTrans, 3, 3, 2, 3, 4, 2, 4, 0},      // A^T is 2 x 3
    {CblasNoTrans, CblasConjTrans, 3, 2, 3, 4, 3, 2, 4, 0},  // B^H is 3 x 4
    {CblasTrans, CblasTrans, 3, 3, 2, 4, 3, 2, 4, 0},
    {CblasNoTrans, CblasNoTrans, 3, 2, 3, 2, 4, 2, 4, 1},  // op(B).rows != op(A).cols
    {CblasTrans, CblasNoTrans, 3, 2, 3, 3, 4, 2, 4, 1},    // stored shapes conform, op(A) does not
    {CblasNoTrans, CblasNoTrans, 3, 2, 3, 3, 4, 3, 4, 2},  // C.rows
    {CblasNoTrans, CblasNoTrans, 3, 2, 3, 3, 4, 2, 5, 3},  // C.cols
    {CblasNoTrans, CblasTrans, 3, 2, 3, 4, 3, 2, 3, 3},    // op(B) is 3 x 4, C 2 x 3
    {CblasNoTrans, CblasNoTrans, 4, 2, 3, 3, 4, 2, 4, 4},  // K
    {CblasTrans, CblasTrans, 2, 3, 2, 4, 3, 2, 4, 4},      // conforming transposed shapes, K wrong
    {CblasNoTrans, CblasNoTrans, 0, 0, 0, 0, 0, 0, 0, 0},
};

TEST(GemmViews, ChecksShapesOfTheProductInOrder) {
  int lines[5] = {0, 0, 0, 0, 0};
  for (const view_case &vc : kViewCases) {
    for (int prec_index = 0; prec_index < 4; ++prec_index) {
      std::vector<double> a(vc.ar * vc.ac * 2 + 1, 0.5), b(vc.br * vc.bc * 2 + 1, 0.25);
      std::vector<double> c(vc.cr * vc.cc * 2 + 1, 3.0);
      std::vector<float> af(a.begin(), a.end()), bf(b.begin(), b.end()), cf_(c.begin(), c.end());
      const std::vector<double> c0 = c;
      const std::vector<float> cf0 = cf_;
      tarntest::clear_reports();
      int rc = -1;
      if (prec_index == 0) {
        tarn_mat_s A{vc.ar, vc.ac, vc.ac, af.data()}, B{vc.br, vc.bc, vc.bc, bf.data()},
            C{vc.cr, vc.cc, vc.cc, cf_.data()};
        rc = tarn_blas_sgemm(vc.ta, vc.tb, vc.k, 1.0f, &A, &B, 2.0f, &C);
      } else if (prec_index == 1) {
        tarn_mat_d A{vc.ar, vc.ac, vc.ac, a.data()}, B{vc.br, vc.bc, vc.bc, b.data()},
            C{vc.cr, vc.cc, vc.cc, c.data()};
        rc = tarn_blas_dgemm(vc.ta, vc.tb, vc.k, 1.0, &A, &B, 2.0, &C);
      } else if (prec_index == 2) {
        const tarn_cplx_c one{1, 0}, two{2, 0};
        tarn_mat_c A{vc.ar, vc.ac, vc.ac, af.data()}, B{vc.br, vc.bc, vc.bc, bf.data()},
            C{vc.cr, vc.cc, vc.cc, cf_.data()};
        rc = tarn_blas_cgemm(vc.ta, vc.tb, vc.k, &one, &A, &B, &two, &C);
      } else {
        const tarn_cplx_z one{1, 0}, two{2, 0};
        tarn_mat_z A{vc.ar, vc.ac, vc.ac, a.data()}, B{vc.br, vc.bc, vc.bc, b.data()},
            C{vc.cr, vc.cc, vc.cc, c.data()};
        rc = tarn_blas_zgemm(vc.ta, vc.tb, vc.k, &one, &A, &B, &two, &C);
      }
      const auto &reports = tarntest::reports();
      if (vc.failing_check == 0) {
        EXPECT_EQ(rc, 0);
        EXPECT_TRUE(reports.empty());
        // The product ran: every element of C changed (2*3 + k*0.125*w... is never 3).
        if (vc.cr * vc.cc > 0) {
          if (prec_index % 2 == 0) {
            EXPECT_NE(cf_[0], cf0[0]);
          } else {
            EXPECT_NE(c[0], c0[0]);
          }
        }
        continue;
      }
      EXPECT_EQ(rc, 19);
      ASSERT_EQ(reports.size(), 1u);
      EXPECT_EQ(reports[0].code, 19);
      EXPECT_EQ(reports[0].reason, "invalid length");
      EXPECT_EQ(reports[0].file, "blas/blas");
      // Each check has its own line, the same for all precisions.
      int &line = lines[vc.failing_check];
      if (line == 0) line = reports[0].line;
      EXPECT_EQ(reports[0].line, line);
      EXPECT_EQ(c, c0);
      EXPECT_EQ(cf_, cf0);
    }
  }
  for (int i = 1; i <= 4; ++i) {
    EXPECT_NE(lines[i], 0);
    for (int j = 1; j < i; ++j) EXPECT_NE(lines[i], lines[j]);
  }
}

// The view-level call computes what the raw call computes, with M, N from C and the caller's K.
TEST(GemmViews, ComputesTheRawProduct) {
  matrix<prec<zd>> A(4, 3, 2), B(5, 4, 1), C(3, 5, 3);
  matrix<prec<zd>> C2 = C;
  const tarn_cplx_z alpha{0.5, -1}, beta{2, 0.25};
  tarn_mat_z a{4, 3, A.ld, A.data()}, b{5, 4, B.ld, B.data()}, c{3, 5, C.ld, C.data()};
  tarntest::clear_reports();
  EXPECT_EQ(tarn_blas_zgemm(CblasConjTrans, CblasTrans, 4, &alpha, &a, &b, &beta, &c), 0);
  tarn_blas_raw_zgemm(CblasConjTrans, CblasTrans, 3, 5, 4, &alpha, A.data(), int(A.ld), B.data(), int(B.ld),
                      &beta, C2.data(), int(C2.ld));
  for (size_t i = 0; i < C.buf.size(); ++i) EXPECT_TRUE(tarntest::same_bits(C.buf[i], C2.buf[i]));
  EXPECT_TRUE(tarntest::reports().empty());
}

}  // namespace
