// bench_level2_products.cpp: the general, band, symmetric and Hermitian matrix-vector products
// (gemv both ways, gbmv, symv, sbmv, spmv, hemv, hbmv, hpmv) at an in-cache order (n = 256) and a
// memory-bound one (n = 4096), ours beside the peers' row-major cblas_ functions.
#include <cstddef>
#include <string>

#include "harness.hpp"
#include "tarnblas.h"

namespace {

using tarnbench::body;
using tarnbench::point;

constexpr int RM = tarnbench::RowMajor;
// The band cases: this many diagonals on each side of the main one.
constexpr std::size_t band_k = 32;

// Elements of the matrix an operation reads, for an n x n operand.
double band_elements(std::size_t n, std::size_t kl, std::size_t ku) {
  double e = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t lo = i > kl ? i - kl : 0, hi = std::min(n, i + ku + 1);
    e += double(hi - lo);
  }
  return e;
}

// elem: bytes of one element; cplx: complex arithmetic (8 flops per multiply-add, else 2);
// mult: times each stored element is used (2 for the symmetric products).
point at(const std::string &op, std::size_t n, double elem, bool cplx, double matrix, double mult,
         const std::string &bw_limit) {
  point p;
  p.family = "level2_products";
  p.op = op;
  p.size = std::to_string(n);
  p.n = double(n);
  // A read once; x read, y read and written.
  p.per_call = tarnbench::work{matrix, elem * (matrix + 3 * double(n)), (cplx ? 8 : 2) * mult * matrix};
  p.headline = tarnbench::unit::bytes;
  p.bw_limit = bw_limit;
  return p;
}

// A body around call(a, x, y) on shared operands: A of a_reals reals (seed a_seed, so that a
// peer's compressed band gets its own array), x and y of n elements (width reals each).
template <class R, class Call>
body make(std::size_t a_reals, std::uint64_t a_seed, std::size_t n, int width, Call call) {
  return [=](benchmark::State &state) {
    R *a = tarnbench::operand<R>(a_reals, a_seed);
    R *x = tarnbench::operand<R>(n * std::size_t(width), 2);
    R *y = tarnbench::operand<R>(n * std::size_t(width), 3);
    for (auto _ : state) {
      call(a, x, y);
      benchmark::ClobberMemory();
    }
  };
}

// Registers one operation: ours on A of ours_reals reals, each peer that has cblas_name on A of
// peer_reals reals; peer_call(f, a, x, y) invokes the peer's function pointer of type PeerFn.
template <class R, class PeerFn, class Ours, class PeerCall>
void op(const point &p, std::size_t ours_reals, std::size_t peer_reals, std::size_t n, int width,
        const char *cblas_name, Ours ours, PeerCall peer_call) {
  const std::uint64_t peer_seed = peer_reals == ours_reals ? 1 : 4;
  tarnbench::add_all(p, make<R>(ours_reals, 1, n, width, ours), [&](const tarnbench::peer &peer) -> body {
    auto f = peer.get<PeerFn>(cblas_name);
    if (!f) return body{};
    return make<R>(peer_reals, peer_seed, n, width,
                   [f, peer_call](R *a, R *x, R *y) { peer_call(f, a, x, y); });
  });
}

// Scalars that keep y steady over many calls and that nobody may skip.
constexpr float s_alpha = 1e-3f, s_beta = 0.5f;
constexpr double d_alpha = 1e-3, d_beta = 0.5;
const tarn_cplx_c c_alpha = {1e-3f, 1e-3f}, c_beta = {0.5f, 0.25f};
const tarn_cplx_z z_alpha = {1e-3, 1e-3}, z_beta = {0.5, 0.25};

}  // namespace

