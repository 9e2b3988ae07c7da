// test_standard_level2_triangular.cpp: the triangular matrix-vector routines ?trmv, ?tbmv, ?tpmv
// (products) and ?trsv, ?tbsv, ?tpsv (solves) through the Fortran interface and CBLAS in both
// layouts, against the reference: every option, orders 0 to 70, bands from 0 to wider than the
// matrix, increments of both signs and above 1, padded leading dimensions. Everything of A the
// routine must not read (the other triangle, the padding, the unused corner of a band, a unit
// diagonal) holds NaN, and A must come back unchanged bit for bit; x is guarded and its gaps
// must survive. Then the argument checks in the reference's order, each reported once with the
// reference's numbers and touching nothing.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "standard_testing.hpp"

namespace {

using namespace stdtest;

template <class P>
using R_t = typename P::real;

enum class storage { full, band, packed };
enum class iface { fortran, col, row };

const char *storage_name(storage s) { return s == storage::full ? "tr" : s == storage::band ? "tb" : "tp"; }

template <class P>
char letter() {
  if constexpr (P::complex) {
    return sizeof(R_t<P>) == 4 ? 'c' : 'z';
  } else {
    return sizeof(R_t<P>) == 4 ? 's' : 'd';
  }
}

// The routine's names: "dtbsv_" and "cblas_dtbsv".
template <class P>
std::string fortran_name(storage s, bool solve) {
  return std::string(1, letter<P>()) + storage_name(s) + (solve ? "sv_" : "mv_");
}
template <class P>
std::string cblas_name(storage s, bool solve) {
  return "cblas_" + std::string(1, letter<P>()) + storage_name(s) + (solve ? "sv" : "mv");
}

// All six routines of one interface share these shapes (complex arrays are pairs of reals).
using fortran_full = void (*)(const char *, const char *, const char *, const blas_int *, const void *,
                              const blas_int *, void *, const blas_int *, std::size_t, std::size_t,
                              std::size_t);
using fortran_band = void (*)(const char *, const char *, const char *, const blas_int *, const blas_int *,
                              const void *, const blas_int *, void *, const blas_int *, std::size_t,
                              std::size_t, std::size_t);
using fortran_packed = void (*)(const char *, const char *, const char *, const blas_int *, const void *,
                                void *, const blas_int *, std::size_t, std::size_t, std::size_t);
using cblas_full = void (*)(int, int, int, int, blas_int, const void *, blas_int, void *, blas_int);
using cblas_band = void (*)(int, int, int, int, blas_int, blas_int, const void *, blas_int, void *, blas_int);
using cblas_packed = void (*)(int, int, int, int, blas_int, const void *, void *, blas_int);

// Our routines: the addresses of the exported functions (declared by tarnblas/cblas.h, and the
// Fortran ones here), by name.
#define TB_DECLARE_FORTRAN(p)                                                                                \
  extern "C" void p##trmv_(const char *, const char *, const char *, const blas_int *, const void *,         \
                           const blas_int *, void *, const blas_int *, std::size_t, std::size_t,             \
                           std::size_t);                                                                     \
  extern "C" void p##trsv_(const char *, const char *, const char *, const blas_int *, const void *,         \
                           const blas_int *, void *, const blas_int *, std::size_t, std::size_t,             \
                           std::size_t);                                                                     \
  extern "C" void p##tbmv_(const char *, const char *, const char *, const blas_int *, const blas_int *,     \
                           const void *, const blas_int *, void *, const blas_int *, std::size_t,            \
                           std::size_t, std::size_t);                                                        \
  extern "C" void p##tbsv_(const char *, const char *, const char *, const blas_int *, const blas_int *,     \
                           const void *, const blas_int *, void *, const blas_int *, std::size_t,            \
                           std::size_t, std::size_t);                                                        \
  extern "C" void p##tpmv_(const char *, const char *, const char *, const blas_int *, const void *, void *, \
                           const blas_int *, std::size_t, std::size_t, std::size_t);                         \
  extern "C" void p##tpsv_(const char *, const char *, const char *, const blas_int *, const void *, void *, \
                           const blas_int *, std::size_t, std::size_t, std::size_t);
