// test_level2_triangular.cpp: the triangular products and solves (trmv tbmv tpmv trsv tbsv tpsv),
// raw and view-level, in the four precisions: worked examples, bitwise edge cases, a literal
// element-by-element model of the defined order (bit for bit, any stride), the reference BLAS
// through CBLAS row-major within error bounds, and the view-level checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "testing.hpp"

namespace {

using tarntest::guarded;
using tarntest::same_bits;

// ---- Precisions ----

template <class R, bool C>
struct prec {
  using real = R;
  static constexpr bool complex = C;
  static constexpr int w = C ? 2 : 1;
};
using PS = prec<float, false>;
using PD = prec<double, false>;
using PC = prec<float, true>;
using PZ = prec<double, true>;

template <class P>
struct api;
#define TRI_API(P, p, R)                                                                  \
  template <>                                                                             \
  struct api<P> {                                                                         \
    using mat = tarn_mat_##p;                                                             \
    using vec = tarn_vec_##p;                                                             \
    static constexpr char letter = #p[0];                                                 \
    static constexpr auto trmv = tarn_blas_raw_##p##trmv, trsv = tarn_blas_raw_##p##trsv; \
    static constexpr auto tbmv = tarn_blas_raw_##p##tbmv, tbsv = tarn_blas_raw_##p##tbsv; \
    static constexpr auto tpmv = tarn_blas_raw_##p##tpmv, tpsv = tarn_blas_raw_##p##tpsv; \
    static constexpr auto v_trmv = tarn_blas_##p##trmv, v_trsv = tarn_blas_##p##trsv;     \
    static constexpr auto v_tbmv = tarn_blas_##p##tbmv, v_tbsv = tarn_blas_##p##tbsv;     \
    static constexpr auto v_tpmv = tarn_blas_##p##tpmv, v_tpsv = tarn_blas_##p##tpsv;     \
  };
TRI_API(PS, s, float)
TRI_API(PD, d, double)
TRI_API(PC, c, float)
TRI_API(PZ, z, double)
#undef TRI_API

enum class op { trmv, tbmv, tpmv, trsv, tbsv, tpsv };
const op all_ops[] = {op::trmv, op::tbmv, op::tpmv, op::trsv, op::tbsv, op::tpsv};
bool is_solve(op o) { return o == op::trsv || o == op::tbsv || o == op::tpsv; }
bool is_packed(op o) { return o == op::tpmv || o == op::tpsv; }
bool is_band(op o) { return o == op::tbmv || o == op::tbsv; }
const char *op_name(op o) {
  static const char *n[] = {"trmv", "tbmv", "tpmv", "trsv", "tbsv", "tpsv"};
  return n[int(o)];
}

// A selector triple as passed (possibly outside the enumerations).
struct sel {
  int uplo, trans, diag;
};

// The raw kernel of `o`; A is the dense array (lda) or the packed triangle.
template <class P, class R = typename P::real>
void run_raw(op o, sel s, std::size_t N, std::size_t K, const R *A, int lda, R *X, int inc) {
  const auto u = CBLAS_UPLO(s.uplo);
  const auto t = CBLAS_TRANSPOSE(s.trans);
  const auto d = CBLAS_DIAG(s.diag);
  switch (o) {
    case op::trmv:
      return api<P>::trmv(u, t, d, N, A, lda, X, inc);
    case op::tbmv:
      return api<P>::tbmv(u, t, d, N, K, A, lda, X, inc);
    case op::tpmv:
      return api<P>::tpmv(u, t, d, N, A, X, inc);
    case op::trsv:
      return api<P>::trsv(u, t, d, N, A, lda, X, inc);
    case op::tbsv:
      return api<P>::tbsv(u, t, d, N, K, A, lda, X, inc);
    case op::tpsv:
      return api<P>::tpsv(u, t, d, N, A, X, inc);
  }
}

// ---- The model: the definition transcribed element by element ----

template <class R>
struct cx {
  R re, im;
};
template <class R>
cx<R> mul(cx<R> a, cx<R> b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
template <class R>
R mul(R a, R b) {
  return a * b;
}
template <class R>
cx<R> add(cx<R> a, cx<R> b) {
  return {a.re + b.re, a.im + b.im};
}
template <class R>
R add(R a, R b) {
  return a + b;
}
template <class R>
cx<R> sub(cx<R> a, cx<R> b) {
  return {a.re - b.re, a.im - b.im};
}
template <class R>
R sub(R a, R b) {
  return a - b;
}
template <class R>
cx<R> quot(cx<R> s, cx<R> d) {
  const R den = d.re * d.re + d.im * d.im;
  return {(s.re * d.re + s.im * d.im) / den, (d.re * s.im - d.im * s.re) / den};
}
template <class R>
R quot(R s, R d) {
  return s / d;
}
template <class R>
cx<R> conjugate(cx<R> a) {
  return {a.re, -a.im};
}
template <class R>
R conjugate(R a) {
  return a;
}

template <class P>
using elem_t = std::conditional_t<P::complex, cx<typename P::real>, typename P::real>;

template <class P, class R = typename P::real>
elem_t<P> load(const R *p) {
  if constexpr (P::complex) {
    return {p[0], p[1]};
  } else {
    return *p;
  }
}
template <class P, class R = typename P::real>
void store(R *p, elem_t<P> v) {
  if constexpr (P::complex) {
    p[0] = v.re, p[1] = v.im;
  } else {
    *p = v;
  }
}

// Offset (in elements) of A(i, j) in the storage of `o`.
std::ptrdiff_t offset(op o, bool upper, std::size_t N, int lda, std::size_t i, std::size_t j) {
  if (!is_packed(o)) return std::ptrdiff_t(i) * lda + std::ptrdiff_t(j);
  return upper ? std::ptrdiff_t(i * (2 * N - i + 1) / 2 + (j - i)) : std::ptrdiff_t(i * (i + 1) / 2 + j);
}

// Element i of the table order, its terms in increasing index, one element stored before the next.
template <class P, class R = typename P::real>
void model(op o, sel s, std::size_t N, std::size_t K, const R *A, int lda, R *X, int inc) {
  using E = elem_t<P>;
  const bool upper = s.uplo == CblasUpper, trans = s.trans != CblasNoTrans, unit = s.diag != CblasNonUnit;
  const bool conj = P::complex && s.trans == CblasConjTrans;
  if (o != op::tbmv && o != op::tbsv) K = N == 0 ? 0 : N - 1;
  auto a = [&](std::size_t i, std::size_t j) {
    const E v = load<P>(A + offset(o, upper, N, lda, i, j) * P::w);
    return conj ? conjugate(v) : v;
  };
  auto x = [&](std::size_t i) { return X + std::ptrdiff_t(i) * inc * P::w; };
  auto lo = [&](std::size_t i) { return K >= i ? std::size_t(0) : i - K; };
  auto hi = [&](std::size_t i) { return K < N - i ? i + K + 1 : N; };
  // Terms of element i: (row, col) of A and the index of x.
  auto terms = [&](std::size_t i, auto &&f) {
    if (!trans && upper)
      for (std::size_t j = i + 1; j < hi(i); ++j) f(a(i, j), j);
    if (!trans && !upper)
      for (std::size_t j = lo(i); j < i; ++j) f(a(i, j), j);
    if (trans && upper)
      for (std::size_t j = lo(i); j < i; ++j) f(a(j, i), j);
    if (trans && !upper)
      for (std::size_t j = i + 1; j < hi(i); ++j) f(a(j, i), j);
  };
  const E zero{};
  if (!is_solve(o)) {
    const bool diag_first = o == op::tpmv;
    for (std::size_t k = 0; k < N; ++k) {
      const std::size_t i = upper == trans ? N - 1 - k : k;
      const E xi = load<P>(x(i));
      const E d = unit ? xi : mul(a(i, i), xi);
      E S = diag_first ? d : zero;
      terms(i, [&](E aij, std::size_t j) { S = add(S, mul(aij, load<P>(x(j)))); });
      store<P>(x(i), diag_first ? S : add(S, d));
    }
    return;
  }
  const bool back = upper != trans;
  for (std::size_t k = 0; k < N; ++k) {
    const std::size_t i = back ? N - 1 - k : k;
    E S = load<P>(x(i));
    if (k == 0) {
      if (!unit) store<P>(x(i), quot(S, a(i, i)));
      continue;
    }
    terms(i, [&](E aij, std::size_t j) { S = sub(S, mul(aij, load<P>(x(j)))); });
    store<P>(x(i), unit ? S : quot(S, a(i, i)));
  }
}

// ---- Operands ----

// The stored triangle of a random N x N matrix within band K, as elements; out-of-band and
// other-triangle places are absent. Off-diagonal elements are small and the diagonal is 2..3 in
// magnitude, so every solve is well conditioned.
template <class P>
struct triangle {
  using R = typename P::real;
  std::size_t N, K;
  bool upper;
  std::vector<R> v;  // dense N x N, P::w reals per element, zero where not stored
  std::vector<bool> stored;
  triangle(std::size_t n, std::size_t k, bool up) : N(n), K(k), upper(up), v(n * n * P::w), stored(n * n) {
    const std::size_t bw = std::min(K, N == 0 ? 0 : N - 1);
    const R scale = R(0.5) / R(bw + 1);
    for (std::size_t i = 0; i < N; ++i)
      for (std::size_t j = 0; j < N; ++j) {
        const bool in = upper ? (j >= i && j - i <= K) : (j <= i && i - j <= K);
        if (!in) continue;
        stored[i * N + j] = true;
        R *e = &v[(i * N + j) * P::w];
        if (i == j) {
          const R mag = tarntest::uniform<R>(2, 3), sign = tarntest::uniform_int(0, 1) ? R(1) : R(-1);
          if constexpr (P::complex) {
            const R phase = tarntest::uniform<R>(-3, 3);
            e[0] = mag * std::cos(phase), e[1] = mag * std::sin(phase);
          } else {
            e[0] = sign * mag;
          }
        } else {
          for (int c = 0; c < P::w; ++c) e[c] = scale * tarntest::uniform<R>();
        }
      }
  }
  const R *at(std::size_t i, std::size_t j) const { return &v[(i * N + j) * P::w]; }
};

// Our storage of a triangle: every place not read by the kernel holds the guard NaN, the
// diagonal too when it is taken as unit.
template <class P>
guarded<typename P::real> our_storage(op o, const triangle<P> &t, bool unit, int lda) {
  const std::size_t N = t.N;
  const std::size_t count = is_packed(o) ? N * (N + 1) / 2 : (N == 0 ? 0 : (N - 1) * std::size_t(lda) + N);
  guarded<typename P::real> a(count * P::w);
  for (std::size_t i = 0; i < N; ++i)
    for (std::size_t j = 0; j < N; ++j) {
      if (!t.stored[i * N + j] || (unit && i == j)) continue;
      for (int c = 0; c < P::w; ++c) a[offset(o, t.upper, N, lda, i, j) * P::w + c] = t.at(i, j)[c];
    }
  return a;
}

// x in a buffer with guard NaN everywhere but its N elements.
template <class P>
guarded<typename P::real> vector_buffer(std::size_t N, int inc) {
  guarded<typename P::real> x(tarntest::span(N, inc, P::w));
  const std::size_t step = std::size_t(inc < 0 ? -inc : inc);
  for (std::size_t i = 0; i < N; ++i)
    for (int c = 0; c < P::w; ++c) x[i * step * P::w + c] = tarntest::uniform<typename P::real>();
  return x;
}

template <class R>
bool buffers_same(const guarded<R> &a, const guarded<R> &b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!same_bits(a.data()[i], b.data()[i])) return false;
  return true;
}

// ---- The reference BLAS (CBLAS, row-major) ----

template <class P>
struct reference {
  using R = typename P::real;
  using full_fn = void (*)(int, int, int, int, int, const void *, int, void *, int);
  using band_fn = void (*)(int, int, int, int, int, int, const void *, int, void *, int);
  using packed_fn = void (*)(int, int, int, int, int, const void *, void *, int);