TARNBENCH_FAMILY(level2_products) {
  using sgemv_t =
      void (*)(int, int, int, int, float, const float *, int, const float *, int, float, float *, int);
  using dgemv_t =
      void (*)(int, int, int, int, double, const double *, int, const double *, int, double, double *, int);
  using zgemv_t = void (*)(int, int, int, int, const void *, const double *, int, const double *, int,
                           const void *, double *, int);
  using dgbmv_t = void (*)(int, int, int, int, int, int, double, const double *, int, const double *, int,
                           double, double *, int);
  using ssymv_t = void (*)(int, int, int, float, const float *, int, const float *, int, float, float *, int);
  using dsymv_t =
      void (*)(int, int, int, double, const double *, int, const double *, int, double, double *, int);
  using dsbmv_t =
      void (*)(int, int, int, int, double, const double *, int, const double *, int, double, double *, int);
  using dspmv_t = void (*)(int, int, int, double, const double *, const double *, int, double, double *, int);
  using zhemv_t = void (*)(int, int, int, const void *, const double *, int, const double *, int,
                           const void *, double *, int);
  using zhbmv_t = void (*)(int, int, int, int, const void *, const double *, int, const double *, int,
                           const void *, double *, int);
  using zhpmv_t =
      void (*)(int, int, int, const void *, const double *, const double *, int, const void *, double *, int);

  for (const std::size_t n : {std::size_t(256), std::size_t(4096)}) {
    const int N = int(n);
    const std::string size = std::to_string(n);
    const double full = double(n) * double(n), tri = double(n) * double(n + 1) / 2;
    const double band = band_elements(n, band_k, band_k), sband = band_elements(n, 0, band_k);
    const int K = int(band_k), ldb = 2 * K + 1, ldsb = K + 1;
    const std::string rd =
        tarnbench::add_read_limit("level2_products", "read_gemv_d", size, double(n), 8 * n * n);
    const std::string rs =
        tarnbench::add_read_limit("level2_products", "read_gemv_s", size, double(n), 4 * n * n);
    const std::string rz =
        tarnbench::add_read_limit("level2_products", "read_gemv_z", size, double(n), 16 * n * n);

    for (const int t : {int(CblasNoTrans), int(CblasTrans)}) {
      const char *suffix = t == CblasNoTrans ? "_n" : "_t";
      op<double, dgemv_t>(
          at(std::string("dgemv") + suffix, n, 8, false, full, 1, rd), n * n, n * n, n, 1, "cblas_dgemv",
          [=](double *a, double *x, double *y) {
            tarn_blas_raw_dgemv(CBLAS_TRANSPOSE(t), n, n, d_alpha, a, N, x, 1, d_beta, y, 1);
          },
          [=](dgemv_t f, double *a, double *x, double *y) {
            f(RM, t, N, N, d_alpha, a, N, x, 1, d_beta, y, 1);
          });
      op<float, sgemv_t>(
          at(std::string("sgemv") + suffix, n, 4, false, full, 1, rs), n * n, n * n, n, 1, "cblas_sgemv",
          [=](float *a, float *x, float *y) {
            tarn_blas_raw_sgemv(CBLAS_TRANSPOSE(t), n, n, s_alpha, a, N, x, 1, s_beta, y, 1);
          },
          [=](sgemv_t f, float *a, float *x, float *y) {
            f(RM, t, N, N, s_alpha, a, N, x, 1, s_beta, y, 1);
          });
      op<double, zgemv_t>(
          at(std::string("zgemv") + suffix, n, 16, true, full, 1, rz), 2 * n * n, 2 * n * n, n, 2,
          "cblas_zgemv",
          [=](double *a, double *x, double *y) {
            tarn_blas_raw_zgemv(CBLAS_TRANSPOSE(t), n, n, &z_alpha, a, N, x, 1, &z_beta, y, 1);
          },
          [=](zgemv_t f, double *a, double *x, double *y) {
            f(RM, t, N, N, &z_alpha, a, N, x, 1, &z_beta, y, 1);
          });
      // Ours reads the band from dense rows; the peers from their compressed band layout.
      op<double, dgbmv_t>(
          at(std::string("dgbmv") + suffix, n, 8, false, band, 1, ""), n * n, n * std::size_t(ldb), n, 1,
          "cblas_dgbmv",
          [=](double *a, double *x, double *y) {
            tarn_blas_raw_dgbmv(CBLAS_TRANSPOSE(t), n, n, band_k, band_k, d_alpha, a, N, x, 1, d_beta, y, 1);
          },
          [=](dgbmv_t f, double *a, double *x, double *y) {
            f(RM, t, N, N, K, K, d_alpha, a, ldb, x, 1, d_beta, y, 1);
          });
    }

    for (const int u : {int(CblasUpper), int(CblasLower)}) {
      const char *suffix = u == CblasUpper ? "_u" : "_l";
      op<double, dsymv_t>(
          at(std::string("dsymv") + suffix, n, 8, false, tri, 2, ""), n * n, n * n, n, 1, "cblas_dsymv",
          [=](double *a, double *x, double *y) {
            tarn_blas_raw_dsymv(CBLAS_UPLO(u), n, d_alpha, a, N, x, 1, d_beta, y, 1);
          },
          [=](dsymv_t f, double *a, double *x, double *y) {
            f(RM, u, N, d_alpha, a, N, x, 1, d_beta, y, 1);
          });
      op<float, ssymv_t>(
          at(std::string("ssymv") + suffix, n, 4, false, tri, 2, ""), n * n, n * n, n, 1, "cblas_ssymv",
          [=](float *a, float *x, float *y) {
            tarn_blas_raw_ssymv(CBLAS_UPLO(u), n, s_alpha, a, N, x, 1, s_beta, y, 1);
          },
          [=](ssymv_t f, float *a, float *x, float *y) { f(RM, u, N, s_alpha, a, N, x, 1, s_beta, y, 1); });
      op<double, zhemv_t>(
          at(std::string("zhemv") + suffix, n, 16, true, tri, 2, ""), 2 * n * n, 2 * n * n, n, 2,
          "cblas_zhemv",
          [=](double *a, double *x, double *y) {
            tarn_blas_raw_zhemv(CBLAS_UPLO(u), n, &z_alpha, a, N, x, 1, &z_beta, y, 1);
          },
          [=](zhemv_t f, double *a, double *x, double *y) {
            f(RM, u, N, &z_alpha, a, N, x, 1, &z_beta, y, 1);
          });
    }

    const int up = CblasUpper;
    op<double, dsbmv_t>(
        at("dsbmv_u", n, 8, false, sband, 2, ""), n * n, n * std::size_t(ldsb), n, 1, "cblas_dsbmv",
        [=](double *a, double *x, double *y) {
          tarn_blas_raw_dsbmv(CblasUpper, n, band_k, d_alpha, a, N, x, 1, d_beta, y, 1);
        },
        [=](dsbmv_t f, double *a, double *x, double *y) {
          f(RM, up, N, K, d_alpha, a, ldsb, x, 1, d_beta, y, 1);
        });
    op<double, dspmv_t>(
        at("dspmv_u", n, 8, false, tri, 2, ""), n * (n + 1) / 2, n * (n + 1) / 2, n, 1, "cblas_dspmv",
        [=](double *a, double *x, double *y) {
          tarn_blas_raw_dspmv(CblasUpper, n, d_alpha, a, x, 1, d_beta, y, 1);
        },
        [=](dspmv_t f, double *a, double *x, double *y) { f(RM, up, N, d_alpha, a, x, 1, d_beta, y, 1); });
    op<double, zhbmv_t>(
        at("zhbmv_u", n, 16, true, sband, 2, ""), 2 * n * n, 2 * n * std::size_t(ldsb), n, 2, "cblas_zhbmv",
        [=](double *a, double *x, double *y) {
          tarn_blas_raw_zhbmv(CblasUpper, n, band_k, &z_alpha, a, N, x, 1, &z_beta, y, 1);
        },
        [=](zhbmv_t f, double *a, double *x, double *y) {
          f(RM, up, N, K, &z_alpha, a, ldsb, x, 1, &z_beta, y, 1);
        });
    op<double, zhpmv_t>(
        at("zhpmv_u", n, 16, true, tri, 2, ""), n * (n + 1), n * (n + 1), n, 2, "cblas_zhpmv",
        [=](double *a, double *x, double *y) {
          tarn_blas_raw_zhpmv(CblasUpper, n, &z_alpha, a, x, 1, &z_beta, y, 1);
        },
        [=](zhpmv_t f, double *a, double *x, double *y) { f(RM, up, N, &z_alpha, a, x, 1, &z_beta, y, 1); });
  }
}
