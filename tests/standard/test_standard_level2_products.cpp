// test_standard_level2_products.cpp: the standard matrix-vector products ?gemv, ?gbmv, ?symv,
// ?sbmv, ?spmv (s, d) and ?hemv, ?hbmv, ?hpmv (c, z) through CBLAS (both layouts) and the
// Fortran interface, against the reference on random shapes (0, 1 and sizes past the vector
// bodies), every option, positive, negative and wide increments and padded leading dimensions,
// with guards around every operand; beta = 0 assigning zero over NaN; alpha = 0 reading
// neither A nor x; Hermitian diagonals' imaginary parts ignored; the argument checks in the
// reference's order, reported once and touching nothing.
#include <cmath>
#include <limits>

#include "products_updates_testing.hpp"

namespace {

using namespace stdtest;

// The fixture holds no state; each test body draws its own operands. The tag P carries what varies
// by precision: P::w reals per element, P::eps for the tolerances and P::complex to select the
// complex branches.
template <class P>
class StandardProducts : public ::testing::Test {};
using Precisions = ::testing::Types<S, D, C, Z>;
TYPED_TEST_SUITE(StandardProducts, Precisions);

// These aliases are applied to routines looked up by name, so the compiler cannot check them
// against the real signatures: argument order and types must match the interface exactly. CBLAS
// takes real scalars by value and complex ones by pointer, which S_t<P> covers, so one alias
// serves all four precisions.
template <class P>
using gemv_c = void (*)(CBLAS_LAYOUT, CBLAS_TRANSPOSE, blas_int, blas_int, S_t<P>, const A_t<P> *, blas_int,
                        const A_t<P> *, blas_int, S_t<P>, A_t<P> *, blas_int);
// Same as gemv_c with kl and ku between n and alpha. In the Fortran aliases below, every argument
// is a pointer except the trailing std::size_t, the hidden length of the character option.
template <class P>
using gbmv_c = void (*)(CBLAS_LAYOUT, CBLAS_TRANSPOSE, blas_int, blas_int, blas_int, blas_int, S_t<P>,
                        const A_t<P> *, blas_int, const A_t<P> *, blas_int, S_t<P>, A_t<P> *, blas_int);
using gemv_f = void (*)(const char *, const blas_int *, const blas_int *, const void *, const void *,
                        const blas_int *, const void *, const blas_int *, const void *, void *,
                        const blas_int *, std::size_t);
using gbmv_f = void (*)(const char *, const blas_int *, const blas_int *, const blas_int *, const blas_int *,
                        const void *, const void *, const blas_int *, const void *, const blas_int *,
                        const void *, void *, const blas_int *, std::size_t);
// Also used for ?hemv, whose argument list has the same shape; sbmv_c and spmv_c likewise serve
// ?hbmv and ?hpmv.
template <class P>
using symv_c = void (*)(CBLAS_LAYOUT, CBLAS_UPLO, blas_int, S_t<P>, const A_t<P> *, blas_int, const A_t<P> *,
                        blas_int, S_t<P>, A_t<P> *, blas_int);
// The blas_int after n is the number of off-diagonals k.
template <class P>
using sbmv_c = void (*)(CBLAS_LAYOUT, CBLAS_UPLO, blas_int, blas_int, S_t<P>, const A_t<P> *, blas_int,
                        const A_t<P> *, blas_int, S_t<P>, A_t<P> *, blas_int);
// Packed storage has no leading dimension, so x directly follows the matrix.
template <class P>
using spmv_c = void (*)(CBLAS_LAYOUT, CBLAS_UPLO, blas_int, S_t<P>, const A_t<P> *, const A_t<P> *, blas_int,
                        S_t<P>, A_t<P> *, blas_int);
using symv_f = void (*)(const char *, const blas_int *, const void *, const void *, const blas_int *,
                        const void *, const blas_int *, const void *, void *, const blas_int *, std::size_t);
using sbmv_f = void (*)(const char *, const blas_int *, const blas_int *, const void *, const void *,
                        const blas_int *, const void *, const blas_int *, const void *, void *,
                        const blas_int *, std::size_t);
using spmv_f = void (*)(const char *, const blas_int *, const void *, const void *, const void *,
                        const blas_int *, const void *, void *, const blas_int *, std::size_t);

// Runs `call(y)` for ours and the reference on copies of y, then compares y (every real of its
// buffer: the gaps between strided elements must stay as they were) and checks that the inputs
// are untouched.
template <class P, class Ours, class Theirs>
void compare_y(Ours our_call, Theirs their_call, vec<P> &y, std::initializer_list<guarded<R_t<P>> *> inputs,
               R_t<P> tol, const std::string &what) {
  using R = R_t<P>;
  // Snapshots are taken before either call, so a write to an input by ours or by the reference
  // shows up at the end.
  std::vector<std::vector<R>> before;
  for (auto *g : inputs) before.push_back(snapshot(*g));
  // The reference's y gets a guarded buffer of the same total size, stride gaps included, and is
  // filled before either routine runs, so both start from identical contents.
  guarded<R> y_ref(y.buf.size());
  std::copy(y.buf.data(), y.buf.data() + y.buf.size(), y_ref.data());
  their_call(y_ref.data());
  our_call(y.data());
  // The comparison runs over the raw buffer, not the logical elements, so a stray write between
  // strided elements fails here, and one outside the buffer fails in the guard check.
  EXPECT_TRUE(near_all(y.buf.data(), y_ref.data(), y.buf.size(), tol)) << what;
  EXPECT_TRUE(y.buf.guards_intact()) << what;
  std::size_t k = 0;
  // k walks `before` in the order the snapshots were pushed, so both loops must iterate `inputs`
  // the same way.
  for (auto *g : inputs) EXPECT_TRUE(unchanged(*g, before[k++])) << what;
}

// ---- ?gemv and ?gbmv ----

template <class P>
void general_case(bool fortran, CBLAS_LAYOUT layout, CBLAS_TRANSPOSE t, bool band, blas_int m, blas_int n,
                  blas_int kl, blas_int ku, int alpha_kind, int beta_kind) {
  using R = R_t<P>;
  // Fortran cases must be called with CblasColMajor, because the layout alone decides the shape of
  // A below.
  const bool row = layout == CblasRowMajor;
  // `lines` counts the stored vectors that lie lda apart and `len` is the used length of each. For
  // m = 3, n = 5, row-major gives 3 lines of 5 and column-major 5 lines of 3; a band matrix has kl
  // + ku + 1 entries per line in either layout.
  const blas_int lines = row ? m : n, len = band ? kl + ku + 1 : (row ? n : m);
  // The argument checks require lda >= 1 even for an empty matrix, hence the max; the random
  // addition creates padding between lines.
  const blas_int lda = std::max<blas_int>(1, len) + uniform_int(0, 3);
  guarded<R> a(std::size_t(lda) * std::size_t(lines) * P::w);
  a.fill_random();
  // Transposed and conjugate transposed products share the same vector lengths, so only this
  // distinction matters for sizing.
  const bool nt = t == CblasNoTrans;
  // op(A) maps x to y: without transposition x has n elements and y has m, otherwise the two are
  // exchanged.
  vec<P> x(nt ? n : m, pick_inc()), y(nt ? m : n, pick_inc());
  // Two reals are kept for real precisions too, so the same array can be filled by pick_scalar and
  // handed on by pass or by address.
  R alpha[2] = {}, beta[2] = {};
  pick_scalar<P>(alpha, alpha_kind);
  pick_scalar<P>(beta, beta_kind);
  // Now and then zeros in x and an infinity (complex: NaN) in A: the reference multiplies
  // the zeros too, so the infinity's column still reaches y as NaN.
  if (x.n > 1 && a.size() > 0 && uniform_int(0, 2) == 0) {
    // Zeroing starts at the first element and skips every other one, so with x.n > 1 at least one
    // element keeps its random value.
    for (blas_int i = 0; i < x.n; i += 2) {
      x.re(i) = R(0);
      // The imaginary part is the real stored right after the real part.
      if (P::complex) (&x.re(i))[1] = R(0);
    }
    // The index covers the whole buffer, so the special value may also land in the lda padding,
    // which is not part of the matrix; y must then come out unaffected by it. The a.size() > 0
    // condition keeps the upper bound from becoming -1.
    a[std::size_t(uniform_int(0, int(a.size()) - 1))] =
        P::complex ? std::numeric_limits<R>::quiet_NaN() : std::numeric_limits<R>::infinity();
  }
  // The error bound grows with the number of products summed into one element of y; the + 2 leaves
  // room for the beta term and keeps the bound positive for empty sums. For a real untransposed
  // case with n = 7 this is 4 * 9 = 36 eps, and 144 eps for complex. For band matrices it counts
  // the full dimension, so it is an upper estimate.
  const R tol = R(4) * R((nt ? n : m) + 2) * P::eps * R(P::complex ? 4 : 1);
  // The failure message identifies the case by shape, strides and the real parts of the scalars;
  // lda and imaginary parts are not in it.
  const std::string what = std::string(fortran ? "fortran "
                                       : row   ? "row "
                                               : "col ") +
                           (band ? "gbmv" : "gemv") + " t=" + std::to_string(t) + " m=" + std::to_string(m) +
                           " n=" + std::to_string(n) + " kl=" + std::to_string(kl) +
                           " ku=" + std::to_string(ku) + " incx=" + std::to_string(x.inc) +
                           " incy=" + std::to_string(y.inc) + " alpha=" + std::to_string(alpha[0]) +
                           " beta=" + std::to_string(beta[0]);
  const char tc = nt ? 'N' : t == CblasTrans ? 'T' : 'C';
  if (fortran) {
    if (band) {
      // `run` binds one routine to this case's arguments and leaves only y open, which is what
      // compare_y expects. f is captured by value because it is a parameter of `run` and is gone
      // by the time the inner lambda is called; the operands outlive the call, so references are
      // enough for them.
      auto run = [&](gbmv_f f) {
        return [&, f](R *yy) {
          // Scalars and dimensions go by address as Fortran requires, and the final 1 is the
          // length of the option string.
          f(&tc, &m, &n, &kl, &ku, alpha, a.data(), &lda, x.data(), &x.inc, beta, yy, &y.inc, 1);
        };
      };
      // Both libraries are asked for the same symbol name, so `ours` and `theirs` are what keeps
      // the two implementations apart.
      compare_y<P>(run(ours<gbmv_f>(name<P>("", "gbmv_"))), run(theirs<gbmv_f>(name<P>("", "gbmv_"))), y,
                   {&a, &x.buf}, tol, what);
    } else {
      auto run = [&](gemv_f f) {
        return
            [&, f](R *yy) { f(&tc, &m, &n, alpha, a.data(), &lda, x.data(), &x.inc, beta, yy, &y.inc, 1); };
      };
      compare_y<P>(run(ours<gemv_f>(name<P>("", "gemv_"))), run(theirs<gemv_f>(name<P>("", "gemv_"))), y,
                   {&a, &x.buf}, tol, what);
    }
    // The Fortran case ends here; the CBLAS calls below would otherwise run on a y that already
    // holds a result.
    return;
  }
  using Ar = A_t<P>;
  // The reference CBLAS never returns from a row-major complex conjugate transpose with M = 0
  // and N > 0 (its loop conjugating y in place does not end): nothing to compare then, and
  // ours must return at once.
  const bool reference_hangs = P::complex && row && t == CblasConjTrans && m == 0 && n > 0;
  // Generic parameters are needed because the band and dense branches pass closures of different
  // types. In the hanging case their_run is never invoked: M = 0 is a quick return, so y, which
  // has n > 0 elements, must keep its contents without even being scaled by beta.
  auto finish = [&](auto our_run, auto their_run) {
    if (!reference_hangs) return compare_y<P>(our_run, their_run, y, {&a, &x.buf}, tol, what);
    const std::vector<R> y0 = snapshot(y.buf);
    our_run(y.data());
    EXPECT_TRUE(unchanged(y.buf, y0)) << what;
  };
  if (band) {
    // Same binding scheme as for Fortran, but with layout and enum options. The buffers hold plain
    // reals, so the pointers are cast to the element type the interface declares.
    auto run = [&](gbmv_c<P> f) {
      return [&, f](R *yy) {
        f(layout, t, m, n, kl, ku, pass<P>(alpha), reinterpret_cast<const Ar *>(a.data()), lda,
          reinterpret_cast<const Ar *>(x.data()), x.inc, pass<P>(beta), reinterpret_cast<Ar *>(yy), y.inc);
      };
    };
    finish(run(ours<gbmv_c<P>>(name<P>("cblas_", "gbmv"))),
           run(theirs<gbmv_c<P>>(name<P>("cblas_", "gbmv"))));
  } else {
    auto run = [&](gemv_c<P> f) {
      return [&, f](R *yy) {
        f(layout, t, m, n, pass<P>(alpha), reinterpret_cast<const Ar *>(a.data()), lda,
          reinterpret_cast<const Ar *>(x.data()), x.inc, pass<P>(beta), reinterpret_cast<Ar *>(yy), y.inc);
      };
    };
    finish(run(ours<gemv_c<P>>(name<P>("cblas_", "gemv"))),
           run(theirs<gemv_c<P>>(name<P>("cblas_", "gemv"))));
  }
}

// Each precision runs 2 * 3 * 3 * 14 = 252 random cases. kl and ku are drawn for the dense routine
// too, where they only appear in the message.
TYPED_TEST(StandardProducts, GeneralMatchesReference) {
  using P = TypeParam;
  for (bool band : {false, true})
    for (int iface = 0; iface < 3; ++iface)  // column-major CBLAS, row-major CBLAS, Fortran
      for (CBLAS_TRANSPOSE t : {CblasNoTrans, CblasTrans, CblasConjTrans})
        for (int rep = 0; rep < 14; ++rep) {
          const blas_int m = pick_size(), n = pick_size();
          // At most one side of the band is wide: kl may reach 75 when rep is 0, 4, 8 or 12, ku
          // when rep is 1, 5, 9 or 13. The widths are drawn independently of m and n, so a band
          // may reach past the matrix, which is legal.
          const blas_int kl = uniform_int(0, rep % 4 == 0 ? 75 : 6),
                         ku = uniform_int(0, rep % 4 == 1 ? 75 : 6);
          // alpha kind 0 (zero) comes at rep 0 and 7, kind 1 at rep 5 and 10, kind 2 otherwise,
          // while beta cycles through its kinds by rep % 3. Hence rep 0 has both scalars zero, and
          // rep 7 has a zero alpha with beta kind 1.
          general_case<P>(iface == 2, iface == 1 ? CblasRowMajor : CblasColMajor, t, band, m, n, kl, ku,
                          rep % 7 == 0   ? 0
                          : rep % 5 == 0 ? 1
                                         : 2,
                          rep % 3);
        }
}

// ---- ?symv, ?sbmv, ?spmv / ?hemv, ?hbmv, ?hpmv ----

enum class storage { full, band, packed };

// Returns the bare name without precision letter or Fortran underscore; name<P> adds those.
// Complex precisions map to the Hermitian routines, so symmetric_case needs no separate complex
// path.
template <class P>
const char *sym_op(storage st) {
  if constexpr (P::complex) {
    return st == storage::full ? "hemv" : st == storage::band ? "hbmv" : "hpmv";
  } else {
    return st == storage::full ? "symv" : st == storage::band ? "sbmv" : "spmv";
  }
}

// The counterpart of general_case for square matrices stored by one triangle. k matters only for
// band storage, and lda is not passed for packed.
template <class P>
void symmetric_case(bool fortran, CBLAS_LAYOUT layout, CBLAS_UPLO uplo, storage st, blas_int n, blas_int k,
                    int alpha_kind, int beta_kind) {
  using R = R_t<P>;
  // k + 1 is already at least 1, so only the full case needs the max. The layout plays no role,
  // since A is square and has n lines either way.
  const blas_int lda = (st == storage::band ? k + 1 : std::max<blas_int>(1, n)) + uniform_int(0, 3);
  // A packed triangle has n(n + 1)/2 elements, for example 15 for n = 5; the other forms take n
  // lines of lda.
  const std::size_t count =
      st == storage::packed ? std::size_t(n) * std::size_t(n + 1) / 2 : std::size_t(lda) * std::size_t(n);
  guarded<R> a(count * P::w);
  // For full storage the triangle not named by uplo is filled with random values as well, so using
  // it would make y differ from the reference.
  a.fill_random();  // Hermitian diagonals get imaginary parts, which must be ignored
  vec<P> x(n, pick_inc()), y(n, pick_inc());
  R alpha[2] = {}, beta[2] = {};
  pick_scalar<P>(alpha, alpha_kind);
  pick_scalar<P>(beta, beta_kind);
  // Each element of y sums up to n products, so n takes the place of the transposition-dependent
  // length in general_case.
  const R tol = R(4) * R(n + 2) * P::eps * R(P::complex ? 4 : 1);
  const std::string op = sym_op<P>(st);
  const std::string what = std::string(fortran                   ? "fortran "
                                       : layout == CblasRowMajor ? "row "
                                                                 : "col ") +
                           op + " uplo=" + std::to_string(uplo) + " n=" + std::to_string(n) +
                           " k=" + std::to_string(k) + " incx=" + std::to_string(x.inc) +
                           " incy=" + std::to_string(y.inc) + " alpha=" + std::to_string(alpha[0]) +
                           " beta=" + std::to_string(beta[0]);
  const char uc = uplo == CblasUpper ? 'U' : 'L';
  using Ar = A_t<P>;
  const auto *ap = reinterpret_cast<const Ar *>(a.data());
  const auto *xp = reinterpret_cast<const Ar *>(x.data());
  // `invoke` fixes the argument list once and is run with both functions, so ours and the
  // reference cannot receive different arguments. Its first parameter's type must be the alias
  // used for the lookup.
  auto check = [&](auto our_fn, auto their_fn, auto invoke) {
    compare_y<P>([&](R *yy) { invoke(our_fn, yy); }, [&](R *yy) { invoke(their_fn, yy); }, y, {&a, &x.buf},
                 tol, what);
  };
  if (fortran) {
    const std::string f = name<P>("", op.c_str(), "_");
    // Exactly one of the three storage tests holds, so a single routine runs; y is overwritten by
    // ours and could not serve a second comparison.
    if (st == storage::full)
      check(ours<symv_f>(f), theirs<symv_f>(f), [&](symv_f g, R *yy) {
        g(&uc, &n, alpha, a.data(), &lda, x.data(), &x.inc, beta, yy, &y.inc, 1);
      });
    if (st == storage::band)
      check(ours<sbmv_f>(f), theirs<sbmv_f>(f), [&](sbmv_f g, R *yy) {
        // k follows n here, unlike the full form.
        g(&uc, &n, &k, alpha, a.data(), &lda, x.data(), &x.inc, beta, yy, &y.inc, 1);
      });
    if (st == storage::packed)
      check(ours<spmv_f>(f), theirs<spmv_f>(f),
            [&](spmv_f g, R *yy) { g(&uc, &n, alpha, a.data(), x.data(), &x.inc, beta, yy, &y.inc, 1); });
    return;
  }
  // CBLAS names have no trailing underscore, so this name differs from the Fortran one at both
  // ends.
  const std::string c = name<P>("cblas_", op.c_str());
  if (st == storage::full)
    check(ours<symv_c<P>>(c), theirs<symv_c<P>>(c), [&](symv_c<P> g, R *yy) {
      g(layout, uplo, n, pass<P>(alpha), ap, lda, xp, x.inc, pass<P>(beta), reinterpret_cast<Ar *>(yy),
        y.inc);
    });
  if (st == storage::band)
    check(ours<sbmv_c<P>>(c), theirs<sbmv_c<P>>(c), [&](sbmv_c<P> g, R *yy) {
      g(layout, uplo, n, k, pass<P>(alpha), ap, lda, xp, x.inc, pass<P>(beta), reinterpret_cast<Ar *>(yy),
        y.inc);
    });
  if (st == storage::packed)
    check(ours<spmv_c<P>>(c), theirs<spmv_c<P>>(c), [&](spmv_c<P> g, R *yy) {
      g(layout, uplo, n, pass<P>(alpha), ap, xp, x.inc, pass<P>(beta), reinterpret_cast<Ar *>(yy), y.inc);
    });
}

// Again 3 * 3 * 2 * 14 = 252 cases per precision. k is not limited by n, so bands wider than the
// matrix occur, for instance k = 6 with n = 1.
TYPED_TEST(StandardProducts, SymmetricMatchesReference) {
  using P = TypeParam;
  for (storage st : {storage::full, storage::band, storage::packed})
    for (int iface = 0; iface < 3; ++iface)
      for (CBLAS_UPLO uplo : {CblasUpper, CblasLower})
        for (int rep = 0; rep < 14; ++rep) {
          const blas_int n = pick_size(), k = uniform_int(0, rep % 4 == 0 ? 75 : 6);
          symmetric_case<P>(iface == 2, iface == 1 ? CblasRowMajor : CblasColMajor, uplo, st, n, k,
                            rep % 7 == 0   ? 0
                            : rep % 5 == 0 ? 1
                                           : 2,
                            rep % 3);
        }
}

// ---- beta = 0 and alpha = 0 ----

// beta = 0 assigns zero: NaN and infinities in y do not survive (with alpha = 0, y becomes
// exactly zero); alpha = 0 reads neither A nor x, all NaN here, and leaves beta*y.
TYPED_TEST(StandardProducts, BetaZeroAndAlphaZero) {
  using P = TypeParam;
  using R = R_t<P>;
  using Ar = A_t<P>;
  // lda = 10 suits each call below: 9 rows for gemv, 2 + 3 + 1 = 6 band entries for gbmv, 7 for
  // the full and 3 + 1 = 4 for the band symmetric form.
  const blas_int m = 9, n = 7, lda = 10, one = 1;
  for (int alpha_kind : {0, 2})
    for (int beta_kind : {0, 2})
      for (int op = 0; op < 5; ++op) {  // gemv, gbmv, full, band, packed symmetric
        // Only cases with at least one zero scalar belong here, leaving three combinations for
        // each of the five operations.
        if (alpha_kind != 0 && beta_kind != 0) continue;
        R alpha[2] = {}, beta[2] = {};
        pick_scalar<P>(alpha, alpha_kind);
        pick_scalar<P>(beta, beta_kind);
        guarded<R> a(std::size_t(lda) * 9 * P::w), x(9 * P::w), y(9 * P::w);
        a.fill_random();
        x.fill_random();
        if (alpha_kind == 0) {  // nothing of A and x may be read
          // Zero times NaN is NaN, so a routine that multiplies by alpha = 0 instead of skipping
          // the product would carry it into y.
          for (std::size_t i = 0; i < a.size(); ++i) a[i] = NAN;
          for (std::size_t i = 0; i < x.size(); ++i) x[i] = NAN;
        }
        // With beta = 0, NaN and infinity alternate over the reals, so a complex element has one
        // in each part. Scaling them by zero would give NaN, which only a true assignment avoids.
        for (std::size_t i = 0; i < y.size(); ++i)
          y[i] = beta_kind == 0 ? (i % 2 ? std::numeric_limits<R>::infinity() : R(NAN)) : uniform<R>();
        const std::vector<R> y0 = snapshot(y);
        const auto *ap = reinterpret_cast<const Ar *>(a.data());
        const auto *xp = reinterpret_cast<const Ar *>(x.data());
        auto *yp = reinterpret_cast<Ar *>(y.data());
        blas_int len = m;
        if (op == 0)
          ours<gemv_c<P>>(name<P>("cblas_", "gemv"))(CblasColMajor, CblasNoTrans, m, n, pass<P>(alpha), ap,
                                                     lda, xp, one, pass<P>(beta), yp, one);
        // The dimensions are exchanged: the matrix is 7 by 9 and is transposed, so y still has m =
        // 9 elements.
        if (op == 1)
          ours<gbmv_c<P>>(name<P>("cblas_", "gbmv"))(CblasRowMajor, CblasTrans, n, m, 2, 3, pass<P>(alpha),
                                                     ap, lda, xp, one, pass<P>(beta), yp, one);
        // The symmetric operations have order n = 7, so the last two elements of y lie outside the
        // vector and are checked after the loop.
        if (op >= 2) len = n;
        if (op == 2)
          ours<symv_c<P>>(name<P>("cblas_", sym_op<P>(storage::full)))(
              CblasColMajor, CblasUpper, n, pass<P>(alpha), ap, lda, xp, one, pass<P>(beta), yp, one);
        if (op == 3)
          ours<sbmv_c<P>>(name<P>("cblas_", sym_op<P>(storage::band)))(
              CblasRowMajor, CblasLower, n, 3, pass<P>(alpha), ap, lda, xp, one, pass<P>(beta), yp, one);
        // A packed triangle of order 7 occupies just the first 28 elements of A.
        if (op == 4)
          ours<spmv_c<P>>(name<P>("cblas_", sym_op<P>(storage::packed)))(
              CblasColMajor, CblasLower, n, pass<P>(alpha), ap, xp, one, pass<P>(beta), yp, one);
        // The loop counts reals, so a complex y of 9 elements gives 18 steps.
        for (blas_int i = 0; i < len * P::w; ++i) {
          const R v = y[std::size_t(i)];
          SCOPED_TRACE("op " + std::to_string(op) + " alpha " + std::to_string(alpha[0]) + " element " +
                       std::to_string(i));
          if (beta_kind == 0) {
            EXPECT_TRUE(std::isfinite(v));
          }
          if (beta_kind == 0 && alpha_kind == 0) {
            EXPECT_TRUE(same_bits(v, R(0)));
          }
          if (alpha_kind == 0 && beta_kind != 0) {  // y := beta*y
            R want = beta[0] * y0[std::size_t(i)];
            if constexpr (P::complex) {
              // Clearing the lowest bit finds the real part of the element holding i: for i = 5, e
              // = 4. With beta = 2 + 3i and y = 1 + 4i the expected parts are 2 - 12 = -10 and 8 +
              // 3 = 11.
              const std::size_t e = std::size_t(i) & ~std::size_t(1);
              want =
                  i % 2 == 0 ? beta[0] * y0[e] - beta[1] * y0[e + 1] : beta[0] * y0[e + 1] + beta[1] * y0[e];
            }
            // No tolerance is allowed here: the routine must round its scaling exactly as the
            // expression above does.
            EXPECT_TRUE(same_bits(v, want)) << v << " vs " << want;
          }
        }
        // Empty for gemv and gbmv, where len covers the buffer; for the symmetric forms it checks
        // that elements 7 and 8 were not touched.
        for (std::size_t i = std::size_t(len * P::w); i < y.size(); ++i) EXPECT_TRUE(same_bits(y[i], y0[i]));
        EXPECT_TRUE(y.guards_intact() && a.guards_intact() && x.guards_intact());
      }
}

// ---- argument checks ----

// One bad call: the arguments of the routine, the expected report (CBLAS numbering, counted
// with the layout, in the caller's positions) and whether it comes through CBLAS.
struct bad {
  const char *what;
  // Plain ints, so that values outside the enumerations, such as 99, can be stored and cast only
  // at the call.
  int layout, opt;  // opt: trans or uplo (CBLAS values)
  // For the symmetric routines n is the order and m is ignored; the band forms take their k from
  // kl. Fields a routine lacks are set to 0 in its rows.
  blas_int m, n, kl, ku, lda, incx, incy;
  long long expected;
};

// Calls the routine `op` of double precision (s, c, z share the code) and returns the reports.
void call_bad(const char *op, const bad &b, double *y) {
  // Static storage makes both arrays zero; their contents do not matter, since a rejected call
  // must return before computing.
  static double a[256], x[64];
  const auto L = CBLAS_LAYOUT(b.layout);
  const std::string s = op;
  // beta is zero in all these calls, so a routine that went on despite the bad argument would
  // overwrite y, which the caller detects.
  if (s == "gemv") cblas_dgemv(L, CBLAS_TRANSPOSE(b.opt), b.m, b.n, 1.0, a, b.lda, x, b.incx, 0.0, y, b.incy);
  if (s == "gbmv")
    cblas_dgbmv(L, CBLAS_TRANSPOSE(b.opt), b.m, b.n, b.kl, b.ku, 1.0, a, b.lda, x, b.incx, 0.0, y, b.incy);
  if (s == "symv") cblas_dsymv(L, CBLAS_UPLO(b.opt), b.n, 1.0, a, b.lda, x, b.incx, 0.0, y, b.incy);
  if (s == "sbmv") cblas_dsbmv(L, CBLAS_UPLO(b.opt), b.n, b.kl, 1.0, a, b.lda, x, b.incx, 0.0, y, b.incy);
  if (s == "spmv") cblas_dspmv(L, CBLAS_UPLO(b.opt), b.n, 1.0, a, x, b.incx, 0.0, y, b.incy);
  if (s == "hemv" || s == "hbmv" || s == "hpmv") {
    // Complex scalars go by pointer as pairs of reals; the double buffers stand for half as many
    // complex elements.
    const double one[2] = {1, 0}, zero[2] = {0, 0};
    if (s == "hemv") cblas_zhemv(L, CBLAS_UPLO(b.opt), b.n, one, a, b.lda, x, b.incx, zero, y, b.incy);
    if (s == "hbmv") cblas_zhbmv(L, CBLAS_UPLO(b.opt), b.n, b.kl, one, a, b.lda, x, b.incx, zero, y, b.incy);
    if (s == "hpmv") cblas_zhpmv(L, CBLAS_UPLO(b.opt), b.n, one, a, x, b.incx, zero, y, b.incy);
  }
}

TEST(StandardProductsChecks, ReportTheFirstFailingArgument) {
  // The short names keep the table rows on one line; C and R here are layouts, and C hides the
  // precision tag of that name in this test.
  const int C = CblasColMajor, R = CblasRowMajor, N = CblasNoTrans, T = CblasTrans, U = CblasUpper,
            Lo = CblasLower;
  struct table {
    const char *op;
    // To read a row: {"incy", C, T, 2, 2, 0, 0, 2, 1, 0, 12} has only incy wrong, the twelfth
    // argument of cblas_dgemv counting the layout as first. In gbmv's "lda", kl = ku = 1 needs 3
    // entries per column but lda is 2, giving 9. "ku row first" has both widths negative and
    // expects 6, because row-major exchanges kl and ku and so meets ku first.
    std::vector<bad> calls;
  };
  // m, n, kl, ku, lda, incx, incy
  const table tables[] = {
      {"gemv",
       {{"layout", 0, N, 2, 2, 0, 0, 2, 1, 1, 1},
        {"trans", C, 99, 2, 2, 0, 0, 2, 1, 1, 2},
        {"trans row", R, 99, 2, 2, 0, 0, 2, 1, 1, 2},
        {"m", C, N, -1, 2, 0, 0, 2, 1, 1, 3},
        {"n", C, N, 2, -1, 0, 0, 2, 1, 1, 4},
        {"m first", C, T, -1, -1, 0, 0, 2, 1, 1, 3},
        {"lda", C, N, 3, 2, 0, 0, 2, 1, 1, 7},
        {"lda zero", C, N, 0, 2, 0, 0, 0, 1, 1, 7},
        {"incx", C, N, 2, 2, 0, 0, 2, 0, 1, 9},
        {"incy", C, T, 2, 2, 0, 0, 2, 1, 0, 12},
        {"lda before incx", C, N, 3, 2, 0, 0, 2, 0, 0, 7},
        // Row-major: the column-major routine sees N and M exchanged, so N (position 4) first.
        {"m row", R, N, -1, 2, 0, 0, 2, 1, 1, 3},
        {"n row", R, N, 2, -1, 0, 0, 2, 1, 1, 4},
        {"both row", R, N, -1, -1, 0, 0, 2, 1, 1, 4},
        {"lda row", R, N, 2, 3, 0, 0, 2, 1, 1, 7},
        {"incx row", R, T, 2, 2, 0, 0, 2, 0, 1, 9},
        {"incy row", R, 113, 2, 2, 0, 0, 2, 1, 0, 12}}},
      {"gbmv",
       {{"layout", 7, N, 2, 2, 0, 0, 1, 1, 1, 1},
        {"trans", C, 0, 2, 2, 0, 0, 1, 1, 1, 2},
        {"m", C, N, -1, 2, 0, 0, 1, 1, 1, 3},
        {"n", C, N, 2, -1, 0, 0, 1, 1, 1, 4},
        {"kl", C, N, 2, 2, -1, 0, 1, 1, 1, 5},
        {"ku", C, N, 2, 2, 0, -1, 1, 1, 1, 6},
        {"kl first", C, N, 2, 2, -1, -1, 1, 1, 1, 5},
        {"lda", C, N, 2, 2, 1, 1, 2, 1, 1, 9},
        {"incx", C, N, 2, 2, 1, 1, 3, 0, 1, 11},
        {"incy", C, T, 2, 2, 1, 1, 3, 1, 0, 14},
        {"m row", R, N, -1, 2, 0, 0, 1, 1, 1, 3},
        {"n row first", R, N, -1, -1, 0, 0, 1, 1, 1, 4},
        {"kl row", R, N, 2, 2, -1, 0, 1, 1, 1, 5},
        {"ku row first", R, N, 2, 2, -1, -1, 1, 1, 1, 6},
        {"lda row", R, T, 2, 2, 2, 0, 2, 1, 1, 9},
        {"incy row", R, T, 2, 2, 0, 0, 1, 1, 0, 14}}},
      {"symv",
       {{"layout", 0, U, 0, 2, 0, 0, 2, 1, 1, 1},
        {"uplo", C, 99, 0, 2, 0, 0, 2, 1, 1, 2},
        {"uplo row", R, 99, 0, 2, 0, 0, 2, 1, 1, 2},
        {"n", C, U, 0, -1, 0, 0, 2, 1, 1, 3},
        {"lda", C, Lo, 0, 3, 0, 0, 2, 1, 1, 6},
        {"incx", R, U, 0, 2, 0, 0, 2, 0, 1, 8},
        {"incy", C, U, 0, 2, 0, 0, 2, 1, 0, 11}}},
      {"sbmv",
       {{"uplo", C, 0, 0, 2, 1, 0, 2, 1, 1, 2},
        {"n", C, U, 0, -1, 1, 0, 2, 1, 1, 3},
        {"k", R, U, 0, 2, -1, 0, 2, 1, 1, 4},
        {"lda", C, Lo, 0, 2, 2, 0, 2, 1, 1, 7},
        {"incx", C, U, 0, 2, 1, 0, 2, 0, 1, 9},
        {"incy", R, Lo, 0, 2, 1, 0, 2, 1, 0, 12}}},
      {"spmv",
       {{"layout", 3, U, 0, 2, 0, 0, 0, 1, 1, 1},
        {"uplo", R, 0, 0, 2, 0, 0, 0, 1, 1, 2},
        {"n", C, U, 0, -1, 0, 0, 0, 1, 1, 3},
        {"incx", C, Lo, 0, 2, 0, 0, 0, 0, 1, 7},
        {"incy", R, U, 0, 2, 0, 0, 0, 1, 0, 10}}},
      {"hemv",
       {{"uplo", C, 0, 0, 2, 0, 0, 2, 1, 1, 2},
        {"n", R, U, 0, -1, 0, 0, 2, 1, 1, 3},
        {"lda", C, U, 0, 3, 0, 0, 2, 1, 1, 6},
        {"incx", C, Lo, 0, 2, 0, 0, 2, 0, 1, 8},
        {"incy", C, U, 0, 2, 0, 0, 2, 1, 0, 11}}},
      {"hbmv",
       {{"k", C, U, 0, 2, -1, 0, 2, 1, 1, 4},
        {"lda", R, Lo, 0, 2, 2, 0, 2, 1, 1, 7},
        {"incy", C, U, 0, 2, 1, 0, 2, 1, 0, 12}}},
      {"hpmv", {{"n", C, U, 0, -1, 0, 0, 0, 1, 1, 3}, {"incx", C, Lo, 0, 2, 0, 0, 0, 0, 1, 7}}},
  };
  for (const table &t : tables)
    for (const bad &b : t.calls) {
      double y[16];
      // Distinct values make any write visible, including zeros from beta = 0 anywhere but in
      // y[0].
      for (int i = 0; i < 16; ++i) y[i] = i;
      // Reports accumulate between calls, so they are emptied first; the count below then belongs
      // to this call alone.
      clear_reports();
      call_bad(t.op, b, y);
      const std::string what = std::string(t.op) + " " + b.what;
      // Fatal on purpose: reports()[0] below would be out of range if nothing had been reported.
      ASSERT_EQ(reports().size(), 1u) << what;
      const report &r = reports()[0];
      EXPECT_TRUE(r.cblas) << what;
      // The Hermitian routines are called in double complex, the others in double, hence the z or
      // d in the expected name.
      EXPECT_EQ(r.routine, std::string(t.op[0] == 'h' ? "cblas_z" : "cblas_d") + t.op) << what;
      // The table holds positions in the caller's argument list, so the report is converted by
      // caller_position before comparing.
      EXPECT_EQ(caller_position(r), b.expected) << what;
      // An invalid layout, such as 0 or 7, must be reported with the row-major flag clear.
      EXPECT_EQ(r.row_major, b.layout == R ? 1 : 0) << what;
      for (int i = 0; i < 16; ++i) EXPECT_EQ(y[i], i) << what;
    }
}

// Declared by hand so the calls below link directly to the Fortran symbols instead of being looked
// up by name; the final size_t is the option's length.
extern "C" void dgemv_(const char *, const blas_int *, const blas_int *, const double *, const double *,
                       const blas_int *, const double *, const blas_int *, const double *, double *,
                       const blas_int *, std::size_t);
extern "C" void zhpmv_(const char *, const blas_int *, const void *, const void *, const void *,
                       const blas_int *, const void *, void *, const blas_int *, std::size_t);
// The order n comes before the band width k, which matters for the field mapping in the call
// below.
extern "C" void ssbmv_(const char *, const blas_int *, const blas_int *, const float *, const float *,
                       const blas_int *, const float *, const blas_int *, const float *, float *,
                       const blas_int *, std::size_t);

// The Fortran interface reports through xerbla_ with the Fortran numbering and the blank-padded
// name, and accepts lower-case options.
TEST(StandardProductsChecks, FortranReportsThroughXerbla) {
  double a[16] = {}, x[8] = {}, y[8];
  float af[16] = {}, xf[8] = {}, yf[8];
  const double one = 1, zero = 0;
  const float onef = 1, zerof = 0;
  struct {
    // `routine` selects the call and is also the name expected in the report.
    const char *routine, *opt;
    // m holds k for SSBMV and is unused for ZHPMV, which has no lda either.
    blas_int m, n, lda, incx, incy;
    // Positions count without a layout argument, so a bad incy in DGEMV is 11 here and 12 in the
    // CBLAS table. The row "SSBMV", "L", 1, 2, 1 has k = 1 and lda = 1, below the required k + 1 =
    // 2, hence 6.
    long long info;
  } calls[] = {
      {"DGEMV", "x", 2, 2, 2, 1, 1, 1},  {"DGEMV", "t", -1, 2, 2, 1, 1, 2}, {"DGEMV", "N", 2, -1, 2, 1, 1, 3},
      {"DGEMV", "c", 3, 2, 2, 1, 1, 6},  {"DGEMV", "N", 2, 2, 2, 0, 1, 8},  {"DGEMV", "N", 2, 2, 2, 1, 0, 11},
      {"ZHPMV", "u", 0, -1, 0, 1, 1, 2}, {"ZHPMV", "q", 0, 2, 0, 1, 1, 1},  {"ZHPMV", "l", 0, 2, 0, 0, 1, 6},
      {"ZHPMV", "U", 0, 2, 0, 1, 0, 9},  {"SSBMV", "L", -1, 2, 2, 1, 1, 3}, {"SSBMV", "L", 1, 2, 1, 1, 1, 6},
      {"SSBMV", "u", 0, 2, 1, 0, 1, 8},  {"SSBMV", "u", 0, 2, 1, 1, 0, 11},
  };
  const double zone[2] = {1, 0}, zzero[2] = {0, 0};
  for (const auto &t : calls) {
    // Both arrays are reset and later checked, although a given call receives only one of them.
    for (int i = 0; i < 8; ++i) y[i] = yf[i] = float(i);
    clear_reports();
    const std::string r = t.routine;
    if (r == "DGEMV") dgemv_(t.opt, &t.m, &t.n, &one, a, &t.lda, x, &t.incx, &zero, y, &t.incy, 1);
    if (r == "ZHPMV") zhpmv_(t.opt, &t.n, zone, a, x, &t.incx, zzero, y, &t.incy, 1);
    // n is passed before m, since m stands for the band width here.
    if (r == "SSBMV") ssbmv_(t.opt, &t.n, &t.m, &onef, af, &t.lda, xf, &t.incx, &zerof, yf, &t.incy, 1);
    ASSERT_EQ(reports().size(), 1u) << r << " " << t.info;
    EXPECT_FALSE(reports()[0].cblas);
    // The recorded name is compared without padding, in upper case.
    EXPECT_EQ(reports()[0].routine, r);
    EXPECT_EQ(reports()[0].info, t.info) << r;
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(y[i] == i && yf[i] == float(i)) << r << " " << t.info;
  }
  // Lower-case options are accepted, and a valid call reports nothing.
  clear_reports();
  // One constant serves as both dimensions, lda and both increments; with stride 2 the vectors
  // reach index 2, well within their 8 elements.
  const blas_int two = 2;
  dgemv_("c", &two, &two, &one, a, &two, x, &two, &zero, y, &two, 1);
  EXPECT_TRUE(reports().empty());
}

}  // namespace
