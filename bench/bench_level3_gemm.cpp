// bench_level3_gemm.cpp: gemm in the four precisions, ours beside the peers' cblas_?gemm
// (row-major, no transposition): square orders 64 .. 2048 and the two tall-skinny shapes
// (m = n = 2048, k = 64: a rank-64 update; m = 64, n = k = 2048: a short, deep product).
#include <cstddef>
#include <string>

#include "harness.hpp"
#include "tarnblas.h"

namespace {

using tarnbench::body;
using tarnbench::point;

// One product size: A is m x k, B is k x n and C is m x n. The label ends up in the benchmark name
// and, with the op, keys the recorded point, so it must be unique within kShapes; add() records a
// repeated op and size only once.
struct shape {
  std::size_t m, n, k;
  std::string label;
  double x;  // plot axis
};

// The last two rows have no single order to plot, so their x is 0 and they are told apart by label
// alone.
const shape kShapes[] = {
    {64, 64, 64, "64", 64},
    {128, 128, 128, "128", 128},
    {256, 256, 256, "256", 256},
    {512, 512, 512, "512", 512},
    {1024, 1024, 1024, "1024", 1024},
    {1536, 1536, 1536, "1536", 1536},
    {2048, 2048, 2048, "2048", 2048},
    {2048, 2048, 64, "2048x2048x64", 0},
    {64, 2048, 2048, "64x2048x2048", 0},
};

point at(const std::string &op, const shape &s, bool complex_data, std::size_t real_bytes) {
  point p;
  // TARNBENCH_FAMILIES is matched against this string, so "level3" selects these cases, not the
  // registration name level3_gemm.
  p.family = "level3";
  p.op = op;
  p.size = s.label;
  p.n = s.x;
  const double m = double(s.m), n = double(s.n), k = double(s.k);
  const double w = complex_data ? 2 : 1;
  p.per_call.items = m * n;
  // A and B are counted as read once, C as read and written. For dgemm at order 64 that is (4096 +
  // 4096 + 2 * 4096) * 8 = 131072 bytes.
  p.per_call.bytes = (m * k + k * n + 2 * m * n) * w * double(real_bytes);
  // One multiply-add per (i, j, l) triple: 2 flops real, 8 complex. Order 64 real gives 2 * 64^3 =
  // 524288.
  p.per_call.flops = (complex_data ? 8 : 2) * m * n * k;
  p.headline = tarnbench::unit::flops;
  return p;
}

// Real precisions: alpha = 1, beta = 1 (C accumulates; the values stay bounded in a timing run).
template <class R>
void real_gemm(const char *op, void (*ours)(CBLAS_TRANSPOSE, CBLAS_TRANSPOSE, size_t, size_t, size_t, R,
                                            const R *, int, const R *, int, R, R *, int)) {
  using peer_fn = void (*)(int, int, int, int, int, int, R, const R *, int, const R *, int, R, R *, int);
  const std::string cblas = std::string("cblas_") + op;
  for (const shape &s : kShapes) {
    // Operands are fetched when the case runs, not at registration, because the shared cache may
    // be cleared before each case and would leave captured pointers dangling. The distinct seeds
    // keep A, B and C separate arrays when their counts are equal, as in the square shapes.
    auto operands = [s](benchmark::State &state, auto call) {
      const R *a = tarnbench::operand<R>(s.m * s.k, 1);
      const R *b = tarnbench::operand<R>(s.k * s.n, 2);
      R *c = tarnbench::operand<R>(s.m * s.n, 3);
      for (auto _ : state) {
        call(a, b, c);
        benchmark::ClobberMemory();
      }
    };
    body mine = [s, ours, operands](benchmark::State &state) {
      operands(state, [&](const R *a, const R *b, R *c) {
        // Row-major leading dimensions are row lengths: k for A, n for B and C. For 2048x2048x64,
        // lda is 64 and ldb and ldc are 2048.
        ours(CblasNoTrans, CblasNoTrans, s.m, s.n, s.k, R(1), a, int(s.k), b, int(s.n), R(1), c, int(s.n));
      });
    };
    tarnbench::add_all(at(op, s, false, sizeof(R)), mine, [&](const tarnbench::peer &p) -> body {
      peer_fn f = p.get<peer_fn>(cblas.c_str());
      // An empty body makes add() skip this peer, so a library without the symbol gets no case.
      if (!f) return body{};
      // Captures by value, since the body runs long after this loop and its locals are gone.
      return [s, f, operands](benchmark::State &state) {
        operands(state, [&](const R *a, const R *b, R *c) {
          f(tarnbench::RowMajor, CblasNoTrans, CblasNoTrans, int(s.m), int(s.n), int(s.k), R(1), a, int(s.k),
            b, int(s.n), R(1), c, int(s.n));
        });
      };
    });
  }
}

// Complex precisions: alpha = (1, 0), beta = (1, 0), scalars by pointer as in CBLAS.
template <class R, class S>
void complex_gemm(const char *op,
                  void (*ours)(CBLAS_TRANSPOSE, CBLAS_TRANSPOSE, size_t, size_t, size_t, const S *, const R *,
                               int, const R *, int, const S *, R *, int)) {
  using peer_fn = void (*)(int, int, int, int, int, int, const void *, const void *, int, const void *, int,
                           const void *, void *, int);
  const std::string cblas = std::string("cblas_") + op;
  for (const shape &s : kShapes) {
    auto operands = [s](benchmark::State &state, auto call) {
      // Counts are in reals, two per complex element, while the leading dimensions below stay in
      // complex elements.
      const R *a = tarnbench::operand<R>(2 * s.m * s.k, 1);
      const R *b = tarnbench::operand<R>(2 * s.k * s.n, 2);
      R *c = tarnbench::operand<R>(2 * s.m * s.n, 3);
      for (auto _ : state) {
        call(a, b, c);
        benchmark::ClobberMemory();
      }
    };
    body mine = [s, ours, operands](benchmark::State &state) {
      operands(state, [&](const R *a, const R *b, R *c) {
        const S one{1, 0};
        ours(CblasNoTrans, CblasNoTrans, s.m, s.n, s.k, &one, a, int(s.k), b, int(s.n), &one, c, int(s.n));
      });
    };
    tarnbench::add_all(at(op, s, true, sizeof(R)), mine, [&](const tarnbench::peer &p) -> body {
      peer_fn f = p.get<peer_fn>(cblas.c_str());
      if (!f) return body{};
      return [s, f, operands](benchmark::State &state) {
        operands(state, [&](const R *a, const R *b, R *c) {
          const S one{1, 0};
          f(tarnbench::RowMajor, CblasNoTrans, CblasNoTrans, int(s.m), int(s.n), int(s.k), &one, a, int(s.k),
            b, int(s.n), &one, c, int(s.n));
        });
      };
    });
  }
}

}  // namespace

// Four precisions over nine shapes: up to 36 cases for each library.
TARNBENCH_FAMILY(level3_gemm) {
  real_gemm<float>("sgemm", tarn_blas_raw_sgemm);
  real_gemm<double>("dgemm", tarn_blas_raw_dgemm);
  complex_gemm<float, tarn_cplx_c>("cgemm", tarn_blas_raw_cgemm);
  complex_gemm<double, tarn_cplx_z>("zgemm", tarn_blas_raw_zgemm);
}
