// test_standard_level3_rank.cpp: the rank-k and rank-2k updates ?syrk, ?herk, ?syr2k, ?her2k
// through CBLAS (both layouts) and the Fortran interface, against the reference on random shapes
// crossing the engine's blocks, every triangle and transposition the interface accepts, padded
// leading dimensions with guards: the triangle of C outside Uplo and the padding keep their bits,
// a Hermitian diagonal ends real; beta = 0 over NaN and infinity in C (with alpha = 0 and k = 0
// too), alpha = 0 over NaN in A and B; a table of bad calls, each reported as the reference
// reports it and touching nothing, and which transpositions each routine rejects in each layout.
#include "level3_testing.hpp"

namespace {

using namespace stdtest;

template <class P>
using R_t = typename P::real;

enum class rk { syrk, herk, syr2k, her2k };
constexpr bool two_terms(rk k) { return k == rk::syr2k || k == rk::her2k; }
constexpr bool hermitian(rk k) { return k == rk::herk || k == rk::her2k; }
inline const char *op_name(rk k) {
  return k == rk::syrk ? "syrk" : k == rk::herk ? "herk" : k == rk::syr2k ? "syr2k" : "her2k";
}

// One call of ours (mine) or the reference's. layout 0: the interface's own. b and ldb are
// ignored by syrk and herk.
template <class P, rk K>
void call_rank(bool mine, iface f, int layout, char uplo, char trans, blas_int n, blas_int k,
               const scalar_pair<P> &al, const R_t<P> *a, blas_int lda, const R_t<P> *b, blas_int ldb,
               const scalar_pair<P> &be, R_t<P> *c, blas_int ldc) {
  using R = R_t<P>;
  const std::string name = routine_name<P>(f, op_name(K));
  if (layout == 0) layout = layout_of(f);
  const int u = cblas_uplo(uplo), t = cblas_trans(trans);
  if (f == iface::fortran) {
    if constexpr (two_terms(K)) {
      using fn = void (*)(const char *, const char *, const blas_int *, const blas_int *, const void *,
                          const R *, const blas_int *, const R *, const blas_int *, const void *, R *,
                          const blas_int *, std::size_t, std::size_t);
      lookup<fn>(mine, name)(&uplo, &trans, &n, &k, al.v, a, &lda, b, &ldb, be.v, c, &ldc, 1, 1);
    } else {
      using fn =
          void (*)(const char *, const char *, const blas_int *, const blas_int *, const void *, const R *,
                   const blas_int *, const void *, R *, const blas_int *, std::size_t, std::size_t);
      lookup<fn>(mine, name)(&uplo, &trans, &n, &k, al.v, a, &lda, be.v, c, &ldc, 1, 1);
    }
  } else if constexpr (!P::complex) {
    if constexpr (two_terms(K)) {
      using fn = void (*)(int, int, int, blas_int, blas_int, R, const R *, blas_int, const R *, blas_int, R,
                          R *, blas_int);
      lookup<fn>(mine, name)(layout, u, t, n, k, al.v[0], a, lda, b, ldb, be.v[0], c, ldc);
    } else {
      using fn = void (*)(int, int, int, blas_int, blas_int, R, const R *, blas_int, R, R *, blas_int);
      lookup<fn>(mine, name)(layout, u, t, n, k, al.v[0], a, lda, be.v[0], c, ldc);
    }
  } else if constexpr (K == rk::syrk) {
    using fn = void (*)(int, int, int, blas_int, blas_int, const void *, const void *, blas_int, const void *,
                        void *, blas_int);
    lookup<fn>(mine, name)(layout, u, t, n, k, al.v, a, lda, be.v, c, ldc);
  } else if constexpr (K == rk::herk) {
    using fn = void (*)(int, int, int, blas_int, blas_int, R, const void *, blas_int, R, void *, blas_int);
    lookup<fn>(mine, name)(layout, u, t, n, k, al.v[0], a, lda, be.v[0], c, ldc);
  } else if constexpr (K == rk::syr2k) {
    using fn = void (*)(int, int, int, blas_int, blas_int, const void *, const void *, blas_int, const void *,
                        blas_int, const void *, void *, blas_int);
    lookup<fn>(mine, name)(layout, u, t, n, k, al.v, a, lda, b, ldb, be.v, c, ldc);
  } else {
    using fn = void (*)(int, int, int, blas_int, blas_int, const void *, const void *, blas_int, const void *,
                        blas_int, R, void *, blas_int);
    lookup<fn>(mine, name)(layout, u, t, n, k, al.v, a, lda, b, ldb, be.v[0], c, ldc);
  }
}

// The transpositions a routine accepts besides 'N' through the column-major interfaces; through
// CBLAS row-major every one is accepted (the reference maps Trans and ConjTrans alike).
template <class P, rk K>
std::string transpositions(iface f) {
  if (row_major(f) || !P::complex) return "NTC";
  return hermitian(K) ? "NC" : "NT";
}

template <class P, rk K>
void compare_rank(iface f, char uplo, char trans, blas_int n, blas_int k, int alpha_kind, int beta_kind) {
  using R = R_t<P>;
  const bool row = row_major(f), notrans = trans == 'N';
  dense<P> a(notrans ? n : k, notrans ? k : n, row, pad()), b(notrans ? n : k, notrans ? k : n, row, pad()),
      c(n, n, row, pad());
  scalar_pair<P> alpha = alpha_of<P>(alpha_kind), beta = beta_of<P>(beta_kind);
  if (K == rk::herk) alpha.v[1] = 0;
  if (hermitian(K)) beta.v[1] = 0;
  if (is_zero(alpha)) {
    a.fill_nan();
    b.fill_nan();
  }
  if (is_zero(beta)) c.fill_nan();
  const dense<P> before = c;
  dense<P> c_ref = c;
  clear_reports();
  const char fu = fortran_case(f, uplo), ft = fortran_case(f, trans);
  call_rank<P, K>(true, f, 0, fu, ft, n, k, alpha, a.data(), a.ld, b.data(), b.ld, beta, c.data(), c.ld);
  EXPECT_TRUE(reports().empty());
  call_rank<P, K>(false, f, 0, fu, ft, n, k, alpha, a.data(), a.ld, b.data(), b.ld, beta, c_ref.data(),
                  c_ref.ld);
  const R tol = R(4) * R(k + 2) * P::eps * R(P::complex ? 4 : 1) * R(two_terms(K) ? 2 : 1);
  const auto in_triangle = [&](blas_int i, blas_int j) { return uplo == 'U' ? i <= j : i >= j; };
  EXPECT_TRUE(matches(c, c_ref, before, tol, in_triangle))
      << iface_name(f) << " " << op_name(K) << " uplo=" << uplo << " trans=" << trans << " n=" << n
      << " k=" << k << " alpha=" << alpha.v[0] << " beta=" << beta.v[0];
  // A Hermitian update that was not a quick return leaves a real diagonal.
  const bool quick = n == 0 || ((is_zero(alpha) || k == 0) && is_one(beta));
  if (hermitian(K) && !quick) {
    for (blas_int i = 0; i < n; ++i)
      EXPECT_TRUE(same_bits(c.im(i, i), R(0))) << iface_name(f) << " diag " << i;
  }
  EXPECT_TRUE(a.buf.guards_intact() && b.buf.guards_intact());
}

template <class P, rk K>
void random_rank() {
  int rep = 0;
  for (iface f : all_ifaces)
    for (char uplo : {'U', 'L'})
      for (char trans : transpositions<P, K>(f))
        for (int r = 0; r < shape_reps; ++r, ++rep) {
          blas_int n, k;
          random_shape(r, n, k);
          // The order of C stays moderate (the reference's work grows with n^2 k).
          if (r == 6) n = uniform_int(257, 280), k = uniform_int(1, 6);
          compare_rank<P, K>(f, uplo, trans, n, k, rep % 3, (rep / 3 + rep) % 3);
        }
}

template <class P>
class StandardRank : public ::testing::Test {};
using Precisions = ::testing::Types<S, D, C, Z>;
TYPED_TEST_SUITE(StandardRank, Precisions);

TYPED_TEST(StandardRank, SyrkMatchesReference) { random_rank<TypeParam, rk::syrk>(); }
TYPED_TEST(StandardRank, Syr2kMatchesReference) { random_rank<TypeParam, rk::syr2k>(); }
TEST(StandardHermitianRank, HerkMatchesReference) {
  random_rank<C, rk::herk>();
  random_rank<Z, rk::herk>();
}
TEST(StandardHermitianRank, Her2kMatchesReference) {
  random_rank<C, rk::her2k>();
  random_rank<Z, rk::her2k>();
}

// beta = 0 assigns on the Uplo triangle over NaN and infinity in C (neither survives): with a
// product, as the reference (which assigns too) computes it; with alpha = 0 or k = 0, zero
// exactly with A and B (all NaN) unread. The other triangle and the padding keep their bits, a
// Hermitian diagonal ends real. Orders from the small products' path to the engine's blocks.
struct beta_zero_case {
  blas_int n, k;
  int alpha_kind;  // alpha_of: 0 one, 1 zero, 2 general
};
constexpr beta_zero_case beta_zero_cases[] = {{7, 4, 0},  {7, 4, 1},   {7, 0, 2},   {70, 9, 2},
                                              {70, 9, 1}, {150, 0, 0}, {150, 40, 2}};

template <class P, rk K>
void beta_zero() {
  using R = R_t<P>;
  for (iface f : all_ifaces)
    for (char uplo : {'U', 'L'})
      for (char trans : transpositions<P, K>(f))
        for (const beta_zero_case &t : beta_zero_cases) {
          const bool row = row_major(f), notrans = trans == 'N';
          const blas_int n = t.n, k = t.k;
          dense<P> a(notrans ? n : k, notrans ? k : n, row, 1), b(notrans ? n : k, notrans ? k : n, row, 0),
              c(n, n, row, 2);
          scalar_pair<P> alpha = alpha_of<P>(t.alpha_kind);
          if (K == rk::herk) alpha.v[1] = 0;
          const bool no_product = is_zero(alpha) || k == 0;
          if (no_product) {
            a.fill_nan();
            b.fill_nan();
          }
          for (std::size_t q = 0; q < c.buf.size(); ++q)
            c.buf[q] = q % 2 ? std::numeric_limits<R>::infinity() : NAN;
          const dense<P> before = c;
          dense<P> c_ref = c;
          call_rank<P, K>(true, f, 0, uplo, trans, n, k, alpha, a.data(), a.ld, b.data(), b.ld, beta_of<P>(1),
                          c.data(), c.ld);
          call_rank<P, K>(false, f, 0, uplo, trans, n, k, alpha, a.data(), a.ld, b.data(), b.ld,
                          beta_of<P>(1), c_ref.data(), c_ref.ld);
          const auto in_triangle = [&](blas_int i, blas_int j) { return uplo == 'U' ? i <= j : i >= j; };
          const std::string what = std::string(op_name(K)) + " " + iface_name(f) + " uplo=" + uplo +
                                   " trans=" + trans + " n=" + std::to_string(n) + " k=" + std::to_string(k) +
                                   " alpha kind " + std::to_string(t.alpha_kind);
          const R tol = R(4) * R(k + 2) * P::eps * R(P::complex ? 4 : 1) * R(two_terms(K) ? 2 : 1);
          ASSERT_TRUE(matches(c, c_ref, before, tol, in_triangle)) << what;
          for (blas_int i = 0; i < n; ++i)
            for (blas_int j = 0; j < n; ++j)
              for (int part = 0; part < P::w; ++part) {
                if (!in_triangle(i, j)) continue;
                const R v = c.buf[c.at(i, j) + part];
                ASSERT_TRUE(std::isfinite(v)) << what << " at " << i << "," << j;
                if (no_product || (hermitian(K) && i == j && part == 1)) {
                  ASSERT_TRUE(same_bits(v, R(0))) << what << " at " << i << "," << j << " part " << part;
                }
              }
          ASSERT_TRUE(a.buf.guards_intact() && b.buf.guards_intact()) << what;
        }
}
TYPED_TEST(StandardRank, BetaZeroAssignsTheTriangle) {
  beta_zero<TypeParam, rk::syrk>();
  beta_zero<TypeParam, rk::syr2k>();
  if constexpr (TypeParam::complex) {
    beta_zero<TypeParam, rk::herk>();
    beta_zero<TypeParam, rk::her2k>();
  }
}

// A bad call: reported once with the number the reference reports (checked against the
// reference itself in a child process), nothing written.
template <class P, rk K>
void check_bad_rank(const char *what, iface f, int layout, char uplo, char trans, blas_int n, blas_int k,
                    blas_int lda, blas_int ldb, blas_int ldc, long long number) {
  using R = R_t<P>;
  std::vector<R> a(64 * P::w), b(64 * P::w), c(64 * P::w);
  for (std::size_t i = 0; i < c.size(); ++i) a[i] = b[i] = c[i] = R(i);
  const scalar_pair<P> one = alpha_of<P>(0), zero = beta_of<P>(1);
  expect_reported_as_reference<R>(what, f, routine_name<P>(f, op_name(K)), op_name(K), number, c,
                                  [&](bool mine) {
                                    call_rank<P, K>(mine, f, layout, uplo, trans, n, k, one, a.data(), lda,
                                                    b.data(), ldb, zero, c.data(), ldc);
                                  });
}

struct bad_rank {
  const char *what;
  iface f;
  int layout;
  char uplo, trans;
  blas_int n, k, lda, ldb, ldc;
  long long number_k, number_2k;  // syrk/herk, syr2k/her2k; 0: not a bad call of that routine
};
constexpr iface FC = iface::fortran, CC = iface::cblas_col, CR = iface::cblas_row;
const bad_rank bad_rank_calls[] = {
    {"uplo", FC, 0, 'X', 'N', 2, 2, 2, 2, 2, 1, 1},
    {"trans", FC, 0, 'U', 'X', 2, 2, 2, 2, 2, 2, 2},
    {"n", FC, 0, 'U', 'N', -1, 2, 2, 2, 2, 3, 3},
    {"k", FC, 0, 'U', 'N', 2, -1, 2, 2, 2, 4, 4},
    {"uplo before n", FC, 0, 'X', 'N', -1, 2, 2, 2, 2, 1, 1},
    {"lda", FC, 0, 'U', 'N', 3, 2, 2, 3, 3, 7, 7},
    {"lda trans", FC, 0, 'L', 'C', 2, 3, 2, 3, 3, 7, 7},
    {"ldb", FC, 0, 'U', 'N', 3, 2, 3, 2, 3, 0, 9},
    {"ldc", FC, 0, 'L', 'N', 3, 2, 3, 3, 2, 10, 12},
    {"layout", CC, 7, 'U', 'N', 2, 2, 2, 2, 2, 1, 1},
    {"uplo col", CC, 0, 'X', 'N', 2, 2, 2, 2, 2, 2, 2},
    {"trans col", CC, 0, 'U', 'X', 2, 2, 2, 2, 2, 3, 3},
    {"n col", CC, 0, 'U', 'N', -1, 2, 2, 2, 2, 4, 4},
    {"k col", CC, 0, 'U', 'N', 2, -1, 2, 2, 2, 5, 5},
    {"lda col", CC, 0, 'U', 'N', 3, 2, 2, 3, 3, 8, 8},
    {"ldb col", CC, 0, 'L', 'C', 2, 3, 3, 2, 2, 0, 10},
    {"ldc col", CC, 0, 'U', 'N', 3, 2, 3, 3, 2, 11, 13},
    // The reference numbers a bad Uplo of a row-major syrk, herk or syr2k 3, of her2k 2.
    {"uplo row", CR, 0, 'X', 'N', 2, 2, 2, 2, 2, 3, 3},
    {"trans row", CR, 0, 'L', 'X', 2, 2, 2, 2, 2, 3, 3},
    {"n row", CR, 0, 'U', 'N', -1, 2, 2, 2, 2, 4, 4},
    {"k row", CR, 0, 'U', 'T', 2, -1, 2, 2, 2, 5, 5},
    // Row-major: A is n x k by rows, so its rows hold k elements.
    {"lda row", CR, 0, 'U', 'N', 2, 3, 2, 3, 2, 8, 8},
    {"lda row trans", CR, 0, 'L', 'T', 3, 2, 2, 3, 3, 8, 8},
    {"ldb row", CR, 0, 'U', 'N', 2, 3, 3, 2, 2, 0, 10},
    {"ldc row", CR, 0, 'L', 'C', 3, 2, 3, 3, 2, 11, 13},
};

template <class P, rk K>
void bad_rank_table() {
  for (const bad_rank &t : bad_rank_calls) {
    long long number = two_terms(K) ? t.number_2k : t.number_k;
    if (K == rk::her2k && t.f == iface::cblas_row && t.uplo == 'X') number = 2;
    // A 'C' is a good option of every routine but complex syrk and syr2k: use 'T' there.
    char trans = t.trans;
    if (trans == 'C' && P::complex && !hermitian(K)) trans = 'T';
    if (trans == 'T' && P::complex && hermitian(K) && t.f != iface::cblas_row) trans = 'C';
    if (number != 0)
      check_bad_rank<P, K>(t.what, t.f, t.layout, t.uplo, trans, t.n, t.k, t.lda, t.ldb, t.ldc, number);
  }
}

TEST(StandardRankChecks, ReportsAsTheReference) {
  bad_rank_table<D, rk::syrk>();
  bad_rank_table<D, rk::syr2k>();
  bad_rank_table<Z, rk::syrk>();
  bad_rank_table<Z, rk::syr2k>();
  bad_rank_table<Z, rk::herk>();
  bad_rank_table<C, rk::her2k>();
}

// Complex syrk/syr2k reject 'C' and herk/her2k reject 'T' through the column-major interfaces
// (Fortran: parameter 2, CBLAS: 3); row-major CBLAS calls accept both, as the reference maps
// them (checked by the random comparisons).
TEST(StandardRankChecks, ComplexTranspositionsRejectedAsTheReference) {
  check_bad_rank<Z, rk::syrk>("C", FC, 0, 'U', 'C', 2, 2, 2, 2, 2, 2);
  check_bad_rank<Z, rk::syr2k>("C", FC, 0, 'U', 'C', 2, 2, 2, 2, 2, 2);
  check_bad_rank<Z, rk::herk>("T", FC, 0, 'U', 'T', 2, 2, 2, 2, 2, 2);
  check_bad_rank<C, rk::her2k>("T", FC, 0, 'U', 'T', 2, 2, 2, 2, 2, 2);
  check_bad_rank<C, rk::syrk>("ConjTrans", CC, 0, 'L', 'C', 2, 2, 2, 2, 2, 3);
  check_bad_rank<C, rk::syr2k>("ConjTrans", CC, 0, 'L', 'C', 2, 2, 2, 2, 2, 3);
  check_bad_rank<Z, rk::herk>("Trans", CC, 0, 'L', 'T', 2, 2, 2, 2, 2, 3);
  check_bad_rank<Z, rk::her2k>("Trans", CC, 0, 'L', 'T', 2, 2, 2, 2, 2, 3);
}

}  // namespace