  // Calls the reference on the same matrix: full storage as is, band in the reference's
  // compressed row-major layout (upper row r from its diagonal, lower row r ending with it at
  // column K), packed as is (row-major packing is our row-wise packing).
  static void run(op o, sel s, const triangle<P> &t, int lda, R *xbase, int inc) {
    const std::size_t N = t.N;
    const int uplo = s.uplo == CblasUpper ? CblasUpper : CblasLower;
    const int trans = s.trans == CblasNoTrans                     ? CblasNoTrans
                      : (P::complex && s.trans == CblasConjTrans) ? CblasConjTrans
                                                                  : CblasTrans;
    const int diag = s.diag == CblasNonUnit ? CblasNonUnit : CblasUnit;
    std::string name = std::string("cblas_") + api<P>::letter + op_name(o);
    if (is_packed(o)) {
      std::vector<R> ap(N * (N + 1) / 2 * P::w);
      for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = 0; j < N; ++j)
          if (t.stored[i * N + j])
            for (int c = 0; c < P::w; ++c) ap[offset(o, t.upper, N, 0, i, j) * P::w + c] = t.at(i, j)[c];
      tarntest::ref<packed_fn>(name.c_str())(tarntest::RowMajor, uplo, trans, diag, int(N), ap.data(), xbase,
                                             inc);
    } else if (is_band(o)) {
      const std::size_t kr = std::min(t.K, N == 0 ? 0 : N - 1), ldab = kr + 1;
      std::vector<R> ab(std::max<std::size_t>(N, 1) * ldab * P::w);
      for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = 0; j < N; ++j)
          if (t.stored[i * N + j]) {
            const std::size_t col = t.upper ? j - i : kr - (i - j);
            for (int c = 0; c < P::w; ++c) ab[(i * ldab + col) * P::w + c] = t.at(i, j)[c];
          }
      tarntest::ref<band_fn>(name.c_str())(tarntest::RowMajor, uplo, trans, diag, int(N), int(kr), ab.data(),
                                           int(ldab), xbase, inc);
    } else {
      std::vector<R> a(std::max<std::size_t>(N * std::size_t(lda), 1) * P::w);
      for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = 0; j < N; ++j)
          if (t.stored[i * N + j])
            for (int c = 0; c < P::w; ++c) a[(i * lda + j) * P::w + c] = t.at(i, j)[c];
      tarntest::ref<full_fn>(name.c_str())(tarntest::RowMajor, uplo, trans, diag, int(N), a.data(), lda,
                                           xbase, inc);
    }
  }
};

