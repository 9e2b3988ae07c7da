// test_level2_updates.cpp: the rank-1 and rank-2 updates (ger, geru, gerc, syr, spr, her, hpr,
// syr2, spr2, her2, hpr2), raw and view-level, in all their precisions: worked examples, the
// edge cases (other triangle, guards, Uplo values, increments, N = 0, alpha = 0, the Hermitian
// diagonal), the error contract, and random cases checked bit for bit against a literal
// transcription of the element formulas and within error bounds against the reference CBLAS.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "testing.hpp"

namespace {

using tarntest::guarded;
using tarntest::same_bits;

// ---------------------------------------------------------------------------------------------
// Precisions and uniform calls
// ---------------------------------------------------------------------------------------------

template <class R, bool Cx>
struct prec {
  using real = R;
  static constexpr bool complex = Cx;
  static constexpr std::size_t w = Cx ? 2 : 1;
};
using ps = prec<float, false>;
using pd = prec<double, false>;
using pc = prec<float, true>;
using pz = prec<double, true>;

template <class P>
using vec_t =
    std::conditional_t<std::is_same_v<P, ps>, tarn_vec_s,
                       std::conditional_t<std::is_same_v<P, pd>, tarn_vec_d,
                                          std::conditional_t<std::is_same_v<P, pc>, tarn_vec_c, tarn_vec_z>>>;
template <class P>
using mat_t =
    std::conditional_t<std::is_same_v<P, ps>, tarn_mat_s,
                       std::conditional_t<std::is_same_v<P, pd>, tarn_mat_d,
                                          std::conditional_t<std::is_same_v<P, pc>, tarn_mat_c, tarn_mat_z>>>;
template <class P>
using cplx_t = std::conditional_t<std::is_same_v<typename P::real, float>, tarn_cplx_c, tarn_cplx_z>;

// Families: ger (conj selects gerc in complex), rank-1 (syr/her), rank-2 (syr2/her2); packed
// selects spr/hpr and spr2/hpr2. alpha is given as {re, im}; real precisions use re.
template <class P>
struct call {
  using R = typename P::real;
  using C = cplx_t<P>;
  static const C *cx(const R *a) { return reinterpret_cast<const C *>(a); }

  static void ger(bool conj, std::size_t M, std::size_t N, const R *alpha, const R *X, int incX, const R *Y,
                  int incY, R *A, int lda) {
    if constexpr (std::is_same_v<P, ps>) tarn_blas_raw_sger(M, N, alpha[0], X, incX, Y, incY, A, lda);
    if constexpr (std::is_same_v<P, pd>) tarn_blas_raw_dger(M, N, alpha[0], X, incX, Y, incY, A, lda);
    if constexpr (std::is_same_v<P, pc>)
      (conj ? tarn_blas_raw_cgerc : tarn_blas_raw_cgeru)(M, N, cx(alpha), X, incX, Y, incY, A, lda);
    if constexpr (std::is_same_v<P, pz>)
      (conj ? tarn_blas_raw_zgerc : tarn_blas_raw_zgeru)(M, N, cx(alpha), X, incX, Y, incY, A, lda);
  }
  static void r1(bool packed, CBLAS_UPLO uplo, std::size_t N, R alpha, const R *X, int incX, R *A, int lda) {
    if constexpr (std::is_same_v<P, ps>)
      packed ? tarn_blas_raw_sspr(uplo, N, alpha, X, incX, A)
             : tarn_blas_raw_ssyr(uplo, N, alpha, X, incX, A, lda);
    if constexpr (std::is_same_v<P, pd>)
      packed ? tarn_blas_raw_dspr(uplo, N, alpha, X, incX, A)
             : tarn_blas_raw_dsyr(uplo, N, alpha, X, incX, A, lda);
    if constexpr (std::is_same_v<P, pc>)
      packed ? tarn_blas_raw_chpr(uplo, N, alpha, X, incX, A)
             : tarn_blas_raw_cher(uplo, N, alpha, X, incX, A, lda);
    if constexpr (std::is_same_v<P, pz>)
      packed ? tarn_blas_raw_zhpr(uplo, N, alpha, X, incX, A)
             : tarn_blas_raw_zher(uplo, N, alpha, X, incX, A, lda);
  }
  static void r2(bool packed, CBLAS_UPLO uplo, std::size_t N, const R *alpha, const R *X, int incX,
                 const R *Y, int incY, R *A, int lda) {
    if constexpr (std::is_same_v<P, ps>)
      packed ? tarn_blas_raw_sspr2(uplo, N, alpha[0], X, incX, Y, incY, A)
             : tarn_blas_raw_ssyr2(uplo, N, alpha[0], X, incX, Y, incY, A, lda);
    if constexpr (std::is_same_v<P, pd>)
      packed ? tarn_blas_raw_dspr2(uplo, N, alpha[0], X, incX, Y, incY, A)
             : tarn_blas_raw_dsyr2(uplo, N, alpha[0], X, incX, Y, incY, A, lda);
    if constexpr (std::is_same_v<P, pc>)
      packed ? tarn_blas_raw_chpr2(uplo, N, cx(alpha), X, incX, Y, incY, A)
             : tarn_blas_raw_cher2(uplo, N, cx(alpha), X, incX, Y, incY, A, lda);
    if constexpr (std::is_same_v<P, pz>)
      packed ? tarn_blas_raw_zhpr2(uplo, N, cx(alpha), X, incX, Y, incY, A)
             : tarn_blas_raw_zher2(uplo, N, cx(alpha), X, incX, Y, incY, A, lda);
  }

