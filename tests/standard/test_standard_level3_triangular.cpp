// test_standard_level3_triangular.cpp: ?trmm and ?trsm through CBLAS (both layouts) and the
// Fortran interface, against the reference on random shapes crossing the engine's blocks and the
// drivers' leaf and in-place limits, every side, triangle, transposition and diagonal, padded
// leading dimensions with guards, the unread triangle of A (and a unit diagonal) holding NaN, the
// solves on well-conditioned triangles; alpha = 0 assigning B := 0 over NaN in A and B; a table
// of bad calls, each reported as the reference reports it and touching nothing.
#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

#include "level3_testing.hpp"

namespace {

using namespace stdtest;

template <class P>
using R_t = typename P::real;

inline const char *op_name(bool solve) { return solve ? "trsm" : "trmm"; }

// One call of ours (mine) or the reference's. layout 0: the interface's own.
template <class P, bool Solve>
void call_tri(bool mine, iface f, int layout, char side, char uplo, char trans, char diag, blas_int m,
              blas_int n, const scalar_pair<P> &al, const R_t<P> *a, blas_int lda, R_t<P> *b, blas_int ldb) {
  using R = R_t<P>;
  const std::string name = routine_name<P>(f, op_name(Solve));
  if (layout == 0) layout = layout_of(f);
  if (f == iface::fortran) {
    using fn = void (*)(const char *, const char *, const char *, const char *, const blas_int *,
                        const blas_int *, const void *, const R *, const blas_int *, R *, const blas_int *,
                        std::size_t, std::size_t, std::size_t, std::size_t);
    lookup<fn>(mine, name)(&side, &uplo, &trans, &diag, &m, &n, al.v, a, &lda, b, &ldb, 1, 1, 1, 1);
  } else if constexpr (P::complex) {
    using fn = void (*)(int, int, int, int, int, blas_int, blas_int, const void *, const void *, blas_int,
                        void *, blas_int);
    lookup<fn>(mine, name)(layout, cblas_side(side), cblas_uplo(uplo), cblas_trans(trans), cblas_diag(diag),
                           m, n, al.v, a, lda, b, ldb);
  } else {
    using fn = void (*)(int, int, int, int, int, blas_int, blas_int, R, const R *, blas_int, R *, blas_int);
    lookup<fn>(mine, name)(layout, cblas_side(side), cblas_uplo(uplo), cblas_trans(trans), cblas_diag(diag),
                           m, n, al.v[0], a, lda, b, ldb);
  }
}

template <class P, bool Solve>
void compare_tri(iface f, char side, char uplo, char trans, char diag, blas_int m, blas_int n,
                 int alpha_kind) {
  using R = R_t<P>;
  const bool row = row_major(f);
  const blas_int ka = side == 'L' ? m : n;
  dense<P> a(ka, ka, row, pad()), b(m, n, row, pad());
  const scalar_pair<P> alpha = alpha_of<P>(alpha_kind);
  // The other triangle, and a unit diagonal, are never read: NaN there. A solve's triangle is
  // well conditioned: a diagonal of magnitude 1 to 2 and small elements off it.
  for (blas_int i = 0; i < ka; ++i)
    for (blas_int j = 0; j < ka; ++j) {
      const bool stored = uplo == 'U' ? i <= j : i >= j;
      for (int part = 0; part < P::w; ++part) {
        R &v = a.buf[a.at(i, j) + part];
        if (!stored || (i == j && diag == 'U')) {
          v = NAN;
        } else if (i == j) {
          v = part == 0 ? (uniform_int(0, 1) ? R(1) : R(-1)) * uniform<R>(1, 2) : uniform<R>(R(-0.5), R(0.5));
        } else if (Solve) {
          v = uniform<R>() / R(ka);
        }
      }
    }
  if (is_zero(alpha)) {
    a.fill_nan();
    b.fill_nan();
  }
  const dense<P> before = b;
  dense<P> b_ref = b;
  clear_reports();
  const char fs = fortran_case(f, side), fu = fortran_case(f, uplo), ft = fortran_case(f, trans),
             fd = fortran_case(f, diag);
  call_tri<P, Solve>(true, f, 0, fs, fu, ft, fd, m, n, alpha, a.data(), a.ld, b.data(), b.ld);
  EXPECT_TRUE(reports().empty());
  call_tri<P, Solve>(false, f, 0, fs, fu, ft, fd, m, n, alpha, a.data(), a.ld, b_ref.data(), b_ref.ld);
  R scale = 1;
  if (Solve)
    for (std::size_t q = 0; q < b_ref.buf.size(); ++q) scale = std::max(scale, std::fabs(b_ref.buf[q]));
  const R tol = R(Solve ? 8 : 4) * R(ka + 2) * P::eps * R(P::complex ? 4 : 1) * scale;
  EXPECT_TRUE(matches(b, b_ref, before, tol, [](blas_int, blas_int) { return true; }))
      << iface_name(f) << " " << op_name(Solve) << " side=" << side << " uplo=" << uplo << " trans=" << trans
      << " diag=" << diag << " m=" << m << " n=" << n << " alpha=" << alpha.v[0];
  if (is_zero(alpha)) {
    for (blas_int i = 0; i < m; ++i)
      for (blas_int j = 0; j < n; ++j)
        for (int part = 0; part < P::w; ++part) EXPECT_TRUE(same_bits(b.buf[b.at(i, j) + part], R(0)));
  }
  EXPECT_TRUE(a.buf.guards_intact());
}

template <class P, bool Solve>
void random_tri() {
  int rep = 0;
  for (iface f : all_ifaces)
    for (char side : {'L', 'R'})
      for (char uplo : {'U', 'L'})
        for (char trans : {'N', 'T', 'C'})
          for (char diag : {'N', 'U'})
            for (int r = 0; r < shape_reps; ++r, ++rep) {
              blas_int m, n;
              random_shape(r, m, n);
              // alpha = 0 (B := 0) in one call of twelve.
              compare_tri<P, Solve>(f, side, uplo, trans, diag, m, n, rep % 12 == 5 ? 1 : rep % 2 ? 0 : 2);
            }
}

// Solves and products large enough to be cut into parts of the right-hand sides (one per
// thread, as many as the process's count gives), on widths no part size divides, every side,
// triangle and transposition, each interface in turn.
template <class P, bool Solve>
void triangular_in_parts() {
  int rep = 0;
  for (char side : {'L', 'R'})
    for (char uplo : {'U', 'L'})
      for (char trans : {'N', 'T', 'C'}) {
        const iface f = all_ifaces[rep % 3];
        // The order 203 or 245, the other side 245 or 203: order^2 / 2 * rhs above 4 * 2^20.
        compare_tri<P, Solve>(f, side, uplo, trans, rep % 2 ? 'U' : 'N', 203, 245, rep % 2 ? 0 : 2);
        ++rep;
      }
}

template <class P>
class StandardTriangular : public ::testing::Test {};
using Precisions = ::testing::Types<S, D, C, Z>;
TYPED_TEST_SUITE(StandardTriangular, Precisions);

TYPED_TEST(StandardTriangular, TrmmMatchesReference) { random_tri<TypeParam, false>(); }
TYPED_TEST(StandardTriangular, TrsmMatchesReference) { random_tri<TypeParam, true>(); }
TYPED_TEST(StandardTriangular, TrmmInPartsMatchesReference) { triangular_in_parts<TypeParam, false>(); }
TYPED_TEST(StandardTriangular, TrsmInPartsMatchesReference) { triangular_in_parts<TypeParam, true>(); }

struct bad_tri {
  const char *what;
  iface f;
  int layout;
  char side, uplo, trans, diag;
  blas_int m, n, lda, ldb;
  long long number;  // as the caller counts
};

// A bad call: reported once with the number the reference reports (checked against the
// reference itself in a child process), nothing written.
template <class P, bool Solve>
void check_bad_tri(const bad_tri &t) {
  using R = R_t<P>;
  std::vector<R> a(64 * P::w), b(64 * P::w);
  for (std::size_t i = 0; i < b.size(); ++i) a[i] = b[i] = R(i + 1);
  const scalar_pair<P> one = alpha_of<P>(0);
  expect_reported_as_reference<R>(t.what, t.f, routine_name<P>(t.f, op_name(Solve)), op_name(Solve), t.number,
                                  b, [&](bool mine) {
                                    call_tri<P, Solve>(mine, t.f, t.layout, t.side, t.uplo, t.trans, t.diag,
                                                       t.m, t.n, one, a.data(), t.lda, b.data(), t.ldb);
                                  });
}

constexpr iface FC = iface::fortran, CC = iface::cblas_col, CR = iface::cblas_row;
const bad_tri bad_tri_calls[] = {
    {"side", FC, 0, 'X', 'U', 'N', 'N', 2, 2, 2, 2, 1},
    {"uplo", FC, 0, 'L', 'X', 'N', 'N', 2, 2, 2, 2, 2},
    {"transa", FC, 0, 'L', 'U', 'X', 'N', 2, 2, 2, 2, 3},
    {"diag", FC, 0, 'L', 'U', 'N', 'X', 2, 2, 2, 2, 4},
    {"m", FC, 0, 'L', 'U', 'N', 'N', -1, 2, 2, 2, 5},
    {"n", FC, 0, 'L', 'U', 'N', 'N', 2, -1, 2, 2, 6},
    {"diag before m", FC, 0, 'L', 'U', 'N', 'X', -1, 2, 2, 2, 4},
    {"lda left", FC, 0, 'L', 'U', 'T', 'N', 3, 2, 2, 3, 9},
    {"lda right", FC, 0, 'R', 'L', 'C', 'U', 2, 3, 2, 2, 9},
    {"ldb", FC, 0, 'R', 'L', 'N', 'N', 3, 2, 2, 2, 11},
    {"layout", CC, 7, 'L', 'U', 'N', 'N', 2, 2, 2, 2, 1},
    {"side col", CC, 0, 'X', 'U', 'N', 'N', 2, 2, 2, 2, 2},
    {"uplo col", CC, 0, 'L', 'X', 'N', 'N', 2, 2, 2, 2, 3},
    {"transa col", CC, 0, 'L', 'U', 'X', 'N', 2, 2, 2, 2, 4},
    {"diag col", CC, 0, 'L', 'U', 'N', 'X', 2, 2, 2, 2, 5},
    {"m col", CC, 0, 'L', 'U', 'N', 'N', -1, 2, 2, 2, 6},
    {"n col", CC, 0, 'L', 'U', 'N', 'N', 2, -1, 2, 2, 7},
    {"lda col", CC, 0, 'L', 'U', 'N', 'N', 3, 2, 2, 3, 10},
    {"ldb col", CC, 0, 'L', 'U', 'N', 'N', 3, 2, 3, 2, 12},
    {"side row", CR, 0, 'X', 'U', 'N', 'N', 2, 2, 2, 2, 2},
    {"uplo row", CR, 0, 'L', 'X', 'N', 'N', 2, 2, 2, 2, 3},
    {"transa row", CR, 0, 'L', 'U', 'X', 'N', 2, 2, 2, 2, 4},
    {"diag row", CR, 0, 'R', 'U', 'N', 'X', 2, 2, 2, 2, 5},
    // Row-major: the column-major routine sees M and N exchanged and checks its M (our N)
    // first; the numbers are mapped back to the caller's positions.
    {"m row", CR, 0, 'L', 'U', 'N', 'N', -1, 2, 2, 2, 6},
    {"n row", CR, 0, 'L', 'U', 'N', 'N', 2, -1, 2, 2, 7},
    {"both row", CR, 0, 'L', 'U', 'N', 'N', -1, -1, 2, 2, 7},
    {"lda row left", CR, 0, 'L', 'U', 'N', 'N', 3, 2, 2, 2, 10},
    {"lda row right", CR, 0, 'R', 'L', 'T', 'N', 2, 3, 2, 3, 10},
    {"ldb row", CR, 0, 'L', 'U', 'N', 'N', 2, 3, 2, 2, 12},
};

TEST(StandardTriangularChecks, ReportsAsTheReference) {
  for (const bad_tri &t : bad_tri_calls) {
    check_bad_tri<D, false>(t);
    check_bad_tri<D, true>(t);
    check_bad_tri<C, false>(t);
    check_bad_tri<Z, true>(t);
  }
}

}  // namespace

