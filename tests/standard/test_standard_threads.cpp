// test_standard_threads.cpp: every level-3 routine of the standard interfaces gives the same bits
// on 1, 2, 3 and 4 threads (each element of C computed by one thread in one order), on shapes
// that split unevenly, through CBLAS in both layouts, with each count set as the calling
// thread's own (tarnblas_set_num_threads_local), which the process-wide count does not disturb.
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "standard_testing.hpp"
#include "tarnblas/blas_threads.h"

namespace {

using namespace stdtest;

// Runs `call` on a fresh copy of `init` with each thread count; all results must be identical.
// The first is left in *result where one is given.
template <class R>
void same_bits_for_every_count(const std::string &what, const std::vector<R> &init,
                               const std::function<void(R *)> &call, std::vector<R> *result = nullptr) {
  std::vector<R> first;
  for (int threads : {1, 2, 3, 4}) {
    const int previous = tarnblas_set_num_threads_local(threads);
    std::vector<R> out = init;
    call(out.data());
    tarnblas_set_num_threads_local(previous);
    if (threads == 1) {
      first = out;
    } else {
      ASSERT_EQ(0, std::memcmp(first.data(), out.data(), out.size() * sizeof(R)))
          << what << " on " << threads;
    }
  }
  if (result != nullptr) *result = first;
}

template <class R>
std::vector<R> random_values(std::size_t n) {
  std::vector<R> v(n);
  for (auto &x : v) x = uniform<R>();
  return v;
}

// The threads of this process, from /proc/self/status.
int process_threads() {
  std::ifstream status("/proc/self/status");
  std::string key;
  int value = 0;
  while (status >> key) {
    if (key == "Threads:") {
      status >> value;
      break;
    }
  }
  return value;
}

// Sizes above the engine's threshold for several threads, none a multiple of the tiles.
constexpr blas_int M = 203, N = 197, K = 211;

TEST(StandardThreads, DoubleRoutinesGiveTheSameBitsOnEveryCount) {
  const std::vector<double> a = random_values<double>(std::size_t(K) * K * 2),
                            b = random_values<double>(std::size_t(K) * K * 2);
  std::vector<double> tri = random_values<double>(std::size_t(K) * K);
  for (blas_int i = 0; i < K; ++i) tri[std::size_t(i) * K + i] = 4 + i % 3;  // well conditioned
  const std::vector<double> c = random_values<double>(std::size_t(K) * K);
  for (CBLAS_LAYOUT l : {CblasColMajor, CblasRowMajor}) {
    const std::string lay = l == CblasColMajor ? "col " : "row ";
    same_bits_for_every_count<double>(lay + "dgemm", c, [&](double *o) {
      cblas_dgemm(l, CblasNoTrans, CblasTrans, M, N, K, 0.75, a.data(), K, b.data(), K, 0.5, o, K);
    });
    same_bits_for_every_count<double>(lay + "dsymm", c, [&](double *o) {
      cblas_dsymm(l, CblasRight, CblasLower, M, N, 1.25, a.data(), K, b.data(), K, 0.0, o, K);
    });
    same_bits_for_every_count<double>(lay + "dsyrk", c, [&](double *o) {
      cblas_dsyrk(l, CblasUpper, CblasNoTrans, N, K, -1.0, a.data(), K, 2.0, o, K);
    });
    same_bits_for_every_count<double>(lay + "dsyr2k", c, [&](double *o) {
      cblas_dsyr2k(l, CblasLower, CblasTrans, N, M, 0.5, a.data(), K, b.data(), K, 1.0, o, K);
    });
    for (CBLAS_SIDE side : {CblasLeft, CblasRight}) {
      same_bits_for_every_count<double>(lay + "dtrmm", c, [&](double *o) {
        cblas_dtrmm(l, side, CblasUpper, CblasTrans, CblasNonUnit, M, N, 1.5, tri.data(), K, o, K);
      });
      same_bits_for_every_count<double>(lay + "dtrsm", c, [&](double *o) {
        cblas_dtrsm(l, side, CblasLower, CblasNoTrans, CblasNonUnit, M, N, 0.5, tri.data(), K, o, K);
      });
    }
  }
  // The pool's workers were started (and stay, asleep), so the counts above did run on teams.
  EXPECT_GE(process_threads(), 4);
}

TEST(StandardThreads, ComplexRoutinesGiveTheSameBitsOnEveryCount) {
  const std::vector<double> a = random_values<double>(std::size_t(K) * K * 2),
                            b = random_values<double>(std::size_t(K) * K * 2);
  std::vector<double> tri = random_values<double>(std::size_t(K) * K * 2);
  for (blas_int i = 0; i < K; ++i) tri[(std::size_t(i) * K + i) * 2] = 4 + i % 3;
  const std::vector<double> c = random_values<double>(std::size_t(K) * K * 2);
  const double alpha[2] = {0.75, -0.25}, beta[2] = {0.5, 0.125};
  for (CBLAS_LAYOUT l : {CblasColMajor, CblasRowMajor}) {
    const std::string lay = l == CblasColMajor ? "col " : "row ";
    same_bits_for_every_count<double>(lay + "zgemm", c, [&](double *o) {
      cblas_zgemm(l, CblasConjTrans, CblasNoTrans, M, N, K, alpha, a.data(), K, b.data(), K, beta, o, K);
    });
    same_bits_for_every_count<double>(lay + "zhemm", c, [&](double *o) {
      cblas_zhemm(l, CblasLeft, CblasUpper, M, N, alpha, a.data(), K, b.data(), K, beta, o, K);
    });
    same_bits_for_every_count<double>(lay + "zherk", c, [&](double *o) {
      cblas_zherk(l, CblasLower, CblasConjTrans, N, K, 0.5, a.data(), K, 1.5, o, K);
    });
    same_bits_for_every_count<double>(lay + "zher2k", c, [&](double *o) {
      cblas_zher2k(l, CblasUpper, CblasNoTrans, N, K, alpha, a.data(), K, b.data(), K, 0.0, o, K);
    });
    same_bits_for_every_count<double>(lay + "ztrsm", c, [&](double *o) {
      cblas_ztrsm(l, CblasLeft, CblasUpper, CblasConjTrans, CblasUnit, M, N, alpha, tri.data(), K, o, K);
    });
  }
}

// Solves and products large enough to be cut into parts of the right-hand sides (order^2 / 2 *
// rhs above 4 * 2^20 multiply-adds), the parts of uneven widths on every count.
TEST(StandardThreads, TriangularInPartsGiveTheSameBitsOnEveryCount) {
  constexpr blas_int order = 191, rhs = 263, ld = rhs + 2;
  std::vector<double> tri = random_values<double>(std::size_t(order) * order * 2);
  for (blas_int i = 0; i < order; ++i) tri[(std::size_t(i) * order + i) * 2] = 4 + i % 3;
  const std::vector<double> b = random_values<double>(std::size_t(ld) * ld * 2);
  const double alpha[2] = {-0.5, 1.5};
  for (CBLAS_LAYOUT l : {CblasColMajor, CblasRowMajor}) {
    for (CBLAS_SIDE side : {CblasLeft, CblasRight}) {
      const bool left = side == CblasLeft;
      const blas_int m = left ? order : rhs, n = left ? rhs : order;
      const std::string what =
          std::string(l == CblasColMajor ? "col " : "row ") + (left ? "left " : "right ");
      for (CBLAS_UPLO uplo : {CblasUpper, CblasLower}) {
        same_bits_for_every_count<double>(what + "dtrsm", b, [&](double *o) {
          cblas_dtrsm(l, side, uplo, CblasTrans, CblasNonUnit, m, n, 0.75, tri.data(), order, o, ld);
        });
        same_bits_for_every_count<double>(what + "ztrsm", b, [&](double *o) {
          cblas_ztrsm(l, side, uplo, CblasConjTrans, CblasNonUnit, m, n, alpha, tri.data(), order, o, ld);
        });
        same_bits_for_every_count<double>(what + "dtrmm", b, [&](double *o) {
          cblas_dtrmm(l, side, uplo, CblasNoTrans, CblasUnit, m, n, 0.75, tri.data(), order, o, ld);
        });
        same_bits_for_every_count<double>(what + "ztrmm", b, [&](double *o) {
          cblas_ztrmm(l, side, uplo, CblasTrans, CblasNonUnit, m, n, alpha, tri.data(), order, o, ld);
        });
      }
    }
  }
}

// Level 2 from 4 MiB of matrix: gemv in every option and ger (geru, gerc) give the same bits on
// every count, in both layouts, with negative and non-unit increments, on a matrix a little
// over 4 MiB whose sides no part size divides.
template <class R, bool Complex>
void level2_same_bits() {
  constexpr int w = Complex ? 2 : 1;
  const blas_int m = 1037, n = blas_int((std::size_t(4) << 20) / (sizeof(R) * w) / 1037 + 29), lda = m + 3;
  const std::vector<R> a = random_values<R>(std::size_t(lda) * std::size_t(m > n ? m : n) * w),
                       x = random_values<R>(std::size_t(3 * (m > n ? m : n)) * w),
                       y = random_values<R>(std::size_t(3 * (m > n ? m : n)) * w);
  const R alpha[2] = {R(0.5), R(-1)}, beta[2] = {R(1.5), R(0.25)};
  const std::string p = std::string(Complex ? (sizeof(R) == 4 ? "c" : "z") : (sizeof(R) == 4 ? "s" : "d"));
  for (CBLAS_LAYOUT l : {CblasColMajor, CblasRowMajor}) {
    const std::string lay = l == CblasColMajor ? "col " : "row ";
    for (CBLAS_TRANSPOSE t : {CblasNoTrans, CblasTrans, CblasConjTrans}) {
      for (blas_int inc : {1, -2}) {
        same_bits_for_every_count<R>(
            lay + p + "gemv " + std::to_string(t) + " inc " + std::to_string(inc), y, [&](R *o) {
              if constexpr (!Complex) {
                if constexpr (sizeof(R) == 4) {
                  cblas_sgemv(l, t, m, n, alpha[0], a.data(), lda, x.data(), 3, beta[0], o, inc);
                } else {
                  cblas_dgemv(l, t, m, n, alpha[0], a.data(), lda, x.data(), 3, beta[0], o, inc);
                }
              } else if constexpr (sizeof(R) == 4) {
                cblas_cgemv(l, t, m, n, alpha, a.data(), lda, x.data(), 3, beta, o, inc);
              } else {
                cblas_zgemv(l, t, m, n, alpha, a.data(), lda, x.data(), 3, beta, o, inc);
              }
            });
      }
    }
    for (bool conj : {false, true}) {
      if (conj && !Complex) continue;
      same_bits_for_every_count<R>(lay + p + (conj ? "gerc" : "ger"), a, [&](R *o) {
        if constexpr (!Complex) {
          if constexpr (sizeof(R) == 4) {
            cblas_sger(l, m, n, alpha[0], x.data(), -2, y.data(), 3, o, lda);
          } else {
            cblas_dger(l, m, n, alpha[0], x.data(), -2, y.data(), 3, o, lda);
          }
        } else if constexpr (sizeof(R) == 4) {
          (conj ? cblas_cgerc : cblas_cgeru)(l, m, n, alpha, x.data(), -2, y.data(), 3, o, lda);
        } else {
          (conj ? cblas_zgerc : cblas_zgeru)(l, m, n, alpha, x.data(), -2, y.data(), 3, o, lda);
        }
      });
    }
  }
}

TEST(StandardThreads, LargeGemvAndGerGiveTheSameBitsOnEveryCount) {
  level2_same_bits<float, false>();
  level2_same_bits<double, false>();
  level2_same_bits<float, true>();
  level2_same_bits<double, true>();
}

// beta = 0 assigns on teams too: C all NaN, every element the routine writes (all of C, or the
// Uplo triangle of the leading N x N block) ends finite on every count, with the same bits,
// and every other element of C keeps its NaN. Orders large enough for several threads.
TEST(StandardThreads, BetaZeroAssignsOnEveryCount) {
  const std::vector<double> a = random_values<double>(std::size_t(K) * K * 2),
                            b = random_values<double>(std::size_t(K) * K * 2);
  const std::vector<double> c(std::size_t(K) * K * 2, NAN);
  const double alpha[2] = {0.75, -0.25}, zero[2] = {0, 0};
  // Element (i, j) of the column-major view of C (ld K), w reals per element, written by the
  // routine: rows < rows_written, columns < cols_written, and in the upper (i <= j) or lower
  // triangle where tri says so (1 upper, -1 lower; row-major callers see the other one).
  const auto check = [&](const std::string &what, const std::vector<double> &out, int w,
                         blas_int rows_written, blas_int cols_written, int tri) {
    for (blas_int j = 0; j < K; ++j)
      for (blas_int i = 0; i < K; ++i) {
        const bool written =
            i < rows_written && j < cols_written && (tri == 0 || (tri > 0 ? i <= j : i >= j));
        for (int part = 0; part < w; ++part) {
          const double v = out[(std::size_t(i) + std::size_t(j) * K) * w + part];
          ASSERT_EQ(written, std::isfinite(v)) << what << " at " << i << "," << j;
        }
      }
  };
  std::vector<double> out;
  for (CBLAS_LAYOUT l : {CblasColMajor, CblasRowMajor}) {
    const bool col = l == CblasColMajor;
    const std::string lay = col ? "col " : "row ";
    // Row-major: C's rows are the column-major view's columns.
    const blas_int rows = col ? M : N, cols = col ? N : M;
    const int upper = col ? 1 : -1;
    same_bits_for_every_count<double>(
        lay + "dsymm", c,
        [&](double *o) {
          cblas_dsymm(l, CblasLeft, CblasUpper, M, N, 1.25, a.data(), K, b.data(), K, 0.0, o, K);
        },
        &out);
    check(lay + "dsymm", out, 1, rows, cols, 0);
    same_bits_for_every_count<double>(
        lay + "dsyrk", c,
        [&](double *o) { cblas_dsyrk(l, CblasUpper, CblasTrans, N, K, -1.0, a.data(), K, 0.0, o, K); }, &out);
    check(lay + "dsyrk", out, 1, N, N, upper);
    same_bits_for_every_count<double>(
        lay + "dsyr2k", c,
        [&](double *o) {
          cblas_dsyr2k(l, CblasLower, CblasNoTrans, N, M, 0.5, a.data(), K, b.data(), K, 0.0, o, K);
        },
        &out);
    check(lay + "dsyr2k", out, 1, N, N, -upper);
    same_bits_for_every_count<double>(
        lay + "zhemm", c,
        [&](double *o) {
          cblas_zhemm(l, CblasRight, CblasLower, M, N, alpha, a.data(), K, b.data(), K, zero, o, K);
        },
        &out);
    check(lay + "zhemm", out, 2, rows, cols, 0);
    same_bits_for_every_count<double>(
        lay + "zsyrk", c,
        [&](double *o) { cblas_zsyrk(l, CblasLower, CblasNoTrans, N, K, alpha, a.data(), K, zero, o, K); },
        &out);
    check(lay + "zsyrk", out, 2, N, N, -upper);
    same_bits_for_every_count<double>(
        lay + "zherk", c,
        [&](double *o) { cblas_zherk(l, CblasUpper, CblasConjTrans, N, K, 0.5, a.data(), K, 0.0, o, K); },
        &out);
    check(lay + "zherk", out, 2, N, N, upper);
    same_bits_for_every_count<double>(
        lay + "zher2k", c,
        [&](double *o) {
          cblas_zher2k(l, CblasLower, CblasNoTrans, N, K, alpha, a.data(), K, b.data(), K, 0.0, o, K);
        },
        &out);
    check(lay + "zher2k", out, 2, N, N, -upper);
  }
}

// A complex product counts four real multiply-adds when the standard layer decides that a call
// is too small to open its share of threads, as the engine counts them when it sizes its team:
// a zgemm whose real count alone is below two threads' minimum but whose complex work is above
// it (and too deep for the small-product path) starts workers. Run in a child, whose pool
// starts empty after fork().
TEST(StandardThreads, ComplexProductsCountTheirWorkForTheTeam) {
  constexpr blas_int m = 64, n = 64, k = 1000;  // 4.1 million multiply-adds, 16.4 million real ones
  const std::vector<double> a = random_values<double>(std::size_t(m) * k * 2),
                            b = random_values<double>(std::size_t(k) * n * 2);
  std::vector<double> c(std::size_t(m) * n * 2, 0.0);
  const double one[2] = {1, 0};
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int before = process_threads();
    tarnblas_set_num_threads_local(4);
    cblas_zgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, m, n, k, one, a.data(), m, b.data(), k, one,
                c.data(), m);
    _exit(process_threads() > before ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the zgemm stayed on the calling thread";
}

// The calling thread's own count wins over the process's, and 0 follows the process's again.
TEST(StandardThreads, LocalCountOverridesTheProcessCount) {
  const int global = tarnblas_get_num_threads();
  EXPECT_GE(global, 1);
  EXPECT_EQ(tarnblas_set_num_threads_local(3), 0);
  EXPECT_EQ(tarnblas_set_num_threads_local(0), 3);
  tarnblas_set_num_threads(2);
  EXPECT_EQ(tarnblas_get_num_threads(), 2);
  tarnblas_set_num_threads(0);  // back to the environment's count
  EXPECT_EQ(tarnblas_get_num_threads(), global);
}

}  // namespace