// |op(A)| |x| row by row (using |re| + |im|): the scale of a product's rounding error.
template <class P>
std::vector<double> product_scale(const triangle<P> &t, sel s, const std::vector<double> &xabs) {
  const std::size_t N = t.N;
  const bool trans = s.trans != CblasNoTrans;
  std::vector<double> b(N, 0.0);
  for (std::size_t i = 0; i < N; ++i)
    for (std::size_t j = 0; j < N; ++j) {
      const std::size_t r = trans ? j : i, c = trans ? i : j;
      if (!t.stored[r * N + c]) continue;
      double m = 0;
      if (r == c && s.diag != CblasNonUnit) {
        m = 1;
      } else {
        for (int k = 0; k < P::w; ++k) m += std::fabs(double(t.at(r, c)[k]));
      }
      b[i] += m * xabs[j];
    }
  return b;
}

// ---- Tests ----

template <class P>
class Triangular : public ::testing::Test {};
using Precisions = ::testing::Types<PS, PD, PC, PZ>;
TYPED_TEST_SUITE(Triangular, Precisions);

// Every selector value that matters: both enumerations' values and one outside each.
std::vector<sel> all_selectors() {
  std::vector<sel> v;
  for (int u : {int(CblasUpper), int(CblasLower), 0})
    for (int t : {int(CblasNoTrans), int(CblasTrans), int(CblasConjTrans), 0})
      for (int d : {int(CblasNonUnit), int(CblasUnit), 0}) v.push_back({u, t, d});
  return v;
}