namespace {

// The reference's quick returns (M = 0 or N = 0) read and write nothing: null operands survive
// them, and nothing is reported.
template <class P, bool Solve>
void quick_returns() {
  for (iface f : all_ifaces) {
    clear_reports();
    call_tri<P, Solve>(true, f, 0, 'L', 'U', 'N', 'N', 0, 3, alpha_of<P>(2), nullptr, 3, nullptr, 3);
    call_tri<P, Solve>(true, f, 0, 'R', 'L', 'C', 'U', 3, 0, alpha_of<P>(1), nullptr, 3, nullptr, 3);
    EXPECT_TRUE(reports().empty()) << iface_name(f) << " " << op_name(Solve);
  }
}
TEST(StandardTriangularChecks, QuickReturnsTouchNothing) {
  quick_returns<D, false>();
  quick_returns<D, true>();
  quick_returns<Z, false>();
  quick_returns<C, true>();
}

}  // namespace

namespace {

// ?trsm near the ends of the range: the well-conditioned triangle of the random solves
// multiplied by a complex factor of magnitude a (random phase: either part of a diagonal element
// can be the larger), or only its diagonal is, and B by the real b, so that the quotients are
// ordinary numbers while the squares of the diagonal's parts overflow or underflow. Shapes cover
// the direct substitution (few right-hand sides) and the inverted diagonal blocks with the
// engine's updates between them (many, order past the leaf). The reference divides by Smith's
// method; ours must match it within the bound of the random solves, relative to the solution.
struct trsm_scale {
  double a, b;
  bool diagonal_only;
};
template <class P>
std::vector<trsm_scale> trsm_scales() {
  if constexpr (sizeof(R_t<P>) == 4)
    return {
        {1e30, 1e30, false}, {1e-30, 1e-30, false}, {3e19, 1, false}, {1e-25, 1e5, false}, {1e30, 1, true}};
  return {{1e300, 1e300, false},
          {1e-300, 1e-300, false},
          {2e154, 1, false},
          {1e-290, 1e5, false},
          {1e300, 1, true}};
}

template <class P>
void compare_trsm_scaled(iface f, char side, char uplo, char trans, blas_int m, blas_int n, int alpha_kind,
                         const trsm_scale &sc) {
  using R = R_t<P>;
  const bool row = row_major(f);
  const blas_int ka = side == 'L' ? m : n;
  dense<P> a(ka, ka, row, pad()), b(m, n, row, pad());
  const scalar_pair<P> alpha = alpha_of<P>(alpha_kind);
  const R th = uniform<R>(R(0), R(6.2831853)), f_re = R(sc.a) * std::cos(th), f_im = R(sc.a) * std::sin(th);
  for (blas_int i = 0; i < ka; ++i)
    for (blas_int j = 0; j < ka; ++j) {
      R &re = a.re(i, j), &im = a.im(i, j);
      if (uplo == 'U' ? i > j : i < j) {
        re = im = NAN;
        continue;
      }
      if (i == j) {
        re = (uniform_int(0, 1) ? R(1) : R(-1)) * uniform<R>(1, 2);
        im = uniform<R>(R(-0.5), R(0.5));
      } else {
        re = uniform<R>() / R(ka);
        im = uniform<R>() / R(ka);
        if (sc.diagonal_only) continue;
      }
      const R r0 = re, i0 = im;
      re = r0 * f_re - i0 * f_im;
      im = r0 * f_im + i0 * f_re;
    }
  for (blas_int i = 0; i < m; ++i)
    for (blas_int j = 0; j < n; ++j) {
      b.re(i, j) *= R(sc.b);
      b.im(i, j) *= R(sc.b);
    }
  const dense<P> before = b;
  dense<P> b_ref = b;
  clear_reports();
  call_tri<P, true>(true, f, 0, side, uplo, trans, 'N', m, n, alpha, a.data(), a.ld, b.data(), b.ld);
  EXPECT_TRUE(reports().empty());
  call_tri<P, true>(false, f, 0, side, uplo, trans, 'N', m, n, alpha, a.data(), a.ld, b_ref.data(), b_ref.ld);
  R size = 0;
  for (blas_int i = 0; i < m; ++i)
    for (blas_int j = 0; j < n; ++j)
      size = std::max({size, std::fabs(b_ref.re(i, j)), std::fabs(b_ref.im(i, j))});
  std::ostringstream what;
  what << iface_name(f) << " side=" << side << " uplo=" << uplo << " trans=" << trans << " m=" << m
       << " n=" << n << " scales " << sc.a << " " << sc.b << (sc.diagonal_only ? " (diagonal)" : "");
  ASSERT_TRUE(std::isfinite(size) && size > 0) << what.str() << ": the reference's solution is " << size;
  const R tol = R(8) * R(ka + 2) * P::eps * R(4) * size;
  EXPECT_TRUE(matches(b, b_ref, before, tol, [](blas_int, blas_int) { return true; })) << what.str();
  EXPECT_TRUE(a.buf.guards_intact());
}

template <class P>
class StandardTrsmRange : public ::testing::Test {};
using ComplexPrecisions = ::testing::Types<C, Z>;
TYPED_TEST_SUITE(StandardTrsmRange, ComplexPrecisions);

TYPED_TEST(StandardTrsmRange, MatchesReferenceNearOverflowAndUnderflow) {
  using P = TypeParam;
  int rep = 0;
  for (const trsm_scale &sc : trsm_scales<P>())
    for (iface f : all_ifaces)
      for (char side : {'L', 'R'})
        for (char uplo : {'U', 'L'})
          for (char trans : {'N', 'T', 'C'})
            for (int r = 0; r < 2; ++r, ++rep) {
              // Small (direct substitution), then an order past the leaf with many right-hand sides.
              const blas_int order = r == 0 ? uniform_int(1, 20) : uniform_int(70, 90);
              const blas_int other = r == 0 ? uniform_int(1, 12) : uniform_int(33, 50);
              const blas_int m = side == 'L' ? order : other, n = side == 'L' ? other : order;
              compare_trsm_scaled<P>(f, side, uplo, trans, m, n, rep % 3 == 1 ? 2 : 0, sc);
            }
}

// A complex value for the exact quotients: parts of either sign with magnitudes spread over the
// whole range, sometimes a zero part of the divisor or parts of equal magnitude (Smith's branch
// on |re| < |im|); never zero.
template <class R>
void wide_value(R &re, R &im, bool divisor) {
  const int top = std::numeric_limits<R>::max_exponent10 - 1;
  auto part = [&] {
    return (uniform_int(0, 1) ? R(1) : R(-1)) * uniform<R>(1, 10) *
           std::pow(R(10), R(uniform_int(-top, top - 1)));
  };
  re = part();
  im = part();
  const int shape = uniform_int(0, 9);
  if (divisor && shape == 0) re = 0;
  if (divisor && shape == 1) im = 0;
  if (shape == 2) im = uniform_int(0, 1) ? re : -re;
}

// A left-side solve of order 1 with alpha = 1 is one quotient per column, which the reference
// forms by Smith's method as its compiler builds a complex division: ours must give its bits
// (B nonzero: the reference skips zero elements). Right-side solves are left out: there the
// reference multiplies by the reciprocal of the diagonal, and a row-major CBLAS call is one.
TYPED_TEST(StandardTrsmRange, OrderOneLeftIsTheReferenceQuotientBitForBit) {
  using P = TypeParam;
  for (int rep = 0; rep < 200; ++rep)
    for (iface f : {iface::fortran, iface::cblas_col})
      for (char trans : {'N', 'T', 'C'}) {
        const blas_int n = uniform_int(1, 8);
        dense<P> a(1, 1, false, 0), b(1, n, false, pad());
        wide_value(a.re(0, 0), a.im(0, 0), true);
        for (blas_int j = 0; j < n; ++j) wide_value(b.re(0, j), b.im(0, j), false);
        dense<P> b_ref = b;
        const char uplo = rep % 2 ? 'U' : 'L';
        call_tri<P, true>(true, f, 0, 'L', uplo, trans, 'N', 1, n, alpha_of<P>(0), a.data(), a.ld, b.data(),
                          b.ld);
        call_tri<P, true>(false, f, 0, 'L', uplo, trans, 'N', 1, n, alpha_of<P>(0), a.data(), a.ld,
                          b_ref.data(), b_ref.ld);
        for (std::size_t q = 0; q < b.buf.size(); ++q)
          ASSERT_TRUE(same_bits(b.buf[q], b_ref.buf[q]))
              << iface_name(f) << " trans " << trans << " real " << q << ": " << b.buf[q]
              << " vs the reference's " << b_ref.buf[q] << ", a = (" << a.re(0, 0) << ", " << a.im(0, 0)
              << ")";
      }
}

}  // namespace