TB_DECLARE_FORTRAN(s)
TB_DECLARE_FORTRAN(d)
TB_DECLARE_FORTRAN(c)
TB_DECLARE_FORTRAN(z)
#undef TB_DECLARE_FORTRAN

struct our_routine {
  std::string name;
  void *fn;
};
#define TB_OURS(p)                                                                                          \
  {#p "trmv_", reinterpret_cast<void *>(&p##trmv_)}, {#p "trsv_", reinterpret_cast<void *>(&p##trsv_)},     \
      {#p "tbmv_", reinterpret_cast<void *>(&p##tbmv_)}, {#p "tbsv_", reinterpret_cast<void *>(&p##tbsv_)}, \
      {#p "tpmv_", reinterpret_cast<void *>(&p##tpmv_)}, {#p "tpsv_", reinterpret_cast<void *>(&p##tpsv_)}, \
      {"cblas_" #p "trmv", reinterpret_cast<void *>(&cblas_##p##trmv)},                                     \
      {"cblas_" #p "trsv", reinterpret_cast<void *>(&cblas_##p##trsv)},                                     \
      {"cblas_" #p "tbmv", reinterpret_cast<void *>(&cblas_##p##tbmv)},                                     \
      {"cblas_" #p "tbsv", reinterpret_cast<void *>(&cblas_##p##tbsv)},                                     \
      {"cblas_" #p "tpmv", reinterpret_cast<void *>(&cblas_##p##tpmv)}, {                                   \
    "cblas_" #p "tpsv", reinterpret_cast<void *>(&cblas_##p##tpsv)                                          \
  }
const our_routine ours_table[] = {TB_OURS(s), TB_OURS(d), TB_OURS(c), TB_OURS(z)};
#undef TB_OURS

void *ours(const std::string &name) {
  for (const our_routine &r : ours_table)
    if (r.name == name) return r.fn;
  ADD_FAILURE() << "no routine " << name;
  return nullptr;
}

// One call, given as the caller writes it: the options as Fortran characters (CBLAS: their
// enumeration values), the matrix and x as the reference wants them (x at its lowest address).
struct call {
  iface in;
  storage s;
  bool solve;
  char uplo, trans, diag;
  blas_int n, k, lda, incx;
};

int cblas_uplo(char u) { return u == 'U' || u == 'u' ? CblasUpper : u == 'L' || u == 'l' ? CblasLower : 0; }
int cblas_trans(char t) {
  switch (t) {
    case 'N':
      return CblasNoTrans;
    case 'T':
      return CblasTrans;
    case 'C':
      return CblasConjTrans;
    default:
      return 0;
  }
}
int cblas_diag(char d) { return d == 'U' ? CblasUnit : d == 'N' ? CblasNonUnit : 0; }

// Runs the call on our library (reference = false) or the reference; layout overrides the
// CBLAS layout (for the bad-layout check).
template <class P>
void run(const call &c, const void *a, void *x, bool reference_lib, int layout = 0) {
  const std::string name =
      c.in == iface::fortran ? fortran_name<P>(c.s, c.solve) : cblas_name<P>(c.s, c.solve);
  void *fn = reference_lib ? reference_symbol(name.c_str(), ilp64) : ours(name);
  if (fn == nullptr) return;
  if (c.in == iface::fortran) {
    const char u[2] = {c.uplo, 0}, t[2] = {c.trans, 0}, d[2] = {c.diag, 0};
    if (c.s == storage::full)
      reinterpret_cast<fortran_full>(fn)(u, t, d, &c.n, a, &c.lda, x, &c.incx, 1, 1, 1);
    if (c.s == storage::band)
      reinterpret_cast<fortran_band>(fn)(u, t, d, &c.n, &c.k, a, &c.lda, x, &c.incx, 1, 1, 1);
    if (c.s == storage::packed) reinterpret_cast<fortran_packed>(fn)(u, t, d, &c.n, a, x, &c.incx, 1, 1, 1);
    return;
  }
  const int l = layout != 0 ? layout : c.in == iface::row ? CblasRowMajor : CblasColMajor;
  const int u = cblas_uplo(c.uplo), t = cblas_trans(c.trans), d = cblas_diag(c.diag);
  if (c.s == storage::full) reinterpret_cast<cblas_full>(fn)(l, u, t, d, c.n, a, c.lda, x, c.incx);
  if (c.s == storage::band) reinterpret_cast<cblas_band>(fn)(l, u, t, d, c.n, c.k, a, c.lda, x, c.incx);
  if (c.s == storage::packed) reinterpret_cast<cblas_packed>(fn)(l, u, t, d, c.n, a, x, c.incx);
}

std::size_t vector_span(blas_int n, blas_int inc, int w) {
  if (n <= 0) return 0;
  return (std::size_t(n - 1) * std::size_t(inc < 0 ? -inc : inc) + 1) * std::size_t(w);
}

// A of the call in the storage the reference reads: the elements of the triangle or band at
// random (the off-diagonal ones of a solve small enough that every row and column of the
// off-diagonal part sums below 1 in magnitude, with a diagonal of magnitude 1 to 2, so the
// solution stays of the size of b), everything else NaN, and the diagonal NaN as well when it
// is unit. A row-major array is the column-major one of A^T: the triangle on the other side.
template <class P>
guarded<R_t<P>> make_matrix(const call &c) {
  using R = R_t<P>;
  const blas_int n = c.n;
  const bool upper = (c.uplo == 'U' || c.uplo == 'u') != (c.in == iface::row);
  const bool unit = c.diag == 'U' || c.diag == 'u';
  const std::size_t len =
      c.s == storage::packed ? std::size_t(n) * std::size_t(n + 1) / 2 : std::size_t(c.lda) * std::size_t(n);
  guarded<R> a(len * P::w);
  for (std::size_t q = 0; q < a.size(); ++q) a[q] = std::numeric_limits<R>::quiet_NaN();
  const blas_int kk = c.s == storage::band ? c.k : n - 1;  // the band's reach
  const R scale = c.solve ? R(0.5) / R(std::max<blas_int>(1, std::min(kk, n - 1))) : R(1);
  auto pos = [&](blas_int i, blas_int j) -> std::size_t {
    switch (c.s) {
      case storage::full:
        return std::size_t(i) + std::size_t(j) * std::size_t(c.lda);
      case storage::band:
        return std::size_t(upper ? c.k + i - j : i - j) + std::size_t(j) * std::size_t(c.lda);
      default:
        return upper ? std::size_t(i) + std::size_t(j) * std::size_t(j + 1) / 2
                     : std::size_t(i) + std::size_t(2 * n - j - 1) * std::size_t(j) / 2;
    }
  };
  for (blas_int j = 0; j < n; ++j) {
    const blas_int lo = upper ? std::max<blas_int>(0, j - kk) : j, hi = upper ? j : std::min(n - 1, j + kk);
    for (blas_int i = lo; i <= hi; ++i) {
      R *e = &a[pos(i, j) * P::w];
      if (i != j) {
        for (int q = 0; q < P::w; ++q) e[q] = uniform<R>(-scale, scale);
      } else if (!unit) {
        const R mag = uniform<R>(R(1), R(2));
        e[0] = uniform_int(0, 1) ? mag : -mag;
        if (P::complex) e[1] = c.solve ? uniform<R>(R(-0.5), R(0.5)) : uniform<R>(R(-1), R(1));
      }
    }
  }
  return a;
}

// One call on ours and on the reference with the same operands: x within the error bound, its
// gaps and guards unchanged, A unchanged bit for bit.
template <class P>
void compare(const call &c) {
  using R = R_t<P>;
  guarded<R> a = make_matrix<P>(c);
  const std::vector<R> a_before(a.data(), a.data() + a.size());
  guarded<R> x(vector_span(c.n, c.incx, P::w)), x_ref(x.size());
  x.fill_random();
  std::copy(x.data(), x.data() + x.size(), x_ref.data());
  run<P>(c, a.data(), x.data(), false);
  run<P>(c, a.data(), x_ref.data(), true);
  const R cplx = P::complex ? R(4) : R(1);
  const R reach = R(std::min<blas_int>(c.s == storage::band ? c.k : c.n, c.n) + 2);
  // Products: every sum may take its terms (of magnitude up to 1) in another order; solves:
  // well-conditioned triangles, a few roundings an element along the chain.
  const R tol = c.solve ? R(8) * R(c.n + 2) * P::eps * cplx : R(2) * R(c.n + 2) * reach * P::eps * cplx;
  const char *in = c.in == iface::fortran ? "fortran" : c.in == iface::col ? "col" : "row";
  EXPECT_TRUE(near_all(x.data(), x_ref.data(), x.size(), tol))
      << fortran_name<P>(c.s, c.solve) << " " << in << " uplo " << c.uplo << " trans " << c.trans << " diag "
      << c.diag << " n " << c.n << " k " << c.k << " lda " << c.lda << " incx " << c.incx;
  EXPECT_TRUE(x.guards_intact() && a.guards_intact());
  for (std::size_t q = 0; q < a.size(); ++q)
    ASSERT_TRUE(same_bits(a[q], a_before[q])) << "A was written at " << q;
}

template <class P>
class StandardTriangularMv : public ::testing::Test {};
using Precisions = ::testing::Types<S, D, C, Z>;
TYPED_TEST_SUITE(StandardTriangularMv, Precisions);

TYPED_TEST(StandardTriangularMv, MatchesReferenceOnRandomShapes) {
  using P = TypeParam;
  const blas_int sizes[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 40, 63, 64, 65, 70};
  const blas_int incs[] = {1, 1, -1, 2, -3};
  for (storage s : {storage::full, storage::band, storage::packed})
    for (bool solve : {false, true})
      for (iface in : {iface::fortran, iface::col, iface::row})
        for (char uplo : {'U', 'L'})
          for (char trans : {'N', 'T', 'C'})
            for (char diag : {'N', 'U'})
              for (int rep = 0; rep < 6; ++rep) {
                const blas_int n = sizes[uniform_int(0, int(std::size(sizes)) - 1)];
                // Bands: none, narrow, any, and as wide as the matrix or wider.
                const blas_int bands[] = {0, 1, 3, blas_int(uniform_int(0, int(n) + 2)), n, n + 4};
                const blas_int k = s == storage::band ? bands[uniform_int(0, 5)] : 0;
                const blas_int rows = s == storage::band ? k + 1 : std::max<blas_int>(1, n);
                call c{
                    in, s, solve, uplo, trans, diag, n, k, rows + uniform_int(0, 3), incs[uniform_int(0, 4)]};
                if (in == iface::fortran && uniform_int(0, 2) == 0) {  // lower-case options too
                  c.uplo = char(c.uplo - 'A' + 'a');
                  c.trans = char(c.trans - 'A' + 'a');
                  c.diag = char(c.diag - 'A' + 'a');
                }
                compare<P>(c);
              }
}

// A bad call is reported once, with the routine's name and the number of the first failing
// argument in the reference's order (CBLAS: counted with the layout, and the same in both
// layouts; RowMajorStrg set for a row-major call), and nothing is written.
struct bad_call {
  const char *what;
  storage s;
  char uplo, trans, diag;
  blas_int n, k, lda, incx;
  int layout;       // CBLAS only: 0 for the call's own
  long long info;   // Fortran numbering; CBLAS reports one more (the layout), or as given below
  bool cblas_only;  // an option check of CBLAS (info is then the CBLAS number)
};

template <class P>
void check_bad_calls() {
  using R = R_t<P>;
  const storage F = storage::full, B = storage::band, K = storage::packed;
  const bad_call calls[] = {
      {"uplo", F, 'X', 'N', 'N', 3, 0, 3, 1, 0, 1, false},
      {"trans", F, 'U', 'X', 'N', 3, 0, 3, 1, 0, 2, false},
      {"diag", F, 'U', 'N', 'X', 3, 0, 3, 1, 0, 3, false},
      {"n", F, 'L', 'T', 'U', -1, 0, 3, 1, 0, 4, false},
      {"lda", F, 'L', 'C', 'N', 3, 0, 2, 1, 0, 6, false},
      {"lda of n = 0", F, 'L', 'C', 'N', 0, 0, 0, 1, 0, 6, false},
      {"incx", F, 'U', 'C', 'N', 3, 0, 3, 0, 0, 8, false},
      {"uplo before n", F, 'X', 'N', 'N', -1, 0, 3, 0, 0, 1, false},
      {"trans before diag", F, 'U', 'X', 'X', 3, 0, 3, 1, 0, 2, false},
      {"n before lda", F, 'U', 'N', 'N', -1, 0, 0, 0, 0, 4, false},
      {"lda before incx", F, 'U', 'N', 'N', 3, 0, 2, 0, 0, 6, false},
      {"band n", B, 'U', 'N', 'N', -2, 1, 2, 1, 0, 4, false},
      {"band k", B, 'U', 'C', 'N', 3, -1, 2, 1, 0, 5, false},
      {"band n before k", B, 'U', 'N', 'N', -1, -1, 2, 1, 0, 4, false},
      {"band lda", B, 'L', 'T', 'N', 3, 2, 2, 1, 0, 7, false},
      {"band lda of n = 0", B, 'L', 'T', 'N', 0, 0, 0, 1, 0, 7, false},
      {"band k before lda", B, 'L', 'N', 'U', 3, -1, 0, 1, 0, 5, false},
      {"band incx", B, 'L', 'C', 'U', 3, 1, 2, 0, 0, 9, false},
      {"band lda before incx", B, 'U', 'C', 'U', 3, 3, 3, 0, 0, 7, false},
      {"band uplo", B, 'X', 'N', 'N', 3, 1, 2, 1, 0, 1, false},
      {"packed n", K, 'U', 'T', 'N', -1, 0, 0, 1, 0, 4, false},
      {"packed incx", K, 'L', 'C', 'N', 3, 0, 0, 0, 0, 7, false},
      {"packed n before incx", K, 'L', 'N', 'N', -1, 0, 0, 0, 0, 4, false},
      {"packed diag", K, 'L', 'N', 'X', 3, 0, 0, 1, 0, 3, false},
      // The option checks of CBLAS come first, each with its own number.
      {"layout", F, 'U', 'N', 'N', -1, 0, 0, 0, 77, 1, true},
      {"band layout", B, 'U', 'N', 'N', 3, 1, 2, 1, 77, 1, true},
      {"packed layout", K, 'U', 'N', 'N', 3, 0, 0, 1, 77, 1, true},
      {"cblas uplo", F, 'X', 'N', 'N', -1, 0, 3, 0, 0, 2, true},
      {"cblas trans", B, 'U', 'X', 'N', -1, 0, 3, 0, 0, 3, true},
      {"cblas diag", K, 'U', 'C', 'X', -1, 0, 0, 0, 0, 4, true},
  };
  for (const bad_call &t : calls)
    for (iface in : {iface::fortran, iface::col, iface::row})
      for (bool solve : {false, true}) {
        if (t.cblas_only && in == iface::fortran) continue;
        // (CBLAS takes the options as enumerations: a bad character becomes a value outside them.)
        R a[64], x[64];
        for (int q = 0; q < 64; ++q) a[q] = x[q] = R(q + 1);
        clear_reports();
        run<P>(call{in, t.s, solve, t.uplo, t.trans, t.diag, t.n, t.k, t.lda, t.incx}, a, x, false, t.layout);
        const std::string where = std::string(t.what) +
                                  (in == iface::fortran ? " fortran"
                                   : in == iface::col   ? " col"
                                                        : " row") +
                                  (solve ? " solve" : " product");
        ASSERT_EQ(reports().size(), 1u) << where;
        const report &r = reports()[0];
        if (in == iface::fortran) {
          std::string name = fortran_name<P>(t.s, solve);
          name.pop_back();
          for (char &ch : name) ch = char(ch - 'a' + 'A');
          EXPECT_FALSE(r.cblas) << where;
          EXPECT_EQ(r.routine, name) << where;
          EXPECT_EQ(r.info, t.info) << where;
        } else {
          EXPECT_TRUE(r.cblas) << where;
          EXPECT_EQ(r.routine, cblas_name<P>(t.s, solve)) << where;
          EXPECT_EQ(r.info, t.cblas_only ? t.info : t.info + 1) << where;
          EXPECT_EQ(r.row_major, in == iface::row && t.layout == 0 ? 1 : 0) << where;
        }
        for (int q = 0; q < 64; ++q) {
          ASSERT_EQ(x[q], R(q + 1)) << where << " x[" << q << "]";
          ASSERT_EQ(a[q], R(q + 1)) << where << " a[" << q << "]";
        }
      }
  // A valid call of order 0 reports nothing and touches nothing.
  for (iface in : {iface::fortran, iface::col, iface::row})
    for (storage s : {F, B, K})
      for (bool solve : {false, true}) {
        R a[64], x[64];
        for (int q = 0; q < 64; ++q) a[q] = x[q] = R(q + 1);
        clear_reports();
        run<P>(call{in, s, solve, 'L', 'C', 'U', 0, 0, 1, -1}, a, x, false);
        EXPECT_TRUE(reports().empty());
        for (int q = 0; q < 64; ++q) ASSERT_EQ(x[q], R(q + 1));
      }
}

TYPED_TEST(StandardTriangularMv, BadCallsReportTheFirstFailingArgumentAndTouchNothing) {
  check_bad_calls<TypeParam>();
}

// A unit diagonal and everything outside the triangle are not read, exactly: a 1 x 1 unit
// triangle leaves x as it is, and a 2 x 2 one forms x0 + a01 x1 with NaN everywhere else.
TYPED_TEST(StandardTriangularMv, UnitDiagonalExact) {
  using P = TypeParam;
  using R = R_t<P>;
  const R nan = std::numeric_limits<R>::quiet_NaN();
  for (bool solve : {false, true}) {
    // Column-major upper 2 x 2 with lda 3: a01 = 2 at position 3; the rest NaN.
    R a[6 * 2], x[2 * 2];
    for (R &v : a) v = nan;
    a[3 * P::w] = R(2);
    if (P::complex) a[3 * P::w + 1] = R(0);
    for (int q = 0; q < 2 * P::w; ++q) x[q] = R(q + 1);
    run<P>(call{iface::fortran, storage::full, solve, 'U', 'N', 'U', 2, 0, 3, 1}, a, x, false);
    // Product: x0 := x0 + 2 x1; solve: x0 := x0 - 2 x1; x1 unchanged.
    const R x1 = R(P::w + 1);
    EXPECT_EQ(x[0], solve ? R(1) - 2 * x1 : R(1) + 2 * x1);
    EXPECT_EQ(x[P::w], x1);
    if (P::complex) {
      EXPECT_EQ(x[1], solve ? R(2) - 2 * R(4) : R(2) + 2 * R(4));
      EXPECT_EQ(x[3], R(4));
    }
  }
}

// The complex solves near the ends of the range. A solve's well-conditioned triangle is
// multiplied by a complex factor of magnitude a (its phase at random, so that either part of a
// diagonal element can be the larger), or only its diagonal is, and b by the real b: the
// quotients stay ordinary numbers while the squares of the diagonal's parts overflow or
// underflow (a textbook quotient over c^2 + d^2 then gives infinity, zero or NaN). The
// reference divides by Smith's method; ours must match it within the bound of the random
// solves, taken relative to the largest element of the solution.
struct solve_scale {
  double a, b;
  bool diagonal_only;
};
template <class P>
std::vector<solve_scale> solve_scales() {
  if constexpr (sizeof(R_t<P>) == 4)
    return {{1e30, 1e30, false}, {1e-30, 1e-30, false}, {3e19, 1, false}, {1e-19, 1e-21, false},
            {1e30, 1e-5, false}, {1e-25, 1e5, false},   {1e30, 1, true},  {2e19, 1e19, true}};
  return {{1e300, 1e300, false}, {1e-300, 1e-300, false}, {2e154, 1, false}, {1e-154, 1e-156, false},
          {1e300, 1e-5, false},  {1e-290, 1e5, false},    {1e300, 1, true},  {2e154, 1e154, true}};
}

template <class P>
void compare_scaled(const call &c, const solve_scale &sc) {
  using R = R_t<P>;
  guarded<R> a = make_matrix<P>(c);
  const R th = uniform<R>(R(0), R(6.2831853)), f_re = R(sc.a) * std::cos(th), f_im = R(sc.a) * std::sin(th);
  const blas_int n = c.n;
  for (std::size_t q = 0; q < a.size(); q += 2) {
    const R re = a[q], im = a[q + 1];
    const bool diagonal = std::fabs(re) >= R(1);  // only the diagonal has parts of magnitude 1 or more
    if (std::isnan(re) || (sc.diagonal_only && !diagonal)) continue;
    a[q] = re * f_re - im * f_im;
    a[q + 1] = re * f_im + im * f_re;
  }
  const std::vector<R> a_before(a.data(), a.data() + a.size());
  guarded<R> x(vector_span(n, c.incx, P::w)), x_ref(x.size());
  x.fill_random();
  const std::size_t step = std::size_t(c.incx < 0 ? -c.incx : c.incx) * P::w;
  for (blas_int i = 0; i < n; ++i)
    for (int part = 0; part < P::w; ++part) x[std::size_t(i) * step + std::size_t(part)] *= R(sc.b);
  std::copy(x.data(), x.data() + x.size(), x_ref.data());
  run<P>(c, a.data(), x.data(), false);
  run<P>(c, a.data(), x_ref.data(), true);
  R size = 0;
  for (blas_int i = 0; i < n; ++i)
    for (int part = 0; part < P::w; ++part)
      size = std::max(size, std::fabs(x_ref[std::size_t(i) * step + std::size_t(part)]));
  const char *in = c.in == iface::fortran ? "fortran" : c.in == iface::col ? "col" : "row";
  std::ostringstream what;
  what << fortran_name<P>(c.s, true) << " " << in << " uplo " << c.uplo << " trans " << c.trans << " n " << n
       << " k " << c.k << " incx " << c.incx << " scales " << sc.a << " " << sc.b
       << (sc.diagonal_only ? " (diagonal)" : "");
  ASSERT_TRUE(std::isfinite(size) && size > 0) << what.str() << ": the reference's solution is " << size;
  EXPECT_TRUE(near_all(x.data(), x_ref.data(), x.size(), R(8) * R(n + 2) * P::eps * R(4) * size))
      << what.str();
  EXPECT_TRUE(x.guards_intact() && a.guards_intact());
  for (std::size_t q = 0; q < a.size(); ++q)
    ASSERT_TRUE(same_bits(a[q], a_before[q])) << "A was written at " << q;
}

template <class P>
class StandardTriangularSolveRange : public ::testing::Test {};
using ComplexPrecisions = ::testing::Types<C, Z>;
TYPED_TEST_SUITE(StandardTriangularSolveRange, ComplexPrecisions);

TYPED_TEST(StandardTriangularSolveRange, MatchesReferenceNearOverflowAndUnderflow) {
  using P = TypeParam;
  const blas_int sizes[] = {1, 2, 3, 5, 8, 9, 17, 33, 40};
  const blas_int incs[] = {1, -1, 2, -3};
  for (const solve_scale &sc : solve_scales<P>())
    for (storage s : {storage::full, storage::band, storage::packed})
      for (iface in : {iface::fortran, iface::col, iface::row})
        for (char uplo : {'U', 'L'})
          for (char trans : {'N', 'T', 'C'}) {
            const blas_int n = sizes[uniform_int(0, int(std::size(sizes)) - 1)];
            const blas_int k = s == storage::band ? blas_int(uniform_int(0, int(n))) : 0;
            const blas_int rows = s == storage::band ? k + 1 : n;
            compare_scaled<P>(
                call{in, s, true, uplo, trans, 'N', n, k, rows + uniform_int(0, 2), incs[uniform_int(0, 3)]},
                sc);
          }
}

// A complex value for the exact quotients: parts of either sign with magnitudes spread over the
// whole range (so that quotients overflow and underflow too), sometimes a zero part or parts of
// equal magnitude (Smith's branch on |re| < |im|); never both parts zero.
template <class R>
void wide_value(R *v, bool divisor) {
  const int top = std::numeric_limits<R>::max_exponent10 - 1;
  auto part = [&] {
    return (uniform_int(0, 1) ? R(1) : R(-1)) * uniform<R>(1, 10) *
           std::pow(R(10), R(uniform_int(-top, top - 1)));
  };
  v[0] = part();
  v[1] = part();
  const int shape = uniform_int(0, 9);
  if (divisor && shape == 0) v[0] = 0;
  if (divisor && shape == 1) v[1] = 0;
  if (shape == 2) v[1] = uniform_int(0, 1) ? v[0] : -v[0];
}

// Order 1: the solve is one quotient, which the reference forms by Smith's method as its
// compiler builds a complex division, so ours must give its bits exactly (with x nonzero: the
// reference skips a zero element of the untransposed solves). Quotients that overflow or
// underflow are among them.
TYPED_TEST(StandardTriangularSolveRange, OrderOneIsTheReferenceQuotientBitForBit) {
  using P = TypeParam;
  using R = R_t<P>;
  for (int rep = 0; rep < 300; ++rep)
    for (storage s : {storage::full, storage::band, storage::packed})
      for (iface in : {iface::fortran, iface::col, iface::row})
        for (char trans : {'N', 'T', 'C'}) {
          const call c{in, s, true, rep % 2 ? 'U' : 'L', trans, 'N', 1, 0, 1, rep % 3 ? 1 : -2};
          R a[2], x[2], x_ref[2];
          wide_value(a, true);
          wide_value(x, false);
          std::copy(x, x + 2, x_ref);
          run<P>(c, a, x, false);
          run<P>(c, a, x_ref, true);
          // Row-major 'C': the reference conjugates x around its untransposed solve, conj(conj(x) / a),
          // where ours divides by conj(a): the same quotient but for the sign of a part that
          // cancels to zero.
          const bool bits = !(in == iface::row && trans == 'C');
          auto same = [&](R u, R v) {
            return bits ? same_bits(u, v) : u == v || (std::isnan(u) && std::isnan(v));
          };
          EXPECT_TRUE(same(x[0], x_ref[0]) && same(x[1], x_ref[1]))
              << fortran_name<P>(c.s, true)
              << (in == iface::row   ? " row"
                  : in == iface::col ? " col"
                                     : " fortran")
              << " trans " << trans << " (" << x_ref[0] << ", " << x_ref[1] << ") vs ours (" << x[0] << ", "
              << x[1] << "), a = (" << a[0] << ", " << a[1] << ")";
        }
}

}  // namespace
