// bench_standard_free_order.cpp: the free-order kernels that the standard interfaces call
// (free_order.hpp: dot products, asum, nrm2, and trsv, tpsv, tbsv in column-major storage
// through the documented mapping), beside the peers' cblas_ functions on the same arrays.
// These kernels are internal, so the cases exist only in tarnblas_bench_isa (linked against the
// static archive); op names start with "std_".
#ifdef TARNBENCH_WITH_ISA_HOOK
#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>

#include "free_order.hpp"
#include "harness.hpp"
#include "tarnblas.h"

namespace {

using tarnbench::body;
using tarnbench::point;
namespace fo = tarn::free_order;

constexpr int CM = 102;  // CblasColMajor

// Items are vector elements, and their rate is the headline. For a dot product of doubles
// bytes_per is 16, so n = 1000 counts 16000 bytes a call.
point level1_point(const std::string &op, std::size_t n, double bytes_per, double flops_per) {
  point p;
  p.family = "standard";
  p.op = op;
  p.size = std::to_string(n);
  p.n = double(n);
  p.per_call = tarnbench::work{double(n), bytes_per * double(n), flops_per * double(n)};
  p.headline = tarnbench::unit::items;
  return p;
}

// The flag two affects the work count only; the form of the peer call follows from the type Peer,
// so the two must agree.
template <class R, class Peer, class Ours>
void add_level1(const std::string &op, const char *cblas, bool two, Ours ours, std::size_t n) {
  auto make = [n](auto call) -> body {
    return [n, call](benchmark::State &state) {
      const R *x = tarnbench::operand<R>(n, 71);
      const R *y = tarnbench::operand<R>(n, 72);
      // The operands are only read, so nothing is restored between calls. The result has no other
      // use, and DoNotOptimize keeps the call from being removed.
      for (auto _ : state) benchmark::DoNotOptimize(call(x, y));
    };
  };
  tarnbench::add_all(level1_point(op, n, (two ? 2.0 : 1.0) * sizeof(R), two ? 2.0 : 2.0),
                     make([n, ours](const R *x, const R *y) { return ours(n, x, y); }),
                     [&](const tarnbench::peer &p) -> body {
                       Peer f = p.get<Peer>(cblas);
                       if (!f) return body{};
                       return make([n, f, two](const R *x, const R *y) {
                         // Peer's signature picks the call at compile time: five arguments for a
                         // two-vector function such as dot, otherwise three for asum or nrm2. The
                         // rejected form would not compile for that type.
                         if constexpr (std::is_invocable_v<Peer, int, const R *, int, const R *, int>) {
                           (void)two;
                           return f(int(n), x, 1, y, 1);
                         } else {
                           (void)y;
                           return f(int(n), x, 1);
                         }
                       });
                     });
}

enum class storage { full, band, packed };
constexpr std::size_t band_k = 32;

// One solve: column-major A (full n x n with lda = n, the standard band with lda = k + 1, or
// packed columns), diagonal 2(k + 1) so that x stays bounded; x restored before every call.
void add_solve(const std::string &op, storage st, bool upper, bool trans, std::size_t n) {
  // Outside the band case k = n - 1, the most off-diagonal elements a row of the triangle can
  // have. The diagonal 2(k + 1) is thus 66 for the band and 512 for a full or packed triangle at n
  // = 256.
  const std::size_t k = st == storage::band ? band_k : n - 1;
  const std::size_t lda = st == storage::band ? k + 1 : n;
  const std::size_t count = st == storage::packed ? n * (n + 1) / 2 : lda * n;
  // The band formula subtracts the corner where the band runs past the matrix edge: n = 256 and k
  // = 32 give 256 * 33 - 528 = 7920 elements.
  const double touched = st == storage::band ? double(n) * double(k + 1) - double(k) * double(k + 1) / 2
                                             : double(n) * double(n + 1) / 2;
  point p;
  p.family = "standard";
  p.op = op;
  p.size = std::to_string(n);
  p.n = double(n);
  p.per_call = tarnbench::work{touched, 8.0 * (touched + 2.0 * double(n)), 2.0 * touched};
  p.headline = tarnbench::unit::bytes;
  const std::uint64_t seed = 80 + std::uint64_t(st);
  // Index of A(j, j). An upper band keeps its diagonal in row k of each column, a lower one in row
  // 0. Packed upper columns grow and end on the diagonal, lower ones shrink and begin with it: for
  // n = 3 the diagonals sit at 0, 2, 5 and at 0, 3, 5.
  auto diag_at = [=](std::size_t j) -> std::size_t {
    if (st == storage::full) return j + j * lda;
    if (st == storage::band) return (upper ? k : 0) + j * lda;
    return upper ? j + j * (j + 1) / 2 : j + (2 * n - j - 1) * j / 2;
  };
  auto make = [=](auto call) -> body {
    return [=](benchmark::State &state) {
      double *a = tarnbench::operand<double>(count, seed);
      for (std::size_t j = 0; j < n; ++j) a[diag_at(j)] = 2.0 * double(k + 1);
      const double *x0 = tarnbench::operand<double>(n, 3);
      tarnbench::buffer<double> x(n);
      for (auto _ : state) {
        // The solve overwrites x, so each call needs the right-hand side back. The copy is inside
        // the timed loop, and ours and the peers both pay for it.
        std::memcpy(x.data(), x0, n * sizeof(double));
        call(a, x.data());
        benchmark::ClobberMemory();
      }
    };
  };
  // Our kernels are told the triangle of op(A), which flips under transposition: an upper A
  // transposed is a lower system.
  const bool lower = trans ? upper : !upper;
  const std::ptrdiff_t ld = std::ptrdiff_t(lda);
  body ours;
  if (st == storage::full) {
    ours = make([=](const double *a, double *x) {
      // The two steps move down a row and across a column of op(A). A(i, j) lies at i + j * ld, so
      // they are 1 and ld, swapped for the transpose.
      fo::trsv<double>(lower, false, false, n, a, trans ? ld : 1, trans ? 1 : ld, x, 1);
    });
  } else if (st == storage::band) {
    ours = make([=](const double *a, double *x) {
      // The base moves to A(0, 0), from which A(i, j) lies at i + j * (ld - 1) in band storage.
      // The column step is therefore 32 for ld = 33, and A(1, 1) is 33 elements on.
      fo::tbsv<double>(lower, false, false, n, k, a + (upper ? k : 0), trans ? ld - 1 : 1, trans ? 1 : ld - 1,
                       x, 1);
    });
  } else {
    // Packed columns differ in length, so no fixed pair of steps reaches their elements; the
    // transposition goes in as a flag instead.
    ours =
        make([=](const double *a, double *x) { fo::tpsv<double>(lower, !trans, false, false, n, a, x, 1); });
  }
  // Peers get the original triangle and transposition with the column-major layout, not the mapped
  // triangle used for ours.
  const int pu = upper ? CblasUpper : CblasLower, pt = trans ? CblasTrans : CblasNoTrans, pd = CblasNonUnit;
  const int ni = int(n), ki = int(k), ldi = int(lda);
  tarnbench::add_all(p, ours, [&](const tarnbench::peer &peer) -> body {
    if (st == storage::full) {
      auto f = peer.get<void (*)(int, int, int, int, int, const double *, int, double *, int)>("cblas_dtrsv");
      if (!f) return body{};
      return make([=](const double *a, double *x) { f(CM, pu, pt, pd, ni, a, ldi, x, 1); });
    }
    if (st == storage::band) {
      auto f =
          peer.get<void (*)(int, int, int, int, int, int, const double *, int, double *, int)>("cblas_dtbsv");
      if (!f) return body{};
      return make([=](const double *a, double *x) { f(CM, pu, pt, pd, ni, ki, a, ldi, x, 1); });
    }
    auto f = peer.get<void (*)(int, int, int, int, int, const double *, double *, int)>("cblas_dtpsv");
    if (!f) return body{};
    return make([=](const double *a, double *x) { f(CM, pu, pt, pd, ni, a, x, 1); });
  });
}

}  // namespace

