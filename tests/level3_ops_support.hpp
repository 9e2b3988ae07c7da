// level3_ops_support.hpp: shared pieces of the level-3 operation tests (symm, hemm, syrk, herk,
// syr2k, her2k, trmm, trsm): guarded row-major matrices, one calling shim per operation that
// drives our raw kernel or the reference CBLAS (row-major) with the same arguments, and the
// comparison that also checks every element outside the written region bit for bit.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

#include "testing.hpp"

namespace l3test {

using tarntest::guarded;
using tarntest::RowMajor;
using tarntest::same_bits;

// A complex or real scalar argument, converted to the precision at the call.
struct scal {
  // Only the complex shims pass both parts on. Real precisions use re alone, and so do the scalars
  // that the Hermitian updates take as real numbers, so an im set there has no effect on the call.
  double re;
  double im;
};

// The precision under test: R the real type, C whether complex.
template <class R, bool C>
struct prec {
  using real = R;
  static constexpr bool complex = C;
  // Reals per element. Dimensions and leading dimensions count elements, so each offset into a
  // buffer of R is multiplied by w.
  static constexpr int w = C ? 2 : 1;
  // The routine prefix follows from the size of R and the complex flag: prec<float, true> gives
  // 'c', and name("symm") then gives "cblas_csymm".
  static constexpr char letter = C ? (sizeof(R) == 4 ? 'c' : 'z') : (sizeof(R) == 4 ? 's' : 'd');
  static std::string name(const char *op) { return std::string("cblas_") + letter + op; }
};
using S = prec<float, false>;
using D = prec<double, false>;
using Cc = prec<float, true>;
using Z = prec<double, true>;

// A rows x cols row-major matrix with ld = cols + pad (at least 1) inside a guarded buffer.
// Elements that fill() does not select keep the guard NaN, so reading them shows.
template <class P>
struct mat {
  using R = typename P::real;
  // ld counts elements, not reals, and is the distance between the starts of two rows. The padding
  // of a row is its columns cols to ld - 1.
  std::size_t rows, cols, ld;
  guarded<R> buf;

