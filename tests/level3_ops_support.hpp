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
  double re;
  double im;
};

// The precision under test: R the real type, C whether complex.
template <class R, bool C>
struct prec {
  using real = R;
  static constexpr bool complex = C;
  static constexpr int w = C ? 2 : 1;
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
  std::size_t rows, cols, ld;
  guarded<R> buf;

  mat(std::size_t r, std::size_t c, std::size_t pad)
      : rows(r),
        cols(c),
        ld(std::max<std::size_t>(1, c + pad)),
        buf(r * std::max<std::size_t>(1, c + pad) * P::w) {}
  R *data() { return buf.data(); }
  const R *data() const { return buf.data(); }
  int ldi() const { return int(ld); }
  R *at(std::size_t i, std::size_t j) { return buf.data() + (i * ld + j) * P::w; }
  const R *at(std::size_t i, std::size_t j) const { return buf.data() + (i * ld + j) * P::w; }
  template <class Pred>
  void fill(Pred selected, R lo = R(-1), R hi = R(1)) {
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
  if (std::isnan(ref)) return std::isnan(ours);
  return std::fabs(double(ours) - double(ref)) <= tol;
}

// Elements (i, j) with region(i, j) must match the reference within tol; every other real of
// the buffer (padding, the other triangle, the guards) must be bit for bit as before.
template <class P, class Region>
void expect_matches(const mat<P> &ours, const mat<P> &ref, const mat<P> &before, Region region, double tol,
                    const std::string &what) {
  ASSERT_TRUE(ours.buf.guards_intact()) << what;
  int bad = 0;
  for (std::size_t i = 0; i < ours.rows && bad < 5; ++i) {
    for (std::size_t j = 0; j < ours.ld && bad < 5; ++j) {
      for (int k = 0; k < P::w; ++k) {
        const auto o = ours.at(i, j)[k];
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
  return double(std::numeric_limits<typename P::real>::epsilon()) * 8.0 * double(k + 4) * std::max(1.0, mag);
}

inline double magnitude(scal s) { return std::fabs(s.re) + std::fabs(s.im); }

// ---- Calling shims: ours (raw) or the reference, same arguments. ----

template <class P>
struct cpx {
  typename P::real re, im;
};
template <class P>
cpx<P> to_cpx(scal s) {
  return {typename P::real(s.re), typename P::real(s.im)};
}

#define L3_PICK(P, op)                              \
  (P::letter == 's'   ? (void *)tarn_blas_raw_s##op \
   : P::letter == 'd' ? (void *)tarn_blas_raw_d##op \
   : P::letter == 'c' ? (void *)tarn_blas_raw_c##op \
                      : (void *)tarn_blas_raw_z##op)
#define L3_PICK_HERM(P, op) (P::letter == 'c' ? (void *)tarn_blas_raw_c##op : (void *)tarn_blas_raw_z##op)

// symm (herm = false) or hemm (herm = true).
template <class P>
void symm(bool ours, bool herm, int side, int uplo, std::size_t M, std::size_t N, scal alpha, const mat<P> &A,
          const mat<P> &B, scal beta, mat<P> &C) {
  using R = typename P::real;
  const char *op = herm ? "hemm" : "symm";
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
  const bool two = B != nullptr;
  const std::string name = P::name(herm ? (two ? "her2k" : "herk") : (two ? "syr2k" : "syrk"));
  if constexpr (P::complex) {
    const cpx<P> a = to_cpx<P>(alpha), b = to_cpx<P>(beta);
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

}  // namespace l3test