// Worked examples with exact results, run in every precision (complex with zero imaginary parts)
// and through the band, full and packed forms where they apply. NaN fills every place the
// kernel must not read.
struct example {
  op o;
  sel s;
  std::size_t K;
  double a[9];  // dense 3x3, row-major; only the stored triangle (in band) is used
  double x[3];
  double want[3];
  std::size_t n;
};
const example examples[] = {
    // upper, unit, A(0,1) = 2, A(0,2) = 3, A(1,2) = 4
    {op::trmv,
     {CblasUpper, CblasNoTrans, CblasUnit},
     0,
     {9, 2, 3, 0, 9, 4, 0, 0, 9},
     {1, 1, 1},
     {6, 5, 1},
     3},
    {op::trmv, {CblasUpper, CblasTrans, CblasUnit}, 0, {9, 2, 3, 0, 9, 4, 0, 0, 9}, {1, 1, 1}, {1, 3, 8}, 3},
    {op::tbmv,
     {CblasUpper, CblasNoTrans, CblasUnit},
     2,
     {9, 2, 3, 0, 9, 4, 0, 0, 9},
     {1, 1, 1},
     {6, 5, 1},
     3},
    {op::tbmv,
     {CblasUpper, CblasNoTrans, CblasUnit},
     100,
     {9, 2, 3, 0, 9, 4, 0, 0, 9},
     {1, 1, 1},
     {6, 5, 1},
     3},
    {op::tbmv,
     {CblasUpper, CblasNoTrans, CblasUnit},
     1,
     {9, 2, 3, 0, 9, 4, 0, 0, 9},
     {1, 1, 1},
     {3, 5, 1},
     3},
    // packed products: upper A = [1 2 3; . 4 5; . . 6], lower A = [1 . .; 2 3 .; 4 5 6]
    {op::tpmv,
     {CblasUpper, CblasNoTrans, CblasNonUnit},
     0,
     {1, 2, 3, 0, 4, 5, 0, 0, 6},
     {1, 1, 1},
     {6, 9, 6},
     3},
    {op::tpmv,
     {CblasUpper, CblasTrans, CblasNonUnit},
     0,
     {1, 2, 3, 0, 4, 5, 0, 0, 6},
     {1, 1, 1},
     {1, 6, 14},
     3},
    {op::tpmv,
     {CblasLower, CblasNoTrans, CblasNonUnit},
     0,
     {1, 0, 0, 2, 3, 0, 4, 5, 6},
     {1, 1, 1},
     {1, 5, 15},
     3},
    {op::tpmv,
     {CblasLower, CblasTrans, CblasNonUnit},
     0,
     {1, 0, 0, 2, 3, 0, 4, 5, 6},
     {1, 1, 1},
     {7, 8, 6},
     3},
    {op::tpmv,
     {CblasUpper, CblasNoTrans, CblasUnit},
     0,
     {1, 2, 3, 0, 4, 5, 0, 0, 6},
     {1, 1, 1},
     {6, 6, 1},
     3},
    {op::tpmv, {CblasLower, CblasTrans, CblasUnit}, 0, {1, 0, 0, 2, 3, 0, 4, 5, 6}, {1, 1, 1}, {7, 6, 1}, 3},
    // solves: upper A = [2 1 3; . 4 2; . . 5], lower A = [2 . .; 1 4 .; 3 2 5]
    {op::trsv,
     {CblasUpper, CblasNoTrans, CblasNonUnit},
     0,
     {2, 1, 3, 0, 4, 2, 0, 0, 5},
     {4, 10, 10},
     {-1.75, 1.5, 2},
     3},
    {op::tbsv,
     {CblasUpper, CblasNoTrans, CblasNonUnit},
     2,
     {2, 1, 3, 0, 4, 2, 0, 0, 5},
     {4, 10, 10},
     {-1.75, 1.5, 2},
     3},
    {op::tbsv,
     {CblasUpper, CblasNoTrans, CblasNonUnit},
     1,
     {2, 1, 3, 0, 4, 2, 0, 0, 5},
     {4, 10, 10},
     {1.25, 1.5, 2},
     3},
    {op::tbsv,
     {CblasUpper, CblasTrans, CblasNonUnit},
     2,
     {2, 1, 3, 0, 4, 2, 0, 0, 5},
     {2, 5, 15},
     {1, 1, 2},
     3},
    {op::tpsv,
     {CblasUpper, CblasNoTrans, CblasNonUnit},
     0,
     {2, 1, 3, 0, 4, 2, 0, 0, 5},
     {4, 10, 10},
     {-1.75, 1.5, 2},
     3},
    {op::tpsv,
     {CblasUpper, CblasTrans, CblasNonUnit},
     0,
     {2, 1, 3, 0, 4, 2, 0, 0, 5},
     {2, 5, 15},
     {1, 1, 2},
     3},
    {op::tpsv,
     {CblasLower, CblasNoTrans, CblasNonUnit},
     0,
     {2, 0, 0, 1, 4, 0, 3, 2, 5},
     {2, 5, 15},
     {1, 1, 2},
     3},
    {op::tpsv,
     {CblasLower, CblasTrans, CblasNonUnit},
     0,
     {2, 0, 0, 1, 4, 0, 3, 2, 5},
     {4, 10, 10},
     {-1.75, 1.5, 2},
     3},
    {op::tpsv,
     {CblasUpper, CblasNoTrans, CblasUnit},
     0,
     {9, 3, 0, 0, 9, 0, 0, 0, 0},
     {7, 2, 0},
     {1, 2, 0},
     2},
    {op::trsv,
     {CblasUpper, CblasNoTrans, CblasUnit},
     0,
     {9, 3, 0, 0, 9, 0, 0, 0, 0},
     {7, 2, 0},
     {1, 2, 0},
     2},
};