  // A 3 x 3 complex matrix with pad 2 gets ld 5 and a buffer of 3 * 5 * 2 = 30 reals. With no
  // columns and no padding ld is still 1, because BLAS rejects a leading dimension of 0.
  mat(std::size_t r, std::size_t c, std::size_t pad)
      : rows(r),
        cols(c),
        ld(std::max<std::size_t>(1, c + pad)),
        buf(r * std::max<std::size_t>(1, c + pad) * P::w) {}
  R *data() { return buf.data(); }
  const R *data() const { return buf.data(); }
  int ldi() const { return int(ld); }
  // With ld 5 and complex elements, (1, 2) starts at real (1 * 5 + 2) * 2 = 14. Nothing limits j
  // to cols, and expect_matches relies on that to reach the padding.
  R *at(std::size_t i, std::size_t j) { return buf.data() + (i * ld + j) * P::w; }
  const R *at(std::size_t i, std::size_t j) const { return buf.data() + (i * ld + j) * P::w; }
  template <class Pred>
  void fill(Pred selected, R lo = R(-1), R hi = R(1)) {
    // The predicate is asked only about columns below cols, so padding is never filled. Both parts
    // of a selected complex element are drawn from [lo, hi], while unselected elements keep what
    // they held before.
    for (std::size_t i = 0; i < rows; ++i)
      for (std::size_t j = 0; j < cols; ++j)
        if (selected(i, j))
          for (int k = 0; k < P::w; ++k) at(i, j)[k] = tarntest::uniform<R>(lo, hi);
  }
  void fill_all() {
    fill([](std::size_t, std::size_t) { return true; });
  }
};

template <class R>
bool close(R ours, R ref, double tol) {
  // A NaN in the reference demands a NaN from us. The opposite case needs no test of its own: with
  // ours NaN and the reference finite, the difference is NaN, the comparison is false and the
  // element is reported. The subtraction is done in double, so float results are not rounded again
  // here.
  if (std::isnan(ref)) return std::isnan(ours);
  return std::fabs(double(ours) - double(ref)) <= tol;
}

// Elements (i, j) with region(i, j) must match the reference within tol; every other real of
// the buffer (padding, the other triangle, the guards) must be bit for bit as before.
template <class P, class Region>
void expect_matches(const mat<P> &ours, const mat<P> &ref, const mat<P> &before, Region region, double tol,
                    const std::string &what) {
  // A failed ASSERT leaves only this function, so the calling case carries on with its remaining
  // checks.
  ASSERT_TRUE(ours.buf.guards_intact()) << what;
  int bad = 0;
  // Reporting stops after about five mismatches, so that one broken kernel does not flood the log.
  // The count is tested between elements, so a complex element can still add both of its parts.
  for (std::size_t i = 0; i < ours.rows && bad < 5; ++i) {
    // j runs to ld rather than cols to take in the padding. The three matrices are indexed with
    // the same (i, j), so they must have the same shape and ld, which the cases ensure by copying
    // one matrix.
    for (std::size_t j = 0; j < ours.ld && bad < 5; ++j) {
      for (int k = 0; k < P::w; ++k) {
        const auto o = ours.at(i, j)[k];
        // The column test must come first. A triangle predicate such as i <= j is also true for
        // padding columns, which would then be compared within the tolerance instead of bit for
        // bit.
        if (j < ours.cols && region(i, j)) {
          const auto r = ref.at(i, j)[k];
          if (!close(o, r, tol)) {
            ADD_FAILURE() << what << ": element (" << i << ", " << j << ")[" << k << "] = " << o
                          << ", reference " << r << ", tolerance " << tol;
            ++bad;
          }
        } else if (!same_bits(o, before.at(i, j)[k])) {
          ADD_FAILURE() << what << ": element (" << i << ", " << j << ")[" << k
                        << "] outside the result changed";
          ++bad;
        }
      }
    }
  }
}

// The tolerance for sums of K products of values of magnitude up to `mag`.
template <class P>
double tolerance(std::size_t k, double mag) {
  // The + 4 leaves a usable bound when k is 0 and C is only scaled, and the max keeps small
  // scalars from shrinking it. In float with k = 4 and mag = 2 the result is 2^-23 * 8 * 8 * 2 =
  // 2^-16, about 1.5e-5.
  return double(std::numeric_limits<typename P::real>::epsilon()) * 8.0 * double(k + 4) * std::max(1.0, mag);
}

// The sum of the absolute parts is never below the modulus: 3 + 4i counts as 7, not 5. It can
// therefore only widen the tolerance.
inline double magnitude(scal s) { return std::fabs(s.re) + std::fabs(s.im); }

// ---- Calling shims: ours (raw) or the reference, same arguments. ----

template <class P>
struct cpx {
  // Real part first, then imaginary, as CBLAS expects behind the const void pointer through which
  // it takes a complex scalar.
  typename P::real re, im;
};
template <class P>
cpx<P> to_cpx(scal s) {
  return {typename P::real(s.re), typename P::real(s.im)};
}

// The casts to void * give the four kernels, whose types differ, one common type for the
// conditional. The caller casts the result back to a full signature that the compiler cannot check
// against the kernel's declaration, so a changed kernel signature must be changed by hand in each
// F below.
#define L3_PICK(P, op)                              \
  (P::letter == 's'   ? (void *)tarn_blas_raw_s##op \
   : P::letter == 'd' ? (void *)tarn_blas_raw_d##op \
   : P::letter == 'c' ? (void *)tarn_blas_raw_c##op \
                      : (void *)tarn_blas_raw_z##op)
// Anything but 'c' selects the z kernel here, so the macro may be used only where P is complex.
// Its uses below all sit in complex branches.
#define L3_PICK_HERM(P, op) (P::letter == 'c' ? (void *)tarn_blas_raw_c##op : (void *)tarn_blas_raw_z##op)

// symm (herm = false) or hemm (herm = true).
template <class P>
void symm(bool ours, bool herm, int side, int uplo, std::size_t M, std::size_t N, scal alpha, const mat<P> &A,
          const mat<P> &B, scal beta, mat<P> &C) {
  using R = typename P::real;
  // herm goes with a complex P only, since for real types the name would become cblas_shemm or
  // cblas_dhemm, which BLAS does not have.
  const char *op = herm ? "hemm" : "symm";
  // The scalars force two branches: complex alpha and beta go by address, real ones by value.
  // Within each branch our kernel takes size_t dimensions and no layout, while the reference takes
  // the layout first and int dimensions.
  if constexpr (P::complex) {
    const cpx<P> a = to_cpx<P>(alpha), b = to_cpx<P>(beta);
    if (ours) {
      using F = void (*)(CBLAS_SIDE, CBLAS_UPLO, size_t, size_t, const void *, const R *, int, const R *, int,
                         const void *, R *, int);
      auto f = (F)(herm ? L3_PICK_HERM(P, hemm) : L3_PICK(P, symm));
      f(CBLAS_SIDE(side), CBLAS_UPLO(uplo), M, N, &a, A.data(), A.ldi(), B.data(), B.ldi(), &b, C.data(),
        C.ldi());
    } else {
      auto f = tarntest::ref<void (*)(int, int, int, int, int, const void *, const R *, int, const R *, int,
                                      const void *, R *, int)>(P::name(op).c_str());
      f(RowMajor, side, uplo, int(M), int(N), &a, A.data(), A.ldi(), B.data(), B.ldi(), &b, C.data(),
        C.ldi());
    }
  } else {
    if (ours) {
      using F =
          void (*)(CBLAS_SIDE, CBLAS_UPLO, size_t, size_t, R, const R *, int, const R *, int, R, R *, int);
      auto f = (F)L3_PICK(P, symm);
      f(CBLAS_SIDE(side), CBLAS_UPLO(uplo), M, N, R(alpha.re), A.data(), A.ldi(), B.data(), B.ldi(),
        R(beta.re), C.data(), C.ldi());
    } else {
      auto f =
          tarntest::ref<void (*)(int, int, int, int, int, R, const R *, int, const R *, int, R, R *, int)>(
              P::name(op).c_str());
      f(RowMajor, side, uplo, int(M), int(N), R(alpha.re), A.data(), A.ldi(), B.data(), B.ldi(), R(beta.re),
        C.data(), C.ldi());
    }
  }
}

// syrk / herk (B null) and syr2k / her2k.
template <class P>
void rank_update(bool ours, bool herm, int uplo, int trans, std::size_t N, std::size_t K, scal alpha,
                 const mat<P> &A, const mat<P> *B, scal beta, mat<P> &C) {
  using R = typename P::real;
  // The presence of B alone chooses between the rank-k and rank-2k routines, so the branches with
  // two set may dereference it.
  const bool two = B != nullptr;
  const std::string name = P::name(herm ? (two ? "her2k" : "herk") : (two ? "syr2k" : "syrk"));
  if constexpr (P::complex) {
    const cpx<P> a = to_cpx<P>(alpha), b = to_cpx<P>(beta);
    // The four complex routines differ in their scalars. herk takes alpha and beta as reals, her2k
    // a complex alpha and a real beta, syrk and syr2k both as complex. A real beta keeps the
    // diagonal of a Hermitian C real. Each signature has to follow this, or the arguments after
    // the scalar would be misread.
    if (!two && herm) {
      if (ours) {
        using F = void (*)(CBLAS_UPLO, CBLAS_TRANSPOSE, size_t, size_t, R, const R *, int, R, R *, int);
        ((F)L3_PICK_HERM(P, herk))(CBLAS_UPLO(uplo), CBLAS_TRANSPOSE(trans), N, K, R(alpha.re), A.data(),
                                   A.ldi(), R(beta.re), C.data(), C.ldi());
      } else {
        tarntest::ref<void (*)(int, int, int, int, int, R, const R *, int, R, R *, int)>(name.c_str())(
            RowMajor, uplo, trans, int(N), int(K), R(alpha.re), A.data(), A.ldi(), R(beta.re), C.data(),
            C.ldi());
      }
    } else if (!two) {
      if (ours) {
        using F = void (*)(CBLAS_UPLO, CBLAS_TRANSPOSE, size_t, size_t, const void *, const R *, int,
                           const void *, R *, int);
        ((F)L3_PICK(P, syrk))(CBLAS_UPLO(uplo), CBLAS_TRANSPOSE(trans), N, K, &a, A.data(), A.ldi(), &b,
                              C.data(), C.ldi());
      } else {
        tarntest::ref<void (*)(int, int, int, int, int, const void *, const R *, int, const void *, R *,
                               int)>(name.c_str())(RowMajor, uplo, trans, int(N), int(K), &a, A.data(),
                                                   A.ldi(), &b, C.data(), C.ldi());
      }
    } else if (herm) {
      if (ours) {
        using F = void (*)(CBLAS_UPLO, CBLAS_TRANSPOSE, size_t, size_t, const void *, const R *, int,
                           const R *, int, R, R *, int);
        ((F)L3_PICK_HERM(P, her2k))(CBLAS_UPLO(uplo), CBLAS_TRANSPOSE(trans), N, K, &a, A.data(), A.ldi(),
                                    B->data(), B->ldi(), R(beta.re), C.data(), C.ldi());
      } else {
        tarntest::ref<void (*)(int, int, int, int, int, const void *, const R *, int, const R *, int, R, R *,
                               int)>(name.c_str())(RowMajor, uplo, trans, int(N), int(K), &a, A.data(),
                                                   A.ldi(), B->data(), B->ldi(), R(beta.re), C.data(),
                                                   C.ldi());
      }
    } else {
      if (ours) {
        using F = void (*)(CBLAS_UPLO, CBLAS_TRANSPOSE, size_t, size_t, const void *, const R *, int,
                           const R *, int, const void *, R *, int);
        ((F)L3_PICK(P, syr2k))(CBLAS_UPLO(uplo), CBLAS_TRANSPOSE(trans), N, K, &a, A.data(), A.ldi(),
                               B->data(), B->ldi(), &b, C.data(), C.ldi());
      } else {
        tarntest::ref<void (*)(int, int, int, int, int, const void *, const R *, int, const R *, int,
                               const void *, R *, int)>(name.c_str())(RowMajor, uplo, trans, int(N), int(K),
                                                                      &a, A.data(), A.ldi(), B->data(),
                                                                      B->ldi(), &b, C.data(), C.ldi());
      }
    }
  } else {
    // Real types have no Hermitian routines, so only B matters here and both scalars go by value.
    // herm must be false, because it has already shaped the reference name above.
    if (!two) {
      if (ours) {
        using F = void (*)(CBLAS_UPLO, CBLAS_TRANSPOSE, size_t, size_t, R, const R *, int, R, R *, int);
        ((F)L3_PICK(P, syrk))(CBLAS_UPLO(uplo), CBLAS_TRANSPOSE(trans), N, K, R(alpha.re), A.data(), A.ldi(),
                              R(beta.re), C.data(), C.ldi());
      } else {
        tarntest::ref<void (*)(int, int, int, int, int, R, const R *, int, R, R *, int)>(name.c_str())(
            RowMajor, uplo, trans, int(N), int(K), R(alpha.re), A.data(), A.ldi(), R(beta.re), C.data(),
            C.ldi());
      }
    } else {
      if (ours) {
        using F = void (*)(CBLAS_UPLO, CBLAS_TRANSPOSE, size_t, size_t, R, const R *, int, const R *, int, R,
                           R *, int);
        ((F)L3_PICK(P, syr2k))(CBLAS_UPLO(uplo), CBLAS_TRANSPOSE(trans), N, K, R(alpha.re), A.data(), A.ldi(),
                               B->data(), B->ldi(), R(beta.re), C.data(), C.ldi());
      } else {
        tarntest::ref<void (*)(int, int, int, int, int, R, const R *, int, const R *, int, R, R *, int)>(
            name.c_str())(RowMajor, uplo, trans, int(N), int(K), R(alpha.re), A.data(), A.ldi(), B->data(),
                          B->ldi(), R(beta.re), C.data(), C.ldi());
      }
    }
  }
}

// trmm (solve = false) or trsm.
template <class P>
void triangular(bool ours, bool solve, int side, int uplo, int trans, int diag, std::size_t M, std::size_t N,
                scal alpha, const mat<P> &A, mat<P> &B) {
  using R = typename P::real;
  // B is both the right-hand operand and the result, so the caller needs a separate copy for each
  // of the two runs. The order of A is not passed on its own: it is M on the left side and N on
  // the right.
  if constexpr (P::complex) {
    const cpx<P> a = to_cpx<P>(alpha);
    if (ours) {
      using F = void (*)(CBLAS_SIDE, CBLAS_UPLO, CBLAS_TRANSPOSE, CBLAS_DIAG, size_t, size_t, const void *,
                         const R *, int, R *, int);
      auto f = (F)(solve ? L3_PICK(P, trsm) : L3_PICK(P, trmm));
      f(CBLAS_SIDE(side), CBLAS_UPLO(uplo), CBLAS_TRANSPOSE(trans), CBLAS_DIAG(diag), M, N, &a, A.data(),
        A.ldi(), B.data(), B.ldi());
    } else {
      tarntest::ref<void (*)(int, int, int, int, int, int, int, const void *, const R *, int, R *, int)>(
          P::name(solve ? "trsm" : "trmm").c_str())(RowMajor, side, uplo, trans, diag, int(M), int(N), &a,
                                                    A.data(), A.ldi(), B.data(), B.ldi());
    }
  } else {
    if (ours) {
      using F = void (*)(CBLAS_SIDE, CBLAS_UPLO, CBLAS_TRANSPOSE, CBLAS_DIAG, size_t, size_t, R, const R *,
                         int, R *, int);
      auto f = (F)(solve ? L3_PICK(P, trsm) : L3_PICK(P, trmm));
      f(CBLAS_SIDE(side), CBLAS_UPLO(uplo), CBLAS_TRANSPOSE(trans), CBLAS_DIAG(diag), M, N, R(alpha.re),
        A.data(), A.ldi(), B.data(), B.ldi());
    } else {
      tarntest::ref<void (*)(int, int, int, int, int, int, int, R, const R *, int, R *, int)>(
          P::name(solve ? "trsm" : "trmm").c_str())(RowMajor, side, uplo, trans, diag, int(M), int(N),
                                                    R(alpha.re), A.data(), A.ldi(), B.data(), B.ldi());
    }
  }
}

#undef L3_PICK
#undef L3_PICK_HERM

// ---- One case per operation: ours against the reference on the same random operands. ----

// Padding of a leading dimension beyond the width: 0 to 3 elements.
inline std::size_t pick_pad() { return std::size_t(tarntest::uniform_int(0, 3)); }

// The stored triangle of A is random, the rest NaN; for hemm the diagonal's imaginary part is
// NaN too (only its real part may be read).
template <class P>
mat<P> symmetric_operand(std::size_t n, bool upper, bool herm) {
  // A kernel that reads the wrong triangle picks up a NaN, which spreads into the result and fails
  // against the finite reference. For n = 3 and upper, the elements filled are (0,0), (0,1),
  // (0,2), (1,1), (1,2) and (2,2).
  mat<P> a(n, n, pick_pad());
  a.fill([&](std::size_t i, std::size_t j) { return upper ? i <= j : i >= j; });
  if (herm) {
    // Index 1 is the imaginary part and exists only for complex P, so herm must not be set for a
    // real one. This has to follow the fill, which gives the diagonal both parts.
    for (std::size_t i = 0; i < n; ++i) a.at(i, i)[1] = guarded<typename P::real>::guard_value();
  }
  return a;
}

template <class P>
void symm_case(bool herm, int side, int uplo, std::size_t M, std::size_t N, scal alpha, scal beta) {
  // Any side other than CblasLeft counts as right and any uplo other than CblasUpper as lower. Our
  // kernel gets the values as given, the reference the normalised ones, so a case with another
  // value checks that our kernel reads it the same way.
  const bool left = side == CblasLeft, upper = uplo == CblasUpper;
  // A multiplies the M x N matrix B, so its order is M from the left and N from the right. It is
  // also the number of products summed into one element of C, hence its use in the tolerance.
  const std::size_t na = left ? M : N;
  const mat<P> A = symmetric_operand<P>(na, upper, herm);
  mat<P> B(M, N, pick_pad());
  B.fill_all();
  mat<P> C(M, N, pick_pad());
  C.fill_all();
  // The copies must be taken before the first call, which overwrites C. Copying also carries ld
  // over, as expect_matches requires.
  const mat<P> before = C, A0 = A, B0 = B;
  mat<P> ref = C;
  symm<P>(true, herm, side, uplo, M, N, alpha, A, B, beta, C);
  symm<P>(false, herm, left ? CblasLeft : CblasRight, upper ? CblasUpper : CblasLower, M, N, alpha, A, B,
          beta, ref);
  const std::string what = std::string(1, P::letter) + (herm ? "hemm" : "symm") + " side " +
                           std::to_string(side) + " uplo " + std::to_string(uplo) + " M " +
                           std::to_string(M) + " N " + std::to_string(N);
  expect_matches(
      C, ref, before, [](std::size_t, std::size_t) { return true; },
      tolerance<P>(na, magnitude(alpha) + magnitude(beta)), what);
  // The operands are read only.
  expect_matches(
      mat<P>(A), A0, A0, [](std::size_t, std::size_t) { return false; }, 0, what + " (A)");
  // An empty region sends every real, padding included, through the bitwise comparison, so the
  // tolerance of 0 is never used.
  expect_matches(
      mat<P>(B), B0, B0, [](std::size_t, std::size_t) { return false; }, 0, what + " (B)");
}

template <class P>
void rank_case(bool herm, bool two, int uplo, int trans, std::size_t N, std::size_t K, scal alpha,
               scal beta) {
  using R = typename P::real;
  const bool upper = uplo == CblasUpper, notrans = trans == CblasNoTrans;
  // With N = 3 and K = 5, A is 3 x 5 without transposition and 5 x 3 with it. C is N x N either
  // way.
  mat<P> A(notrans ? N : K, notrans ? K : N, pick_pad());
  A.fill_all();
  mat<P> B(notrans ? N : K, notrans ? K : N, pick_pad());
  B.fill_all();
  // Only the Uplo triangle of C is defined; for the Hermitian updates the diagonal's imaginary
  // part is NaN too (it must not be read).
  mat<P> C(N, N, pick_pad());
  // The same predicate selects what is filled and what is compared, so the opposite triangle stays
  // NaN and must come back with its bits unchanged.
  auto tri = [&](std::size_t i, std::size_t j) { return upper ? i <= j : i >= j; };
  C.fill(tri);
  if (herm)
    for (std::size_t i = 0; i < N; ++i) C.at(i, i)[1] = guarded<R>::guard_value();
  const mat<P> before = C, A0 = A, B0 = B;
  mat<P> ref = C;
  // trans goes to our kernel as given, so for herk a plain CblasTrans is expected to act like the
  // conjugate transpose that the reference is given below.
  rank_update<P>(true, herm, uplo, trans, N, K, alpha, A, two ? &B : nullptr, beta, C);
  // The reference takes the one transpose value its operation accepts.
  const int ref_trans = notrans ? CblasNoTrans : (herm ? CblasConjTrans : CblasTrans);
  rank_update<P>(false, herm, upper ? CblasUpper : CblasLower, ref_trans, N, K, alpha, A, two ? &B : nullptr,
                 beta, ref);
  const std::string what = std::string(1, P::letter) + (herm ? "her" : "syr") + (two ? "2k" : "k") +
                           " uplo " + std::to_string(uplo) + " trans " + std::to_string(trans) + " N " +
                           std::to_string(N) + " K " + std::to_string(K);
  // A rank-2k update adds two products for each of the K terms, hence 2 * K and the doubled alpha.
  // The rank-k case shares this wider bound.
  expect_matches(C, ref, before, tri, tolerance<P>(2 * K, 2 * magnitude(alpha) + magnitude(beta)), what);
  // With nothing to add and beta equal to 1, BLAS returns without touching C, so the NaN planted
  // on a Hermitian diagonal survives and the zero check below must be skipped. For herm the
  // imaginary part of beta is ignored because it is never passed.
  const bool untouched =
      (K == 0 || (alpha.re == 0 && alpha.im == 0)) && beta.re == 1 && (herm || beta.im == 0);
  if (herm && !untouched) {
    // An update that does run must store an imaginary part of exactly +0 on the diagonal. The
    // bitwise test also rejects -0, which the tolerance above would let through.
    for (std::size_t i = 0; i < N; ++i)
      EXPECT_TRUE(same_bits(C.at(i, i)[1], R(0))) << what << " diagonal " << i;
  }
  expect_matches(
      mat<P>(A), A0, A0, [](std::size_t, std::size_t) { return false; }, 0, what + " (A)");
  expect_matches(
      mat<P>(B), B0, B0, [](std::size_t, std::size_t) { return false; }, 0, what + " (B)");
}

// A well-conditioned triangle: diagonal of magnitude 1..2, off-diagonal elements of order 1/n,
// so solves stay accurate. Everything outside the triangle is NaN, and so is the diagonal when
// it is unit (it must not be read).
template <class P>
mat<P> triangle(std::size_t n, bool upper, bool unit) {
  using R = typename P::real;
  mat<P> a(n, n, pick_pad());
  // The max avoids dividing by zero for an empty matrix. For a real matrix with n = 4, s is 0.25,
  // so the three other elements of a row add up to at most 0.75, below the diagonal's minimum of
  // 1.
  const R s = R(1) / R(std::max<std::size_t>(n, 1));
  // The comparisons are strict so that the diagonal stays NaN until the loop below sets it, which
  // it does only for a non-unit triangle.
  a.fill([&](std::size_t i, std::size_t j) { return upper ? i < j : i > j; }, -s, s);
  for (std::size_t i = 0; i < n; ++i) {
    if (unit) continue;
    const R mag = tarntest::uniform<R>(R(1), R(2));
    a.at(i, i)[0] = tarntest::uniform_int(0, 1) ? mag : -mag;
    if (P::complex) a.at(i, i)[1] = tarntest::uniform<R>(R(-0.5), R(0.5));
  }
  return a;
}

template <class P>
void tri_case(bool solve, int side, int uplo, int trans, int diag, std::size_t M, std::size_t N, scal alpha) {
  // Any diag other than CblasNonUnit counts as unit, and the reference is given the matching
  // standard value.
  const bool left = side == CblasLeft, upper = uplo == CblasUpper, unit = diag != CblasNonUnit;
  const std::size_t na = left ? M : N;
  const mat<P> A = triangle<P>(na, upper, unit);
  mat<P> B(M, N, pick_pad());
  B.fill_all();
  const mat<P> before = B, A0 = A;
  mat<P> ref = B;
  triangular<P>(true, solve, side, uplo, trans, diag, M, N, alpha, A, B);
  // Conjugation changes nothing for real types, so there CblasConjTrans becomes CblasTrans for the
  // reference. For complex types the two stay distinct, and any other value counts as a plain
  // transpose.
  const int ref_trans = trans == CblasNoTrans
                            ? CblasNoTrans
                            : (P::complex && trans == CblasConjTrans ? CblasConjTrans : CblasTrans);
  triangular<P>(false, solve, left ? CblasLeft : CblasRight, upper ? CblasUpper : CblasLower, ref_trans,
                unit ? CblasUnit : CblasNonUnit, M, N, alpha, A, ref);
  const std::string what = std::string(1, P::letter) + (solve ? "trsm" : "trmm") + " side " +
                           std::to_string(side) + " uplo " + std::to_string(uplo) + " trans " +
                           std::to_string(trans) + " diag " + std::to_string(diag) + " M " +
                           std::to_string(M) + " N " + std::to_string(N);
  // In a solve each unknown is computed from earlier ones and inherits their rounding errors, so
  // trsm gets four times the length. With na = 8 the factor k + 4 is 12 for trmm and 36 for trsm.
  expect_matches(
      B, ref, before, [](std::size_t, std::size_t) { return true; },
      tolerance<P>(solve ? 4 * na : na, 4 * magnitude(alpha)), what);
  // This covers the NaN parts of A too: a kernel that wrote to the unused triangle or to a unit
  // diagonal would be caught here.
  expect_matches(
      mat<P>(A), A0, A0, [](std::size_t, std::size_t) { return false; }, 0, what + " (A)");
}

}  // namespace l3test
