// test_standard_level3_symm.cpp: ?symm and ?hemm through CBLAS (both layouts) and the Fortran
// interface, against the reference on random shapes crossing the engine's blocks, every side and
// triangle, padded leading dimensions with guards, the unread triangle of A holding NaN (and a
// Hermitian diagonal a nonzero imaginary part, which must be ignored); beta = 0 over NaN in C,
// alpha = 0 over NaN in A and B; a table of bad calls, each reported as the reference reports it
// and touching nothing.
#include "level3_testing.hpp"

namespace {

using namespace stdtest;

template <class P>
using R_t = typename P::real;

// One call of ours (mine) or the reference's. layout 0: the interface's own.
template <class P, bool Herm>
void call_symm(bool mine, iface f, int layout, char side, char uplo, blas_int m, blas_int n,
               const scalar_pair<P> &al, const R_t<P> *a, blas_int lda, const R_t<P> *b, blas_int ldb,
               const scalar_pair<P> &be, R_t<P> *c, blas_int ldc) {
  using R = R_t<P>;
  const std::string name = routine_name<P>(f, Herm ? "hemm" : "symm");
  if (layout == 0) layout = layout_of(f);
  if (f == iface::fortran) {
    using fn = void (*)(const char *, const char *, const blas_int *, const blas_int *, const void *,
                        const R *, const blas_int *, const R *, const blas_int *, const void *, R *,
                        const blas_int *, std::size_t, std::size_t);
    lookup<fn>(mine, name)(&side, &uplo, &m, &n, al.v, a, &lda, b, &ldb, be.v, c, &ldc, 1, 1);
  } else if constexpr (P::complex) {
    using fn = void (*)(int, int, int, blas_int, blas_int, const void *, const void *, blas_int, const void *,
                        blas_int, const void *, void *, blas_int);
    lookup<fn>(mine, name)(layout, cblas_side(side), cblas_uplo(uplo), m, n, al.v, a, lda, b, ldb, be.v, c,
                           ldc);
  } else {
    using fn = void (*)(int, int, int, blas_int, blas_int, R, const R *, blas_int, const R *, blas_int, R,
                        R *, blas_int);
    lookup<fn>(mine, name)(layout, cblas_side(side), cblas_uplo(uplo), m, n, al.v[0], a, lda, b, ldb, be.v[0],
                           c, ldc);
  }
}

template <class P, bool Herm>
void compare_symm(iface f, char side, char uplo, blas_int m, blas_int n, int alpha_kind, int beta_kind) {
  using R = R_t<P>;
  const bool row = row_major(f);
  const blas_int ka = side == 'L' ? m : n;
  dense<P> a(ka, ka, row, pad()), b(m, n, row, pad()), c(m, n, row, pad());
  const scalar_pair<P> alpha = alpha_of<P>(alpha_kind), beta = beta_of<P>(beta_kind);
  // The triangle A's option does not name is never read: NaN there must not reach C.
  for (blas_int i = 0; i < ka; ++i)
    for (blas_int j = 0; j < ka; ++j)
      if (uplo == 'U' ? i > j : i < j) {
        a.re(i, j) = NAN;
        if (P::complex) a.im(i, j) = NAN;
      }
  if (is_zero(alpha)) {
    a.fill_nan();
    b.fill_nan();
  }
  if (is_zero(beta)) c.fill_nan();
  const dense<P> before = c;
  dense<P> c_ref = c;
  clear_reports();
  const char fs = fortran_case(f, side), fu = fortran_case(f, uplo);
  call_symm<P, Herm>(true, f, 0, fs, fu, m, n, alpha, a.data(), a.ld, b.data(), b.ld, beta, c.data(), c.ld);
  EXPECT_TRUE(reports().empty());
  call_symm<P, Herm>(false, f, 0, fs, fu, m, n, alpha, a.data(), a.ld, b.data(), b.ld, beta, c_ref.data(),
                     c_ref.ld);
  const R tol = R(4) * R(ka + 2) * P::eps * R(P::complex ? 4 : 1);
  EXPECT_TRUE(matches(c, c_ref, before, tol, [](blas_int, blas_int) { return true; }))
      << iface_name(f) << " side=" << side << " uplo=" << uplo << " m=" << m << " n=" << n
      << " alpha=" << alpha.v[0] << " beta=" << beta.v[0];
  EXPECT_TRUE(a.buf.guards_intact() && b.buf.guards_intact());
}

template <class P, bool Herm>
void random_symm() {
  int rep = 0;
  for (iface f : all_ifaces)
    for (char side : {'L', 'R'})
      for (char uplo : {'U', 'L'})
        for (int r = 0; r < shape_reps; ++r, ++rep) {
          blas_int m, n;
          random_shape(r, m, n);
          compare_symm<P, Herm>(f, side, uplo, m, n, rep % 3, (rep / 3 + rep) % 3);
        }
}

template <class P>
class StandardSymm : public ::testing::Test {};
using Precisions = ::testing::Types<S, D, C, Z>;
TYPED_TEST_SUITE(StandardSymm, Precisions);

TYPED_TEST(StandardSymm, SymmMatchesReference) { random_symm<TypeParam, false>(); }

TEST(StandardHemm, MatchesReference) {
  random_symm<C, true>();
  random_symm<Z, true>();
}

// beta = 0 assigns over NaN and infinity in C (neither survives): with a product, as the
// reference (which assigns too) computes it; with alpha = 0, zero exactly with A and B (all NaN)
// unread. The padding keeps its bits. Shapes from the small products' path to the engine's
// blocks, every side and triangle.
struct beta_zero_case {
  blas_int m, n;
  int alpha_kind;  // alpha_of: 0 one, 1 zero, 2 general
};
constexpr beta_zero_case beta_zero_cases[] = {{6, 5, 0},   {6, 5, 1},     {1, 9, 2},
                                              {70, 40, 2}, {150, 130, 1}, {140, 150, 2}};

template <class P, bool Herm>
void beta_zero() {
  using R = R_t<P>;
  for (iface f : all_ifaces)
    for (char side : {'L', 'R'})
      for (char uplo : {'U', 'L'})
        for (const beta_zero_case &t : beta_zero_cases) {
          const bool row = row_major(f);
          const blas_int m = t.m, n = t.n, ka = side == 'L' ? m : n;
          dense<P> a(ka, ka, row, 1), b(m, n, row, 0), c(m, n, row, 2);
          const scalar_pair<P> alpha = alpha_of<P>(t.alpha_kind);
          const bool no_product = is_zero(alpha);
          if (no_product) {
            a.fill_nan();
            b.fill_nan();
          }
          for (std::size_t q = 0; q < c.buf.size(); ++q)
            c.buf[q] = q % 2 ? std::numeric_limits<R>::infinity() : NAN;
          const dense<P> before = c;
          dense<P> c_ref = c;
          call_symm<P, Herm>(true, f, 0, side, uplo, m, n, alpha, a.data(), a.ld, b.data(), b.ld,
                             beta_of<P>(1), c.data(), c.ld);
          call_symm<P, Herm>(false, f, 0, side, uplo, m, n, alpha, a.data(), a.ld, b.data(), b.ld,
                             beta_of<P>(1), c_ref.data(), c_ref.ld);
          const std::string what = std::string(Herm ? "hemm " : "symm ") + iface_name(f) + " side=" + side +
                                   " uplo=" + uplo + " m=" + std::to_string(m) + " n=" + std::to_string(n) +
                                   " alpha kind " + std::to_string(t.alpha_kind);
          const R tol = R(4) * R(ka + 2) * P::eps * R(P::complex ? 4 : 1);
          ASSERT_TRUE(matches(c, c_ref, before, tol, [](blas_int, blas_int) { return true; })) << what;
          for (blas_int i = 0; i < m; ++i)
            for (blas_int j = 0; j < n; ++j)
              for (int part = 0; part < P::w; ++part) {
                const R v = c.buf[c.at(i, j) + part];
                ASSERT_TRUE(std::isfinite(v)) << what << " at " << i << "," << j;
                if (no_product) {
                  ASSERT_TRUE(same_bits(v, R(0))) << what << " at " << i << "," << j;
                }
              }
          ASSERT_TRUE(a.buf.guards_intact() && b.buf.guards_intact()) << what;
        }
}
TYPED_TEST(StandardSymm, BetaZeroAssignsAndAlphaZeroReadsNothing) {
  beta_zero<TypeParam, false>();
  if constexpr (TypeParam::complex) beta_zero<TypeParam, true>();
}

// A bad call: reported once, with the number the reference reports (checked against the
// reference itself in a child process), and nothing written.
struct bad_symm {
  const char *what;
  iface f;
  int layout;  // 0: the interface's own
  char side, uplo;
  blas_int m, n, lda, ldb, ldc;
  long long number;  // as the caller counts
};

template <class P, bool Herm>
void check_bad_symm(const bad_symm &t) {
  using R = R_t<P>;
  const std::string op = Herm ? "hemm" : "symm";
  std::vector<R> a(64 * P::w), b(64 * P::w), c(64 * P::w);
  for (std::size_t i = 0; i < c.size(); ++i) a[i] = b[i] = c[i] = R(i);
  const scalar_pair<P> one = alpha_of<P>(0), zero = beta_of<P>(1);
  expect_reported_as_reference<R>(t.what, t.f, routine_name<P>(t.f, op), op, t.number, c, [&](bool mine) {
    call_symm<P, Herm>(mine, t.f, t.layout, t.side, t.uplo, t.m, t.n, one, a.data(), t.lda, b.data(), t.ldb,
                       zero, c.data(), t.ldc);
  });
}

constexpr iface FC = iface::fortran, CC = iface::cblas_col, CR = iface::cblas_row;
const bad_symm bad_symm_calls[] = {
    {"side", FC, 0, 'X', 'U', 2, 2, 2, 2, 2, 1},
    {"uplo", FC, 0, 'L', 'X', 2, 2, 2, 2, 2, 2},
    {"m", FC, 0, 'L', 'U', -1, 2, 2, 2, 2, 3},
    {"n", FC, 0, 'L', 'U', 2, -1, 2, 2, 2, 4},
    {"lda left", FC, 0, 'L', 'U', 3, 2, 2, 3, 3, 7},
    {"lda right", FC, 0, 'R', 'U', 2, 3, 2, 2, 2, 7},
    {"ldb", FC, 0, 'L', 'L', 3, 2, 3, 2, 3, 9},
    {"ldc", FC, 0, 'R', 'L', 3, 2, 2, 3, 2, 12},
    {"side before m", FC, 0, 'X', 'U', -1, 2, 2, 2, 2, 1},
    {"layout", CC, 7, 'L', 'U', 2, 2, 2, 2, 2, 1},
    {"side col", CC, 0, 'X', 'U', 2, 2, 2, 2, 2, 2},
    {"uplo col", CC, 0, 'L', 'X', 2, 2, 2, 2, 2, 3},
    {"m col", CC, 0, 'L', 'U', -1, 2, 2, 2, 2, 4},
    {"n col", CC, 0, 'L', 'U', 2, -1, 2, 2, 2, 5},
    {"lda col", CC, 0, 'L', 'U', 3, 2, 2, 3, 3, 8},
    {"ldb col", CC, 0, 'R', 'U', 3, 2, 2, 2, 3, 10},
    {"ldc col", CC, 0, 'L', 'U', 3, 2, 3, 3, 2, 13},
    {"side row", CR, 0, 'X', 'U', 2, 2, 2, 2, 2, 2},
    {"uplo row", CR, 0, 'R', 'X', 2, 2, 2, 2, 2, 3},
    // Row-major: the column-major routine sees M and N exchanged and checks its M (our N)
    // first; the numbers are mapped back to the caller's positions.
    {"m row", CR, 0, 'L', 'U', -1, 2, 2, 2, 2, 4},
    {"n row", CR, 0, 'L', 'U', 2, -1, 2, 2, 2, 5},
    {"both row", CR, 0, 'L', 'U', -1, -1, 2, 2, 2, 5},
    {"lda row left", CR, 0, 'L', 'U', 3, 2, 2, 2, 2, 8},
    {"lda row right", CR, 0, 'R', 'L', 2, 3, 2, 3, 3, 8},
    {"ldb row", CR, 0, 'L', 'U', 2, 3, 2, 2, 3, 10},
    {"ldc row", CR, 0, 'L', 'U', 2, 3, 2, 3, 2, 13},
};

TEST(StandardSymmChecks, ReportsAsTheReference) {
  for (const bad_symm &t : bad_symm_calls) {
    check_bad_symm<D, false>(t);
    check_bad_symm<Z, true>(t);
  }
}

}  // namespace

namespace {

// The reference's quick returns read and write nothing: null operands survive them, and
// nothing is reported.
template <class P, bool Herm>
void quick_returns() {
  for (iface f : all_ifaces) {
    clear_reports();
    call_symm<P, Herm>(true, f, 0, 'L', 'U', 0, 3, alpha_of<P>(2), nullptr, 3, nullptr, 3, beta_of<P>(2),
                       nullptr, 3);
    call_symm<P, Herm>(true, f, 0, 'R', 'L', 3, 0, alpha_of<P>(2), nullptr, 3, nullptr, 3, beta_of<P>(2),
                       nullptr, 3);
    call_symm<P, Herm>(true, f, 0, 'L', 'L', 3, 3, alpha_of<P>(1), nullptr, 3, nullptr, 3, beta_of<P>(0),
                       nullptr, 3);
    EXPECT_TRUE(reports().empty()) << iface_name(f);
  }
}
TEST(StandardSymmChecks, QuickReturnsTouchNothing) {
  quick_returns<D, false>();
  quick_returns<C, false>();
  quick_returns<Z, true>();
}

}  // namespace
