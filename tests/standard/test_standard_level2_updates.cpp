// test_standard_level2_updates.cpp: the standard rank-1 and rank-2 updates ?ger (s, d),
// ?geru, ?gerc (c, z), ?syr, ?spr, ?syr2, ?spr2 (s, d) and ?her, ?hpr, ?her2, ?hpr2 (c, z)
// through CBLAS (both layouts) and the Fortran interface, against the reference on random
// shapes, every option, positive, negative and wide increments, padded leading dimensions
// (the padding and the other triangle must stay as they were), guards around every operand;
// vectors with zeros beside infinities (the reference leaves a column alone whose elements are
// zero); Hermitian diagonals made real; alpha = 0 reading neither x nor y; the argument checks
// in the reference's order, reported once and touching nothing.
#include <cmath>
#include <limits>

#include "products_updates_testing.hpp"

namespace {

using namespace stdtest;

template <class P>
class StandardUpdates : public ::testing::Test {};
using Precisions = ::testing::Types<S, D, C, Z>;
TYPED_TEST_SUITE(StandardUpdates, Precisions);

template <class P>
using ger_c = void (*)(CBLAS_LAYOUT, blas_int, blas_int, S_t<P>, const A_t<P> *, blas_int, const A_t<P> *,
                       blas_int, A_t<P> *, blas_int);
using ger_f = void (*)(const blas_int *, const blas_int *, const void *, const void *, const blas_int *,
                       const void *, const blas_int *, void *, const blas_int *);
// ?syr/?her take a real alpha by value; ?spr/?hpr the same without lda.
template <class P>
using syr_c = void (*)(CBLAS_LAYOUT, CBLAS_UPLO, blas_int, R_t<P>, const A_t<P> *, blas_int, A_t<P> *,
                       blas_int);
template <class P>
using spr_c = void (*)(CBLAS_LAYOUT, CBLAS_UPLO, blas_int, R_t<P>, const A_t<P> *, blas_int, A_t<P> *);
using syr_f = void (*)(const char *, const blas_int *, const void *, const void *, const blas_int *, void *,
                       const blas_int *, std::size_t);
using spr_f = void (*)(const char *, const blas_int *, const void *, const void *, const blas_int *, void *,
                       std::size_t);
template <class P>
using syr2_c = void (*)(CBLAS_LAYOUT, CBLAS_UPLO, blas_int, S_t<P>, const A_t<P> *, blas_int, const A_t<P> *,
                        blas_int, A_t<P> *, blas_int);
template <class P>
using spr2_c = void (*)(CBLAS_LAYOUT, CBLAS_UPLO, blas_int, S_t<P>, const A_t<P> *, blas_int, const A_t<P> *,
                        blas_int, A_t<P> *);
using syr2_f = void (*)(const char *, const blas_int *, const void *, const void *, const blas_int *,
                        const void *, const blas_int *, void *, const blas_int *, std::size_t);
using spr2_f = void (*)(const char *, const blas_int *, const void *, const void *, const blas_int *,
                        const void *, const blas_int *, void *, std::size_t);

// Now and then a vector gets zeros and one infinity (complex: NaN): the reference leaves alone
// the columns whose elements are zero, and the infinity shows where a walk would not. (A
// complex infinity gives NaN or infinities by how its products are grouped, which the standard
// leaves open, and the reference's real alpha of ?her becomes a complex one; a NaN spreads
// alike in every grouping.)
template <class P>
void sprinkle(vec<P> &v) {
  using R = R_t<P>;
  if (v.n < 2 || uniform_int(0, 2) != 0) return;
  for (blas_int i = 0; i < v.n; ++i) {
    if (uniform_int(0, 3) == 0) {
      v.re(i) = R(0);
      if (P::complex) (&v.re(i))[1] = R(0);
    }
  }
  v.re(uniform_int(0, int(v.n) - 1)) =
      P::complex ? std::numeric_limits<R>::quiet_NaN() : std::numeric_limits<R>::infinity();
}

// Runs `call(a)` for ours and the reference on copies of A, compares A (every real of its
// buffer: padding and the other triangle included) and checks that x and y are untouched.
template <class P, class Ours, class Theirs>
void compare_a(Ours our_call, Theirs their_call, guarded<R_t<P>> &a,
               std::initializer_list<guarded<R_t<P>> *> inputs, R_t<P> tol, const std::string &what) {
  using R = R_t<P>;
  std::vector<std::vector<R>> before;
  for (auto *g : inputs) before.push_back(snapshot(*g));
  guarded<R> a_ref(a.size());
  std::copy(a.data(), a.data() + a.size(), a_ref.data());
  their_call(a_ref.data());
  our_call(a.data());
  EXPECT_TRUE(near_all(a.data(), a_ref.data(), a.size(), tol)) << what;
  EXPECT_TRUE(a.guards_intact()) << what;
  std::size_t k = 0;
  for (auto *g : inputs) EXPECT_TRUE(unchanged(*g, before[k++])) << what;
}

std::string describe(const char *iface, const std::string &op, long long a, long long b, long long incx,
                     long long incy, double alpha) {
  return std::string(iface) + " " + op + " " + std::to_string(a) + " " + std::to_string(b) +
         " incx=" + std::to_string(incx) + " incy=" + std::to_string(incy) +
         " alpha=" + std::to_string(alpha);
}

// ---- ?ger, ?geru, ?gerc ----

template <class P>
void ger_case(int iface, bool conj, blas_int m, blas_int n, int alpha_kind) {
  using R = R_t<P>;
  using Ar = A_t<P>;
  const bool row = iface == 1;
  const CBLAS_LAYOUT layout = row ? CblasRowMajor : CblasColMajor;
  const blas_int lda = std::max<blas_int>(1, row ? n : m) + uniform_int(0, 3);
  guarded<R> a(std::size_t(lda) * std::size_t(row ? m : n) * P::w);
  a.fill_random();
  vec<P> x(m, pick_inc()), y(n, pick_inc());
  sprinkle(x);
  sprinkle(y);
  R alpha[2] = {};
  pick_scalar<P>(alpha, alpha_kind);
  const std::string op = P::complex ? (conj ? "gerc" : "geru") : "ger";
  const std::string what = describe(iface == 2 ? "fortran"
                                    : row      ? "row"
                                               : "col",
                                    op, m, n, x.inc, y.inc, alpha[0]);
  const R tol = R(8) * P::eps * R(P::complex ? 4 : 1);
  if (iface == 2) {
    const std::string f = name<P>("", op.c_str(), "_");
    auto run = [&](ger_f g) {
      return [&, g](R *aa) { g(&m, &n, alpha, x.data(), &x.inc, y.data(), &y.inc, aa, &lda); };
    };
    return compare_a<P>(run(ours<ger_f>(f)), run(theirs<ger_f>(f)), a, {&x.buf, &y.buf}, tol, what);
  }
  const std::string c = name<P>("cblas_", op.c_str());
  auto run = [&](ger_c<P> g) {
    return [&, g](R *aa) {
      g(layout, m, n, pass<P>(alpha), reinterpret_cast<const Ar *>(x.data()), x.inc,
        reinterpret_cast<const Ar *>(y.data()), y.inc, reinterpret_cast<Ar *>(aa), lda);
    };
  };
  compare_a<P>(run(ours<ger_c<P>>(c)), run(theirs<ger_c<P>>(c)), a, {&x.buf, &y.buf}, tol, what);
}

TYPED_TEST(StandardUpdates, GeneralMatchesReference) {
  using P = TypeParam;
  for (bool conj : {false, true}) {
    if (!P::complex && conj) continue;
    for (int iface = 0; iface < 3; ++iface)
      for (int rep = 0; rep < 30; ++rep)
        ger_case<P>(iface, conj, pick_size(), pick_size(), rep % 9 == 0 ? 0 : rep % 4 == 0 ? 1 : 2);
  }
}

// ---- ?syr/?spr/?her/?hpr and ?syr2/?spr2/?her2/?hpr2 ----

template <class P>
void triangle_case(int iface, bool rank2, bool packed, CBLAS_UPLO uplo, blas_int n, int alpha_kind) {
  using R = R_t<P>;
  using Ar = A_t<P>;
  const CBLAS_LAYOUT layout = iface == 1 ? CblasRowMajor : CblasColMajor;
  const blas_int lda = std::max<blas_int>(1, n) + uniform_int(0, 3);
  const std::size_t count =
      packed ? std::size_t(n) * std::size_t(n + 1) / 2 : std::size_t(lda) * std::size_t(n);
  guarded<R> a(count * P::w);
  a.fill_random();  // Hermitian diagonals with imaginary parts, which the update sets to zero
  vec<P> x(n, pick_inc()), y(n, pick_inc());
  sprinkle(x);
  if (rank2) sprinkle(y);
  R alpha[2] = {};
  pick_scalar<P>(alpha, alpha_kind);
  if (!rank2) alpha[1] = 0;  // ?her and ?hpr take a real alpha
  const std::string op =
      std::string(P::complex ? (packed ? "hpr" : "her") : (packed ? "spr" : "syr")) + (rank2 ? "2" : "");
  const std::string what = describe(iface == 2   ? "fortran"
                                    : iface == 1 ? "row"
                                                 : "col",
                                    op, uplo, n, x.inc, y.inc, alpha[0]);
  const R tol = R(8) * P::eps * R(P::complex ? 4 : 1);
  const char uc = uplo == CblasUpper ? 'U' : 'L';
  const auto *xp = reinterpret_cast<const Ar *>(x.data());
  const auto *yp = reinterpret_cast<const Ar *>(y.data());
  auto check = [&](auto our_fn, auto their_fn, auto invoke) {
    compare_a<P>([&](R *aa) { invoke(our_fn, aa); }, [&](R *aa) { invoke(their_fn, aa); }, a,
                 {&x.buf, &y.buf}, tol, what);
  };
  if (iface == 2) {
    const std::string f = name<P>("", op.c_str(), "_");
    if (!rank2 && !packed)
      check(ours<syr_f>(f), theirs<syr_f>(f),
            [&](syr_f g, R *aa) { g(&uc, &n, alpha, x.data(), &x.inc, aa, &lda, 1); });
    if (!rank2 && packed)
      check(ours<spr_f>(f), theirs<spr_f>(f),
            [&](spr_f g, R *aa) { g(&uc, &n, alpha, x.data(), &x.inc, aa, 1); });
    if (rank2 && !packed)
      check(ours<syr2_f>(f), theirs<syr2_f>(f),
            [&](syr2_f g, R *aa) { g(&uc, &n, alpha, x.data(), &x.inc, y.data(), &y.inc, aa, &lda, 1); });
    if (rank2 && packed)
      check(ours<spr2_f>(f), theirs<spr2_f>(f),
            [&](spr2_f g, R *aa) { g(&uc, &n, alpha, x.data(), &x.inc, y.data(), &y.inc, aa, 1); });
    return;
  }
  const std::string c = name<P>("cblas_", op.c_str());
  if (!rank2 && !packed)
    check(ours<syr_c<P>>(c), theirs<syr_c<P>>(c), [&](syr_c<P> g, R *aa) {
      g(layout, uplo, n, alpha[0], xp, x.inc, reinterpret_cast<Ar *>(aa), lda);
    });
  if (!rank2 && packed)
    check(ours<spr_c<P>>(c), theirs<spr_c<P>>(c),
          [&](spr_c<P> g, R *aa) { g(layout, uplo, n, alpha[0], xp, x.inc, reinterpret_cast<Ar *>(aa)); });
  if (rank2 && !packed)
    check(ours<syr2_c<P>>(c), theirs<syr2_c<P>>(c), [&](syr2_c<P> g, R *aa) {
      g(layout, uplo, n, pass<P>(alpha), xp, x.inc, yp, y.inc, reinterpret_cast<Ar *>(aa), lda);
    });
  if (rank2 && packed)
    check(ours<spr2_c<P>>(c), theirs<spr2_c<P>>(c), [&](spr2_c<P> g, R *aa) {
      g(layout, uplo, n, pass<P>(alpha), xp, x.inc, yp, y.inc, reinterpret_cast<Ar *>(aa));
    });
}

TYPED_TEST(StandardUpdates, TrianglesMatchReference) {
  using P = TypeParam;
  for (bool rank2 : {false, true})
    for (bool packed : {false, true})
      for (int iface = 0; iface < 3; ++iface)
        for (CBLAS_UPLO uplo : {CblasUpper, CblasLower})
          for (int rep = 0; rep < 12; ++rep)
            triangle_case<P>(iface, rank2, packed, uplo, pick_size(),
                             rep % 9 == 0   ? 0
                             : rep % 4 == 0 ? 1
                                            : 2);
}

// alpha = 0: nothing happens; x and y (NaN here) are not read and A keeps every bit.
TYPED_TEST(StandardUpdates, AlphaZeroTouchesNothing) {
  using P = TypeParam;
  using R = R_t<P>;
  using Ar = A_t<P>;
  const blas_int n = 6, lda = 7, one = 1;
  guarded<R> a(std::size_t(lda) * n * P::w), x(n * P::w), y(n * P::w);
  a.fill_random();
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = y[i] = NAN;
  const std::vector<R> a0 = snapshot(a);
  const R zero[2] = {0, 0};
  const auto *xp = reinterpret_cast<const Ar *>(x.data());
  const auto *yp = reinterpret_cast<const Ar *>(y.data());
  auto *ap = reinterpret_cast<Ar *>(a.data());
  const std::string g = P::complex ? "gerc" : "ger";
  ours<ger_c<P>>(name<P>("cblas_", g.c_str()))(CblasColMajor, n, n, pass<P>(zero), xp, one, yp, one, ap, lda);
  if constexpr (P::complex)
    ours<ger_c<P>>(name<P>("cblas_", "geru"))(CblasRowMajor, n, n, pass<P>(zero), xp, one, yp, one, ap, lda);
  const char *t1 = P::complex ? "her" : "syr", *t2 = P::complex ? "her2" : "syr2";
  const char *p1 = P::complex ? "hpr" : "spr", *p2 = P::complex ? "hpr2" : "spr2";
  ours<syr_c<P>>(name<P>("cblas_", t1))(CblasColMajor, CblasUpper, n, R(0), xp, one, ap, lda);
  ours<spr_c<P>>(name<P>("cblas_", p1))(CblasRowMajor, CblasLower, n, R(0), xp, one, ap);
  ours<syr2_c<P>>(name<P>("cblas_", t2))(CblasRowMajor, CblasUpper, n, pass<P>(zero), xp, one, yp, one, ap,
                                         lda);
  ours<spr2_c<P>>(name<P>("cblas_", p2))(CblasColMajor, CblasLower, n, pass<P>(zero), xp, one, yp, one, ap);
  EXPECT_TRUE(unchanged(a, a0));
}

// ---- argument checks ----

struct bad {
  const char *what;
  int layout, uplo;
  blas_int m, n, incx, incy, lda;
  long long expected;  // the CBLAS position as the caller counts
};

// Calls routine `op` in double precision (z for the Hermitian ones).
void call_bad(const std::string &op, const bad &b, double *a) {
  static double x[64], y[64];
  const double one[2] = {1, 0};
  const auto L = CBLAS_LAYOUT(b.layout);
  const auto U = CBLAS_UPLO(b.uplo);
  if (op == "dger") cblas_dger(L, b.m, b.n, 1.0, x, b.incx, y, b.incy, a, b.lda);
  if (op == "zgeru") cblas_zgeru(L, b.m, b.n, one, x, b.incx, y, b.incy, a, b.lda);
  if (op == "zgerc") cblas_zgerc(L, b.m, b.n, one, x, b.incx, y, b.incy, a, b.lda);
  if (op == "dsyr") cblas_dsyr(L, U, b.n, 1.0, x, b.incx, a, b.lda);
  if (op == "dspr") cblas_dspr(L, U, b.n, 1.0, x, b.incx, a);
  if (op == "zher") cblas_zher(L, U, b.n, 1.0, x, b.incx, a, b.lda);
  if (op == "zhpr") cblas_zhpr(L, U, b.n, 1.0, x, b.incx, a);
  if (op == "dsyr2") cblas_dsyr2(L, U, b.n, 1.0, x, b.incx, y, b.incy, a, b.lda);
  if (op == "dspr2") cblas_dspr2(L, U, b.n, 1.0, x, b.incx, y, b.incy, a);
  if (op == "zher2") cblas_zher2(L, U, b.n, one, x, b.incx, y, b.incy, a, b.lda);
  if (op == "zhpr2") cblas_zhpr2(L, U, b.n, one, x, b.incx, y, b.incy, a);
}

TEST(StandardUpdatesChecks, ReportTheFirstFailingArgument) {
  const int C = CblasColMajor, R = CblasRowMajor, U = CblasUpper, Lo = CblasLower;
  struct table {
    const char *op;
    std::vector<bad> calls;
  };
  // m, n, incx, incy, lda
  const std::vector<bad> ger = {
      {"layout", 0, 0, 2, 2, 1, 1, 2, 1},
      {"m", C, 0, -1, 2, 1, 1, 2, 2},
      {"n", C, 0, 2, -1, 1, 1, 2, 3},
      {"m first", C, 0, -1, -1, 0, 0, 0, 2},
      {"incx", C, 0, 2, 2, 0, 1, 2, 6},
      {"incy", C, 0, 2, 2, 1, 0, 2, 8},
      {"incx first", C, 0, 2, 2, 0, 0, 0, 6},
      {"lda", C, 0, 3, 2, 1, 1, 2, 10},
      // Row-major: the column-major routine sees M, N and the vectors exchanged.
      {"m row", R, 0, -1, 2, 1, 1, 2, 2},
      {"n row first", R, 0, -1, -1, 1, 1, 2, 3},
      {"incx row", R, 0, 2, 2, 0, 1, 2, 6},
      {"incy row first", R, 0, 2, 2, 0, 0, 2, 8},
      {"lda row", R, 0, 3, 2, 1, 1, 1, 10},
      {"lda row n", R, 0, 2, 3, 1, 1, 2, 10},
  };
  const std::vector<bad> syr = {
      {"layout", 5, U, 0, 2, 1, 1, 2, 1},     {"uplo", C, 0, 0, 2, 1, 1, 2, 2},
      {"uplo row", R, 7, 0, 2, 1, 1, 2, 2},   {"n", C, U, 0, -1, 1, 1, 2, 3},
      {"incx", R, Lo, 0, 2, 0, 1, 2, 6},      {"lda", C, U, 0, 3, 1, 1, 2, 8},
      {"incx first", C, U, 0, 3, 0, 1, 2, 6},
  };
  const std::vector<bad> spr = {
      {"uplo", R, 0, 0, 2, 1, 1, 0, 2}, {"n", C, Lo, 0, -1, 1, 1, 0, 3}, {"incx", C, U, 0, 2, 0, 1, 0, 6}};
  const std::vector<bad> syr2 = {
      {"layout", 0, U, 0, 2, 1, 1, 2, 1},
      {"uplo", C, 1, 0, 2, 1, 1, 2, 2},
      {"n", R, U, 0, -1, 1, 1, 2, 3},
      {"incx", C, U, 0, 2, 0, 1, 2, 6},
      {"incy", C, Lo, 0, 2, 1, 0, 2, 8},
      {"lda", C, U, 0, 3, 1, 1, 2, 10},
      {"incx row", R, U, 0, 2, 0, 1, 2, 6},
      {"incy row", R, Lo, 0, 2, 1, 0, 2, 8},
      // The Hermitian row-major forms exchange the vectors: the column-major routine sees ours
      // the other way round, and reports incy first when both are bad.
      {"both row", R, U, 0, 2, 0, 0, 2, 0},
      {"lda row", R, Lo, 0, 3, 1, 1, 2, 10},
  };
  const std::vector<bad> spr2 = {{"n", C, U, 0, -1, 1, 1, 0, 3},
                                 {"incx", C, Lo, 0, 2, 0, 1, 0, 6},
                                 {"incy", R, U, 0, 2, 1, 0, 0, 8},
                                 {"both row", R, U, 0, 2, 0, 0, 0, 0}};
  const table tables[] = {{"dger", ger},   {"zgeru", ger},  {"zgerc", ger}, {"dsyr", syr},
                          {"zher", syr},   {"dspr", spr},   {"zhpr", spr},  {"dsyr2", syr2},
                          {"zher2", syr2}, {"dspr2", spr2}, {"zhpr2", spr2}};
  for (const table &t : tables)
    for (const bad &b : t.calls) {
      const std::string op = t.op, what = op + " " + b.what;
      const bool hermitian_row = (op == "zher2" || op == "zhpr2") && b.layout == R;
      long long want = b.expected;
      // Both increments bad: the real routines (vectors in place) report incx, the Hermitian
      // row-major forms (vectors exchanged) report incy.
      if (want == 0) want = hermitian_row ? 8 : 6;
      double a[64];
      for (int i = 0; i < 64; ++i) a[i] = i;
      clear_reports();
      call_bad(op, b, a);
      ASSERT_EQ(reports().size(), 1u) << what;
      const report &r = reports()[0];
      EXPECT_TRUE(r.cblas) << what;
      EXPECT_EQ(r.routine, "cblas_" + op) << what;
      EXPECT_EQ(caller_position(r), want) << what;
      for (int i = 0; i < 64; ++i) EXPECT_EQ(a[i], i) << what;
    }
}

extern "C" void zher2_(const char *, const blas_int *, const void *, const void *, const blas_int *,
                       const void *, const blas_int *, void *, const blas_int *, std::size_t);
extern "C" void sger_(const blas_int *, const blas_int *, const float *, const float *, const blas_int *,
                      const float *, const blas_int *, float *, const blas_int *);
extern "C" void dspr_(const char *, const blas_int *, const double *, const double *, const blas_int *,
                      double *, std::size_t);

TEST(StandardUpdatesChecks, FortranReportsThroughXerbla) {
  double a[32], x[8] = {}, y[8] = {};
  float af[32], xf[8] = {}, yf[8] = {};
  const double zone[2] = {1, 0}, one = 1;
  const float onef = 1;
  struct {
    const char *routine, *uplo;
    blas_int m, n, incx, incy, lda;
    long long info;
  } calls[] = {
      {"ZHER2", "x", 0, 2, 1, 1, 2, 1}, {"ZHER2", "u", 0, -1, 1, 1, 2, 2}, {"ZHER2", "l", 0, 2, 0, 1, 2, 5},
      {"ZHER2", "U", 0, 2, 1, 0, 2, 7}, {"ZHER2", "L", 0, 3, 1, 1, 2, 9},  {"SGER", "", -1, 2, 1, 1, 2, 1},
      {"SGER", "", 2, -1, 1, 1, 2, 2},  {"SGER", "", 2, 2, 0, 1, 2, 5},    {"SGER", "", 2, 2, 1, 0, 2, 7},
      {"SGER", "", 3, 2, 1, 1, 2, 9},   {"DSPR", "?", 0, 2, 1, 1, 0, 1},   {"DSPR", "u", 0, -2, 1, 1, 0, 2},
      {"DSPR", "l", 0, 2, 0, 1, 0, 5},
  };
  for (const auto &t : calls) {
    for (int i = 0; i < 32; ++i) a[i] = af[i] = float(i);
    clear_reports();
    const std::string r = t.routine;
    if (r == "ZHER2") zher2_(t.uplo, &t.n, zone, x, &t.incx, y, &t.incy, a, &t.lda, 1);
    if (r == "SGER") sger_(&t.m, &t.n, &onef, xf, &t.incx, yf, &t.incy, af, &t.lda);
    if (r == "DSPR") dspr_(t.uplo, &t.n, &one, x, &t.incx, a, 1);
    ASSERT_EQ(reports().size(), 1u) << r << " " << t.info;
    EXPECT_FALSE(reports()[0].cblas);
    EXPECT_EQ(reports()[0].routine, r);
    EXPECT_EQ(reports()[0].info, t.info) << r;
    for (int i = 0; i < 32; ++i) EXPECT_TRUE(a[i] == i && af[i] == float(i)) << r << " " << t.info;
  }
}

}  // namespace