TYPED_TEST(Triangular, WorkedExamples) {
  using P = TypeParam;
  using R = typename P::real;
  for (const example &e : examples) {
    SCOPED_TRACE(std::string(op_name(e.o)) + " example, first expected " + std::to_string(e.want[0]));
    const std::size_t N = e.n;
    const bool upper = e.s.uplo == CblasUpper, unit = e.s.diag != CblasNonUnit;
    const int lda = int(N) + 1;
    const std::size_t count = is_packed(e.o) ? N * (N + 1) / 2 : (N - 1) * std::size_t(lda) + N;
    guarded<R> a(count * P::w);
    const std::size_t K = is_band(e.o) ? e.K : N - 1;
    for (std::size_t i = 0; i < N; ++i)
      for (std::size_t j = 0; j < N; ++j) {
        const bool in = upper ? (j >= i && j - i <= K) : (j <= i && i - j <= K);
        if (!in || (unit && i == j)) continue;  // unread places keep the guard NaN
        a[offset(e.o, upper, N, lda, i, j) * P::w] = R(e.a[i * 3 + j]);
        if (P::complex) a[offset(e.o, upper, N, lda, i, j) * P::w + 1] = R(0);
      }
    guarded<R> x(N * P::w);
    for (std::size_t i = 0; i < N; ++i) {
      x[i * P::w] = R(e.x[i]);
      if (P::complex) x[i * P::w + 1] = R(0);
    }
    run_raw<P>(e.o, e.s, N, e.K, a.data(), lda, x.data(), 1);
    for (std::size_t i = 0; i < N; ++i) {
      EXPECT_EQ(x[i * P::w], R(e.want[i])) << "element " << i;
      if (P::complex) {
        EXPECT_TRUE(same_bits(x[i * P::w + 1], R(0))) << "imaginary part of " << i;
      }
    }
    EXPECT_TRUE(x.guards_intact());
    EXPECT_TRUE(a.guards_intact());
  }
}

// Random shapes, bandwidths (up to SIZE_MAX), strides (negative and zero) and every selector
// value: bit for bit against the model, which reads x at the moment the definition does; A and
// the places of x between and around its elements are never written; unread places of A hold
// NaN. With a nonzero stride also against the reference BLAS within error bounds.
struct shape {
  std::size_t N;
  std::size_t K;  // for the band forms
  int inc;
  int lda_extra;
};
const std::size_t kmax = std::numeric_limits<std::size_t>::max();
// The last two have rows of a multiple of 4 KiB, which put a column into one cache set and send
// the lower transposed solve through its buffered blocks: band reach inside the buffer, and
// (K = 560, full storage) beyond it.
const shape shapes[] = {
    {0, 0, 1, 0},       {1, 0, 1, 0},      {1, kmax, -1, 2}, {2, 1, 2, 0},     {3, 0, 1, 1},
    {3, 1, -2, 0},      {4, 2, 0, 0},      {5, kmax, 1, 3},  {7, 3, -1, 0},    {8, 8, 3, 1},
    {9, 1, 1, 0},       {17, 4, -3, 2},    {33, 32, 1, 0},   {33, 5, 0, 1},    {40, 39, -1, 0},
    {45, 12, 2, 0},     {300, kmax, 1, 5}, {300, 17, -1, 0}, {1030, 40, 1, 0}, {512, 77, -2, 0},
    {600, 560, 1, 424},
};

