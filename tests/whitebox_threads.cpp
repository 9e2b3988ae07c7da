// whitebox_threads.cpp: the level-3 kernels on thread teams: every operation and option, in every
// precision, gives the same bits for 2, 3, 4 and 7 threads as for one, through the engine with
// block sizes shrunk to a few tiles (every ISA) and through the raw kernels; application
// threads calling at once with their own settings; a pool held by another caller; a call in a
// child after fork(); the settings and the thread controls.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "cpu.hpp"
#include "gemm/ukernel.hpp"
#include "level3_drivers.hpp"
#include "tarnblas/blas_threads.h"
#include "thread_pool.hpp"
#include "threads_support.hpp"

namespace {

using namespace thrtest;
using tarn::gemm::operand;
using tarn::gemm::region;
using tarn::gemm::stored;

// Every team member gets work however small the product.
struct small_teams {
  tarn::threads::scoped_min_work_per_thread any{1};
};

// ---- The engine with shrunken blocks: many row, depth and column blocks per call ----
template <class T>
T scalar_of(double re, double im) {
  if constexpr (tarn::is_complex_v<T>) {
    return T{tarn::real_t<T>(re), tarn::real_t<T>(im)};
  } else {
    (void)im;
    return T(re);
  }
}

template <class T>
void engine_cases(tarn::isa which) {
  using R = tarn::real_t<T>;
  constexpr std::size_t w = tarn::is_complex_v<T> ? 2 : 1;
  tarn::gemm::ukernel<T> ker = tarn::gemm::kernels_for(which).get<T>();
  ker.mc = 3 * ker.mr;
  ker.kc = 5;
  ker.nc = 2 * ker.nr;
  const std::size_t M = 7 * ker.mr + 3, N = 5 * ker.nr + 1, K = 23, big = std::max({M, N, K});
  // a, b: up to big x big (mirrored operands are square); c: any C up to big x big.
  const std::vector<R> a = random_reals<R>(big * big * w), b = random_reals<R>(big * big * w),
                       sq = random_reals<R>(big * big * w), c = random_reals<R>(big * big * w);
  const T alpha = scalar_of<T>(0.75, -0.5), beta = scalar_of<T>(-1.25, 0.25);
  const std::string isa = tarn::isa_name(which);
  const auto product = [&](const char *name, operand<T> A, operand<T> B, std::size_t m, std::size_t n,
                           std::size_t depth, std::ptrdiff_t rsc, std::ptrdiff_t csc, region reg) {
    std::vector<R> init(c.begin(), c.begin() + std::ptrdiff_t(m * n * w));
    expect_same_bits_for_every_count<R>(
        init,
        [&](R *out) { tarn::gemm::gemm_with<T>(ker, m, n, depth, alpha, A, B, beta, out, rsc, csc, reg); },
        isa + " " + name);
  };
  const std::ptrdiff_t k = std::ptrdiff_t(K), n = std::ptrdiff_t(N), m = std::ptrdiff_t(M);
  // A row-major, B transposed and conjugated; C by rows and by columns.
  product("full", operand<T>{a.data(), k, 1, false}, operand<T>{b.data(), 1, k, true}, M, N, K, n, 1,
          region::full);
  product("C by columns", operand<T>{a.data(), 1, m, true}, operand<T>{b.data(), n, 1, false}, M, N, K, 1, m,
          region::full);
  // Rows a whole number of row blocks; a single column of C (the team splits rows then).
  product("whole row blocks", operand<T>{a.data(), k, 1, false}, operand<T>{b.data(), n, 1, false},
          2 * ker.mc, N, K, n, 1, region::full);
  product("one column", operand<T>{a.data(), k, 1, false}, operand<T>{b.data(), 1, k, false}, M, 1, K, 1, 1,
          region::full);
  // Square products on a triangle of C (the rank-k updates), with a mirrored Hermitian A (symm).
  operand<T> herm{sq.data(), m, 1, false, stored::upper, true};
  product("upper region", operand<T>{a.data(), k, 1, false}, operand<T>{a.data(), 1, k, true}, M, M, K, m, 1,
          region::upper);
  product("lower region", operand<T>{a.data(), k, 1, true}, operand<T>{b.data(), 1, k, false}, M, M, K, m, 1,
          region::lower);
  product("mirrored A", herm, operand<T>{b.data(), n, 1, false}, M, N, M, n, 1, region::full);
  herm.tri = stored::lower;
  product("mirrored B", operand<T>{a.data(), m, 1, false}, operand<T>{sq.data(), 1, m, false, stored::upper},
          M, M, M, m, 1, region::lower);
  product("mirrored A, C by columns", herm, operand<T>{b.data(), n, 1, true}, M, N, M, 1, m, region::upper);
  // The in-place triangular product, every side, triangle, transposition and diagonal.
  for (bool left : {true, false}) {
    for (stored tri : {stored::upper, stored::lower}) {
      for (bool trans : {false, true}) {
        for (bool unit : {false, true}) {
          const std::size_t order = left ? M : N;
          operand<T> t{sq.data(),
                       trans ? 1 : std::ptrdiff_t(order),
                       trans ? std::ptrdiff_t(order) : 1,
                       trans,
                       tri,
                       false,
                       true,
                       unit};
          std::vector<R> init(c.begin(), c.begin() + std::ptrdiff_t(M * N * w));
          expect_same_bits_for_every_count<R>(
              init,
              [&](R *out) {
                ASSERT_TRUE(tarn::gemm::triangular_product_with<T>(ker, left, M, N, alpha, t, out, n));
              },
              isa + " triangular product left " + std::to_string(left) + " upper " +
                  std::to_string(tri == stored::upper) + " trans " + std::to_string(trans) + " unit " +
                  std::to_string(unit));
        }
      }
    }
  }
}

TEST(ThreadsEngine, SameBitsForEveryCountWithSmallBlocks) {
  const small_teams teams;
  for (tarn::isa which : {tarn::isa::portable, tarn::isa::avx2, tarn::isa::avx512}) {
    tarn::scoped_isa force(which);
    if (!force.ok()) continue;
    engine_cases<float>(which);
    engine_cases<double>(which);
    engine_cases<tarn::cfloat>(which);
    engine_cases<tarn::cdouble>(which);
  }
  // The teams really had workers.
  EXPECT_GE(tarn::threads::started_workers(), 6);
}

// ---- Every level-3 raw kernel, every option ----
constexpr CBLAS_TRANSPOSE kTrans[] = {CblasNoTrans, CblasTrans, CblasConjTrans};
constexpr CBLAS_UPLO kUplo[] = {CblasUpper, CblasLower};
constexpr CBLAS_SIDE kSide[] = {CblasLeft, CblasRight};
constexpr CBLAS_DIAG kDiag[] = {CblasNonUnit, CblasUnit};

// Sizes above the engine's unpacked limit (128) in one dimension, so the products are packed,
// and not multiples of any tile.
constexpr std::size_t kM = 150, kN = 133, kK = 77;

template <class P>
void gemm_cases() {
  using R = typename P::real;
  const std::size_t w = P::w;
  const std::vector<R> a = random_reals<R>(kM * kK * w), b = random_reals<R>(kK * kN * w),
                       c = random_reals<R>(kM * (kN + 3) * w);
  for (CBLAS_TRANSPOSE ta : kTrans) {
    for (CBLAS_TRANSPOSE tb : kTrans) {
      const int lda = ta == CblasNoTrans ? int(kK) : int(kM), ldb = tb == CblasNoTrans ? int(kN) : int(kK);
      expect_same_bits_for_every_count<R>(
          c,
          [&](R *out) {
            gemm<P>(ta, tb, kM, kN, kK, {1.5, -0.5}, a.data(), lda, b.data(), ldb, {0.5, 0.25}, out,
                    int(kN + 3));
          },
          "gemm " + std::to_string(ta) + " " + std::to_string(tb));
    }
  }
}

template <class P>
void symm_cases(bool herm) {
  using R = typename P::real;
  const std::size_t w = P::w, big = kM > kN ? kM : kN;
  const std::vector<R> a = random_reals<R>(big * big * w), b = random_reals<R>(kM * kN * w),
                       c = random_reals<R>(kM * kN * w);
  for (CBLAS_SIDE side : kSide) {
    for (CBLAS_UPLO uplo : kUplo) {
      const int lda = side == CblasLeft ? int(kM) : int(kN);
      expect_same_bits_for_every_count<R>(
          c,
          [&](R *out) {
            symm<P>(herm, side, uplo, kM, kN, {-1, 0.5}, a.data(), lda, b.data(), int(kN), {2, -1}, out,
                    int(kN));
          },
          std::string(herm ? "hemm " : "symm ") + std::to_string(side) + " " + std::to_string(uplo));
    }
  }
}

template <class P>
void rank_cases(bool herm, bool two) {
  using R = typename P::real;
  const std::size_t w = P::w, n = kM + 11;
  const std::vector<R> a = random_reals<R>(n * kK * w), b = random_reals<R>(n * kK * w),
                       c = random_reals<R>(n * n * w);
  for (CBLAS_UPLO uplo : kUplo) {
    for (CBLAS_TRANSPOSE t : kTrans) {
      if (!P::complex && t == CblasConjTrans) continue;  // the same as Trans for real data
      const int ld = t == CblasNoTrans ? int(kK) : int(n);
      const scal alpha = herm && !two ? scal{0.75, 0} : scal{0.75, -1.5},
                 beta{herm ? -0.5 : 1.25, herm ? 0.0 : 1.0};
      expect_same_bits_for_every_count<R>(
          c,
          [&](R *out) {
            if (two) {
              syr2k<P>(herm, uplo, t, n, kK, alpha, a.data(), ld, b.data(), ld, beta, out, int(n));
            } else {
              syrk<P>(herm, uplo, t, n, kK, alpha, a.data(), ld, beta, out, int(n));
            }
          },
          std::string(two ? (herm ? "her2k " : "syr2k ") : (herm ? "herk " : "syrk ")) +
              std::to_string(uplo) + " " + std::to_string(t));
    }
  }
}

// A triangle of order n whose diagonal dominates its rows, so that solves stay bounded.
template <class P>
std::vector<typename P::real> triangle(std::size_t n) {
  using R = typename P::real;
  std::vector<R> a = random_reals<R>(n * n * P::w);
  for (std::size_t i = 0; i < n; ++i) a[(i * n + i) * P::w] += R(n);
  return a;
}

template <class P>
void triangular_cases(bool solve) {
  using R = typename P::real;
  // Orders above twice the unpacked limit: trsm's recursion then has packed updates.
  const std::size_t m = 2 * kM - 27, n = kN + 40;
  const std::vector<R> al = triangle<P>(m), ar = triangle<P>(n), b = random_reals<R>(m * n * P::w);
  for (CBLAS_SIDE side : kSide) {
    for (CBLAS_UPLO uplo : kUplo) {
      for (CBLAS_TRANSPOSE t : kTrans) {
        for (CBLAS_DIAG diag : kDiag) {
          const std::vector<R> &a = side == CblasLeft ? al : ar;
          const int lda = side == CblasLeft ? int(m) : int(n);
          expect_same_bits_for_every_count<R>(
              b,
              [&](R *out) {
                trxm<P>(solve, side, uplo, t, diag, m, n, {0.5, 2}, a.data(), lda, out, int(n));
              },
              std::string(solve ? "trsm " : "trmm ") + std::to_string(side) + " " + std::to_string(uplo) +
                  " " + std::to_string(t) + " " + std::to_string(diag));
        }
      }
    }
  }
}

// trsm and trmm as the standard interfaces call them (split_rhs: the right-hand sides dealt
// out to the threads in parts), on B by columns and by rows, every side, triangle and
// transposition, with both diagonals: large enough to be split, with 263 right-hand sides, which no
// count divides evenly into parts of 16.
template <class P>
void triangular_in_parts_cases(bool solve) {
  using R = typename P::real;
  using T = std::conditional_t<P::complex, tarn::cplx<R>, R>;
  const std::size_t order = 181, rhs = 263;
  const std::vector<R> a = triangle<P>(order), b = random_reals<R>(order * rhs * P::w);
  const T alpha = scalar_of<T>(0.5, 2);
  for (bool by_columns : {true, false}) {
    for (bool left : {true, false}) {
      const std::size_t M = left ? order : rhs, N = left ? rhs : order;
      // B (M x N) by columns (as the standard layer passes it) or by rows, leading dimension
      // one more than needed.
      const std::ptrdiff_t ld = std::ptrdiff_t(by_columns ? M : N) + 1;
      const std::ptrdiff_t rs = by_columns ? 1 : ld, cs = by_columns ? ld : 1;
      std::vector<R> init((by_columns ? N : M) * std::size_t(ld) * P::w);
      for (std::size_t i = 0; i < init.size(); ++i) init[i] = b[i % b.size()];
      for (bool upper : {true, false}) {
        for (int t = 0; t < (P::complex ? 3 : 2); ++t) {
          // The unit diagonal in half of the cases, every side and triangle meeting both.
          const bool unit = (t + int(upper) + int(left)) % 2 == 1;
          const tarn::l3::triangle_options o{left, upper, t > 0, t == 2, unit, true, true};
          const tarn::l3::operand<T> A{a.data(), 1, std::ptrdiff_t(order), false};
          expect_same_bits_for_every_count<R>(
              init,
              [&](R *out) {
                const tarn::l3::matref<T> B{out, rs, cs};
                if (solve) {
                  tarn::l3::trsm<T>(o, M, N, alpha, A, B);
                } else {
                  tarn::l3::trmm<T>(o, M, N, alpha, A, B);
                }
              },
              std::string(solve ? "trsm" : "trmm") + " in parts " + tarn::isa_name(tarn::active_isa()) +
                  " w" + std::to_string(sizeof(T)) + " " + (by_columns ? "by columns" : "by rows") +
                  " left " + std::to_string(left) + " upper " + std::to_string(upper) + " trans " +
                  std::to_string(t) + " unit " + std::to_string(unit));
        }
      }
    }
  }
}

TEST(ThreadsLevel3, TriangularInPartsSameBitsForEveryCount) {
  const small_teams teams;
  const auto runs = tarn::threads::team_runs();
  // The portable kernels (other tiles, and no small-product kernels) in the double precisions.
  for (tarn::isa which : {tarn::isa::portable, tarn::active_isa()}) {
    tarn::scoped_isa force(which);
    if (!force.ok()) continue;
    const bool every = which != tarn::isa::portable;
    for (bool solve : {true, false}) {
      if (every) triangular_in_parts_cases<S>(solve);
      triangular_in_parts_cases<D>(solve);
      if (every) triangular_in_parts_cases<Cc>(solve);
      triangular_in_parts_cases<Z>(solve);
    }
  }
  EXPECT_GT(tarn::threads::team_runs(), runs);
}

// An in-place trmm of the standard interfaces with fewer right-hand sides than it splits
// (here 15 and 31) against a triangle of order 181, every side, triangle and layout: the same
// bits for every count, and no team where the engine would share the pass by those few columns
// (B by columns and the right side, B by rows and the left side), while the other sides keep
// theirs (the triangle's columns to share).
template <class P>
void narrow_trmm_cases() {
  using R = typename P::real;
  using T = std::conditional_t<P::complex, tarn::cplx<R>, R>;
  const std::size_t order = 181;
  const std::vector<R> a = triangle<P>(order);
  for (std::size_t rhs : {15, 31}) {
    const std::vector<R> b = random_reals<R>(order * rhs * P::w);
    for (bool by_columns : {true, false}) {
      for (bool left : {true, false}) {
        const std::size_t M = left ? order : rhs, N = left ? rhs : order;
        const std::ptrdiff_t ld = std::ptrdiff_t(by_columns ? M : N);
        const std::ptrdiff_t rs = by_columns ? 1 : ld, cs = by_columns ? ld : 1;
        for (bool upper : {true, false}) {
          const tarn::l3::triangle_options o{left, upper, upper, P::complex && upper, !upper, true, true};
          const tarn::l3::operand<T> A{a.data(), 1, std::ptrdiff_t(order), false};
          const auto runs = tarn::threads::team_runs();
          const std::string what = std::string("narrow trmm w") + std::to_string(sizeof(T)) + " rhs " +
                                   std::to_string(rhs) + (by_columns ? " by columns" : " by rows") +
                                   " left " + std::to_string(left) + " upper " + std::to_string(upper);
          expect_same_bits_for_every_count<R>(
              b,
              [&](R *out) {
                tarn::l3::trmm<T>(o, M, N, scalar_of<T>(0.5, 2), A, {out, rs, cs});
              },
              what);
          if (by_columns == left) {
            EXPECT_GT(tarn::threads::team_runs(), runs) << what;
          } else {
            EXPECT_EQ(tarn::threads::team_runs(), runs) << what;
          }
        }
      }
    }
  }
}

TEST(ThreadsLevel3, NarrowTrmmAloneWhereSharedByItsColumns) {
  const small_teams teams;
  narrow_trmm_cases<S>();
  narrow_trmm_cases<D>();
  narrow_trmm_cases<Cc>();
  narrow_trmm_cases<Z>();
}

template <class P>
void every_operation() {
  gemm_cases<P>();
  symm_cases<P>(false);
  rank_cases<P>(false, false);
  rank_cases<P>(false, true);
  triangular_cases<P>(false);
  triangular_cases<P>(true);
  if constexpr (P::complex) {
    symm_cases<P>(true);
    rank_cases<P>(true, false);
    rank_cases<P>(true, true);
  }
}

TEST(ThreadsLevel3, EveryOperationSameBitsForEveryCount) {
  const small_teams teams;
  every_operation<S>();
  every_operation<D>();
  every_operation<Cc>();
  every_operation<Z>();
}

// ---- Level 2 from 4 MiB of matrix: gemv and ger split by rows (columns of A for a transposed
// gemv) ----
// A matrix of a little over 4 MiB with rows / columns not a multiple of the parts' alignment.
template <class P>
void level2_cases() {
  using R = typename P::real;
  const std::size_t elem = sizeof(R) * P::w, m = 1000 + 37, n = ((std::size_t(4) << 20) / elem) / m + 29;
  const int lda = int(n + 3);
  const std::vector<R> a = random_reals<R>(m * std::size_t(lda) * P::w),
                       x = random_reals<R>(3 * (m > n ? m : n) * P::w),
                       y = random_reals<R>(3 * (m > n ? m : n) * P::w);
  for (CBLAS_TRANSPOSE t : kTrans) {
    for (int inc : {1, -2, 3}) {
      const std::size_t ylen = t == CblasNoTrans ? m : n, xlen = t == CblasNoTrans ? n : m;
      const std::size_t reach = (ylen - 1) * std::size_t(inc < 0 ? -inc : inc);
      // Element 0 of a vector with a negative increment is its highest address.
      const std::size_t y0 = inc < 0 ? reach * P::w : 0, x0 = inc < 0 ? (xlen - 1) * 2 * P::w : 0;
      std::vector<R> y_init(y.begin(), y.begin() + std::ptrdiff_t((reach + 1) * P::w));
      expect_same_bits_for_every_count<R>(
          y_init,
          [&](R *out) {
            gemv<P>(t, m, n, {0.5, -1}, a.data(), lda, x.data() + x0, inc < 0 ? -2 : 1, {1.5, 0.5}, out + y0,
                    inc);
          },
          "gemv " + std::to_string(t) + " inc " + std::to_string(inc));
    }
  }
  for (bool conj : {false, true}) {
    if (conj && !P::complex) continue;
    expect_same_bits_for_every_count<R>(
        a,
        [&](R *out) {
          ger<P>(conj, m, n, {-0.75, 0.25}, x.data() + (m - 1) * 2 * P::w, -2, y.data(), 3, out, lda);
        },
        std::string(conj ? "gerc" : "ger"));
  }
}

TEST(ThreadsLevel2, GemvAndGerSameBitsForEveryCount) {
  const auto runs = tarn::threads::team_runs();
  level2_cases<S>();
  level2_cases<D>();
  level2_cases<Cc>();
  level2_cases<Z>();
  EXPECT_GT(tarn::threads::team_runs(), runs);  // the large calls did run on teams
}

// The default threshold keeps a small product on the calling thread.
TEST(ThreadsLevel3, SmallProductStaysOnTheCallingThread) {
  const std::size_t n = 64;
  const std::vector<double> a = random_reals<double>(n * n), b = random_reals<double>(n * n);
  std::vector<double> c(n * n);
  const auto runs = tarn::threads::team_runs();
  {
    const tarn::threads::scoped_budget budget(8);
    // Transposed operands: the packed path, which could go parallel.
    tarn_blas_raw_dgemm(CblasTrans, CblasTrans, n, n, n, 1, a.data(), int(n), b.data(), int(n), 0, c.data(),
                        int(n));
    tarn_blas_raw_dtrmm(CblasLeft, CblasUpper, CblasTrans, CblasNonUnit, n, n, 1, a.data(), int(n), c.data(),
                        int(n));
  }
  EXPECT_EQ(tarn::threads::team_runs(), runs);
  {
    const tarn::threads::scoped_budget budget(8);
    const std::size_t big = 256;
    const std::vector<double> x = random_reals<double>(big * big);
    std::vector<double> y(big * big);
    tarn_blas_raw_dgemm(CblasTrans, CblasTrans, big, big, big, 1, x.data(), int(big), x.data(), int(big), 0,
                        y.data(), int(big));
  }
  EXPECT_EQ(tarn::threads::team_runs(), runs + 1);  // and a larger one does not
}

// ---- Callers that share the pool ----
// A product large enough for every member of the default threshold.
struct shared_problem {
  static constexpr std::size_t n = 300;
  std::vector<double> a = random_reals<double>(n * n), b = random_reals<double>(n * n);
  std::vector<double> expected;
  shared_problem() {
    expected = b;
    call(expected.data(), 0);
  }
  // dgemm into c then an in-place dtrmm of it: the engine's two parallel loops.
  void call(double *c, int variant) const {
    const int ld = int(n);
    tarn_blas_raw_dgemm(CblasNoTrans, variant % 2 ? CblasNoTrans : CblasTrans, n, n, n, 1, a.data(), ld,
                        b.data(), ld, 0, c, ld);
    tarn_blas_raw_dtrmm(CblasRight, CblasLower, CblasNoTrans, CblasNonUnit, n, n, 0.5, a.data(), ld, c, ld);
  }
};

// The claimed split of level 2: every element of [0, count) lands in exactly one part, each part
// starts on a multiple of the alignment and is as long as the cut says (the last one may be
// shorter), counts that are not a multiple of the alignment, fewer parts than threads, and a
// floor on the part size that leaves a single part (computed by the calling thread alone).
TEST(ThreadsPool, ClaimedPartsCoverEveryElementOnce) {
  struct claim_case {
    int want;
    std::size_t count, align, min_units, parts;
  };
  const claim_case cases[] = {
      {8, 64 * 64, 64, 1, 32},      // four parts for each of eight members
      {8, 64 * 33 + 5, 64, 1, 17},  // two units per part, the last one 69 long
      {8, 130, 64, 1, 3},           // three parts for eight threads
      {4, 1000, 64, 3, 6},          // the floor of three units per part
      {3, 64 * 10, 64, 4, 3},       // 4 + 4 + 2 units
      {8, 64 * 8, 64, 8, 1},        // the floor leaves one part
      {7, 1, 64, 1, 1},             // a single element
      {8, 0, 64, 1, 0},             // nothing to do
      {1, 5000, 64, 1, 1},          // one thread wanted
      {5, 37, 4, 2, 5},             // another alignment: 10 units of four in five parts
  };
  for (const claim_case &c : cases) {
    const std::string what = "want " + std::to_string(c.want) + " count " + std::to_string(c.count);
    const tarn::threads::claimed_cut cut =
        tarn::threads::cut_for_claims(c.want, c.count, c.align, c.min_units);
    EXPECT_EQ(cut.parts, c.parts) << what;
    EXPECT_GE(cut.members, 1) << what;
    EXPECT_LE(std::size_t(cut.members), std::max<std::size_t>(cut.parts, 1)) << what;
    EXPECT_LE(cut.members, std::max(c.want, 1)) << what;
    std::vector<std::atomic<int>> hits(c.count + 1);
    std::atomic<int> calls{0}, bad{0};
    const auto runs = tarn::threads::team_runs();
    tarn::threads::for_claimed_parts(
        c.want, c.count, c.align, c.min_units, [&](std::size_t lo, std::size_t hi) {
          calls.fetch_add(1);
          const bool whole = lo == 0 && hi == c.count;
          const std::size_t step = cut.per * c.align;
          if (!whole && (lo % step != 0 || hi > c.count || (hi - lo != step && hi != c.count) || lo >= hi))
            bad.fetch_add(1);
          for (std::size_t i = lo; i < hi && i <= c.count; ++i) hits[i].fetch_add(1);
        });
    EXPECT_EQ(bad.load(), 0) << what;
    for (std::size_t i = 0; i < c.count; ++i) ASSERT_EQ(hits[i].load(), 1) << what << " element " << i;
    EXPECT_EQ(hits[c.count].load(), 0) << what;
    const bool on_team = tarn::threads::team_runs() > runs;
    // On a team every part is one call; alone, the calling thread makes the whole call once.
    EXPECT_EQ(std::size_t(calls.load()), on_team ? c.parts : 1) << what;
    if (c.parts <= 1 || c.want <= 1) {
      EXPECT_FALSE(on_team) << what;
    }
  }
}

TEST(ThreadsPool, BusyPoolRunsTheCallOnTheFreePart) {
  const shared_problem p;
  std::vector<double> c(p.n * p.n);
  const tarn::threads::scoped_budget budget(8);
  {
    // Another caller holds every worker this budget may use: the call must not wait for them.
    tarn::threads::team holder(8);
    ASSERT_EQ(holder.size(), 8);
    tarn::threads::team second(8);
    EXPECT_EQ(second.size(), 1);
    const auto runs = tarn::threads::team_runs();
    p.call(c.data(), 0);
    EXPECT_EQ(tarn::threads::team_runs(), runs);
    EXPECT_EQ(c, p.expected);
  }
  {
    // Two of the workers held: the call takes the rest.
    tarn::threads::team holder(3);
    EXPECT_EQ(holder.size(), 3);
    tarn::threads::team second(8);
    EXPECT_EQ(second.size(), 6);
  }
  p.call(c.data(), 0);
  EXPECT_EQ(c, p.expected);
}

TEST(ThreadsPool, ApplicationThreadsWithTheirOwnSettings) {
  const shared_problem p;
  std::vector<double> expected_odd(p.n * p.n);
  p.call(expected_odd.data(), 1);
  tarnblas_set_num_threads(6);
  std::atomic<int> mismatches{0}, done{0};
  std::vector<std::thread> callers;
  for (int local : {0, 1, 2, 3, 5, 8}) {
    callers.emplace_back([&, local] {
      EXPECT_EQ(tarnblas_set_num_threads_local(local), 0);
      EXPECT_EQ(tarn::threads::standard_call_threads(), local > 0 ? local : 6);
      std::vector<double> c(p.n * p.n);
      for (int round = 0; round < 6; ++round) {
        const tarn::threads::standard_call_scope scope;
        p.call(c.data(), round);
        if (c != (round % 2 ? expected_odd : p.expected)) mismatches.fetch_add(1);
      }
      EXPECT_EQ(tarnblas_set_num_threads_local(0), local);
      done.fetch_add(1);
    });
  }
  for (auto &t : callers) t.join();
  tarnblas_set_num_threads(0);
  EXPECT_EQ(done.load(), 6);
  EXPECT_EQ(mismatches.load(), 0);
  // No more workers than the largest count asked for minus the calling thread.
  EXPECT_LE(tarn::threads::started_workers(), 7);
}

// ---- fork() ----
TEST(ThreadsPool, ChildAfterForkRebuildsThePool) {
  const shared_problem p;
  std::vector<double> c(p.n * p.n);
  {
    const tarn::threads::scoped_budget budget(4);
    p.call(c.data(), 0);  // the parent's pool has workers now
  }
  ASSERT_EQ(c, p.expected);
  ASSERT_GE(tarn::threads::started_workers(), 3);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(60);
    // The child's pool starts empty and is filled by its first threaded call.
    int code = tarn::threads::started_workers() == 0 ? 0 : 2;
    std::vector<double> d(p.n * p.n);
    {
      const tarn::threads::scoped_budget budget(4);
      p.call(d.data(), 0);
      p.call(d.data(), 0);
    }
    if (d != p.expected) code |= 4;
    if (tarn::threads::started_workers() < 3) code |= 8;
    _exit(code);
  }
  int status = 0;
  pid_t done = 0;
  for (int waited = 0; waited < 1200 && done == 0; ++waited) {
    done = waitpid(child, &status, WNOHANG);
    if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (done == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the child did not finish";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: workers inherited, 4: wrong result, 8: no workers started";
  // And the parent's pool still works.
  const tarn::threads::scoped_budget budget(4);
  p.call(c.data(), 0);
  EXPECT_EQ(c, p.expected);
}

// ---- Settings ----
TEST(ThreadsSettings, GlobalAndLocalCounts) {
  const int from_environment = tarnblas_get_num_threads();
  EXPECT_GE(from_environment, 1);
  tarnblas_set_num_threads(3);
  EXPECT_EQ(tarnblas_get_num_threads(), 3);
  EXPECT_EQ(tarn::threads::standard_call_threads(), 3);
  tarnblas_set_num_threads(100000);
  EXPECT_EQ(tarnblas_get_num_threads(), tarn::threads::max_threads);
  tarnblas_set_num_threads(-1);
  EXPECT_EQ(tarnblas_get_num_threads(), from_environment);
  EXPECT_EQ(tarnblas_set_num_threads_local(2), 0);
  EXPECT_EQ(tarn::threads::standard_call_threads(), 2);
  EXPECT_EQ(tarnblas_set_num_threads_local(-5), 2);
  EXPECT_EQ(tarnblas_set_num_threads_local(0), 0);
  EXPECT_EQ(tarn::threads::standard_call_threads(), from_environment);
  // The native interface's budget stays 1 whatever is set, and a scope restores it.
  EXPECT_EQ(tarn::threads::budget(), 1);
  {
    tarnblas_set_num_threads_local(5);
    const tarn::threads::standard_call_scope scope;
    EXPECT_EQ(tarn::threads::budget(), 5);
    tarnblas_set_num_threads_local(0);
  }
  EXPECT_EQ(tarn::threads::budget(), 1);
  EXPECT_FALSE(tarn::threads::in_openmp_parallel());  // no OpenMP runtime in this program
}

}  // namespace
