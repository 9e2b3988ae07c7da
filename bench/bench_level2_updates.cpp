// bench_level2_updates.cpp: the rank-1 and rank-2 updates (ger, syr, spr, syr2, spr2, her2,
// hpr2) at an in-cache order (n = 256) and a memory-bound one (n = 4096), ours beside the peers'
// row-major cblas_ functions, on the same operands.
#include <cstddef>
#include <string>

#include "harness.hpp"
#include "tarnblas.h"

namespace {

using tarnbench::body;
using tarnbench::point;

// The updates accumulate into A call after call; a tiny alpha keeps its values tame.
constexpr double tiny = 1e-6;

// Which part of A an operation touches.
enum class shape { full, triangle, packed };

// Elements of A touched and the storage the case needs (elements), for an n x n operand.
double touched(shape s, std::size_t n) {
  const double d = double(n);
  return s == shape::full ? d * d : d * (d + 1) / 2;
}
std::size_t storage(shape s, std::size_t n) { return s == shape::packed ? n * (n + 1) / 2 : n * n; }

// elem: bytes of one element; flops_per: flops per touched element (rank-1 real 2, rank-2 real 4,
// complex 8 per complex multiply-add).
point at(const char *op, std::size_t n, shape s, double elem, double flops_per, const std::string &bw_limit) {
  point p;
  p.family = "level2_updates";
  p.op = op;
  p.size = std::to_string(n);
  p.n = double(n);
  const double t = touched(s, n);
  // A is read and written once; the vectors are read (at least) once.
  p.per_call = tarnbench::work{t, elem * (2 * t + 2 * double(n)), flops_per * t};
  p.headline = tarnbench::unit::bytes;
  p.bw_limit = bw_limit;
  return p;
}

// A body around `call(a, x, y)` on the shared operands: A of `a_reals` reals, x and y of n
// elements each (`width` reals per element).
template <class R, class Call>
body make(std::size_t a_reals, std::size_t n, int width, Call call) {
  return [a_reals, n, width, call](benchmark::State &state) {
    R *a = tarnbench::operand<R>(a_reals, 1);
    R *x = tarnbench::operand<R>(n * std::size_t(width), 2);
    R *y = tarnbench::operand<R>(n * std::size_t(width), 3);
    for (auto _ : state) {
      call(a, x, y);
      benchmark::ClobberMemory();
    }
  };
}

// Registers one operation: ours, and each peer that has `cblas_name`. `peer_call(f, a, x, y)`
// invokes the peer's function pointer of type PeerFn.
template <class R, class PeerFn, class Ours, class PeerCall>
void op(const point &p, std::size_t a_reals, std::size_t n, int width, const char *cblas_name, Ours ours,
        PeerCall peer_call) {
  tarnbench::add_all(p, make<R>(a_reals, n, width, ours), [&](const tarnbench::peer &peer) -> body {
    auto f = peer.get<PeerFn>(cblas_name);
    if (!f) return body{};
    return make<R>(a_reals, n, width, [f, peer_call](R *a, R *x, R *y) { peer_call(f, a, x, y); });
  });
}

constexpr int RM = tarnbench::RowMajor;
constexpr double da = tiny;
constexpr float sa = float(tiny);
constexpr tarn_cplx_z za = {tiny, tiny};
constexpr int Up = CblasUpper;

}  // namespace