TYPED_TEST(Triangular, RandomAgainstModelAndReference) {
  using P = TypeParam;
  using R = typename P::real;
  const double eps = std::numeric_limits<R>::epsilon();
  for (const shape &sh : shapes) {
    const std::size_t N = sh.N;
    const int lda = int(N) + sh.lda_extra;
    // All selector combinations on the small shapes; the large ones take a spread of them.
    std::vector<sel> sels = all_selectors();
    if (N > 100)
      sels = {{CblasUpper, CblasNoTrans, CblasNonUnit},
              {CblasLower, CblasNoTrans, CblasUnit},
              {CblasUpper, CblasConjTrans, CblasNonUnit},
              {CblasLower, CblasTrans, CblasNonUnit},
              {0, 0, 0}};
    for (op o : all_ops) {
      for (const sel &s : sels) {
        SCOPED_TRACE(std::string(op_name(o)) + " N=" + std::to_string(N) + " K=" + std::to_string(sh.K) +
                     " inc=" + std::to_string(sh.inc) + " uplo=" + std::to_string(s.uplo) +
                     " trans=" + std::to_string(s.trans) + " diag=" + std::to_string(s.diag));
        const bool upper = s.uplo == CblasUpper, unit = s.diag != CblasNonUnit;
        const std::size_t K = is_band(o) ? sh.K : kmax;
        const triangle<P> t(N, K, upper);
        guarded<R> a = our_storage<P>(o, t, unit, lda);
        const guarded<R> a0 = a;
        guarded<R> x = vector_buffer<P>(N, sh.inc);
        guarded<R> xm = x;
        const guarded<R> x0 = x;
        R *e0 = tarntest::element0(x.data(), N, sh.inc, P::w);
        run_raw<P>(o, s, N, sh.K, a.data(), lda, e0, sh.inc);
        model<P>(o, s, N, sh.K, a.data(), lda, tarntest::element0(xm.data(), N, sh.inc, P::w), sh.inc);
        ASSERT_TRUE(buffers_same(x, xm)) << "differs from the model";
        EXPECT_TRUE(x.guards_intact());
        EXPECT_TRUE(buffers_same(a, a0)) << "A was written";
        EXPECT_TRUE(a.guards_intact());
        if (sh.inc == 0 || N == 0) continue;
        // The reference, from the same input.
        guarded<R> xr = x0;
        reference<P>::run(o, s, t, lda, xr.data(), sh.inc);
        const std::size_t step = std::size_t(sh.inc < 0 ? -sh.inc : sh.inc);
        // Element i of both lies at real position (i * step) * w from the lowest address for a
        // positive increment, and mirrored for a negative one.
        auto pos = [&](std::size_t i) { return (sh.inc > 0 ? i : N - 1 - i) * step * P::w; };
        std::vector<double> xabs(N);
        double refmax = 1;
        for (std::size_t i = 0; i < N; ++i) {
          xabs[i] = 0;
          for (int c = 0; c < P::w; ++c) {
            xabs[i] += std::fabs(double(x0.data()[pos(i) + c]));
            refmax = std::max(refmax, std::fabs(double(xr[pos(i) + c])));
          }
        }
        const std::vector<double> scale = is_solve(o) ? std::vector<double>() : product_scale(t, s, xabs);
        for (std::size_t i = 0; i < N; ++i)
          for (int c = 0; c < P::w; ++c) {
            const double ours = x[pos(i) + c], theirs = xr[pos(i) + c];
            const double tol =
                is_solve(o) ? 4.0 * double(N + 4) * eps * refmax : 4.0 * double(N + 4) * eps * scale[i];
            ASSERT_LE(std::fabs(ours - theirs), tol) << "element " << i << " part " << c;
          }
      }
    }
  }
}

// Bitwise identities the definition implies: a full band is the full-storage function for any
// K >= N - 1 (SIZE_MAX included); the packed solve is the full solve; the conjugate transpose is
// the plain transpose of the conjugated matrix (for real data, the transpose itself); selector
// values outside the enumerations act as lower, transposed and unit.
TYPED_TEST(Triangular, BitwiseIdentities) {
  using P = TypeParam;
  using R = typename P::real;
  const std::size_t N = 37;
  const int lda = 40;
  for (bool solve : {false, true}) {
    const op full = solve ? op::trsv : op::trmv, band = solve ? op::tbsv : op::tbmv;
    for (const sel &s : all_selectors()) {
      SCOPED_TRACE(std::string(op_name(full)) + " uplo=" + std::to_string(s.uplo) +
                   " trans=" + std::to_string(s.trans) + " diag=" + std::to_string(s.diag));
      const bool upper = s.uplo == CblasUpper, unit = s.diag != CblasNonUnit;
      const triangle<P> t(N, kmax, upper);
      guarded<R> a = our_storage<P>(full, t, unit, lda);
      const guarded<R> x0 = vector_buffer<P>(N, 1);
      guarded<R> want = x0;
      run_raw<P>(full, s, N, 0, a.data(), lda, want.data(), 1);
      for (std::size_t K : {N - 1, N, N + 7, kmax - 1, kmax}) {
        guarded<R> x = x0;
        run_raw<P>(band, s, N, K, a.data(), lda, x.data(), 1);
        EXPECT_TRUE(buffers_same(x, want)) << "K = " << K;
      }
      if (solve) {  // packed solve = full solve on the same triangle
        guarded<R> ap = our_storage<P>(op::tpsv, t, unit, 0);
        guarded<R> x = x0;
        run_raw<P>(op::tpsv, s, N, 0, ap.data(), 0, x.data(), 1);
        EXPECT_TRUE(buffers_same(x, want)) << "tpsv";
      }
      // Out-of-range selectors = their "other" branch.
      const sel canonical{s.uplo == CblasUpper ? CblasUpper : CblasLower,
                          s.trans == CblasNoTrans     ? CblasNoTrans
                          : s.trans == CblasConjTrans ? CblasConjTrans
                                                      : CblasTrans,
                          s.diag == CblasNonUnit ? CblasNonUnit : CblasUnit};
      {
        guarded<R> x = x0;
        run_raw<P>(full, canonical, N, 0, a.data(), lda, x.data(), 1);
        EXPECT_TRUE(buffers_same(x, want)) << "canonical selectors";
      }
      if (s.trans == CblasConjTrans) {  // A^H = (conj A)^T, same order of operations
        guarded<R> ac = a;
        if (P::complex)
          for (std::size_t k = 1; k < ac.size(); k += 2) ac[k] = -ac[k];
        guarded<R> x = x0;
        run_raw<P>(full, {s.uplo, CblasTrans, s.diag}, N, 0, ac.data(), lda, x.data(), 1);
        EXPECT_TRUE(buffers_same(x, want)) << "conjugate transpose";
        if (P::complex) {  // and it is not the plain transpose
          guarded<R> xt = x0;
          run_raw<P>(full, {s.uplo, CblasTrans, s.diag}, N, 0, a.data(), lda, xt.data(), 1);
          EXPECT_FALSE(buffers_same(xt, want));
        }
      }
    }
  }
}

