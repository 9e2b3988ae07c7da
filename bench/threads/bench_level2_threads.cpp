// bench_level2_threads.cpp: large level-2 calls on several threads through our libblas.so.3
// (loaded as standard_library.hpp says) beside the peers set to the same thread count, in one
// process: dgemv without and with transposition, dger and dsymv (upper), column-major, unit
// increments, beta = 1, on n x n matrices from 2 to 512 MiB. Cases are named
// "<op>_t<threads>/<library>/<n>", the counts as in bench_level3_threads.cpp.
#include <string>

#include "harness.hpp"
#include "standard_library.hpp"
#include "tarnblas.h"
#include "threads/thread_counts.hpp"

namespace {

using tarnbench::body;
using tarnbench::peer;
using tarnbench::peer_threads;
using tarnbench::point;
using tarnbench::standard;

constexpr int ColMajor = 102;

using gemv_fn = void (*)(int, int, int, int, double, const double *, int, const double *, int, double,
                         double *, int);
using ger_fn = void (*)(int, int, int, double, const double *, int, const double *, int, double *, int);
using symv_fn = void (*)(int, int, int, double, const double *, int, const double *, int, double, double *,
                         int);

point at(const std::string &op, std::size_t n, double bytes) {
  point p;
  p.family = "level2_threads";
  p.op = op;
  p.size = std::to_string(n);
  p.n = double(n);
  p.per_call.items = double(n) * double(n);
  p.per_call.bytes = bytes;
  p.per_call.flops = 2.0 * double(n) * double(n);
  p.headline = tarnbench::unit::bytes;
  return p;
}

// Every call of one case on the same operands: A (n x n), x and y (n).
template <class Call>
body on_operands(std::size_t n, Call call) {
  return [=](benchmark::State &state) {
    double *a = tarnbench::operand<double>(n * n, 1);
    const double *x = tarnbench::operand<double>(n, 2);
    double *y = tarnbench::operand<double>(n, 3);
    for (auto _ : state) {
      call(a, x, y);
      benchmark::ClobberMemory();
    }
  };
}

// One operation at one size and count: ours through our libblas.so.3 with the calling thread's
// own count, each peer with its process-wide count set around the call.
template <class Fn, class Invoke>
void add_case(const std::string &op, const char *cblas, std::size_t n, int threads, double bytes,
              const Invoke &invoke) {
  const Fn ours = standard<Fn>(cblas);
  tarnbench::add_all(at(op + "_t" + std::to_string(threads), n, bytes),
                     ours ? on_operands(n,
                                        [=](double *a, const double *x, double *y) {
                                          const tarnbench::standard_threads count(threads);
                                          invoke(ours, a, x, y);
                                        })
                          : body{},
                     [&](const peer &p) -> body {
                       const Fn f = p.get<Fn>(cblas);
                       if (!f) return body{};
                       return on_operands(n, [=, &p](double *a, const double *x, double *y) {
                         peer_threads(p, threads);
                         invoke(f, a, x, y);
                         peer_threads(p, 1);
                       });
                     });
}

void level2_cases(std::size_t n, int threads) {
  const int ni = int(n);
  const double mat = double(n) * double(n) * 8;
  add_case<gemv_fn>("dgemv_n", "cblas_dgemv", n, threads, mat,
                    [ni](gemv_fn f, double *a, const double *x, double *y) {
                      f(ColMajor, CblasNoTrans, ni, ni, 1.0, a, ni, x, 1, 1.0, y, 1);
                    });
  add_case<gemv_fn>("dgemv_t", "cblas_dgemv", n, threads, mat,
                    [ni](gemv_fn f, double *a, const double *x, double *y) {
                      f(ColMajor, CblasTrans, ni, ni, 1.0, a, ni, x, 1, 1.0, y, 1);
                    });
  // A is read and written.
  add_case<ger_fn>("dger", "cblas_dger", n, threads, 2 * mat,
                   [ni](ger_fn f, double *a, const double *x, double *y) {
                     f(ColMajor, ni, ni, 1e-3, x, 1, y, 1, a, ni);
                   });
  // One triangle is read.
  add_case<symv_fn>("dsymv", "cblas_dsymv", n, threads, mat / 2,
                    [ni](symv_fn f, double *a, const double *x, double *y) {
                      f(ColMajor, CblasUpper, ni, 1.0, a, ni, x, 1, 1.0, y, 1);
                    });
}

}  // namespace

TARNBENCH_FAMILY(level2_threads) {
  for (int t : tarnbench::thread_counts())
    for (std::size_t n : {512, 724, 1024, 1448, 2048, 4096, 8192}) level2_cases(n, t);
}