namespace {

// The reference's quick returns (n = 0; alpha = 0 or k = 0 with beta = 1) read and write
// nothing: null operands survive them, and nothing is reported.
template <class P, rk K>
void quick_returns() {
  for (iface f : all_ifaces) {
    clear_reports();
    call_rank<P, K>(true, f, 0, 'U', 'N', 0, 3, alpha_of<P>(0), nullptr, 3, nullptr, 3, beta_of<P>(2),
                    nullptr, 3);
    call_rank<P, K>(true, f, 0, 'L', 'N', 3, 2, alpha_of<P>(1), nullptr, 3, nullptr, 3, beta_of<P>(0),
                    nullptr, 3);
    call_rank<P, K>(true, f, 0, 'U', 'N', 3, 0, alpha_of<P>(0), nullptr, 3, nullptr, 3, beta_of<P>(0),
                    nullptr, 3);
    EXPECT_TRUE(reports().empty()) << iface_name(f) << " " << op_name(K);
  }
}
TEST(StandardRankChecks, QuickReturnsTouchNothing) {
  quick_returns<D, rk::syrk>();
  quick_returns<D, rk::syr2k>();
  quick_returns<Z, rk::syrk>();
  quick_returns<Z, rk::herk>();
  quick_returns<C, rk::her2k>();
}

}  // namespace