TARNBENCH_FAMILY(standard_free_order) {
  using ddot_t = double (*)(int, const double *, int, const double *, int);
  using sdot_t = float (*)(int, const float *, int, const float *, int);
  using d1_t = double (*)(int, const double *, int);
  using s1_t = float (*)(int, const float *, int);
  for (std::size_t n : {std::size_t(1000), std::size_t(10000000)}) {
    add_level1<double, ddot_t>(
        "std_ddot", "cblas_ddot", true,
        [](std::size_t m, const double *x, const double *y) { return fo::dot<double>(m, x, 1, y, 1); }, n);
    add_level1<float, sdot_t>(
        "std_sdot", "cblas_sdot", true,
        [](std::size_t m, const float *x, const float *y) { return fo::dot<float>(m, x, 1, y, 1); }, n);
    add_level1<double, d1_t>(
        "std_dasum", "cblas_dasum", false,
        [](std::size_t m, const double *x, const double *) { return fo::asum<double>(m, x, 1); }, n);
    add_level1<double, d1_t>(
        "std_dnrm2", "cblas_dnrm2", false,
        [](std::size_t m, const double *x, const double *) { return fo::nrm2<double>(m, x, 1); }, n);
    add_level1<float, s1_t>(
        "std_snrm2", "cblas_snrm2", false,
        [](std::size_t m, const float *x, const float *) { return fo::nrm2<float>(m, x, 1); }, n);
  }
  for (std::size_t n : {std::size_t(256), std::size_t(4096)}) {
    // The suffix gives the stored triangle, then the transposition: "ut" solves with the transpose
    // of an upper A, which is a lower system.
    const struct {
      const char *suffix;
      bool upper, trans;
    } cases[] = {{"un", true, false}, {"ln", false, false}, {"ut", true, true}, {"lt", false, true}};
    for (const auto &c : cases) {
      add_solve(std::string("std_dtrsv_") + c.suffix, storage::full, c.upper, c.trans, n);
      add_solve(std::string("std_dtpsv_") + c.suffix, storage::packed, c.upper, c.trans, n);
      add_solve(std::string("std_dtbsv_") + c.suffix, storage::band, c.upper, c.trans, n);
    }
  }
}
#endif
