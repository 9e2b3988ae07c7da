// bench_level2_triangular.cpp: the triangular products and solves (trmv, trsv, tbmv, tbsv, tpmv,
// tpsv in double, trmv and trsv in complex double and single) at an in-cache order (n = 256) and a
// memory-bound one (n = 4096), ours beside the peers' row-major cblas_ functions, on the same
// triangle.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "harness.hpp"
#include "tarnblas.h"

namespace {

using tarnbench::body;
using tarnbench::point;

constexpr int RM = tarnbench::RowMajor;
constexpr std::size_t band_k = 32;  // bandwidth of the band cases

enum class storage { full, band, packed };

// The matrix of every case: off-diagonal values in [-1, 1) from the shared operand, and a
// diagonal of 2 (number of stored off-diagonals in a row + 1), so that each solve keeps |x| <= 1
// and no value drifts towards overflow or subnormals. x is reset from the same source before
// every call (n elements, the same for every library), since the operations work in place.
struct triangle_case {
  storage st;
  bool upper, trans;
  std::size_t n;
  std::size_t width = 1;       // reals per element: 2 for the complex (double) cases
  std::size_t real_bytes = 8;  // 4 for the single cases
  std::size_t k() const { return st == storage::band ? band_k : n - 1; }
  double diag() const { return 2.0 * double(k() + 1); }
  // Our array (dense n x n for full and band storage, row-wise packed) and the peers' (the same,
  // except the band in its compressed row-major layout, lda = K + 1).
  std::size_t ours_count() const { return st == storage::packed ? n * (n + 1) / 2 : n * n; }
  std::size_t peer_count() const { return st == storage::band ? n * (band_k + 1) : ours_count(); }
  // Offsets of the diagonal elements.
  std::size_t ours_diag(std::size_t i) const {
    if (st != storage::packed) return i * n + i;
    return upper ? i * (2 * n - i + 1) / 2 : i * (i + 1) / 2 + i;
  }
  std::size_t peer_diag(std::size_t i) const {
    if (st != storage::band) return ours_diag(i);
    return i * (band_k + 1) + (upper ? 0 : band_k);
  }
  // Elements of A a call reads.
  double touched() const {
    const double d = double(n);
    if (st != storage::band) return d * (d + 1) / 2;
    return d * double(band_k + 1) - double(band_k) * double(band_k + 1) / 2;
  }
};

// A body: sets the diagonal of the shared operand (seeded apart from every other family), then
// per call restores x and runs `call(a, x)`. R: the real type of the elements.
template <class R = double, class Call>
body make(const triangle_case &c, bool peer, std::uint64_t seed, Call call) {
  return [c, peer, seed, call](benchmark::State &state) {
    const std::size_t w = c.width;
    const std::size_t count = (peer ? c.peer_count() : c.ours_count()) * w;
    R *a = tarnbench::operand<R>(count, seed);
    for (std::size_t i = 0; i < c.n; ++i) a[(peer ? c.peer_diag(i) : c.ours_diag(i)) * w] = R(c.diag());
    const R *x0 = tarnbench::operand<R>(c.n * w, 3);
    tarnbench::buffer<R> x(c.n * w);
    for (auto _ : state) {
      std::memcpy(x.data(), x0, c.n * w * sizeof(R));
      call(a, x.data());
      benchmark::ClobberMemory();
    }
  };
}

using full_t = void (*)(int, int, int, int, int, const double *, int, double *, int);
using band_t = void (*)(int, int, int, int, int, int, const double *, int, double *, int);
using packed_t = void (*)(int, int, int, int, int, const double *, double *, int);
using vfull_t = void (*)(int, int, int, int, int, const void *, int, void *, int);

// A case's description: A read once, x read and written; 2 flops per multiply-add, 8 complex.
point case_point(const triangle_case &c, const char *family_op, const std::string &bw_limit) {
  point p;
  p.family = "level2_triangular";
  p.op = family_op;
  p.size = std::to_string(c.n);
  p.n = double(c.n);
  const double elem = double(c.real_bytes * c.width), flops = c.width == 2 ? 8.0 : 2.0;
  p.per_call = tarnbench::work{c.touched(), elem * (c.touched() + 2.0 * double(c.n)), flops * c.touched()};
  p.headline = tarnbench::unit::bytes;
  p.bw_limit = bw_limit;
  return p;
}

// The complex (double) and single products and solves on a full triangle: R the real type,
// width the reals per element, trmv / trsv our raw functions, prec the peers' precision letter.
template <class R, class Raw>
void add_full_case(const char *family_op, std::size_t width, char prec, Raw trmv, Raw trsv, bool upper,
                   bool trans, bool solve, std::size_t n, const std::string &bw_limit) {
  triangle_case c{storage::full, upper, trans, n};
  c.width = width;
  c.real_bytes = sizeof(R);
  const point p = case_point(c, family_op, bw_limit);
  const CBLAS_UPLO u = upper ? CblasUpper : CblasLower;
  const CBLAS_TRANSPOSE t = trans ? CblasTrans : CblasNoTrans;
  const CBLAS_DIAG d = CblasNonUnit;
  const int ni = int(n);
  const std::uint64_t seed = sizeof(R) == 4 ? 60 : 50;
  const Raw raw = solve ? trsv : trmv;
  const body ours = make<R>(c, false, seed, [=](R *a, R *x) { raw(u, t, d, n, a, ni, x, 1); });
  const std::string name = std::string("cblas_") + prec + (solve ? "trsv" : "trmv");
  tarnbench::add_all(p, ours, [&](const tarnbench::peer &peer) -> body {
    void *f = peer.symbol(name.c_str());
    if (!f) return body{};
    const int pu = u, pt = t, pd = d;
    return make<R>(c, true, seed + 10,
                   [=](R *a, R *x) { reinterpret_cast<vfull_t>(f)(RM, pu, pt, pd, ni, a, ni, x, 1); });
  });
}
void add_complex_case(const char *family_op, bool upper, bool trans, bool solve, std::size_t n,
                      const std::string &bw_limit) {
  add_full_case<double>(family_op, 2, 'z', tarn_blas_raw_ztrmv, tarn_blas_raw_ztrsv, upper, trans, solve, n,
                        bw_limit);
}
void add_single_case(const char *family_op, bool upper, bool trans, bool solve, std::size_t n,
                     const std::string &bw_limit) {
  add_full_case<float>(family_op, 1, 's', tarn_blas_raw_strmv, tarn_blas_raw_strsv, upper, trans, solve, n,
                       bw_limit);
}

void add_case(const char *family_op, storage st, bool upper, bool trans, bool solve, std::size_t n,
              const std::string &bw_limit) {
  const triangle_case c{st, upper, trans, n};
  const point p = case_point(c, family_op, bw_limit);
  const CBLAS_UPLO u = upper ? CblasUpper : CblasLower;
  const CBLAS_TRANSPOSE t = trans ? CblasTrans : CblasNoTrans;
  const CBLAS_DIAG d = CblasNonUnit;
  const int ni = int(n), ki = int(band_k);
  // Seeds: one per storage kind, so the band's compressed peer array and our dense one differ.
  const std::uint64_t seed = 40 + std::uint64_t(st);
  body ours;
  std::string name;
  if (st == storage::full) {
    ours = make(c, false, seed, [=](double *a, double *x) {
      (solve ? tarn_blas_raw_dtrsv : tarn_blas_raw_dtrmv)(u, t, d, n, a, int(n), x, 1);
    });
    name = solve ? "cblas_dtrsv" : "cblas_dtrmv";
  } else if (st == storage::band) {
    ours = make(c, false, seed, [=](double *a, double *x) {
      (solve ? tarn_blas_raw_dtbsv : tarn_blas_raw_dtbmv)(u, t, d, n, band_k, a, int(n), x, 1);
    });
    name = solve ? "cblas_dtbsv" : "cblas_dtbmv";
  } else {
    ours = make(c, false, seed, [=](double *a, double *x) {
      (solve ? tarn_blas_raw_dtpsv : tarn_blas_raw_dtpmv)(u, t, d, n, a, x, 1);
    });
    name = solve ? "cblas_dtpsv" : "cblas_dtpmv";
  }
  tarnbench::add_all(p, ours, [&](const tarnbench::peer &peer) -> body {
    void *f = peer.symbol(name.c_str());
    if (!f) return body{};
    const int pu = u, pt = t, pd = d;
    if (st == storage::full)
      return make(c, true, seed + 10, [=](double *a, double *x) {
        reinterpret_cast<full_t>(f)(RM, pu, pt, pd, ni, a, ni, x, 1);
      });
    if (st == storage::band)
      return make(c, true, seed + 10, [=](double *a, double *x) {
        reinterpret_cast<band_t>(f)(RM, pu, pt, pd, ni, ki, a, ki + 1, x, 1);
      });
    return make(c, true, seed + 10,
                [=](double *a, double *x) { reinterpret_cast<packed_t>(f)(RM, pu, pt, pd, ni, a, x, 1); });
  });
}

}  // namespace