  // View level.
  using V = vec_t<P>;
  using M = mat_t<P>;
  static int ger(bool conj, const R *alpha, const V *X, const V *Y, M *A) {
    if constexpr (std::is_same_v<P, ps>) return tarn_blas_sger(alpha[0], X, Y, A);
    if constexpr (std::is_same_v<P, pd>) return tarn_blas_dger(alpha[0], X, Y, A);
    if constexpr (std::is_same_v<P, pc>)
      return (conj ? tarn_blas_cgerc : tarn_blas_cgeru)(cx(alpha), X, Y, A);
    if constexpr (std::is_same_v<P, pz>)
      return (conj ? tarn_blas_zgerc : tarn_blas_zgeru)(cx(alpha), X, Y, A);
  }
  static int r1(CBLAS_UPLO uplo, R alpha, const V *X, M *A) {
    if constexpr (std::is_same_v<P, ps>) return tarn_blas_ssyr(uplo, alpha, X, A);
    if constexpr (std::is_same_v<P, pd>) return tarn_blas_dsyr(uplo, alpha, X, A);
    if constexpr (std::is_same_v<P, pc>) return tarn_blas_cher(uplo, alpha, X, A);
    if constexpr (std::is_same_v<P, pz>) return tarn_blas_zher(uplo, alpha, X, A);
  }
  static int r1p(CBLAS_UPLO uplo, R alpha, const V *X, R *Ap) {
    if constexpr (std::is_same_v<P, ps>) return tarn_blas_sspr(uplo, alpha, X, Ap);
    if constexpr (std::is_same_v<P, pd>) return tarn_blas_dspr(uplo, alpha, X, Ap);
    if constexpr (std::is_same_v<P, pc>) return tarn_blas_chpr(uplo, alpha, X, Ap);
    if constexpr (std::is_same_v<P, pz>) return tarn_blas_zhpr(uplo, alpha, X, Ap);
  }
  static int r2(CBLAS_UPLO uplo, const R *alpha, const V *X, const V *Y, M *A) {
    if constexpr (std::is_same_v<P, ps>) return tarn_blas_ssyr2(uplo, alpha[0], X, Y, A);
    if constexpr (std::is_same_v<P, pd>) return tarn_blas_dsyr2(uplo, alpha[0], X, Y, A);
    if constexpr (std::is_same_v<P, pc>) return tarn_blas_cher2(uplo, cx(alpha), X, Y, A);
    if constexpr (std::is_same_v<P, pz>) return tarn_blas_zher2(uplo, cx(alpha), X, Y, A);
  }
  static int r2p(CBLAS_UPLO uplo, const R *alpha, const V *X, const V *Y, R *Ap) {
    if constexpr (std::is_same_v<P, ps>) return tarn_blas_sspr2(uplo, alpha[0], X, Y, Ap);
    if constexpr (std::is_same_v<P, pd>) return tarn_blas_dspr2(uplo, alpha[0], X, Y, Ap);
    if constexpr (std::is_same_v<P, pc>) return tarn_blas_chpr2(uplo, cx(alpha), X, Y, Ap);
    if constexpr (std::is_same_v<P, pz>) return tarn_blas_zhpr2(uplo, cx(alpha), X, Y, Ap);
  }
};

// The reference CBLAS, row-major. Its packed row-major triangles are packed by rows exactly as
// ours (upper: row i holds (i, i..N-1); lower: row i holds (i, 0..i)), so the same array serves
// both. It wants the lowest address of a vector with a negative increment, and it sets the
// imaginary part of a Hermitian diagonal to zero (ours keeps it), so the random comparisons
// start from a diagonal with zero imaginary parts.
template <class P>
struct reference {
  using R = typename P::real;
  static constexpr char p = std::is_same_v<P, ps>   ? 's'
                            : std::is_same_v<P, pd> ? 'd'
                            : std::is_same_v<P, pc> ? 'c'
                                                    : 'z';
  static std::string name(const char *op) { return std::string("cblas_") + p + op; }
  static constexpr int RM = tarntest::RowMajor;

