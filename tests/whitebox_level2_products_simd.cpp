// whitebox_level2_products_simd.cpp: the matrix-vector products (gemv, gbmv, symv, sbmv, spmv,
// hemv, hbmv, hpmv) give the same bits under every instruction set this machine can run as
// under the portable build, through the raw entry points and their run-time choice: random
// operands with NaN, infinities and signed zeros, shapes around the vector widths and row
// blocks, increments 1, 2, -1 and 0, every selector and the special scalars 0 and 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "cpu.hpp"
#include "scalar.hpp"
#include "tarnblas.h"
#include "testing.hpp"

namespace {

using tarntest::guarded;

template <class T>
class ProductsSimd : public ::testing::Test {};
using Types = ::testing::Types<float, double, tarn::cfloat, tarn::cdouble>;
TYPED_TEST_SUITE(ProductsSimd, Types);

// A random real, now and then one of the values whose handling a vector path could change.
template <class R>
R special_or_random() {
  const int pick = tarntest::uniform_int(0, 39);
  switch (pick) {
    case 0:
      return std::numeric_limits<R>::quiet_NaN();
    case 1:
      return std::numeric_limits<R>::infinity();
    case 2:
      return -std::numeric_limits<R>::infinity();
    case 3:
      return R(-0.0);
    case 4:
    case 5:
      return R(0);
    default:
      return tarntest::uniform<R>(R(-1), R(1));
  }
}

template <class R>
void fill(guarded<R> &g, bool specials) {
  for (std::size_t i = 0; i < g.size(); ++i)
    g[i] = specials ? special_or_random<R>() : tarntest::uniform<R>();
}

// alpha and beta: random, or the values with shortcuts (0, 1) and a signed zero.
template <class T>
T pick_scalar(int which) {
  using R = tarn::real_t<T>;
  R re = tarntest::uniform<R>(R(-2), R(2)), im = tarntest::uniform<R>(R(-2), R(2));
  if (which == 1) re = 0, im = 0;
  if (which == 2) re = 1, im = 0;
  if (which == 3) re = R(-0.0), im = 0;
  if constexpr (tarn::is_complex_v<T>) {
    return T{re, im};
  } else {
    return re;
  }
}

// The same bits, except that two NaNs match whatever their sign and payload.
using tarntest::same_value;

enum class op { gemv, gbmv, full, band, packed };

// One call of the raw entry point for T.
template <class T>
void call(op o, int sel, std::size_t M, std::size_t N, std::size_t KL, std::size_t KU, T alpha,
          const tarn::real_t<T> *A, int lda, const tarn::real_t<T> *X, int incX, T beta, tarn::real_t<T> *Y,
          int incY) {
  const CBLAS_TRANSPOSE tr = sel == 0 ? CblasNoTrans : sel == 1 ? CblasTrans : CblasConjTrans;
  const CBLAS_UPLO up = sel == 0 ? CblasUpper : CblasLower;
  if constexpr (std::is_same_v<T, float>) {
    if (o == op::gemv) tarn_blas_raw_sgemv(tr, M, N, alpha, A, lda, X, incX, beta, Y, incY);
    if (o == op::gbmv) tarn_blas_raw_sgbmv(tr, M, N, KL, KU, alpha, A, lda, X, incX, beta, Y, incY);
    if (o == op::full) tarn_blas_raw_ssymv(up, N, alpha, A, lda, X, incX, beta, Y, incY);
    if (o == op::band) tarn_blas_raw_ssbmv(up, N, KL, alpha, A, lda, X, incX, beta, Y, incY);
    if (o == op::packed) tarn_blas_raw_sspmv(up, N, alpha, A, X, incX, beta, Y, incY);
  } else if constexpr (std::is_same_v<T, double>) {
    if (o == op::gemv) tarn_blas_raw_dgemv(tr, M, N, alpha, A, lda, X, incX, beta, Y, incY);
    if (o == op::gbmv) tarn_blas_raw_dgbmv(tr, M, N, KL, KU, alpha, A, lda, X, incX, beta, Y, incY);
    if (o == op::full) tarn_blas_raw_dsymv(up, N, alpha, A, lda, X, incX, beta, Y, incY);
    if (o == op::band) tarn_blas_raw_dsbmv(up, N, KL, alpha, A, lda, X, incX, beta, Y, incY);
    if (o == op::packed) tarn_blas_raw_dspmv(up, N, alpha, A, X, incX, beta, Y, incY);
  } else if constexpr (std::is_same_v<T, tarn::cfloat>) {
    const tarn_cplx_c a{alpha.re, alpha.im}, b{beta.re, beta.im};
    if (o == op::gemv) tarn_blas_raw_cgemv(tr, M, N, &a, A, lda, X, incX, &b, Y, incY);
    if (o == op::gbmv) tarn_blas_raw_cgbmv(tr, M, N, KL, KU, &a, A, lda, X, incX, &b, Y, incY);
    if (o == op::full) tarn_blas_raw_chemv(up, N, &a, A, lda, X, incX, &b, Y, incY);
    if (o == op::band) tarn_blas_raw_chbmv(up, N, KL, &a, A, lda, X, incX, &b, Y, incY);
    if (o == op::packed) tarn_blas_raw_chpmv(up, N, &a, A, X, incX, &b, Y, incY);
  } else {
    const tarn_cplx_z a{alpha.re, alpha.im}, b{beta.re, beta.im};
    if (o == op::gemv) tarn_blas_raw_zgemv(tr, M, N, &a, A, lda, X, incX, &b, Y, incY);
    if (o == op::gbmv) tarn_blas_raw_zgbmv(tr, M, N, KL, KU, &a, A, lda, X, incX, &b, Y, incY);
    if (o == op::full) tarn_blas_raw_zhemv(up, N, &a, A, lda, X, incX, &b, Y, incY);
    if (o == op::band) tarn_blas_raw_zhbmv(up, N, KL, &a, A, lda, X, incX, &b, Y, incY);
    if (o == op::packed) tarn_blas_raw_zhpmv(up, N, &a, A, X, incX, &b, Y, incY);
  }
}

TYPED_TEST(ProductsSimd, EveryInstructionSetGivesThePortableBits) {
  using T = TypeParam;
  using R = tarn::real_t<T>;
  constexpr int w = tarn::is_complex_v<T> ? 2 : 1;
  const std::size_t sizes[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 24, 31, 33, 40, 64, 67};
  const int incs[] = {1, 2, -1, 0};
  int cases = 0;
  for (tarn::isa which : {tarn::isa::avx2, tarn::isa::avx512}) {
    if (which > tarn::detected_isa()) continue;
    SCOPED_TRACE(tarn::isa_name(which));
    for (int o_ = 0; o_ < 5; ++o_) {
      const op o = op(o_);
      const bool general = o == op::gemv || o == op::gbmv;
      for (int rep = 0; rep < 120; ++rep) {
        const std::size_t M = general ? sizes[tarntest::uniform_int(0, 17)] : 0;
        const std::size_t N = sizes[tarntest::uniform_int(0, 17)];
        const std::size_t rows = general ? M : N;
        const int sel = tarntest::uniform_int(0, general ? 2 : 1);
        // Bandwidths: narrow, around the row blocks, or wider than the matrix.
        const std::size_t bands[] = {0, 1, 2, 3, 5, 8, 17, 100};
        std::size_t KL = bands[tarntest::uniform_int(0, 7)], KU = bands[tarntest::uniform_int(0, 7)];
        if (o == op::full) KL = N == 0 ? 0 : N - 1;
        const int lda = int(N) + tarntest::uniform_int(o == op::full || general ? 0 : 1, 3) + (N == 0);
        const int incX = incs[tarntest::uniform_int(0, 3)], incY = incs[tarntest::uniform_int(0, 3)];
        const T alpha = pick_scalar<T>(rep % 8 < 4 ? rep % 8 : 0), beta = pick_scalar<T>((rep / 8) % 4);
        const bool specials = rep % 3 == 0;
        const bool trans = general && sel != 0;
        const std::size_t lenx = trans ? rows : N, leny = trans ? N : rows;
        const std::size_t alen = o == op::packed ? N * (N + 1) / 2 * w : rows * std::size_t(lda) * w;
        guarded<R> A(alen), X(tarntest::span(lenx, incX, w)), Y(tarntest::span(leny, incY, w));
        fill(A, specials);
        fill(X, specials);
        fill(Y, specials);
        // Sprinkle exact zeros into x so the zero skips are taken.
        for (std::size_t i = 0; i < X.size(); i += 3)
          if (tarntest::uniform_int(0, 3) == 0) X[i] = 0;
        guarded<R> want(Y.size()), got(Y.size());
        for (std::size_t k = 0; k < Y.size(); ++k) want[k] = got[k] = Y[k];
        const R *x0 = tarntest::element0(X.data(), lenx, incX, w);
        {
          tarn::scoped_isa force(tarn::isa::portable);
          ASSERT_TRUE(force.ok());
          call<T>(o, sel, M, N, KL, KU, alpha, A.data(), lda, x0, incX, beta,
                  tarntest::element0(want.data(), leny, incY, w), incY);
        }
        {
          tarn::scoped_isa force(which);
          ASSERT_TRUE(force.ok());
          call<T>(o, sel, M, N, KL, KU, alpha, A.data(), lda, x0, incX, beta,
                  tarntest::element0(got.data(), leny, incY, w), incY);
        }
        for (std::size_t k = 0; k < Y.size(); ++k)
          ASSERT_TRUE(same_value(got[k], want[k]))
              << "op " << o_ << " sel " << sel << " M " << M << " N " << N << " KL " << KL << " KU " << KU
              << " lda " << lda << " incX " << incX << " incY " << incY << " real " << k << " got " << got[k]
              << " want " << want[k];
        EXPECT_TRUE(got.guards_intact());
        ++cases;
      }
    }
  }
  if (tarn::detected_isa() == tarn::isa::portable) GTEST_SKIP() << "only the portable build runs here";
  EXPECT_GT(cases, 0);
}

// Large enough for the row blocks, prefetch distances and long shared stretches to be used
// many times over, with unit increments (the vector paths).
TYPED_TEST(ProductsSimd, LargeUnitStrideShapesGiveThePortableBits) {
  using T = TypeParam;
  using R = tarn::real_t<T>;
  constexpr int w = tarn::is_complex_v<T> ? 2 : 1;
  for (tarn::isa which : {tarn::isa::avx2, tarn::isa::avx512}) {
    if (which > tarn::detected_isa()) continue;
    SCOPED_TRACE(tarn::isa_name(which));
    // The last passes, gemv only: rows long enough for the long-row order of the row sums; a
    // matrix of over 16 MiB with rows of over 8 KiB, which the transposed product streams eight
    // rows at a time (with some x_j zero, so that rows are skipped and some left over); long
    // rows 8 KiB apart and shorter rows 4 KiB apart, which crowd into one set of the
    // first-level cache.
    for (int o_ = 0; o_ < 9; ++o_) {
      const bool long_rows = o_ == 5, streamed = o_ == 6, crowded = o_ == 7, crowded_short = o_ == 8;
      const op o = o_ >= 5 ? op::gemv : op(o_);
      const bool general = o == op::gemv || o == op::gbmv;
      for (int sel = 0; sel < (general ? 3 : 2); ++sel) {
        const std::size_t big_M = 2053,
                          big_N = std::max(8192 / sizeof(R), (16u << 20) / (big_M * sizeof(R))) + 3;
        const std::size_t M = streamed                                ? big_M
                              : long_rows || crowded || crowded_short ? 37
                              : general                               ? 203
                                                                      : 0,
                          N = streamed        ? big_N
                              : long_rows     ? 2100
                              : crowded       ? 8192 / sizeof(R)
                              : crowded_short ? 4096 / sizeof(R) - 3
                                              : 197,
                          rows = general ? M : N;
        const std::size_t KL = o == op::full ? N - 1 : 37, KU = 45;
        const int lda = crowded_short ? int(4096 / sizeof(R)) : int(N) + (crowded ? 0 : 3);
        const bool trans = general && sel != 0;
        const std::size_t lenx = trans ? rows : N, leny = trans ? N : rows;
        guarded<R> A(o == op::packed ? N * (N + 1) / 2 * w : rows * std::size_t(lda) * w), X(lenx * w),
            want(leny * w), got(leny * w);
        A.fill_random();
        X.fill_random();
        if (streamed)
          for (std::size_t i = 0; i < X.size(); i += 7) X[i] = 0;
        want.fill_random();
        for (std::size_t k = 0; k < want.size(); ++k) got[k] = want[k];
        const T alpha = pick_scalar<T>(0), beta = pick_scalar<T>(0);
        {
          tarn::scoped_isa force(tarn::isa::portable);
          call<T>(o, sel, M, N, KL, KU, alpha, A.data(), lda, X.data(), 1, beta, want.data(), 1);
        }
        {
          tarn::scoped_isa force(which);
          call<T>(o, sel, M, N, KL, KU, alpha, A.data(), lda, X.data(), 1, beta, got.data(), 1);
        }
        for (std::size_t k = 0; k < got.size(); ++k)
          ASSERT_TRUE(same_value(got[k], want[k])) << "op " << o_ << " sel " << sel << " real " << k;
      }
    }
  }
}

// Unit increments (the vector bodies) on shapes just below, at and above the row blocks (8 and
// 16 rows) and column steps (2 to 16 columns), with NaN, infinities, signed zeros and the special
// scalars, and the matrix shifted by one element so that rows start at every alignment.
TYPED_TEST(ProductsSimd, UnitStrideBlockEdgesGiveThePortableBits) {
  using T = TypeParam;
  using R = tarn::real_t<T>;
  constexpr int w = tarn::is_complex_v<T> ? 2 : 1;
  const std::size_t rows_at[] = {7, 8, 9, 15, 16, 17, 23, 32, 33};
  const std::size_t cols_at[] = {1, 3, 4, 7, 8, 9, 15, 16, 17, 31, 33, 64, 70};
  int cases = 0;
  for (tarn::isa which : {tarn::isa::avx2, tarn::isa::avx512}) {
    if (which > tarn::detected_isa()) continue;
    SCOPED_TRACE(tarn::isa_name(which));
    for (int o_ = 0; o_ < 5; ++o_) {
      const op o = op(o_);
      const bool general = o == op::gemv || o == op::gbmv;
      for (int rep = 0; rep < 60; ++rep) {
        const std::size_t N = cols_at[tarntest::uniform_int(0, 12)];
        const std::size_t M = general ? rows_at[tarntest::uniform_int(0, 8)] : 0, rows = general ? M : N;
        const int sel = rep % (general ? 3 : 2);
        const std::size_t bands[] = {1, 4, 9, 17, 40};
        std::size_t KL = bands[tarntest::uniform_int(0, 4)], KU = bands[tarntest::uniform_int(0, 4)];
        if (o == op::full) KL = N - 1;
        const int lda = int(N) + tarntest::uniform_int(o == op::full || general ? 0 : 1, 2);
        const std::size_t shift = std::size_t(tarntest::uniform_int(0, 1)) * w;
        const bool trans = general && sel != 0;
        const std::size_t lenx = trans ? rows : N, leny = trans ? N : rows;
        const std::size_t alen = o == op::packed ? N * (N + 1) / 2 * w : rows * std::size_t(lda) * w;
        guarded<R> A(alen + shift), X(lenx * w), want(leny * w), got(leny * w);
        const bool specials = rep % 2 == 0;
        fill(A, specials);
        fill(X, specials);
        fill(want, specials);
        for (std::size_t k = 0; k < want.size(); ++k) got[k] = want[k];
        const T alpha = pick_scalar<T>(rep % 4), beta = pick_scalar<T>((rep / 4) % 4);
        {
          tarn::scoped_isa force(tarn::isa::portable);
          call<T>(o, sel, M, N, KL, KU, alpha, A.data() + shift, lda, X.data(), 1, beta, want.data(), 1);
        }
        {
          tarn::scoped_isa force(which);
          call<T>(o, sel, M, N, KL, KU, alpha, A.data() + shift, lda, X.data(), 1, beta, got.data(), 1);
        }
        for (std::size_t k = 0; k < got.size(); ++k)
          ASSERT_TRUE(same_value(got[k], want[k]))
              << "op " << o_ << " sel " << sel << " M " << M << " N " << N << " KL " << KL << " KU " << KU
              << " lda " << lda << " shift " << shift << " real " << k << " got " << got[k] << " want "
              << want[k];
        EXPECT_TRUE(got.guards_intact());
        ++cases;
      }
    }
  }
  if (tarn::detected_isa() == tarn::isa::portable) GTEST_SKIP() << "only the portable build runs here";
  EXPECT_GT(cases, 0);
}

// The transposed general product into a contiguous y over rows of up to a few hundred
// elements, which the vector builds hold in registers a stretch at a time: row lengths around
// the vector widths and the stretch ends, rows with a zero x_j (skipped) over infinities and
// NaN, signed zeros in y, beta 1 (no scaling pass) and random.
TYPED_TEST(ProductsSimd, ShortTransposedRowsGiveThePortableBits) {
  using T = TypeParam;
  using R = tarn::real_t<T>;
  constexpr int w = tarn::is_complex_v<T> ? 2 : 1;
  const std::size_t lengths[] = {1, 7, 8, 9, 16, 17, 127, 128, 129, 255, 256, 257, 300, 511, 512, 513};
  for (tarn::isa which : {tarn::isa::avx2, tarn::isa::avx512}) {
    if (which > tarn::detected_isa()) continue;
    SCOPED_TRACE(tarn::isa_name(which));
    for (const std::size_t N : lengths) {
      for (const std::size_t M : {1, 3, 37}) {
        const int sel = 1 + int((M + N) % 2), lda = int(N) + int(M % 3);
        guarded<R> A(M * std::size_t(lda) * w), X(M * w), want(N * w), got(N * w);
        fill(A, true);
        fill(X, true);
        fill(want, true);
        for (std::size_t i = 0; i < X.size(); i += 2) X[i] = 0;
        for (std::size_t k = 0; k < want.size(); ++k) got[k] = want[k];
        const T alpha = pick_scalar<T>(0), beta = pick_scalar<T>(N % 2 ? 2 : 0);
        {
          tarn::scoped_isa force(tarn::isa::portable);
          call<T>(op::gemv, sel, M, N, 0, 0, alpha, A.data(), lda, X.data(), 1, beta, want.data(), 1);
        }
        {
          tarn::scoped_isa force(which);
          call<T>(op::gemv, sel, M, N, 0, 0, alpha, A.data(), lda, X.data(), 1, beta, got.data(), 1);
        }
        for (std::size_t k = 0; k < got.size(); ++k)
          ASSERT_TRUE(same_value(got[k], want[k])) << "M " << M << " N " << N << " real " << k;
        EXPECT_TRUE(got.guards_intact());
      }
    }
  }
}

}  // namespace