TARNBENCH_FAMILY(level2_updates) {
  using dger_t = void (*)(int, int, int, double, const double *, int, const double *, int, double *, int);
  using sger_t = void (*)(int, int, int, float, const float *, int, const float *, int, float *, int);
  using zger_t = void (*)(int, int, int, const void *, const void *, int, const void *, int, void *, int);
  using dsyr_t = void (*)(int, int, int, double, const double *, int, double *, int);
  using dspr_t = void (*)(int, int, int, double, const double *, int, double *);
  using dsyr2_t = void (*)(int, int, int, double, const double *, int, const double *, int, double *, int);
  using dspr2_t = void (*)(int, int, int, double, const double *, int, const double *, int, double *);
  using zher2_t = void (*)(int, int, int, const void *, const void *, int, const void *, int, void *, int);
  using zhpr2_t = void (*)(int, int, int, const void *, const void *, int, const void *, int, void *);

  for (std::size_t n : {std::size_t(256), std::size_t(4096)}) {
    const int ni = int(n);
    const std::string size = std::to_string(n);
    // The read loop over a double matrix of the same order: the memory path's limit.
    const std::string bw =
        tarnbench::add_read_limit("level2_updates", "read_a_upd", size, double(n), 8 * n * n);

    op<double, dger_t>(
        at("dger", n, shape::full, 8, 2, bw), n * n, n, 1, "cblas_dger",
        [n](double *a, double *x, double *y) { tarn_blas_raw_dger(n, n, da, x, 1, y, 1, a, int(n)); },
        [ni](dger_t f, double *a, double *x, double *y) { f(RM, ni, ni, da, x, 1, y, 1, a, ni); });
    op<float, sger_t>(
        at("sger", n, shape::full, 4, 2, bw), n * n, n, 1, "cblas_sger",
        [n](float *a, float *x, float *y) { tarn_blas_raw_sger(n, n, sa, x, 1, y, 1, a, int(n)); },
        [ni](sger_t f, float *a, float *x, float *y) { f(RM, ni, ni, sa, x, 1, y, 1, a, ni); });
    op<double, zger_t>(
        at("zgerc", n, shape::full, 16, 8, bw), 2 * n * n, n, 2, "cblas_zgerc",
        [n](double *a, double *x, double *y) { tarn_blas_raw_zgerc(n, n, &za, x, 1, y, 1, a, int(n)); },
        [ni](zger_t f, double *a, double *x, double *y) { f(RM, ni, ni, &za, x, 1, y, 1, a, ni); });
    op<double, dsyr_t>(
        at("dsyr", n, shape::triangle, 8, 2, bw), n * n, n, 1, "cblas_dsyr",
        [n](double *a, double *x, double *) { tarn_blas_raw_dsyr(CblasUpper, n, da, x, 1, a, int(n)); },
        [ni](dsyr_t f, double *a, double *x, double *) { f(RM, Up, ni, da, x, 1, a, ni); });
    op<double, dspr_t>(
        at("dspr", n, shape::packed, 8, 2, bw), storage(shape::packed, n), n, 1, "cblas_dspr",
        [n](double *a, double *x, double *) { tarn_blas_raw_dspr(CblasUpper, n, da, x, 1, a); },
        [ni](dspr_t f, double *a, double *x, double *) { f(RM, Up, ni, da, x, 1, a); });
    op<double, dsyr2_t>(
        at("dsyr2", n, shape::triangle, 8, 4, bw), n * n, n, 1, "cblas_dsyr2",
        [n](double *a, double *x, double *y) {
          tarn_blas_raw_dsyr2(CblasUpper, n, da, x, 1, y, 1, a, int(n));
        },
        [ni](dsyr2_t f, double *a, double *x, double *y) { f(RM, Up, ni, da, x, 1, y, 1, a, ni); });
    op<double, dspr2_t>(
        at("dspr2", n, shape::packed, 8, 4, bw), storage(shape::packed, n), n, 1, "cblas_dspr2",
        [n](double *a, double *x, double *y) { tarn_blas_raw_dspr2(CblasUpper, n, da, x, 1, y, 1, a); },
        [ni](dspr2_t f, double *a, double *x, double *y) { f(RM, Up, ni, da, x, 1, y, 1, a); });
    op<double, zher2_t>(
        at("zher2", n, shape::triangle, 16, 16, bw), 2 * n * n, n, 2, "cblas_zher2",
        [n](double *a, double *x, double *y) {
          tarn_blas_raw_zher2(CblasUpper, n, &za, x, 1, y, 1, a, int(n));
        },
        [ni](zher2_t f, double *a, double *x, double *y) { f(RM, Up, ni, &za, x, 1, y, 1, a, ni); });
    op<double, zhpr2_t>(
        at("zhpr2", n, shape::packed, 16, 16, bw), 2 * storage(shape::packed, n), n, 2, "cblas_zhpr2",
        [n](double *a, double *x, double *y) { tarn_blas_raw_zhpr2(CblasUpper, n, &za, x, 1, y, 1, a); },
        [ni](zhpr2_t f, double *a, double *x, double *y) { f(RM, Up, ni, &za, x, 1, y, 1, a); });
  }
}
