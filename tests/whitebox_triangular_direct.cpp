// whitebox_triangular_direct.cpp: trsm and trmm of one diagonal block with few right-hand sides,
// which the drivers do by direct substitution and direct product (several columns side by side),
// give bit for bit the element-by-element evaluation: per element of the result one chain, the
// diagonal or right-hand side term first, then the other terms in increasing k, on every side,
// triangle, transposition, diagonal, layout and precision, Smith's quotients or the textbook ones.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "level3_drivers.hpp"
#include "testing.hpp"

namespace {

using tarntest::guarded;
using tarntest::same_bits;

template <class T>
T value(double re, double im) {
  if constexpr (tarn::is_complex_v<T>) {
    return T{tarn::real_t<T>(re), tarn::real_t<T>(im)};
  } else {
    (void)im;
    return T(re);
  }
}

// One case: B (M x N) with strides (rs, cs), A of order `order` with strides (ars, acs).
struct shape {
  std::size_t order, rhs;
  bool left, upper, trans, conj, unit, smith, b_by_columns, a_by_columns;
};

// The evaluation element by element, column by column of the left-side problem L := T L (trmm)
// or T X = alpha L (trsm), T the triangle op(A) (left) or op(A)^T, L = B or B^T.
template <class T>
void expected(bool solve, const shape &s, T alpha, tarn::l3::operand<T> A, tarn::l3::matref<T> B) {
  const auto op_a = [&](std::size_t i, std::size_t k) {
    return s.trans ? tarn::l3::conj_if(tarn::l3::load_op(A, k, i), s.conj) : tarn::l3::load_op(A, i, k);
  };
  const bool op_upper = s.upper != s.trans;
  const bool upper = s.left ? op_upper : !op_upper;
  const auto tri = [&](std::size_t i, std::size_t k) { return s.left ? op_a(i, k) : op_a(k, i); };
  const tarn::l3::matref<T> L = s.left ? B : tarn::l3::matref<T>{B.p, B.cs, B.rs};
  const std::size_t m = s.order;
  for (std::size_t j = 0; j < s.rhs; ++j) {
    for (std::size_t step = 0; step < m; ++step) {
      // trmm walks the rows so that each old value is read before it is overwritten; trsm
      // so that each unknown it reads is solved.
      const std::size_t i = (upper == solve) ? m - 1 - step : step;
      const std::size_t kb = upper ? i + 1 : 0, ke = upper ? m : i;
      if (solve) {
        T acc = alpha == tarn::one<T>() ? L.load(i, j) : alpha * L.load(i, j);
        for (std::size_t k = kb; k < ke; ++k) acc = acc - tri(i, k) * L.load(k, j);
        L.store(i, j, s.unit ? acc : tarn::l3::divide(acc, tri(i, i), s.smith));
      } else {
        T acc = s.unit ? L.load(i, j) : tri(i, i) * L.load(i, j);
        for (std::size_t k = kb; k < ke; ++k) acc = acc + tri(i, k) * L.load(k, j);
        L.store(i, j, alpha * acc);
      }
    }
  }
}

template <class T>
void check(bool solve, const shape &s, T alpha) {
  using R = tarn::real_t<T>;
  constexpr std::size_t w = tarn::is_complex_v<T> ? 2 : 1;
  const std::size_t M = s.left ? s.order : s.rhs, N = s.left ? s.rhs : s.order;
  // Leading dimensions a few elements longer than needed.
  const std::size_t lda = s.order + 3, ldb = (s.b_by_columns ? M : N) + 2;
  std::vector<R> a(lda * s.order * w);
  for (auto &v : a) v = tarntest::uniform<R>();
  // Diagonals away from zero, so that the solve stays bounded.
  for (std::size_t i = 0; i < s.order; ++i) a[(i * lda + i) * w] += R(2);
  guarded<R> init((s.b_by_columns ? N : M) * ldb * w);
  init.fill_random();
  guarded<R> got(init.size()), want(init.size());
  for (std::size_t i = 0; i < init.size(); ++i) got[i] = want[i] = init[i];
  const tarn::l3::operand<T> A = s.a_by_columns
                                     ? tarn::l3::operand<T>{a.data(), 1, std::ptrdiff_t(lda), false}
                                     : tarn::l3::operand<T>{a.data(), std::ptrdiff_t(lda), 1, false};
  const std::ptrdiff_t rs = s.b_by_columns ? 1 : std::ptrdiff_t(ldb),
                       cs = s.b_by_columns ? std::ptrdiff_t(ldb) : 1;
  const tarn::l3::triangle_options o{s.left, s.upper, s.trans, s.conj, s.unit, s.smith, true};
  if (solve) {
    tarn::l3::trsm<T>(o, M, N, alpha, A, {got.data(), rs, cs});
  } else {
    tarn::l3::trmm<T>(o, M, N, alpha, A, {got.data(), rs, cs});
  }
  expected<T>(solve, s, alpha, A, {want.data(), rs, cs});
  const std::string what = std::string(solve ? "trsm" : "trmm") + " w" + std::to_string(sizeof(T)) +
                           " order " + std::to_string(s.order) + " rhs " + std::to_string(s.rhs) + " left " +
                           std::to_string(s.left) + " upper " + std::to_string(s.upper) + " trans " +
                           std::to_string(s.trans) + " conj " + std::to_string(s.conj) + " unit " +
                           std::to_string(s.unit) + " smith " + std::to_string(s.smith) + " B by columns " +
                           std::to_string(s.b_by_columns) + " A by columns " + std::to_string(s.a_by_columns);
  ASSERT_TRUE(got.guards_intact()) << what;
  std::size_t diff = 0;
  for (std::size_t i = 0; i < init.size(); ++i) diff += same_bits(got[i], want[i]) ? 0 : 1;
  ASSERT_EQ(diff, 0u) << what;
}

// Orders up to one diagonal block (64); right-hand sides below the engine's use at the block
// (32 for trsm, 16 for trmm) and around the number of columns taken side by side; trmm also
// below the in-place product (order^2 x rhs < 32^3).
template <class T>
void all_cases() {
  const T alphas[] = {tarn::one<T>(), value<T>(-0.75, 0.5)};
  int n = 0;
  for (bool solve : {true, false}) {
    for (std::size_t order : {1, 6, 33, 64}) {
      for (std::size_t rhs : {1, 7, 8, 9, 15, 17, 31}) {
        if (!solve && (rhs >= 16 || order * order * rhs >= 32 * 32 * 32)) continue;
        for (int bits = 0; bits < 32; ++bits) {
          const bool left = bits & 1, upper = bits & 2, trans = bits & 4, unit = bits & 8, b_cols = bits & 16;
          const bool cplx = tarn::is_complex_v<T>;
          // Complex: a conjugated transposition and Smith's quotients in turn.
          const shape s{
              order,  rhs,       left, upper, trans, cplx && trans && n % 2 == 0, unit, cplx && n % 3 == 0,
              b_cols, n % 2 == 1};
          check<T>(solve, s, alphas[n % 2]);
          ++n;
        }
      }
    }
  }
}

TEST(TriangularDirect, ElementByElementBits) {
  all_cases<float>();
  all_cases<double>();
  all_cases<tarn::cfloat>();
  all_cases<tarn::cdouble>();
}

}  // namespace
