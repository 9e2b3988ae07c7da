// whitebox_small_gemm.cpp: the small-product path of the GEMM engine on every ISA this machine
// runs: the hook takes every shape it should (and no larger one), and the products agree with a
// plain evaluation for every transposition and conjugation of both operands, C stored by rows,
// by columns or with two general strides, triangular regions of C, symmetric, Hermitian and
// triangular operands, and the engine's scalar rules (beta multiplies a NaN, alpha = 0 leaves
// beta * C); no element outside the shapes is read (NaN around and between) or written.
#include <cmath>
#include <limits>
#include <vector>

#include "cpu.hpp"
#include "gemm/small_gemm.hpp"
#include "gemm/ukernel.hpp"
#include "gemm_engine.hpp"
#include "testing.hpp"

namespace {

using tarn::cdouble;
using tarn::cfloat;
using tarn::cplx;
using tarn::real_t;
namespace tg = tarn::gemm;

constexpr tarn::isa kIsas[] = {tarn::isa::portable, tarn::isa::avx2, tarn::isa::avx512};

template <class T>
constexpr std::ptrdiff_t W = tarn::is_complex_v<T> ? 2 : 1;

using zd = cplx<double>;
zd mul(zd a, zd b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
zd add(zd a, zd b) { return {a.re + b.re, a.im + b.im}; }
double mag(zd v) { return std::fabs(v.re) + std::fabs(v.im); }

template <class T>
T make(zd v) {
  if constexpr (tarn::is_complex_v<T>) {
    return T{real_t<T>(v.re), real_t<T>(v.im)};
  } else {
    return T(v.re);
  }
}

// A matrix in a NaN-filled buffer with strides rs, cs (elements; positive), NaN between the
// elements and around them.
template <class T>
struct mat {
  using R = real_t<T>;
  std::size_t rows, cols;
  std::ptrdiff_t rs, cs;
  tarntest::guarded<R> buf;
  mat(std::size_t r, std::size_t c, std::ptrdiff_t rs_, std::ptrdiff_t cs_)
      : rows(r),
        cols(c),
        rs(rs_),
        cs(cs_),
        buf(std::size_t((std::ptrdiff_t(r) * rs_ + std::ptrdiff_t(c) * cs_ + 1) * W<T>)) {
    for (std::size_t i = 0; i < r; ++i)
      for (std::size_t j = 0; j < c; ++j)
        set(i, j, {tarntest::uniform<double>(), tarn::is_complex_v<T> ? tarntest::uniform<double>() : 0});
  }
  R *at(std::size_t i, std::size_t j) {
    return buf.data() + (std::ptrdiff_t(i) * rs + std::ptrdiff_t(j) * cs) * W<T>;
  }
  zd get(std::size_t i, std::size_t j) {
    const R *p = at(i, j);
    return {double(p[0]), W<T> == 2 ? double(p[1]) : 0.0};
  }
  void set(std::size_t i, std::size_t j, zd v) {
    R *p = at(i, j);
    p[0] = R(v.re);
    if (W<T> == 2) p[1] = R(v.im);
  }
  void poison(std::size_t i, std::size_t j) {
    R *p = at(i, j);
    for (int q = 0; q < int(W<T>); ++q) p[q] = buf.guard_value();
  }
};

enum class layout { rows, columns, general };
enum class form { plain, trans, conj_trans };

struct shape {
  std::size_t m, n, k;
};
// Around every tile size (rows 1..8, 3..4 vectors of 4..16 lanes), the even splits, the
// largest products the path takes, a thin op(B) deeper than a copied panel, and both sides of
// the limits of C^T computed for two transposed operands (from 8 x 8; not into the tall
// tiles).
const shape kShapes[] = {{1, 1, 1},     {2, 3, 4},    {5, 7, 3},    {8, 8, 8},     {9, 17, 5},
                         {13, 25, 31},  {24, 24, 24}, {33, 49, 17}, {3, 64, 2},    {64, 3, 64},
                         {7, 1, 128},   {1, 96, 9},   {96, 96, 96}, {40, 128, 20}, {17, 33, 65},
                         {3, 200, 250}, {40, 2, 200}, {8, 40, 11},  {12, 12, 7},   {7, 9, 6}};

template <class T>
void run_case(tarn::isa which, shape s, form fa, form fb, layout lc, tg::region reg, zd alpha, zd beta) {
  SCOPED_TRACE(::testing::Message() << "isa " << tarn::isa_name(which) << " " << s.m << "x" << s.n << "x"
                                    << s.k << " A " << int(fa) << " B " << int(fb) << " C " << int(lc)
                                    << " region " << int(reg));
  const bool cplx_t = tarn::is_complex_v<T>;
  // op(A) is m x k: stored k x m when transposed.
  const bool ta = fa != form::plain, tb = fb != form::plain;
  mat<T> A(ta ? s.k : s.m, ta ? s.m : s.k, std::ptrdiff_t(ta ? s.m : s.k) + 2, 1);
  mat<T> B(tb ? s.n : s.k, tb ? s.k : s.n, std::ptrdiff_t(tb ? s.k : s.n) + 1, 1);
  const std::ptrdiff_t ldc = std::ptrdiff_t(lc == layout::columns ? s.m : s.n) + 3;
  mat<T> C = lc == layout::rows      ? mat<T>(s.m, s.n, ldc, 1)
             : lc == layout::columns ? mat<T>(s.m, s.n, 1, ldc)
                                     : mat<T>(s.m, s.n, 2 * std::ptrdiff_t(s.n) + 1, 2);
  std::vector<zd> c0(s.m * s.n);
  for (std::size_t i = 0; i < s.m; ++i)
    for (std::size_t j = 0; j < s.n; ++j) c0[i * s.n + j] = C.get(i, j);
  const tg::operand<T> a{A.buf.data(), ta ? 1 : A.rs, ta ? A.rs : 1, cplx_t && fa == form::conj_trans};
  const tg::operand<T> b{B.buf.data(), tb ? 1 : B.rs, tb ? B.rs : 1, cplx_t && fb == form::conj_trans};
  const tg::ukernel<T> &ker = tg::kernels_for(which).template get<T>();
  // The transposition of a C stored by columns is the engine's; the hook sees rows.
  bool taken;
  if (lc == layout::columns) {
    taken = tg::small_product<T>(ker, s.n, s.m, s.k, make<T>(alpha), tg::transposed(b), tg::transposed(a),
                                 make<T>(beta), C.buf.data(), C.cs, C.rs, tg::transposed(reg));
  } else {
    taken = tg::small_product<T>(ker, s.m, s.n, s.k, make<T>(alpha), a, b, make<T>(beta), C.buf.data(), C.rs,
                                 C.cs, reg);
  }
  // The hook reads op(B) in place when its rows are contiguous (for C by columns that is op(A)
  // transposed), up to sides of 256 and 192^3 multiply-adds; copied, up to 128 and 128^3.
  const bool in_place = lc == layout::columns ? ta : !tb;
  const std::size_t side = in_place ? 256 : 128, most = in_place ? 192 * 192 * 192 : 128 * 128 * 128;
  const bool expected = s.m <= side && s.n <= side && s.k <= side && s.m * s.n * s.k <= most;
  ASSERT_EQ(taken, expected);
  if (!taken) return;
  const double eps = std::numeric_limits<real_t<T>>::epsilon();
  for (std::size_t i = 0; i < s.m; ++i) {
    for (std::size_t j = 0; j < s.n; ++j) {
      const zd old = c0[i * s.n + j], got = C.get(i, j);
      const bool inside = reg == tg::region::full || (reg == tg::region::upper ? i <= j : i >= j);
      if (!inside) {
        ASSERT_TRUE(tarntest::same_bits(got.re, old.re) && tarntest::same_bits(got.im, old.im))
            << i << "," << j;
        continue;
      }
      zd sum{0, 0};
      double bound = 0;
      for (std::size_t p = 0; p < s.k; ++p) {
        zd x = ta ? A.get(p, i) : A.get(i, p), y = tb ? B.get(j, p) : B.get(p, j);
        if (fa == form::conj_trans) x.im = -x.im;
        if (fb == form::conj_trans) y.im = -y.im;
        sum = add(sum, mul(x, y));
        bound += mag(x) * mag(y);
      }
      const zd want = add(mul(alpha, sum), mul(beta, old));
      const double tol = 4 * eps * double(s.k + 4) * (mag(alpha) * bound + mag(beta) * mag(old));
      ASSERT_LE(std::fabs(got.re - want.re), tol) << i << "," << j;
      ASSERT_LE(std::fabs(got.im - want.im), tol) << i << "," << j;
    }
  }
  ASSERT_TRUE(A.buf.guards_intact() && B.buf.guards_intact() && C.buf.guards_intact());
  // The padding between C's elements kept its guard value too.
  const std::size_t reals = C.buf.size();
  std::vector<bool> element(reals, false);
  for (std::size_t i = 0; i < s.m; ++i)
    for (std::size_t j = 0; j < s.n; ++j)
      for (int q = 0; q < int(W<T>); ++q)
        element[std::size_t(C.at(i, j) - C.buf.data()) + std::size_t(q)] = true;
  for (std::size_t r = 0; r < reals; ++r)
    if (!element[r]) {
      ASSERT_TRUE(tarntest::same_bits(C.buf[r], C.buf.guard_value())) << "padding " << r;
    }
}

template <class T>
class SmallGemm : public ::testing::Test {};
using Types = ::testing::Types<float, double, cfloat, cdouble>;
TYPED_TEST_SUITE(SmallGemm, Types);

TYPED_TEST(SmallGemm, EveryFormLayoutAndRegionOnEveryIsa) {
  using T = TypeParam;
  const form forms[] = {form::plain, form::trans, form::conj_trans};
  int c = 0;
  for (tarn::isa which : kIsas) {
    if (which > tarn::detected_isa()) continue;
    for (const shape &s : kShapes) {
      for (form fa : forms) {
        for (form fb : forms) {
          if (!tarn::is_complex_v<T> && (fa == form::conj_trans || fb == form::conj_trans)) continue;
          ++c;
          const layout lc = layout(c % 3);
          const tg::region reg = c % 4 == 1   ? tg::region::upper
                                 : c % 4 == 3 ? tg::region::lower
                                              : tg::region::full;
          const zd alpha{tarntest::uniform<double>(0.5, 2),
                         tarn::is_complex_v<T> ? tarntest::uniform<double>() : 0};
          const zd beta =
              c % 5 == 0 ? zd{1, 0} : zd{tarntest::uniform<double>(), tarn::is_complex_v<T> ? 0.5 : 0};
          run_case<T>(which, s, fa, fb, lc, reg, alpha, beta);
          if (::testing::Test::HasFatalFailure()) return;
        }
      }
    }
  }
}

// Larger products, and deeper ones, are left to the packed path (the hook touches nothing).
TYPED_TEST(SmallGemm, LargerProductsAreLeftToThePackedPath) {
  using T = TypeParam;
  const tg::ukernel<T> &ker = tg::kernels_for(tarn::detected_isa()).template get<T>();
  real_t<T> dummy[2] = {0, 0};
  const tg::operand<T> x{dummy, 0, 0, false};
  // op(B) read in place (column stride 1), or copied (row stride 1).
  const tg::operand<T> rows{dummy, 0, 1, false}, cols{dummy, 1, 0, false};
  for (const shape &s : {shape{193, 193, 193}, shape{8, 8, 257}, shape{257, 2, 2}, shape{2, 257, 2}})
    EXPECT_FALSE(tg::small_product<T>(ker, s.m, s.n, s.k, tarn::one<T>(), x, rows, tarn::one<T>(), dummy, 0,
                                      0, tg::region::full));
  for (const shape &s : {shape{8, 8, 129}, shape{129, 2, 2}, shape{2, 129, 2}})
    EXPECT_FALSE(tg::small_product<T>(ker, s.m, s.n, s.k, tarn::one<T>(), x, cols, tarn::one<T>(), dummy, 0,
                                      0, tg::region::full));
  // A copy of a registry entry (the engine's tests shrink its blocks) is not a registry entry.
  tg::ukernel<T> copy = ker;
  EXPECT_FALSE(tg::small_product<T>(copy, 2, 2, 2, tarn::one<T>(), x, x, tarn::one<T>(), dummy, 0, 0,
                                    tg::region::full));
}

// Every element of a small product is one chain of multiply-adds in depth order, whatever tile
// family, orientation (a thin op(B) runs as C^T = op(B)^T op(A)^T), panel copy or layout of C
// the product takes: element (i, j) has the bits of the 1 x 1 x K product of row i of op(A) and
// column j of op(B) onto the same C(i, j), on every ISA and for every transposition.
TYPED_TEST(SmallGemm, ElementsDoNotDependOnTheShapeOfTheProduct) {
  using T = TypeParam;
  using R = real_t<T>;
  const bool cplx_t = tarn::is_complex_v<T>;
  const shape shapes[] = {{32, 2, 32},  {64, 3, 17}, {2, 32, 16}, {4, 70, 9}, {3, 64, 5}, {9, 40, 7},
                          {33, 2, 100}, {17, 1, 3},  {1, 50, 6},  {20, 6, 9}, {40, 12, 5}};
  const form forms[] = {form::plain, form::trans, form::conj_trans};
  int c = 0;
  for (tarn::isa which : kIsas) {
    if (which > tarn::detected_isa()) continue;
    tarn::scoped_isa force(which);
    for (const shape &sh : shapes) {
      for (form fa : forms) {
        for (form fb : forms) {
          if (!cplx_t && (fa == form::conj_trans || fb == form::conj_trans)) continue;
          const bool by_columns = ++c % 2 == 0;
          SCOPED_TRACE(::testing::Message()
                       << tarn::isa_name(which) << " " << sh.m << "x" << sh.n << "x" << sh.k << " A "
                       << int(fa) << " B " << int(fb) << " C by columns " << by_columns);
          const bool ta = fa != form::plain, tb = fb != form::plain;
          mat<T> A(ta ? sh.k : sh.m, ta ? sh.m : sh.k, std::ptrdiff_t(ta ? sh.m : sh.k) + 1, 1);
          mat<T> B(tb ? sh.n : sh.k, tb ? sh.k : sh.n, std::ptrdiff_t(tb ? sh.k : sh.n) + 2, 1);
          mat<T> C = by_columns ? mat<T>(sh.m, sh.n, 1, std::ptrdiff_t(sh.m) + 1)
                                : mat<T>(sh.m, sh.n, std::ptrdiff_t(sh.n) + 1, 1);
          // Rows of op(A) and columns of op(B) as operands: element (i, p) of op(A) at
          // a + i*ars + p*acs.
          const std::ptrdiff_t ars = ta ? 1 : A.rs, acs = ta ? A.rs : 1, brs = tb ? 1 : B.rs,
                               bcs = tb ? B.rs : 1;
          const T alpha = make<T>({0.875, cplx_t ? 0.25 : 0}), beta = make<T>({0.5, cplx_t ? -0.375 : 0});
          mat<T> C0 = C;
          tg::gemm<T>(sh.m, sh.n, sh.k, alpha, {A.buf.data(), ars, acs, fa == form::conj_trans},
                      {B.buf.data(), brs, bcs, fb == form::conj_trans}, beta, C.buf.data(), C.rs, C.cs);
          ASSERT_TRUE(C.buf.guards_intact());
          for (std::size_t i = 0; i < sh.m; i += 1 + sh.m / 5) {
            for (std::size_t j = 0; j < sh.n; j += 1 + sh.n / 5) {
              mat<T> one_c(1, 1, 1, 1);
              one_c.set(0, 0, C0.get(i, j));
              const R *a_row = A.buf.data() + std::ptrdiff_t(i) * ars * W<T>;
              const R *b_col = B.buf.data() + std::ptrdiff_t(j) * bcs * W<T>;
              tg::gemm<T>(1, 1, sh.k, alpha, {a_row, ars, acs, fa == form::conj_trans},
                          {b_col, brs, bcs, fb == form::conj_trans}, beta, one_c.buf.data(), 1, 1);
              for (int q = 0; q < int(W<T>); ++q)
                ASSERT_TRUE(tarntest::same_bits<R>(one_c.at(0, 0)[q], C.at(i, j)[q]))
                    << "(" << i << "," << j << ") part " << q;
            }
          }
        }
      }
    }
  }
}

// A real C of one or two columns stored whole (its rows one after another, as a plain
// m x n array) runs on the column tiles on AVX-512: element (i, j) still has the bits of the
// 1 x 1 x K product of row i of op(A) and column j of op(B) onto C(i, j), for every split of the
// rows into runs, depth edge and scalar rule (beta = 0 assigning: a NaN in C does not survive),
// and nothing outside C's elements is written.
TYPED_TEST(SmallGemm, ThinProductsWithCStoredWhole) {
  using T = TypeParam;
  using R = real_t<T>;
  if constexpr (!tarn::is_complex_v<T>) {
    const struct {
      std::size_t m, n, k;
      bool trans_b;
    } cases[] = {{16, 1, 1, false},  {17, 2, 9, false},   {24, 1, 8, true},     {32, 2, 32, false},
                 {33, 2, 17, false}, {40, 1, 5, false},   {64, 2, 16, true},    {65, 1, 33, false},
                 {100, 2, 7, false}, {129, 2, 64, false}, {200, 1, 250, false}, {47, 2, 1, false},
                 {128, 2, 3, true},  {256, 2, 3, false},  {96, 1, 31, false},   {250, 1, 15, false}};
    enum class rule { general, one, zero, zero_assigns };
    int c = 0;
    for (tarn::isa which : kIsas) {
      if (which > tarn::detected_isa()) continue;
      const tg::ukernel<T> &ker = tg::kernels_for(which).template get<T>();
      for (const auto &cs : cases) {
        const rule how = rule(c++ % 4);
        SCOPED_TRACE(::testing::Message() << tarn::isa_name(which) << " " << cs.m << "x" << cs.n << "x"
                                          << cs.k << " B transposed " << cs.trans_b << " rule " << int(how));
        // op(A) with a row stride past k; C exactly m x n (its row stride n).
        mat<T> A(cs.m, cs.k, std::ptrdiff_t(cs.k) + 3, 1);
        mat<T> B(cs.trans_b ? cs.n : cs.k, cs.trans_b ? cs.k : cs.n,
                 std::ptrdiff_t(cs.trans_b ? cs.k : cs.n) + 1, 1);
        mat<T> C(cs.m, cs.n, std::ptrdiff_t(cs.n), 1);
        if (how == rule::zero || how == rule::zero_assigns) C.poison(cs.m / 2, cs.n - 1);
        mat<T> C0 = C;
        const T alpha = make<T>({0.8125, 0});
        const T beta = how == rule::general ? make<T>({-0.625, 0})
                       : how == rule::one   ? tarn::one<T>()
                                            : tarn::zero<T>();
        const std::ptrdiff_t brs = cs.trans_b ? 1 : B.rs, bcs = cs.trans_b ? B.rs : 1;
        const tg::operand<T> a{A.buf.data(), A.rs, 1, false}, b{B.buf.data(), brs, bcs, false};
        ASSERT_TRUE(tg::small_product<T>(ker, cs.m, cs.n, cs.k, alpha, a, b, beta, C.buf.data(), C.rs, 1,
                                         tg::region::full, how == rule::zero_assigns));
        for (std::size_t i = 0; i < cs.m; ++i) {
          for (std::size_t j = 0; j < cs.n; ++j) {
            mat<T> one_c(1, 1, 1, 1);
            one_c.at(0, 0)[0] = C0.at(i, j)[0];
            const tg::operand<T> ai{A.at(i, 0), A.rs, 1, false},
                bj{B.buf.data() + std::ptrdiff_t(j) * bcs, brs, bcs, false};
            ASSERT_TRUE(tg::small_product<T>(ker, 1, 1, cs.k, alpha, ai, bj, beta, one_c.buf.data(), 1, 1,
                                             tg::region::full, how == rule::zero_assigns));
            ASSERT_TRUE(tarntest::same_bits<R>(one_c.at(0, 0)[0], C.at(i, j)[0]))
                << "(" << i << "," << j << ")";
            ASSERT_EQ(std::isnan(C.at(i, j)[0]), how == rule::zero && i == cs.m / 2 && j == cs.n - 1);
          }
        }
        // The buffer past C's last element kept its guard value, and so did the margins.
        for (std::size_t q = cs.m * cs.n; q < C.buf.size(); ++q)
          ASSERT_TRUE(tarntest::same_bits(C.buf[q], C.buf.guard_value())) << "past C " << q;
        ASSERT_TRUE(A.buf.guards_intact() && B.buf.guards_intact() && C.buf.guards_intact());
      }
    }
  }
}

// Products of at most 8^3 multiply-adds that the small-product kernels decline (op(B) deeper
// than they read in place or copy) take the micro-kernels as larger products do: element (0, 0)
// of a 1 x 1 x K product has the bits of element (0, 0) of a 6 x 5 x K product on the same
// first row of op(A) and column of op(B), on every ISA. (A plain unfused loop once took them.)
TYPED_TEST(SmallGemm, DeclinedTinyProductsMatchLargerOnes) {
  using T = TypeParam;
  using R = real_t<T>;
  const struct {
    std::size_t k;
    bool trans_b;
  } cases[] = {{300, false}, {512, false}, {129, true}, {500, true}};
  for (tarn::isa which : kIsas) {
    if (which > tarn::detected_isa()) continue;
    tarn::scoped_isa force(which);
    for (const auto &cs : cases) {
      SCOPED_TRACE(::testing::Message() << tarn::isa_name(which) << " k " << cs.k << " trans " << cs.trans_b);
      const std::size_t k = cs.k;
      mat<T> A(6, k, std::ptrdiff_t(k), 1);
      mat<T> B(cs.trans_b ? 5 : k, cs.trans_b ? k : 5, std::ptrdiff_t(cs.trans_b ? k : 5), 1);
      mat<T> C(6, 5, 5, 1), C1(1, 1, 1, 1);
      C1.set(0, 0, C.get(0, 0));
      const tg::operand<T> a{A.buf.data(), A.rs, 1, false};
      const tg::operand<T> b{B.buf.data(), cs.trans_b ? 1 : B.rs, cs.trans_b ? B.rs : 1, false};
      const T alpha = make<T>({0.75, 0.25}), beta = make<T>({0.5, -0.125});
      tg::gemm<T>(6, 5, k, alpha, a, b, beta, C.buf.data(), 5, 1);
      tg::gemm<T>(1, 1, k, alpha, a, b, beta, C1.buf.data(), 1, 1);
      for (int q = 0; q < int(W<T>); ++q)
        EXPECT_TRUE(tarntest::same_bits<R>(C1.at(0, 0)[q], C.at(0, 0)[q])) << "part " << q;
      EXPECT_TRUE(C1.buf.guards_intact());
    }
  }
}

// Symmetric / Hermitian A (one triangle stored, the other NaN, as the imaginary part of a
// Hermitian diagonal) and a unit triangular B (the other triangle and the diagonal NaN),
// through the engine on each ISA (the small path expands them on the stack).
TYPED_TEST(SmallGemm, StoredTrianglesThroughTheEngine) {
  using T = TypeParam;
  using R = real_t<T>;
  const bool cplx_t = tarn::is_complex_v<T>;
  for (tarn::isa which : kIsas) {
    if (which > tarn::detected_isa()) continue;
    tarn::scoped_isa force(which);
    for (std::size_t n : {1, 5, 17, 40}) {
      const std::size_t m = n + 3;
      for (bool upper : {false, true}) {
        SCOPED_TRACE(::testing::Message() << tarn::isa_name(which) << " n " << n << " upper " << upper);
        mat<T> S(n, n, std::ptrdiff_t(n) + 1, 1), U(n, n, std::ptrdiff_t(n) + 2, 1),
            C(n, m, std::ptrdiff_t(m), 1);
        std::vector<zd> sf(n * n), uf(n * n), c0(n * m);
        for (std::size_t i = 0; i < n; ++i) {
          for (std::size_t j = 0; j < n; ++j) {
            const bool st = upper ? i <= j : i >= j;
            zd v = st ? S.get(i, j) : S.get(j, i);
            if (!st && cplx_t) v.im = -v.im;
            if (i == j && cplx_t) v.im = 0;
            sf[i * n + j] = v;
            uf[i * n + j] = i == j ? zd{1, 0} : st ? U.get(i, j) : zd{0, 0};
          }
        }
        for (std::size_t i = 0; i < n; ++i) {
          for (std::size_t j = 0; j < n; ++j) {
            const bool st = upper ? i <= j : i >= j;
            if (!st || i == j) U.poison(i, j);
            if (!st) S.poison(i, j);
            if (i == j && cplx_t) S.at(i, i)[1] = S.buf.guard_value();
          }
        }
        for (std::size_t q = 0; q < n * m; ++q) c0[q] = C.get(q / m, q % m);
        tg::operand<T> a{S.buf.data(), S.rs, 1, false, upper ? tg::stored::upper : tg::stored::lower, cplx_t};
        tg::operand<T> b{U.buf.data(), U.rs, 1,   false, upper ? tg::stored::upper : tg::stored::lower,
                         false,        true, true};
        // C (n x n part) := S * U + C, then the rest of C untouched: C is n x m, N = n columns.
        tg::gemm<T>(n, n, n, tarn::one<T>(), a, b, tarn::one<T>(), C.buf.data(), C.rs, 1, tg::region::full);
        const double eps = std::numeric_limits<R>::epsilon();
        for (std::size_t i = 0; i < n; ++i) {
          for (std::size_t j = 0; j < m; ++j) {
            const zd got = C.get(i, j), old = c0[i * m + j];
            if (j >= n) {
              ASSERT_TRUE(tarntest::same_bits(got.re, old.re) && tarntest::same_bits(got.im, old.im));
              continue;
            }
            zd sum = old;
            double bound = mag(old);
            for (std::size_t p = 0; p < n; ++p) {
              sum = add(sum, mul(sf[i * n + p], uf[p * n + j]));
              bound += mag(sf[i * n + p]) * mag(uf[p * n + j]);
            }
            ASSERT_LE(std::fabs(got.re - sum.re), 4 * eps * double(n + 4) * bound) << i << "," << j;
            ASSERT_LE(std::fabs(got.im - sum.im), 4 * eps * double(n + 4) * bound) << i << "," << j;
          }
        }
      }
    }
  }
}

// beta = 0 multiplies (a NaN in C stays NaN), beta = 1 leaves C's bits before the update, and
// alpha = 0 or K = 0 leaves beta * C only (the engine's quick return).
TYPED_TEST(SmallGemm, ScalarRules) {
  using T = TypeParam;
  using R = real_t<T>;
  for (tarn::isa which : kIsas) {
    if (which > tarn::detected_isa()) continue;
    tarn::scoped_isa force(which);
    mat<T> A(4, 3, 3, 1), B(3, 5, 5, 1), C(4, 5, 5, 1);
    const R nan = std::numeric_limits<R>::quiet_NaN();
    C.at(2, 3)[0] = nan;
    const tg::operand<T> a{A.buf.data(), 3, 1, false}, b{B.buf.data(), 5, 1, false};
    tg::gemm<T>(4, 5, 3, tarn::one<T>(), a, b, tarn::zero<T>(), C.buf.data(), 5, 1, tg::region::full);
    EXPECT_TRUE(std::isnan(C.at(2, 3)[0]));
    EXPECT_FALSE(std::isnan(C.at(2, 2)[0]));
    const zd before = C.get(1, 1);
    tg::gemm<T>(4, 5, 3, tarn::zero<T>(), a, b, make<T>({2, 0}), C.buf.data(), 5, 1, tg::region::full);
    EXPECT_EQ(C.get(1, 1).re, 2 * before.re);
    EXPECT_TRUE(std::isnan(C.at(2, 3)[0]));
    EXPECT_TRUE(C.buf.guards_intact());
  }
}

}  // namespace
