// whitebox_triangular_simd.cpp: the triangular products and solves (trmv, tbmv, tpmv, trsv,
// tbsv, tpsv) give the same bits under every instruction set this machine can run as under the
// portable build, through the raw entry points and their run-time choice: every selector,
// increments 1, 2, -1 and 0, orders around the row groups and the 1024-element blocks of the
// column forms, narrow and wide bands, NaN and infinities in some cases; and the same for the
// entries with the options as flags, which also conjugate without transposing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "cpu.hpp"
#include "scalar.hpp"
#include "tarnblas.h"
#include "testing.hpp"
#include "triangular_ops.hpp"

namespace {

using tarntest::guarded;

template <class T>
class TriangularSimd : public ::testing::Test {};
using Types = ::testing::Types<float, double, tarn::cfloat, tarn::cdouble>;
TYPED_TEST_SUITE(TriangularSimd, Types);

// NaN results match whatever their sign and payload; everything else must match to the bit.
using tarntest::same_value;

enum class form { full, band, packed };

template <class T>
void call(bool solve, form f, CBLAS_UPLO up, CBLAS_TRANSPOSE tr, CBLAS_DIAG dg, std::size_t N, std::size_t K,
          const tarn::real_t<T> *A, int lda, tarn::real_t<T> *X, int incX) {
#define TARN_TRI_CALLS(p)                                                                    \
  if (!solve && f == form::full) tarn_blas_raw_##p##trmv(up, tr, dg, N, A, lda, X, incX);    \
  if (!solve && f == form::band) tarn_blas_raw_##p##tbmv(up, tr, dg, N, K, A, lda, X, incX); \
  if (!solve && f == form::packed) tarn_blas_raw_##p##tpmv(up, tr, dg, N, A, X, incX);       \
  if (solve && f == form::full) tarn_blas_raw_##p##trsv(up, tr, dg, N, A, lda, X, incX);     \
  if (solve && f == form::band) tarn_blas_raw_##p##tbsv(up, tr, dg, N, K, A, lda, X, incX);  \
  if (solve && f == form::packed) tarn_blas_raw_##p##tpsv(up, tr, dg, N, A, X, incX);
  if constexpr (std::is_same_v<T, float>) {
    TARN_TRI_CALLS(s)
  } else if constexpr (std::is_same_v<T, double>) {
    TARN_TRI_CALLS(d)
  } else if constexpr (std::is_same_v<T, tarn::cfloat>) {
    TARN_TRI_CALLS(c)
  } else {
    TARN_TRI_CALLS(z)
  }
#undef TARN_TRI_CALLS
}

TYPED_TEST(TriangularSimd, EveryInstructionSetGivesThePortableBits) {
  using T = TypeParam;
  using R = tarn::real_t<T>;
  constexpr int w = tarn::is_complex_v<T> ? 2 : 1;
  const std::size_t sizes[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 13, 17, 33, 64, 257};
  // Orders on both sides of a column-form block, in about one case out of forty.
  const std::size_t large[] = {1023, 1025, 1100};
  const std::size_t bands[] = {0, 1, 3, 4, 5, 9, 40, 1000};
  const int incs[] = {1, 1, 2, -1, 0};
  const CBLAS_TRANSPOSE trans[] = {CblasNoTrans, CblasTrans, CblasConjTrans};
  int cases = 0;
  for (tarn::isa which : {tarn::isa::avx2, tarn::isa::avx512}) {
    if (which > tarn::detected_isa()) continue;
    SCOPED_TRACE(tarn::isa_name(which));
    for (int rep = 0; rep < 600; ++rep) {
      const bool solve = rep % 2 == 1;
      const form f = form((rep / 2) % 3);
      const CBLAS_UPLO up = (rep / 6) % 2 ? CblasLower : CblasUpper;
      const CBLAS_TRANSPOSE tr = trans[(rep / 12) % 3];
      const CBLAS_DIAG dg = (rep / 36) % 2 ? CblasUnit : CblasNonUnit;
      const std::size_t N = tarntest::uniform_int(0, 39) == 0 ? large[tarntest::uniform_int(0, 2)]
                                                              : sizes[tarntest::uniform_int(0, 13)];
      const std::size_t K = f == form::band ? bands[tarntest::uniform_int(0, 7)] : N == 0 ? 0 : N - 1;
      const int lda = int(N) + tarntest::uniform_int(0, 2) + (N == 0);
      const int incX = incs[tarntest::uniform_int(0, 4)];
      const bool specials = rep % 7 == 0;
      const std::size_t alen = f == form::packed ? N * (N + 1) / 2 * w : N * std::size_t(lda) * w;
      guarded<R> A(alen), want(tarntest::span(N, incX, w)), got(want.size());
      for (std::size_t k = 0; k < A.size(); ++k) A[k] = tarntest::uniform<R>(R(-1), R(1));
      // Diagonal elements away from zero keep the solves' values finite; the special cases
      // put NaN and infinities anywhere.
      if (f != form::packed) {
        for (std::size_t i = 0; i < N; ++i) A[(i * std::size_t(lda) + i) * w] = R(2) + R(i % 3);
      }
      for (std::size_t k = 0; k < want.size(); ++k) want[k] = tarntest::uniform<R>(R(-1), R(1));
      if (specials) {
        const R odd[] = {std::numeric_limits<R>::quiet_NaN(), std::numeric_limits<R>::infinity(), R(-0.0)};
        for (int s = 0; s < 3 && A.size() > 0; ++s)
          A[std::size_t(tarntest::uniform_int(0, int(A.size()) - 1))] = odd[s];
        if (want.size() > 0) want[std::size_t(tarntest::uniform_int(0, int(want.size()) - 1))] = odd[rep % 3];
      }
      for (std::size_t k = 0; k < want.size(); ++k) got[k] = want[k];
      {
        tarn::scoped_isa force(tarn::isa::portable);
        ASSERT_TRUE(force.ok());
        call<T>(solve, f, up, tr, dg, N, K, A.data(), lda, tarntest::element0(want.data(), N, incX, w), incX);
      }
      {
        tarn::scoped_isa force(which);
        ASSERT_TRUE(force.ok());
        call<T>(solve, f, up, tr, dg, N, K, A.data(), lda, tarntest::element0(got.data(), N, incX, w), incX);
      }
      for (std::size_t k = 0; k < got.size(); ++k)
        ASSERT_TRUE(same_value(got[k], want[k]))
            << (solve ? "solve" : "product") << " form " << int(f) << " uplo " << up << " trans " << tr
            << " diag " << dg << " N " << N << " K " << K << " lda " << lda << " incX " << incX << " real "
            << k << " got " << got[k] << " want " << want[k];
      ASSERT_TRUE(got.guards_intact());
      ASSERT_TRUE(A.guards_intact());
      ++cases;
    }
  }
  if (tarn::detected_isa() == tarn::isa::portable) GTEST_SKIP() << "only the portable build runs here";
  EXPECT_GT(cases, 0);
}

// The forward substitution (lower, not transposed, unit increment) of full and wide-band
// storage, where two row groups share the walk over the solved columns, on every order around
// the pair of groups and with leading dimensions that do and do not let the rows go together
// (512 puts sixteen double rows into one cache set). Single rows a multiple of 4 KiB apart,
// long enough, are summed with half the group lagging behind (short and long runs).
TYPED_TEST(TriangularSimd, ForwardSubstitutionRowGroupsGiveThePortableBits) {
  using T = TypeParam;
  using R = tarn::real_t<T>;
  constexpr int w = tarn::is_complex_v<T> ? 2 : 1;
  std::vector<std::pair<std::size_t, int>> shapes;  // N and the padding of its rows
  for (std::size_t N : {15, 16, 17, 18, 31, 32, 33, 40, 49, 100, 129})
    for (int pad : {0, 1, 512 - int(N)}) shapes.push_back({N, pad});
  if constexpr (std::is_same_v<T, float>) {
    shapes.push_back({300, 1024 - 300});
    shapes.push_back({2070, 3072 - 2070});
  }
  int cases = 0;
  for (tarn::isa which : {tarn::isa::avx2, tarn::isa::avx512}) {
    if (which > tarn::detected_isa()) continue;
    SCOPED_TRACE(tarn::isa_name(which));
    for (const auto &[N, pad] : shapes) {
      for (form f : {form::full, form::band}) {
        const CBLAS_DIAG dg = (N + std::size_t(pad)) % 2 ? CblasUnit : CblasNonUnit;
        const int lda = int(N) + pad;
        guarded<R> A(N * std::size_t(lda) * w), want(N * w), got(N * w);
        // (Off the diagonal at most 1/N for the long rows, so that their solutions stay finite.)
        const R off = N >= 256 ? R(1) / R(N) : R(1);
        for (std::size_t k = 0; k < A.size(); ++k) A[k] = tarntest::uniform<R>(-off, off);
        for (std::size_t i = 0; i < N; ++i) A[(i * std::size_t(lda) + i) * w] = R(2) + R(i % 3);
        for (std::size_t k = 0; k < want.size(); ++k) got[k] = want[k] = tarntest::uniform<R>(R(-1), R(1));
        {
          tarn::scoped_isa force(tarn::isa::portable);
          call<T>(true, f, CblasLower, CblasNoTrans, dg, N, N, A.data(), lda, want.data(), 1);
        }
        {
          tarn::scoped_isa force(which);
          call<T>(true, f, CblasLower, CblasNoTrans, dg, N, N, A.data(), lda, got.data(), 1);
        }
        for (std::size_t k = 0; k < got.size(); ++k)
          ASSERT_TRUE(same_value(got[k], want[k]))
              << "N " << N << " lda " << lda << " form " << int(f) << " real " << k << " got " << got[k]
              << " want " << want[k];
        ASSERT_TRUE(got.guards_intact());
        ++cases;
      }
    }
  }
  if (tarn::detected_isa() == tarn::isa::portable) GTEST_SKIP() << "only the portable build runs here";
  EXPECT_GT(cases, 0);
}

// The packed triangles' row groups (rows of different lengths, at any places), at orders on
// both sides of a group's size and well above it: products without transposition and the
// forward substitutions, unit increments, where the builds sum and subtract through their row
// bodies for placed rows.
TYPED_TEST(TriangularSimd, PackedRowGroupsGiveThePortableBits) {
  using T = TypeParam;
  using R = tarn::real_t<T>;
  constexpr int w = tarn::is_complex_v<T> ? 2 : 1;
  struct kind {
    bool solve;
    CBLAS_UPLO up;
    CBLAS_TRANSPOSE tr;
  };
  const kind kinds[] = {{false, CblasUpper, CblasNoTrans},
                        {false, CblasLower, CblasNoTrans},
                        {true, CblasLower, CblasNoTrans},
                        {true, CblasUpper, CblasTrans}};
  int cases = 0;
  for (tarn::isa which : {tarn::isa::avx2, tarn::isa::avx512}) {
    if (which > tarn::detected_isa()) continue;
    SCOPED_TRACE(tarn::isa_name(which));
    for (std::size_t N : {15, 16, 17, 33, 40, 100, 600}) {
      for (const kind &k : kinds) {
        const CBLAS_DIAG dg = N % 2 ? CblasUnit : CblasNonUnit;
        guarded<R> A(N * (N + 1) / 2 * w), want(N * w), got(N * w);
        for (std::size_t e = 0; e < A.size(); ++e) A[e] = tarntest::uniform<R>(R(-1), R(1));
        for (std::size_t i = 0; i < N; ++i) {  // diagonal elements away from zero for the solves
          const std::size_t d = k.up == CblasUpper ? i * (2 * N - i + 1) / 2 : i * (i + 1) / 2 + i;
          A[d * w] = R(2) + R(i % 3);
        }
        for (std::size_t e = 0; e < want.size(); ++e) got[e] = want[e] = tarntest::uniform<R>(R(-1), R(1));
        {
          tarn::scoped_isa force(tarn::isa::portable);
          call<T>(k.solve, form::packed, k.up, k.tr, dg, N, 0, A.data(), 1, want.data(), 1);
        }
        {
          tarn::scoped_isa force(which);
          call<T>(k.solve, form::packed, k.up, k.tr, dg, N, 0, A.data(), 1, got.data(), 1);
        }
        for (std::size_t e = 0; e < got.size(); ++e)
          ASSERT_TRUE(same_value(got[e], want[e]))
              << (k.solve ? "solve" : "product") << " uplo " << k.up << " trans " << k.tr << " N " << N
              << " real " << e << " got " << got[e] << " want " << want[e];
        ASSERT_TRUE(got.guards_intact());
        ASSERT_TRUE(A.guards_intact());
        ++cases;
      }
    }
  }
  if (tarn::detected_isa() == tarn::isa::portable) GTEST_SKIP() << "only the portable build runs here";
  EXPECT_GT(cases, 0);
}

// The entries with the options as flags, conjugated products and solves without transposition
// among them (the row-dot forms and the forward and back substitutions with the conjugation,
// which the native selectors never ask for), 64-bit strides: the same bits under every
// instruction set as under the portable build.
TYPED_TEST(TriangularSimd, FlagEntriesGiveThePortableBits) {
  using T = TypeParam;
  using R = tarn::real_t<T>;
  constexpr int w = tarn::is_complex_v<T> ? 2 : 1;
  const std::size_t sizes[] = {0, 1, 2, 3, 5, 8, 9, 15, 16, 17, 31, 33, 64, 100, 257};
  const std::size_t large[] = {1023, 1025, 1100};
  const std::size_t bands[] = {0, 1, 3, 4, 9, 40, 1000};
  const std::ptrdiff_t incs[] = {1, 1, 2, -1, -3, 0};
  int cases = 0;
  for (tarn::isa which : {tarn::isa::avx2, tarn::isa::avx512}) {
    if (which > tarn::detected_isa()) continue;
    SCOPED_TRACE(tarn::isa_name(which));
    for (int rep = 0; rep < 480; ++rep) {
      const bool solve = rep % 2 == 1;
      const form f = form((rep / 2) % 3);
      // Conjugated without transposition in half the cases, the other three forms in the rest.
      const int kind = rep % 12;
      const bool conj = kind < 8, trans = kind >= 6 && kind < 10;
      const tarn::tri::form opt{(rep / 12) % 2 == 0, trans, conj, (rep / 24) % 2 == 1};
      const std::size_t N = tarntest::uniform_int(0, 39) == 0 ? large[tarntest::uniform_int(0, 2)]
                                                              : sizes[tarntest::uniform_int(0, 14)];
      const std::size_t K = f == form::band ? bands[tarntest::uniform_int(0, 6)] : N == 0 ? 0 : N - 1;
      const std::ptrdiff_t lda = std::ptrdiff_t(N) + tarntest::uniform_int(0, 2) + (N == 0);
      const std::ptrdiff_t incX = incs[tarntest::uniform_int(0, 5)];
      const std::size_t alen = f == form::packed ? N * (N + 1) / 2 * w : N * std::size_t(lda) * w;
      guarded<R> A(alen), want(tarntest::span(N, int(incX), w)), got(want.size());
      for (std::size_t k = 0; k < A.size(); ++k) A[k] = tarntest::uniform<R>(R(-1), R(1));
      if (f != form::packed) {
        for (std::size_t i = 0; i < N; ++i) A[(i * std::size_t(lda) + i) * w] = R(2) + R(i % 3);
      }
      for (std::size_t k = 0; k < want.size(); ++k) want[k] = tarntest::uniform<R>(R(-1), R(1));
      if (rep % 7 == 0 && A.size() > 0) {
        const R odd[] = {std::numeric_limits<R>::quiet_NaN(), std::numeric_limits<R>::infinity(), R(-0.0)};
        for (int s = 0; s < 3; ++s) A[std::size_t(tarntest::uniform_int(0, int(A.size()) - 1))] = odd[s];
      }
      for (std::size_t k = 0; k < want.size(); ++k) got[k] = want[k];
      auto run = [&](tarn::isa isa, R *x) {
        tarn::scoped_isa force(isa);
        ASSERT_TRUE(force.ok());
        const auto &ops = tarn::tri::triangular<T>();
        R *x0 = tarntest::element0(x, N, int(incX), w);
        if (f == form::packed) {
          (solve ? ops.packed_solve_as : ops.packed_product_as)(opt, N, A.data(), x0, incX);
        } else {
          (solve ? ops.band_solve_as : ops.band_product_as)(opt, N, K, A.data(), lda, x0, incX);
        }
      };
      run(tarn::isa::portable, want.data());
      run(which, got.data());
      for (std::size_t k = 0; k < got.size(); ++k)
        ASSERT_TRUE(same_value(got[k], want[k]))
            << (solve ? "solve" : "product") << " form " << int(f) << " upper " << opt.upper << " trans "
            << opt.trans << " conj " << opt.conj << " unit " << opt.unit << " N " << N << " K " << K
            << " lda " << lda << " incX " << incX << " real " << k << " got " << got[k] << " want "
            << want[k];
      ASSERT_TRUE(got.guards_intact());
      ASSERT_TRUE(A.guards_intact());
      ++cases;
    }
  }
  if (tarn::detected_isa() == tarn::isa::portable) GTEST_SKIP() << "only the portable build runs here";
  EXPECT_GT(cases, 0);
}

}  // namespace