  static void ger(bool conj, int M, int N, const R *alpha, const R *X, int incX, const R *Y, int incY, R *A,
                  int lda) {
    if constexpr (!P::complex) {
      tarntest::ref<void (*)(int, int, int, R, const R *, int, const R *, int, R *, int)>(
          name("ger").c_str())(RM, M, N, alpha[0], X, incX, Y, incY, A, lda);
    } else {
      tarntest::ref<void (*)(int, int, int, const void *, const void *, int, const void *, int, void *, int)>(
          name(conj ? "gerc" : "geru").c_str())(RM, M, N, alpha, X, incX, Y, incY, A, lda);
    }
  }
  static void r1(bool packed, int uplo, int N, R alpha, const R *X, int incX, R *A, int lda) {
    const char *op = P::complex ? (packed ? "hpr" : "her") : (packed ? "spr" : "syr");
    if (packed) {
      tarntest::ref<void (*)(int, int, int, R, const R *, int, R *)>(name(op).c_str())(RM, uplo, N, alpha, X,
                                                                                       incX, A);
    } else {
      tarntest::ref<void (*)(int, int, int, R, const R *, int, R *, int)>(name(op).c_str())(
          RM, uplo, N, alpha, X, incX, A, lda);
    }
  }
  static void r2(bool packed, int uplo, int N, const R *alpha, const R *X, int incX, const R *Y, int incY,
                 R *A, int lda) {
    const char *op = P::complex ? (packed ? "hpr2" : "her2") : (packed ? "spr2" : "syr2");
    if constexpr (!P::complex) {
      if (packed)
        tarntest::ref<void (*)(int, int, int, R, const R *, int, const R *, int, R *)>(name(op).c_str())(
            RM, uplo, N, alpha[0], X, incX, Y, incY, A);
      else
        tarntest::ref<void (*)(int, int, int, R, const R *, int, const R *, int, R *, int)>(name(op).c_str())(
            RM, uplo, N, alpha[0], X, incX, Y, incY, A, lda);
    } else {
      if (packed)
        tarntest::ref<void (*)(int, int, int, const void *, const void *, int, const void *, int, void *)>(
            name(op).c_str())(RM, uplo, N, alpha, X, incX, Y, incY, A);
      else
        tarntest::ref<void (*)(int, int, int, const void *, const void *, int, const void *, int, void *,
                               int)>(name(op).c_str())(RM, uplo, N, alpha, X, incX, Y, incY, A, lda);
    }
  }
};

// ---------------------------------------------------------------------------------------------
// The definition, transcribed literally: which elements, which products, in which order.
// ---------------------------------------------------------------------------------------------

template <class R>
struct cv {
  R re, im;
};

// Element i of a vector (element 0 at p, for every sign of inc); real vectors have im = 0.
template <class P>
cv<typename P::real> elem(const typename P::real *p, int inc, std::size_t i) {
  const auto *q = p + std::ptrdiff_t(i) * inc * std::ptrdiff_t(P::w);
  if constexpr (P::complex) {
    return {q[0], q[1]};
  } else {
    return {q[0], 0};
  }
}

// Offset (in elements) of stored element (i, j): full storage, or packed by rows.
inline std::size_t offset(bool packed, bool upper, std::size_t N, int lda, std::size_t i, std::size_t j) {
  if (!packed) return std::size_t(std::ptrdiff_t(i) * lda) + j;
  return upper ? i * (2 * N - i + 1) / 2 + (j - i) : i * (i + 1) / 2 + j;
}

template <class P>
void oracle_ger(bool conj, std::size_t M, std::size_t N, const typename P::real *alpha,
                const typename P::real *X, int incX, const typename P::real *Y, int incY, typename P::real *A,
                int lda) {
  using R = typename P::real;
  for (std::size_t i = 0; i < M; ++i) {
    const auto x = elem<P>(X, incX, i);
    if constexpr (!P::complex) {
      const R t = alpha[0] * x.re;
      for (std::size_t j = 0; j < N; ++j) {
        R &a = A[std::ptrdiff_t(i) * lda + std::ptrdiff_t(j)];
        a = t * elem<P>(Y, incY, j).re + a;
      }
    } else {
      const R tre = alpha[0] * x.re - alpha[1] * x.im, tim = alpha[0] * x.im + alpha[1] * x.re;
      for (std::size_t j = 0; j < N; ++j) {
        const auto y = elem<P>(Y, incY, j);
        R *a = A + 2 * (std::ptrdiff_t(i) * lda + std::ptrdiff_t(j));
        if (!conj) {
          a[0] = (tre * y.re - tim * y.im) + a[0];
          a[1] = (tre * y.im + tim * y.re) + a[1];
        } else {
          a[0] = (tre * y.re + tim * y.im) + a[0];
          a[1] = (tim * y.re - tre * y.im) + a[1];
        }
      }
    }
  }
}

template <class P>
void oracle_r1(bool packed, int uplo, std::size_t N, typename P::real alpha, const typename P::real *X,
               int incX, typename P::real *A, int lda) {
  using R = typename P::real;
  const bool upper = uplo == CblasUpper;
  for (std::size_t i = 0; i < N; ++i) {
    const auto xi = elem<P>(X, incX, i);
    const R tre = alpha * xi.re, tim = alpha * xi.im;
    for (std::size_t j = upper ? i : 0; j < (upper ? N : i + 1); ++j) {
      const auto xj = elem<P>(X, incX, j);
      R *a = A + P::w * offset(packed, upper, N, lda, i, j);
      if constexpr (!P::complex) {
        a[0] = tre * xj.re + a[0];
      } else {
        a[0] = (tre * xj.re + tim * xj.im) + a[0];
        a[1] = (tim * xj.re - tre * xj.im) + a[1];
      }
    }
  }
}

template <class P>
void oracle_r2(bool packed, int uplo, std::size_t N, const typename P::real *alpha, const typename P::real *X,
               int incX, const typename P::real *Y, int incY, typename P::real *A, int lda) {
  using R = typename P::real;
  const bool upper = uplo == CblasUpper;
  const R ar = alpha[0], ai = P::complex ? alpha[1] : R(0);
  for (std::size_t i = 0; i < N; ++i) {
    const auto xi = elem<P>(X, incX, i), yi = elem<P>(Y, incY, i);
    for (std::size_t k = upper ? i : 0; k < (upper ? N : i + 1); ++k) {
      const auto xk = elem<P>(X, incX, k), yk = elem<P>(Y, incY, k);
      R *a = A + P::w * offset(packed, upper, N, lda, i, k);
      if constexpr (!P::complex) {
        if (!packed) {
          const R tx = ar * xi.re, ty = ar * yi.re;
          a[0] = (ty * xk.re + tx * yk.re) + a[0];
        } else {
          a[0] = ar * (xi.re * yk.re + xk.re * yi.re) + a[0];
        }
      } else if (!packed) {
        const R t1re = ar * xi.re - ai * xi.im, t1im = ar * xi.im + ai * xi.re;
        const R t2re = ar * yi.re + ai * yi.im, t2im = ar * yi.im - ai * yi.re;
        a[0] = (t2re * xk.re + t2im * xk.im) + a[0];
        a[1] = (t2im * xk.re - t2re * xk.im) + a[1];
        a[0] = a[0] + (t1re * yk.re + t1im * yk.im);
        a[1] = a[1] + (t1im * yk.re - t1re * yk.im);
      } else {
        const R pre = xi.re * yk.re + xi.im * yk.im, pim = xi.im * yk.re - xi.re * yk.im;
        const R qre = xk.re * yi.re + xk.im * yi.im, qim = xk.re * yi.im - xk.im * yi.re;
        a[0] = (((ar * pre - ai * pim) + ar * qre) + ai * qim) + a[0];
        a[1] = (((ai * pre + ar * pim) + ar * qim) - ai * qre) + a[1];
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Comparisons
// ---------------------------------------------------------------------------------------------

// The definition fixes every finite bit; NaN results may differ only in sign and payload.
using tarntest::same_value;

template <class R>
::testing::AssertionResult all_same(const R *got, const R *want, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k)
    if (!same_value(got[k], want[k]))
      return ::testing::AssertionFailure() << "real " << k << ": got " << got[k] << ", want " << want[k];
  return ::testing::AssertionSuccess();
}

template <class R>
R magnitude(const cv<R> &v) {
  return std::fabs(v.re) + std::fabs(v.im);
}

// A buffer with a NaN sentinel everywhere, guarded on both sides.
template <class R>
guarded<R> nan_buffer(std::size_t reals) {
  guarded<R> g(reals);
  for (std::size_t k = 0; k < reals; ++k) g[k] = std::numeric_limits<R>::quiet_NaN();
  return g;
}

// Random vector of n elements at increment inc, in a guarded buffer (element 0 at the pointer
// element0() returns); the gaps between elements hold NaN.
template <class P>
struct vector_operand {
  using R = typename P::real;
  std::size_t n;
  int inc;
  guarded<R> buf;
  vector_operand(std::size_t n_, int inc_)
      : n(n_), inc(inc_), buf(nan_buffer<R>(n_ == 0 ? 0 : tarntest::span(n_, inc_, P::w))) {
    for (std::size_t i = 0; i < n; ++i) {
      R *q = mine() + std::ptrdiff_t(i) * inc * std::ptrdiff_t(P::w);
      for (std::size_t c = 0; c < P::w; ++c) q[c] = tarntest::uniform<R>();
    }
  }
  R *mine() { return tarntest::element0(buf.data(), n, inc, int(P::w)); }  // element 0
  R *lowest() { return buf.data(); }                                       // for the reference
};

// ---------------------------------------------------------------------------------------------
// Random cases: bitwise against the definition, within bounds against the reference
// ---------------------------------------------------------------------------------------------

template <class P>
class Updates : public ::testing::Test {};
using Precisions = ::testing::Types<ps, pd, pc, pz>;
TYPED_TEST_SUITE(Updates, Precisions);

enum class family { ger, gerc, r1, r1p, r2, r2p };

struct random_case {
  family f;
  std::size_t M, N;
  int incX, incY, lda_extra, uplo;
};

// Shapes, increments (positive, negative, zero) and Uplo values (121, 122 and outside the
// enumeration), with lengths past the kernels' gather buffer for strided vectors.
std::vector<random_case> random_cases() {
  std::vector<random_case> out;
  const std::size_t sizes[] = {1, 2, 3, 4, 7, 8, 9, 16, 17, 33, 64};
  const int incs[] = {1, 1, 2, -1, -3, 0};
  const int uplos[] = {CblasUpper, CblasLower, 0, 7};
  for (family f : {family::ger, family::gerc, family::r1, family::r1p, family::r2, family::r2p}) {
    for (int k = 0; k < 24; ++k) {
      random_case c{f,
                    sizes[tarntest::uniform_int(0, 10)],
                    sizes[tarntest::uniform_int(0, 10)],
                    incs[tarntest::uniform_int(0, 5)],
                    incs[tarntest::uniform_int(0, 5)],
                    tarntest::uniform_int(0, 3),
                    uplos[k % 4]};
      out.push_back(c);
    }
    out.push_back({f, 5, 1, -1, 1, 0, CblasUpper});
  }
  // Strided vectors longer than the kernels' gather buffer (1024 reals) go through it run by
  // run; the rank-1 and rank-2 templates serve full and packed storage alike.
  out.push_back({family::ger, 3, 1100, 1, -2, 1, CblasUpper});
  out.push_back({family::gerc, 2, 700, 3, 2, 0, CblasLower});
  out.push_back({family::r1p, 0, 1030, -2, 1, 0, CblasUpper});
  out.push_back({family::r2, 0, 1030, 1, 3, 0, CblasLower});  // M is unused outside ger
  return out;
}

template <class P>
void run_random(const random_case &c) {
  using R = typename P::real;
  const bool gerlike = c.f == family::ger || c.f == family::gerc;
  const bool packed = c.f == family::r1p || c.f == family::r2p;
  const bool conj = c.f == family::gerc;
  const std::size_t M = gerlike ? c.M : c.N, N = c.N;
  const int lda = int(N) + c.lda_extra;
  const bool upper = c.uplo == CblasUpper;
  SCOPED_TRACE(::testing::Message() << "family " << int(c.f) << " M " << M << " N " << N << " incX " << c.incX
                                    << " incY " << c.incY << " lda " << lda << " uplo " << c.uplo);

  vector_operand<P> x(M, c.incX), y(N, c.incY);
  const std::size_t elems = packed ? N * (N + 1) / 2 : (M == 0 ? 0 : (M - 1) * std::size_t(lda) + N);
  guarded<R> a = nan_buffer<R>(elems * P::w);  // other triangle and row gaps stay NaN
  const bool uses_y = c.f != family::r1 && c.f != family::r1p;
  const bool compare_ref = c.incX != 0 && (!uses_y || c.incY != 0);  // the reference rejects inc 0
  const bool hermitian_ref = P::complex && !gerlike && compare_ref;
  for (std::size_t i = 0; i < M; ++i)
    for (std::size_t j = 0; j < N; ++j) {
      if (!gerlike && (upper ? j < i : j > i)) continue;
      R *e = a.data() + P::w * offset(packed, upper, N, lda, i, j);
      for (std::size_t k = 0; k < P::w; ++k) e[k] = tarntest::uniform<R>();
      if (hermitian_ref && i == j) e[1] = 0;  // the reference clears it; see reference<>
    }
  R alpha[2] = {tarntest::uniform<R>(), tarntest::uniform<R>()};
  const R ralpha = alpha[0];

  std::vector<R> before(a.data(), a.data() + a.size()), want = before, refd = before;
  std::vector<R> x_before(x.buf.data(), x.buf.data() + x.buf.size()),
      y_before(y.buf.data(), y.buf.data() + y.buf.size());

  switch (c.f) {
    case family::ger:
    case family::gerc:
      call<P>::ger(conj, M, N, alpha, x.mine(), c.incX, y.mine(), c.incY, a.data(), lda);
      oracle_ger<P>(conj, M, N, alpha, x.mine(), c.incX, y.mine(), c.incY, want.data(), lda);
      break;
    case family::r1:
    case family::r1p:
      call<P>::r1(packed, CBLAS_UPLO(c.uplo), N, ralpha, x.mine(), c.incX, a.data(), lda);
      oracle_r1<P>(packed, c.uplo, N, ralpha, x.mine(), c.incX, want.data(), lda);
      break;
    case family::r2:
    case family::r2p:
      call<P>::r2(packed, CBLAS_UPLO(c.uplo), N, alpha, x.mine(), c.incX, y.mine(), c.incY, a.data(), lda);
      oracle_r2<P>(packed, c.uplo, N, alpha, x.mine(), c.incX, y.mine(), c.incY, want.data(), lda);
      break;
  }
  // Whole array, so nothing outside the updated elements was written either.
  EXPECT_TRUE(all_same(a.data(), want.data(), a.size()));
  EXPECT_TRUE(a.guards_intact() && x.buf.guards_intact() && y.buf.guards_intact());
  EXPECT_TRUE(all_same(x.buf.data(), x_before.data(), x_before.size()));
  EXPECT_TRUE(all_same(y.buf.data(), y_before.data(), y_before.size()));

  // Wherever the reference accepts the increments, it must agree within rounding.
  if (!compare_ref) return;
  const int ref_uplo = upper ? CblasUpper : CblasLower;
  const int ref_lda = lda < 1 ? 1 : lda;
  switch (c.f) {
    case family::ger:
    case family::gerc:
      reference<P>::ger(conj, int(M), int(N), alpha, x.lowest(), c.incX, y.lowest(), c.incY, refd.data(),
                        ref_lda);
      break;
    case family::r1:
    case family::r1p:
      reference<P>::r1(packed, ref_uplo, int(N), ralpha, x.lowest(), c.incX, refd.data(), ref_lda);
      break;
    default:
      reference<P>::r2(packed, ref_uplo, int(N), alpha, x.lowest(), c.incX, y.lowest(), c.incY, refd.data(),
                       ref_lda);
  }
  const R eps = std::numeric_limits<R>::epsilon();
  const R amag = std::fabs(alpha[0]) + (P::complex ? std::fabs(alpha[1]) : R(0));
  for (std::size_t i = 0; i < M; ++i)
    for (std::size_t j = 0; j < N; ++j) {
      if (!gerlike && (upper ? j < i : j > i)) continue;
      const std::size_t at = P::w * offset(packed, upper, N, lda, i, j);
      R bound;
      if (gerlike) {
        bound = amag * magnitude(elem<P>(x.mine(), c.incX, i)) * magnitude(elem<P>(y.mine(), c.incY, j));
      } else if (!uses_y) {
        bound = std::fabs(ralpha) * magnitude(elem<P>(x.mine(), c.incX, i)) *
                magnitude(elem<P>(x.mine(), c.incX, j));
      } else {
        bound = amag * (magnitude(elem<P>(x.mine(), c.incX, i)) * magnitude(elem<P>(y.mine(), c.incY, j)) +
                        magnitude(elem<P>(y.mine(), c.incY, i)) * magnitude(elem<P>(x.mine(), c.incX, j)));
      }
      for (std::size_t k = 0; k < P::w; ++k) {
        const R tol = 8 * eps * (bound + std::fabs(before[at + k]));
        EXPECT_NEAR(a[at + k], refd[at + k], tol) << "element (" << i << ", " << j << ") part " << k;
      }
    }
}

TYPED_TEST(Updates, RandomCasesFollowTheDefinitionBitwiseAndAgreeWithTheReference) {
  for (const auto &c : random_cases()) {
    if (!TypeParam::complex && c.f == family::gerc) continue;  // real data has one ger
    run_random<TypeParam>(c);
    if (this->HasFailure()) return;
  }
}

// ---------------------------------------------------------------------------------------------
// Edge cases
// ---------------------------------------------------------------------------------------------

// Empty operands: nothing is read or written, so null arrays are fine.
TYPED_TEST(Updates, EmptySizesTouchNothing) {
  using R = typename TypeParam::real;
  using C = call<TypeParam>;
  const R alpha[2] = {1, 1};
  R x[4] = {1, 2, 3, 4};
  C::ger(false, 0, 3, alpha, nullptr, 1, nullptr, 1, nullptr, 3);
  C::ger(true, 0, 0, alpha, nullptr, 1, nullptr, 1, nullptr, 0);
  C::ger(false, 2, 0, alpha, x, 1, nullptr, 1, nullptr, 0);  // x may be read, A and y are not
  for (bool packed : {false, true}) {
    C::r1(packed, CblasUpper, 0, 1, nullptr, 1, nullptr, 0);
    C::r1(packed, CblasLower, 0, 1, nullptr, -1, nullptr, 0);
    C::r2(packed, CblasUpper, 0, alpha, nullptr, 1, nullptr, 1, nullptr, 0);
    C::r2(packed, CblasLower, 0, alpha, nullptr, 2, nullptr, -2, nullptr, 0);
  }
  SUCCEED();  // reaching here without a fault is the check
}

// alpha = 0 is no shortcut: finite data leaves A's values, an infinity in a vector poisons the
// elements it multiplies (0 * inf = NaN).
TYPED_TEST(Updates, AlphaZeroStillUpdatesEveryElement) {
  using R = typename TypeParam::real;
  using C = call<TypeParam>;
  constexpr std::size_t w = TypeParam::w, N = 4;
  const R inf = std::numeric_limits<R>::infinity();
  const R zero[2] = {0, 0};
  std::vector<R> x(N * w), y(N * w);
  for (std::size_t k = 0; k < N * w; ++k) x[k] = R(k + 1), y[k] = R(2 * k + 1);
  std::vector<R> a0(N * N * w);
  for (std::size_t k = 0; k < a0.size(); ++k) a0[k] = R(k) + R(0.5);

  // Finite: every value kept.
  for (int which = 0; which < 3; ++which) {
    std::vector<R> a = a0;
    if (which == 0) C::ger(false, N, N, zero, x.data(), 1, y.data(), 1, a.data(), N);
    if (which == 1) C::r1(false, CblasUpper, N, 0, x.data(), 1, a.data(), N);
    if (which == 2) C::r2(false, CblasLower, N, zero, x.data(), 1, y.data(), 1, a.data(), N);
    EXPECT_TRUE(all_same(a.data(), a0.data(), a0.size())) << which;
  }
  // Infinity in x_1 (ger: row 1; syr: row 1 and column 1 of the triangle) and in y_2 (ger:
  // column 2).
  x[1 * w] = inf;
  y[2 * w] = inf;
  auto is_nan = [&](const std::vector<R> &a, std::size_t i, std::size_t j) {
    return std::isnan(a[(i * N + j) * w]);
  };
  std::vector<R> g = a0;
  C::ger(false, N, N, zero, x.data(), 1, y.data(), 1, g.data(), N);
  std::vector<R> s = a0;
  C::r1(false, CblasUpper, N, 0, x.data(), 1, s.data(), N);
  for (std::size_t i = 0; i < N; ++i)
    for (std::size_t j = 0; j < N; ++j) {
      EXPECT_EQ(is_nan(g, i, j), i == 1 || j == 2) << i << "," << j;
      EXPECT_EQ(is_nan(s, i, j), j >= i && (i == 1 || j == 1)) << i << "," << j;
    }
}

// Only the triangle Uplo names is read and written: a NaN in the other triangle stays there and
// reaches no result. Uplo 121 is upper; 122, 0 and any other value lower.
TYPED_TEST(Updates, OtherTriangleIsNeverReadOrWritten) {
  using R = typename TypeParam::real;
  using C = call<TypeParam>;
  constexpr std::size_t w = TypeParam::w, N = 5;
  const R alpha[2] = {R(0.5), R(-0.25)};
  std::vector<R> x(N * w), y(N * w);
  for (std::size_t k = 0; k < N * w; ++k) x[k] = R(k % 3) + 1, y[k] = R(k % 4) - 1;
  for (int uplo : {int(CblasUpper), int(CblasLower), 0, 1000}) {
    const bool upper = uplo == CblasUpper;
    for (int op = 0; op < 2; ++op) {
      std::vector<R> a(N * N * w);
      for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = 0; j < N; ++j)
          for (std::size_t k = 0; k < w; ++k)
            a[(i * N + j) * w + k] =
                (upper ? j < i : j > i) ? std::numeric_limits<R>::quiet_NaN() : R(i + j + k);
      const std::vector<R> a0 = a;
      if (op == 0) C::r1(false, CBLAS_UPLO(uplo), N, alpha[0], x.data(), 1, a.data(), N);
      if (op == 1) C::r2(false, CBLAS_UPLO(uplo), N, alpha, x.data(), 1, y.data(), 1, a.data(), N);
      for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = 0; j < N; ++j)
          for (std::size_t k = 0; k < w; ++k) {
            const R v = a[(i * N + j) * w + k];
            if (upper ? j < i : j > i)
              EXPECT_TRUE(same_bits(v, a0[(i * N + j) * w + k])) << uplo << " op " << op;
            else
              EXPECT_FALSE(std::isnan(v)) << uplo << " op " << op << " (" << i << "," << j << ")";
          }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Worked examples (exact values)
// ---------------------------------------------------------------------------------------------

TEST(UpdateExamples, GerThreeByTwoChangesEachElementByAlphaXiYj) {
  const double x[3] = {1, 2, 3}, y[2] = {10, 100};
  double a[3 * 3] = {1, 2, -7, 3, 4, -7, 5, 6, -7};  // lda 3, the third column is not A's
  tarn_blas_raw_dger(3, 2, 2.0, x, 1, y, 1, a, 3);
  const double want[9] = {21, 202, -7, 43, 404, -7, 65, 606, -7};
  EXPECT_TRUE(all_same(a, want, 9));
  // Negative increment: x_i at X[i*incX], that is at and before the pointer.
  double b[2] = {0, 0};
  const double xs[3] = {3, 2, 1};
  tarn_blas_raw_dger(3, 1, 1.0, xs + 2, -1, y, 1, b, 0);  // lda 0: all rows the same row
  EXPECT_EQ(b[0], 10 * (1 + 2 + 3));
}

TEST(UpdateExamples, GeruAndGercDifferExactlyInTheSignOfTheYiTerms) {
  const tarn_cplx_z alpha = {1, 0};
  const double x[2] = {2, 3}, y[2] = {5, 7};  // x0 = 2 + 3i, y0 = 5 + 7i
  double u[2] = {0, 0}, c[2] = {0, 0};
  tarn_blas_raw_zgeru(1, 1, &alpha, x, 1, y, 1, u, 1);
  tarn_blas_raw_zgerc(1, 1, &alpha, x, 1, y, 1, c, 1);
  EXPECT_EQ(u[0], 2 * 5 - 3 * 7);
  EXPECT_EQ(u[1], 2 * 7 + 3 * 5);
  EXPECT_EQ(c[0], 2 * 5 + 3 * 7);
  EXPECT_EQ(c[1], 3 * 5 - 2 * 7);
}

TEST(UpdateExamples, HerKeepsTheImaginaryPartOfTheDiagonal) {
  const float x[2] = {3, 4};
  float a[2] = {1, 5};
  tarn_blas_raw_cher(CblasUpper, 1, 2.0f, x, 1, a, 1);
  EXPECT_EQ(a[0], 51.0f);
  EXPECT_EQ(a[1], 5.0f);
  double ap[2] = {1, 5};
  const double xd[2] = {3, 4};
  tarn_blas_raw_zhpr(CblasLower, 1, 2.0, xd, 1, ap);
  EXPECT_EQ(ap[0], 51.0);
  EXPECT_EQ(ap[1], 5.0);
}

TEST(UpdateExamples, HerUpperWritesXiConjXjAboveTheDiagonalOnly) {
  const double x[4] = {1, 1, 2, 0};
  double a[8] = {0, 0, 0, 0, -9, -9, 0, 0};  // 2x2, A(1,0) = (-9, -9) is not the upper triangle's
  tarn_blas_raw_zher(CblasUpper, 2, 1.0, x, 1, a, 2);
  const double want[8] = {2, 0, 2, 2, -9, -9, 4, 0};
  EXPECT_TRUE(all_same(a, want, 8));
}

// Packed N = 3, spr with x = (1, 3, 7): x_i*x_j tells which element sits at each offset.
TEST(UpdateExamples, PackedTrianglesAreLaidOutByRows) {
  struct row {
    int uplo;
    float want[6];
  };
  const row table[] = {
      {CblasUpper, {1, 3, 7, 9, 21, 49}},  // (0,0) (0,1) (0,2) (1,1) (1,2) (2,2)
      {CblasLower, {1, 3, 9, 7, 21, 49}},  // (0,0) (1,0) (1,1) (2,0) (2,1) (2,2)
      {0, {1, 3, 9, 7, 21, 49}},
  };
  const float x[3] = {1, 3, 7};
  for (const auto &r : table) {
    guarded<float> ap(6);
    for (int k = 0; k < 6; ++k) ap[k] = 0;
    tarn_blas_raw_sspr(CBLAS_UPLO(r.uplo), 3, 1.0f, x, 1, ap.data());
    EXPECT_TRUE(all_same(ap.data(), r.want, 6)) << r.uplo;
    EXPECT_TRUE(ap.guards_intact());
    // The complex packed kernel walks the same offsets; one element is one (re, im) pair.
    guarded<float> cp(12);
    for (int k = 0; k < 12; ++k) cp[k] = 0;
    const float cx[6] = {1, 0, 3, 0, 7, 0};
    tarn_blas_raw_chpr(CBLAS_UPLO(r.uplo), 3, 1.0f, cx, 1, cp.data());
    for (int k = 0; k < 6; ++k) EXPECT_EQ(cp[2 * k], r.want[k]) << r.uplo << " offset " << k;
    EXPECT_TRUE(cp.guards_intact());
  }
}

TEST(UpdateExamples, Syr2AndSpr2TwoByTwo) {
  const double x[2] = {1, 2}, y[2] = {3, 4};
  double a[4] = {0, 0, -5, 0};
  tarn_blas_raw_dsyr2(CblasUpper, 2, 1.0, x, 1, y, 1, a, 2);
  const double want[4] = {6, 10, -5, 16};
  EXPECT_TRUE(all_same(a, want, 4));
  float ap[3] = {0, 0, 0};
  const float xf[2] = {1, 2}, yf[2] = {3, 4};
  tarn_blas_raw_sspr2(CblasUpper, 2, 1.0f, xf, 1, yf, 1, ap);
  const float wantp[3] = {6, 10, 16};
  EXPECT_TRUE(all_same(ap, wantp, 3));
}

TEST(UpdateExamples, Her2AndHpr2AddBothTermsAndKeepTheDiagonalImaginaryPart) {
  const tarn_cplx_z alpha = {0, 1};
  const double x[2] = {1, 0}, y[2] = {0, 1};
  double a[2] = {0, 7}, ap[2] = {0, 7};
  tarn_blas_raw_zher2(CblasUpper, 1, &alpha, x, 1, y, 1, a, 1);
  tarn_blas_raw_zhpr2(CblasLower, 1, &alpha, x, 1, y, 1, ap);
  EXPECT_EQ(a[0], 2.0);
  EXPECT_EQ(a[1], 7.0);
  EXPECT_EQ(ap[0], 2.0);
  EXPECT_EQ(ap[1], 7.0);
}

// The full-storage and packed rank-2 kernels group the arithmetic differently (row factors
// against per-element products); each follows its own grouping.
TEST(UpdateExamples, Syr2AndSpr2EachFollowTheirOwnGrouping) {
  const float x[1] = {1.0f + 0x1p-23f}, y[1] = {3.0f};
  const float alpha = 1.0f / 3.0f;
  float a[1] = {0}, ap[1] = {0};
  tarn_blas_raw_ssyr2(CblasUpper, 1, alpha, x, 1, y, 1, a, 1);
  tarn_blas_raw_sspr2(CblasUpper, 1, alpha, x, 1, y, 1, ap);
  const float ty = alpha * y[0], tx = alpha * x[0];
  EXPECT_TRUE(same_bits(a[0], ty * x[0] + tx * y[0]));
  EXPECT_TRUE(same_bits(ap[0], alpha * (x[0] * y[0] + x[0] * y[0])));
}

// ---------------------------------------------------------------------------------------------
// View level: argument mapping and the error contract
// ---------------------------------------------------------------------------------------------

struct failing {
  const char *what;
  int check;  // which check of the function fails: checks with different numbers report different lines
  int code;
};

template <class P>
struct view_fixture {
  using R = typename P::real;
  using V = vec_t<P>;
  using M = mat_t<P>;
  guarded<R> xb{64 * P::w}, yb{64 * P::w}, ab{64 * P::w};
  view_fixture() {
    xb.fill_random();
    yb.fill_random();
    ab.fill_random();
  }
  V vec(guarded<R> &b, std::size_t size, std::size_t stride = 1) { return V{size, stride, b.data()}; }
  M mat(std::size_t rows, std::size_t cols, std::size_t ld) { return M{rows, cols, ld, ab.data()}; }
};

// One failing call: exactly one report with the fixed reason, the module path and the code;
// the code is returned; no operand is touched. Returns the reported line.
template <class P, class F>
int expect_rejected(view_fixture<P> &fx, int code, F &&f) {
  using R = typename P::real;
  const std::vector<R> a0(fx.ab.data(), fx.ab.data() + fx.ab.size());
  const std::vector<R> x0(fx.xb.data(), fx.xb.data() + fx.xb.size()),
      y0(fx.yb.data(), fx.yb.data() + fx.yb.size());
  tarntest::clear_reports();
  EXPECT_EQ(f(), code);
  const auto &r = tarntest::reports();
  EXPECT_EQ(r.size(), 1u);
  if (r.size() != 1) return -1;
  EXPECT_EQ(r[0].code, code);
  EXPECT_EQ(r[0].reason, code == TARN_ERR_SQUARE ? "matrix must be square" : "invalid length");
  EXPECT_EQ(r[0].file, "blas/blas");
  EXPECT_TRUE(all_same(fx.ab.data(), a0.data(), a0.size()));
  EXPECT_TRUE(all_same(fx.xb.data(), x0.data(), x0.size()));
  EXPECT_TRUE(all_same(fx.yb.data(), y0.data(), y0.size()));
  EXPECT_TRUE(fx.ab.guards_intact());
  return r[0].line;
}

// Each case: a function, a failing call, which of its checks fails and the code. Lines are
// compared within one function: different checks, different lines; the same check, one line.
TYPED_TEST(Updates, ViewLevelChecksReportOnceInOrderWithDistinctLines) {
  using P = TypeParam;
  using R = typename P::real;
  using C = call<P>;
  view_fixture<P> fx;
  const R alpha[2] = {R(0.5), R(2)};
  struct row {
    const char *fn;
    int check;
    int code;
    std::function<int(view_fixture<P> &)> run;
  };
  // The real ger compares both sizes in one check; the complex geru/gerc check X then Y, each on
  // its own line. Full-storage syr/her and syr2/her2 check the square first; packed rank-2
  // rejects a Y whose size differs from X's.
  const int ger_y_check = P::complex ? 2 : 1;
  std::vector<row> rows;
  for (bool conj : {false, true}) {
    if (!P::complex && conj) continue;
    const char *fn = conj ? "gerc" : "ger";
    rows.push_back({fn, 1, 19, [&, conj](auto &f) {
                      auto X = f.vec(f.xb, 2), Y = f.vec(f.yb, 4);
                      auto A = f.mat(3, 4, 5);
                      return C::ger(conj, alpha, &X, &Y, &A);
                    }});
    rows.push_back({fn, ger_y_check, 19, [&, conj](auto &f) {
                      auto X = f.vec(f.xb, 3), Y = f.vec(f.yb, 5);
                      auto A = f.mat(3, 4, 5);
                      return C::ger(conj, alpha, &X, &Y, &A);
                    }});
    rows.push_back({fn, 1, 19, [&, conj](auto &f) {  // both wrong: one report, the X check
                      auto X = f.vec(f.xb, 4), Y = f.vec(f.yb, 3);
                      auto A = f.mat(3, 4, 4);
                      return C::ger(conj, alpha, &X, &Y, &A);
                    }});
  }
  rows.push_back({"syr", 1, 20, [&](auto &f) {
                    auto X = f.vec(f.xb, 7);
                    auto A = f.mat(3, 4, 4);
                    return C::r1(CblasUpper, alpha[0], &X, &A);
                  }});
  rows.push_back({"syr", 2, 19, [&](auto &f) {
                    auto X = f.vec(f.xb, 4);
                    auto A = f.mat(3, 3, 3);
                    return C::r1(CblasLower, alpha[0], &X, &A);
                  }});
  rows.push_back({"syr2", 1, 20, [&](auto &f) {
                    auto X = f.vec(f.xb, 1), Y = f.vec(f.yb, 1);
                    auto A = f.mat(2, 3, 3);
                    return C::r2(CblasUpper, alpha, &X, &Y, &A);
                  }});
  rows.push_back({"syr2", 2, 19, [&](auto &f) {
                    auto X = f.vec(f.xb, 2), Y = f.vec(f.yb, 2);
                    auto A = f.mat(3, 3, 3);
                    return C::r2(CblasUpper, alpha, &X, &Y, &A);
                  }});
  rows.push_back({"syr2", 3, 19, [&](auto &f) {
                    auto X = f.vec(f.xb, 3), Y = f.vec(f.yb, 2);
                    auto A = f.mat(3, 3, 3);
                    return C::r2(CblasLower, alpha, &X, &Y, &A);
                  }});
  rows.push_back({"spr2", 1, 19, [&](auto &f) {
                    auto X = f.vec(f.xb, 3), Y = f.vec(f.yb, 2);
                    return C::r2p(CblasUpper, alpha, &X, &Y, f.ab.data());
                  }});
  rows.push_back({"spr2", 1, 19, [&](auto &f) {  // a longer Y is rejected too
                    auto X = f.vec(f.xb, 3), Y = f.vec(f.yb, 4);
                    return C::r2p(CblasLower, alpha, &X, &Y, f.ab.data());
                  }});

  std::map<std::string, std::map<int, int>> lines;  // function -> check -> line
  for (const auto &r : rows) {
    SCOPED_TRACE(::testing::Message() << r.fn << " check " << r.check);
    const int line = expect_rejected<P>(fx, r.code, [&] { return r.run(fx); });
    auto &seen = lines[r.fn];
    if (seen.count(r.check)) {
      EXPECT_EQ(seen[r.check], line);
    }
    for (const auto &[check, l] : seen)
      if (check != r.check) {
        EXPECT_NE(l, line) << "checks " << check << " and " << r.check;
      }
    seen[r.check] = line;
  }
}

// Passing views: return 0, report nothing, and do exactly what the raw kernel does with the
// views' fields (M and N from A, or N from X for the packed forms, which compare nothing else).
TYPED_TEST(Updates, ViewLevelCallsMapTheViewsOntoTheKernels) {
  using P = TypeParam;
  using R = typename P::real;
  using C = call<P>;
  const R alpha[2] = {R(0.75), R(-1.5)};
  constexpr std::size_t w = P::w;
  auto fill = [](std::vector<R> &v) {
    for (auto &e : v) e = tarntest::uniform<R>();
  };
  std::vector<R> x(12 * w), y(12 * w), a(40 * w);
  fill(x);
  fill(y);
  fill(a);
  auto X = vec_t<P>{3, 2, x.data()}, Y = vec_t<P>{4, 3, y.data()};
  auto A = mat_t<P>{3, 4, 6, a.data()};
  auto check = [&](const char *what, auto &&view_call, auto &&raw_call) {
    std::vector<R> got = a, want = a;
    A.data = got.data();
    tarntest::clear_reports();
    EXPECT_EQ(view_call(), 0) << what;
    EXPECT_TRUE(tarntest::reports().empty()) << what;
    raw_call(want.data());
    EXPECT_TRUE(all_same(got.data(), want.data(), got.size())) << what;
    A.data = a.data();
  };
  for (bool conj : {false, true})
    check(
        "ger", [&] { return C::ger(conj, alpha, &X, &Y, &A); },
        [&](R *p) { C::ger(conj, 3, 4, alpha, x.data(), 2, y.data(), 3, p, 6); });
  auto S = mat_t<P>{3, 3, 5, a.data()};
  auto check_sq = [&](const char *what, auto &&view_call, auto &&raw_call) {
    std::vector<R> got = a, want = a;
    S.data = got.data();
    tarntest::clear_reports();
    EXPECT_EQ(view_call(), 0) << what;
    EXPECT_TRUE(tarntest::reports().empty()) << what;
    raw_call(want.data());
    EXPECT_TRUE(all_same(got.data(), want.data(), got.size())) << what;
  };
  auto Y3 = vec_t<P>{3, 3, y.data()};
  for (CBLAS_UPLO u : {CblasUpper, CblasLower}) {
    check_sq(
        "syr", [&] { return C::r1(u, alpha[0], &X, &S); },
        [&](R *p) { C::r1(false, u, 3, alpha[0], x.data(), 2, p, 5); });
    check_sq(
        "syr2", [&] { return C::r2(u, alpha, &X, &Y3, &S); },
        [&](R *p) { C::r2(false, u, 3, alpha, x.data(), 2, y.data(), 3, p, 5); });
    check_sq(
        "spr", [&] { return C::r1p(u, alpha[0], &X, S.data); },
        [&](R *p) { C::r1(true, u, 3, alpha[0], x.data(), 2, p, 0); });
    check_sq(
        "spr2", [&] { return C::r2p(u, alpha, &X, &Y3, S.data); },
        [&](R *p) { C::r2(true, u, 3, alpha, x.data(), 2, y.data(), 3, p, 0); });
  }
}

}  // namespace