// Signed zeros, NaN payloads and zero divisors, bit for bit.
TYPED_TEST(Triangular, SignedZerosAndSpecialValues) {
  using P = TypeParam;
  using R = typename P::real;
  const R nz = -R(0), pz = R(0);
  const R payload = guarded<R>::guard_value();
  auto elements = [](std::initializer_list<R> re) {
    guarded<R> x(re.size() * P::w);
    std::size_t i = 0;
    for (R v : re) {
      x[i * P::w] = v;
      if (P::complex) x[i * P::w + 1] = -R(0);
      ++i;
    }
    return x;
  };
  // Diagonal of ones (NaN off the diagonal: K = 0 reads none of it).
  guarded<R> a(9 * P::w);
  for (int i = 0; i < 3; ++i) {
    a[(i * 4) * P::w] = 1;
    if (P::complex) a[(i * 4) * P::w + 1] = 0;
  }
  for (int d : {int(CblasUnit), int(CblasNonUnit)}) {
    // tbmv, K = 0: +0 + (x_i or 1 x_i): -0 comes back +0, the rest unchanged.
    guarded<R> x = elements({nz, R(1.5), R(-2.25)});
    tarntest::clear_reports();
    api<P>::tbmv(CblasUpper, CblasNoTrans, CBLAS_DIAG(d), 3, 0, a.data(), 3, x.data(), 1);
    EXPECT_TRUE(same_bits(x[0], pz));
    EXPECT_EQ(x[1 * P::w], R(1.5));
    EXPECT_EQ(x[2 * P::w], R(-2.25));
    if (P::complex) {
      EXPECT_TRUE(same_bits(x[1], pz));  // a -0 imaginary part also comes back +0
    }
  }
  {
    // tpmv, N = 1: the sum starts from the diagonal term, so -0 stays -0.
    guarded<R> ap(1 * P::w);
    guarded<R> x = elements({nz});
    api<P>::tpmv(CblasUpper, CblasNoTrans, CblasUnit, 1, ap.data(), x.data(), 1);
    EXPECT_TRUE(same_bits(x[0], nz));
    ap[0] = 1;
    if (P::complex) ap[1] = 0, x[1] = 0;  // (1 + 0i)(-0 + 0i) = -0 + 0i
    api<P>::tpmv(CblasLower, CblasNoTrans, CblasNonUnit, 1, ap.data(), x.data(), 1);
    EXPECT_TRUE(same_bits(x[0], nz));
  }
  {
    // tbsv, K = 0, unit: every element stored back (or left) as it was, NaN payloads too.
    guarded<R> x = elements({nz, payload, R(3)});
    const guarded<R> before = x;
    for (int u : {int(CblasUpper), int(CblasLower)})
      for (int t : {int(CblasNoTrans), int(CblasTrans)})
        api<P>::tbsv(CBLAS_UPLO(u), CBLAS_TRANSPOSE(t), CblasUnit, 3, 0, a.data(), 3, x.data(), 1);
    EXPECT_TRUE(buffers_same(x, before));
    // trsv, N = 1, unit: x untouched; non-unit: x / A(0, 0).
    guarded<R> one(1 * P::w);
    guarded<R> y = elements({R(6)});
    api<P>::trsv(CblasUpper, CblasNoTrans, CblasUnit, 1, one.data(), 1, y.data(), 1);
    EXPECT_EQ(y[0], R(6));
    one[0] = 4;
    if (P::complex) one[1] = 0;
    api<P>::trsv(CblasUpper, CblasNoTrans, CblasNonUnit, 1, one.data(), 1, y.data(), 1);
    EXPECT_EQ(y[0], R(1.5));
  }
  {
    // A zero diagonal is divided by as is: real gives +-inf, complex NaN in both parts.
    guarded<R> z(1 * P::w);
    z[0] = 0;
    if (P::complex) z[1] = 0;
    guarded<R> y = elements({R(2)});
    api<P>::tpsv(CblasUpper, CblasNoTrans, CblasNonUnit, 1, z.data(), y.data(), 1);
    if (P::complex) {
      EXPECT_TRUE(std::isnan(y[0]) && std::isnan(y[1]));
    } else {
      EXPECT_EQ(y[0], std::numeric_limits<R>::infinity());
    }
  }
}

// ---- View level ----

template <class P>
struct views {
  using R = typename P::real;
  using M = typename api<P>::mat;
  using V = typename api<P>::vec;
  static int call(op o, sel s, std::size_t K, const M *A, const R *Ap, V *X) {
    const auto u = CBLAS_UPLO(s.uplo);
    const auto t = CBLAS_TRANSPOSE(s.trans);
    const auto d = CBLAS_DIAG(s.diag);
    switch (o) {
      case op::trmv:
        return api<P>::v_trmv(u, t, d, A, X);
      case op::tbmv:
        return api<P>::v_tbmv(u, t, d, K, A, X);
      case op::tpmv:
        return api<P>::v_tpmv(u, t, d, Ap, X);
      case op::trsv:
        return api<P>::v_trsv(u, t, d, A, X);
      case op::tbsv:
        return api<P>::v_tbsv(u, t, d, K, A, X);
      case op::tpsv:
        return api<P>::v_tpsv(u, t, d, Ap, X);
    }
    return -1;
  }
};