TARNBENCH_FAMILY(level2_triangular) {
  for (std::size_t n : {std::size_t(256), std::size_t(4096)}) {
    // The read loop over as many bytes as a triangle (or the band) of doubles.
    const std::string size = std::to_string(n);
    const std::string tri =
        tarnbench::add_read_limit("level2_triangular", "read_tri", size, double(n),
                                  std::size_t(8.0 * triangle_case{storage::full, true, false, n}.touched()));
    const std::string band =
        tarnbench::add_read_limit("level2_triangular", "read_band", size, double(n),
                                  std::size_t(8.0 * triangle_case{storage::band, true, false, n}.touched()));
    // Products: the row-dot form (upper, not transposed) and the column form (transposed).
    add_case("dtrmv_un", storage::full, true, false, false, n, tri);
    add_case("dtrmv_ut", storage::full, true, true, false, n, tri);
    add_case("dtbmv_un", storage::band, true, false, false, n, band);
    add_case("dtbmv_ut", storage::band, true, true, false, n, band);
    add_case("dtpmv_un", storage::packed, true, false, false, n, tri);
    add_case("dtpmv_ut", storage::packed, true, true, false, n, tri);
    // Solves: all four substitutions of the full triangle (upper/lower, plain/transposed), and
    // the back and forward substitution of the band and packed forms.
    add_case("dtrsv_un", storage::full, true, false, true, n, tri);
    add_case("dtrsv_ln", storage::full, false, false, true, n, tri);
    add_case("dtrsv_ut", storage::full, true, true, true, n, tri);
    add_case("dtrsv_lt", storage::full, false, true, true, n, tri);
    add_case("dtbsv_un", storage::band, true, false, true, n, band);
    add_case("dtbsv_ut", storage::band, true, true, true, n, band);
    add_case("dtpsv_un", storage::packed, true, false, true, n, tri);
    add_case("dtpsv_ut", storage::packed, true, true, true, n, tri);
    // Complex double, full triangle: the row-dot and column forms of the product, the back
    // substitution and the column form of the solve.
    const std::string ztri =
        tarnbench::add_read_limit("level2_triangular", "read_tri_z", size, double(n),
                                  std::size_t(16.0 * triangle_case{storage::full, true, false, n}.touched()));
    add_complex_case("ztrmv_un", true, false, false, n, ztri);
    add_complex_case("ztrmv_ut", true, true, false, n, ztri);
    add_complex_case("ztrsv_un", true, false, true, n, ztri);
    add_complex_case("ztrsv_ut", true, true, true, n, ztri);
    add_complex_case("ztrsv_ln", false, false, true, n, ztri);
    // Single, full triangle: the row-dot forms of the product and of the forward substitution.
    const std::string stri =
        tarnbench::add_read_limit("level2_triangular", "read_tri_s", size, double(n),
                                  std::size_t(4.0 * triangle_case{storage::full, true, false, n}.touched()));
    add_single_case("strmv_un", true, false, false, n, stri);
    add_single_case("strsv_ln", false, false, true, n, stri);
  }
}