// The checked functions: square first, then A.cols == X.size, each with its own line; the first
// failure is reported once and nothing is touched.
TYPED_TEST(Triangular, ViewChecks) {
  using P = TypeParam;
  using R = typename P::real;
  using M = typename api<P>::mat;
  using V = typename api<P>::vec;
  struct bad {
    std::size_t rows, cols, xsize;
    int code;
  };
  const bad cases[] = {{3, 4, 4, 20}, {3, 4, 3, 20}, {2, 3, 7, 20},
                       {3, 3, 4, 19}, {3, 3, 2, 19}, {0, 0, 1, 19}};
  for (op o : {op::trmv, op::tbmv, op::trsv, op::tbsv}) {
    std::set<int> square_lines, length_lines;
    for (const bad &c : cases) {
      SCOPED_TRACE(std::string(op_name(o)) + " " + std::to_string(c.rows) + "x" + std::to_string(c.cols) +
                   " with x of " + std::to_string(c.xsize));
      guarded<R> a(4 * 4 * P::w), x(8 * P::w);
      a.fill_random();
      x.fill_random();
      const guarded<R> a0 = a, x0 = x;
      const M A{c.rows, c.cols, 4, a.data()};
      V X{c.xsize, 1, x.data()};
      tarntest::clear_reports();
      const int rc = views<P>::call(o, {CblasUpper, CblasNoTrans, CblasNonUnit}, 1, &A, nullptr, &X);
      EXPECT_EQ(rc, c.code);
      ASSERT_EQ(tarntest::reports().size(), 1u);
      const auto &r = tarntest::reports()[0];
      EXPECT_EQ(r.code, c.code);
      EXPECT_EQ(r.reason, c.code == 20 ? "matrix must be square" : "invalid length");
      EXPECT_EQ(r.file, "blas/blas");
      (c.code == 20 ? square_lines : length_lines).insert(r.line);
      EXPECT_TRUE(buffers_same(x, x0));
      EXPECT_TRUE(buffers_same(a, a0));
    }
    // One line per check, and the two checks on different lines.
    EXPECT_EQ(square_lines.size(), 1u);
    EXPECT_EQ(length_lines.size(), 1u);
    EXPECT_NE(*square_lines.begin(), *length_lines.begin());
  }
}

// A passing call hands the views' fields to the raw kernel (N = A.rows, or X.size for the packed
// forms; stride and ld as given, a negative stride included) and returns 0 without a report.
TYPED_TEST(Triangular, ViewsCallTheRawKernel) {
  using P = TypeParam;
  using R = typename P::real;
  using M = typename api<P>::mat;
  using V = typename api<P>::vec;
  const std::size_t N = 6;
  const int lda = 8;
  for (op o : all_ops)
    for (int inc : {1, 2, -2})
      for (const sel &s :
           {sel{CblasUpper, CblasNoTrans, CblasNonUnit}, sel{CblasLower, CblasConjTrans, CblasUnit}}) {
        SCOPED_TRACE(std::string(op_name(o)) + " inc=" + std::to_string(inc));
        const triangle<P> t(N, 2, s.uplo == CblasUpper);
        guarded<R> a = our_storage<P>(o, t, s.diag != CblasNonUnit, lda);
        guarded<R> x = vector_buffer<P>(N, inc), want = x;
        R *e0 = tarntest::element0(x.data(), N, inc, P::w);
        run_raw<P>(o, s, N, 2, a.data(), lda, tarntest::element0(want.data(), N, inc, P::w), inc);
        const M A{N, N, std::size_t(lda), a.data()};
        V X{N, std::size_t(std::ptrdiff_t(inc)), e0};
        tarntest::clear_reports();
        EXPECT_EQ(views<P>::call(o, s, 2, &A, a.data(), &X), 0);
        EXPECT_TRUE(tarntest::reports().empty());
        EXPECT_TRUE(buffers_same(x, want));
      }
  // K = 100 on a 3x3 view is accepted and acts as the full triangle.
  const triangle<P> t(3, kmax, true);
  guarded<R> a = our_storage<P>(op::trmv, t, false, 3);
  for (bool solve : {false, true}) {
    guarded<R> x = vector_buffer<P>(3, 1), y = x;
    const M A{3, 3, 3, a.data()};
    V X{3, 1, x.data()}, Y{3, 1, y.data()};
    const sel s{CblasUpper, CblasTrans, CblasNonUnit};
    EXPECT_EQ(views<P>::call(solve ? op::tbsv : op::tbmv, s, 100, &A, nullptr, &X), 0);
    EXPECT_EQ(views<P>::call(solve ? op::trsv : op::trmv, s, 0, &A, nullptr, &Y), 0);
    EXPECT_TRUE(buffers_same(x, y));
  }
}

// N = 0: nothing read or written (every operand is guard NaN), 0 returned, nothing reported.
TYPED_TEST(Triangular, EmptyOperands) {
  using P = TypeParam;
  using R = typename P::real;
  using M = typename api<P>::mat;
  using V = typename api<P>::vec;
  guarded<R> a(0), x(0);
  const M A{0, 0, 0, a.data()};
  V X{0, 1, x.data()};
  tarntest::clear_reports();
  for (op o : all_ops)
    for (const sel &s : all_selectors()) {
      EXPECT_EQ(views<P>::call(o, s, 5, &A, a.data(), &X), 0);
      run_raw<P>(o, s, 0, 5, a.data(), 0, x.data(), 1);
    }
  EXPECT_TRUE(tarntest::reports().empty());
  EXPECT_TRUE(a.guards_intact());
  EXPECT_TRUE(x.guards_intact());
}

}  // namespace
