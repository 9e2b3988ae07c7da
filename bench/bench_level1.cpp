// bench_level1.cpp: every level-1 vector kernel (dot products, norms, absolute sums, index of the
// largest magnitude, swap, copy, axpy, scaling, rotations) at an in-cache and an out-of-cache
// length, ours beside the peers' cblas_ functions, plus the limit cases they are measured against.
#include <cstddef>
#include <string>

#include "harness.hpp"
#include "tarnblas.h"

namespace {

using tarnbench::body;
using tarnbench::point;
using tarnbench::span;

// 1000 elements stay in L1/L2; 10^7 elements (40 MB even in single precision) exceed the last
// level cache, so they measure the memory path.
struct shape {
  std::size_t n;
  int inc;
  std::string label;
};
const shape in_cache{1000, 1, "1000"};
const shape out_of_cache{10000000, 1, "10000000"};
const shape strided{1000, 2, "1000_inc2"};  // one strided case per family, in cache

// Bytes and flops per element; the precision's sum limit for fixed-order sums.
struct per_element {
  double bytes;
  double flops;
  const char *sum_limit;  // "ssum_seq", "dsum_seq" or ""
};

point at(const char *op, const shape &s, const per_element &e) {
  point p;
  p.family = "level1";
  p.op = op;
  p.size = s.label;
  p.n = static_cast<double>(s.n);
  const double n = static_cast<double>(s.n);
  p.per_call = tarnbench::work{n, e.bytes * n, e.flops * n};
  p.headline = tarnbench::unit::items;
  p.sum_limit = e.sum_limit;
  p.bw_limit = "read";
  return p;
}

// An operation on two vectors X and Y (width 2 for complex). `call(fn, n, x, incx, y, incy)`
// invokes ours or a peer's function with the operation's other arguments.
template <class R, class Fn, class Call>
void two_vectors(const char *op, const char *peer_name, Fn ours, int width, const per_element &e,
                 bool with_stride, Call call) {
  for (const shape *s : {&in_cache, &out_of_cache, &strided}) {
    if (s == &strided && !with_stride) continue;
    const shape sh = *s;
    auto make = [sh, width, call](auto fn) -> body {
      return [sh, width, call, fn](benchmark::State &state) {
        R *x = tarnbench::operand<R>(span(sh.n, sh.inc, width), 1);
        R *y = tarnbench::operand<R>(span(sh.n, sh.inc, width), 2);
        for (auto _ : state) {
          call(fn, sh.n, x, sh.inc, y, sh.inc);
          benchmark::ClobberMemory();
        }
      };
    };
    tarnbench::add_all_same_shape(at(op, sh, e), ours, peer_name, make);
  }
}

// An operation on one vector X: `call(fn, n, x, incx)`.
template <class R, class Fn, class Call>
void one_vector(const char *op, const char *peer_name, Fn ours, int width, const per_element &e,
                bool with_stride, Call call) {
  for (const shape *s : {&in_cache, &out_of_cache, &strided}) {
    if (s == &strided && !with_stride) continue;
    const shape sh = *s;
    auto make = [sh, width, call](auto fn) -> body {
      return [sh, width, call, fn](benchmark::State &state) {
        R *x = tarnbench::operand<R>(span(sh.n, sh.inc, width), 3);
        for (auto _ : state) {
          call(fn, sh.n, x, sh.inc);
          benchmark::ClobberMemory();
        }
      };
    };
    tarnbench::add_all_same_shape(at(op, sh, e), ours, peer_name, make);
  }
}

// Calls that return a value; the value must not be optimised away.
const auto returns = [](auto fn, auto... args) { benchmark::DoNotOptimize(fn(args...)); };
// Calls that only write their operands.
const auto writes = [](auto fn, auto... args) { fn(args...); };

// Scalars that keep the operands' magnitudes steady over millions of calls (no overflow, no
// subnormals): scal multiplies by -1 or i (not 1, which a library may skip), rot and rotm rotate.
const tarn_cplx_c c_i{0.0f, 1.0f};
const tarn_cplx_z z_i{0.0, 1.0};
const tarn_cplx_c c_small{1e-3f, -1e-3f};
const tarn_cplx_z z_small{1e-3, -1e-3};
const float s_rotm[5] = {-1.0f, 0.6f, -0.8f, 0.8f, 0.6f};
const double d_rotm[5] = {-1.0, 0.6, -0.8, 0.8, 0.6};

}  // namespace

TARNBENCH_FAMILY(level1) {
  const per_element
      // dot products: read X and Y, one multiply and one add (complex: 4 and 4) per element
      sdot{8, 2, "ssum_seq"},
      ddot{16, 2, "dsum_seq"}, dsdot{8, 2, "dsum_seq"}, cdot{16, 8, "ssum_seq"}, zdot{32, 8, "dsum_seq"},
      // norms (a square and an add per real) and absolute sums (an add per real)
      snrm2{4, 2, "ssum_seq"}, dnrm2{8, 2, "dsum_seq"}, scnrm2{8, 4, "ssum_seq"}, dznrm2{16, 4, "dsum_seq"},
      sasum{4, 1, "ssum_seq"}, dasum{8, 1, "dsum_seq"}, scasum{8, 2, "ssum_seq"}, dzasum{16, 2, "dsum_seq"},
      // index of the largest magnitude: read X, compare
      isamax{4, 0, ""}, idamax{8, 0, ""}, icamax{8, 0, ""}, izamax{16, 0, ""},
      // swap: read and write both; copy: read X, write Y; axpy: read X and Y, write Y
      sswap{16, 0, ""}, dswap{32, 0, ""}, cswap{32, 0, ""}, zswap{64, 0, ""}, scopy{8, 0, ""},
      dcopy{16, 0, ""}, ccopy{16, 0, ""}, zcopy{32, 0, ""}, saxpy{12, 2, ""}, daxpy{24, 2, ""},
      caxpy{24, 8, ""}, zaxpy{48, 8, ""},
      // scaling: read and write X
      sscal{8, 1, ""}, dscal{16, 1, ""}, cscal{16, 6, ""}, zscal{32, 6, ""}, csscal{16, 2, ""},
      zdscal{32, 2, ""},
      // rotations: read and write both, 4 multiplies and 2 adds per pair
      srot{16, 6, ""}, drot{32, 6, ""};

  // Dot products.
  two_vectors<float>("sdot", "cblas_sdot", tarn_blas_raw_sdot, 1, sdot, false, returns);
  two_vectors<double>("ddot", "cblas_ddot", tarn_blas_raw_ddot, 1, ddot, true, returns);
  two_vectors<float>("dsdot", "cblas_dsdot", tarn_blas_raw_dsdot, 1, dsdot, false, returns);
  two_vectors<float>("sdsdot", "cblas_sdsdot", tarn_blas_raw_sdsdot, 1, dsdot, false,
                     [](auto fn, std::size_t n, float *x, int incx, float *y, int incy) {
                       benchmark::DoNotOptimize(fn(n, 0.5f, x, incx, y, incy));
                     });
  const auto cdot_call = [](auto fn, std::size_t n, float *x, int incx, float *y, int incy) {
    tarn_cplx_c result;
    fn(n, x, incx, y, incy, &result);
    benchmark::DoNotOptimize(result);
  };
  const auto zdot_call = [](auto fn, std::size_t n, double *x, int incx, double *y, int incy) {
    tarn_cplx_z result;
    fn(n, x, incx, y, incy, &result);
    benchmark::DoNotOptimize(result);
  };
  two_vectors<float>("cdotu", "cblas_cdotu_sub", tarn_blas_raw_cdotu, 2, cdot, false, cdot_call);
  two_vectors<float>("cdotc", "cblas_cdotc_sub", tarn_blas_raw_cdotc, 2, cdot, false, cdot_call);
  two_vectors<double>("zdotu", "cblas_zdotu_sub", tarn_blas_raw_zdotu, 2, zdot, false, zdot_call);
  two_vectors<double>("zdotc", "cblas_zdotc_sub", tarn_blas_raw_zdotc, 2, zdot, false, zdot_call);

  // Norms and absolute sums.
  one_vector<float>("snrm2", "cblas_snrm2", tarn_blas_raw_snrm2, 1, snrm2, false, returns);
  one_vector<double>("dnrm2", "cblas_dnrm2", tarn_blas_raw_dnrm2, 1, dnrm2, true, returns);
  one_vector<float>("scnrm2", "cblas_scnrm2", tarn_blas_raw_scnrm2, 2, scnrm2, false, returns);
  one_vector<double>("dznrm2", "cblas_dznrm2", tarn_blas_raw_dznrm2, 2, dznrm2, false, returns);
  one_vector<float>("sasum", "cblas_sasum", tarn_blas_raw_sasum, 1, sasum, false, returns);
  one_vector<double>("dasum", "cblas_dasum", tarn_blas_raw_dasum, 1, dasum, true, returns);
  one_vector<float>("scasum", "cblas_scasum", tarn_blas_raw_scasum, 2, scasum, false, returns);
  one_vector<double>("dzasum", "cblas_dzasum", tarn_blas_raw_dzasum, 2, dzasum, false, returns);

  // Index of the largest magnitude.
  one_vector<float>("isamax", "cblas_isamax", tarn_blas_raw_isamax, 1, isamax, false, returns);
  one_vector<double>("idamax", "cblas_idamax", tarn_blas_raw_idamax, 1, idamax, true, returns);
  one_vector<float>("icamax", "cblas_icamax", tarn_blas_raw_icamax, 2, icamax, false, returns);
  one_vector<double>("izamax", "cblas_izamax", tarn_blas_raw_izamax, 2, izamax, false, returns);

  // Swap, copy, axpy.
  two_vectors<float>("sswap", "cblas_sswap", tarn_blas_raw_sswap, 1, sswap, false, writes);
  two_vectors<double>("dswap", "cblas_dswap", tarn_blas_raw_dswap, 1, dswap, true, writes);
  two_vectors<float>("cswap", "cblas_cswap", tarn_blas_raw_cswap, 2, cswap, false, writes);
  two_vectors<double>("zswap", "cblas_zswap", tarn_blas_raw_zswap, 2, zswap, false, writes);
  two_vectors<float>("scopy", "cblas_scopy", tarn_blas_raw_scopy, 1, scopy, false, writes);
  two_vectors<double>("dcopy", "cblas_dcopy", tarn_blas_raw_dcopy, 1, dcopy, true, writes);
  two_vectors<float>("ccopy", "cblas_ccopy", tarn_blas_raw_ccopy, 2, ccopy, false, writes);
  two_vectors<double>("zcopy", "cblas_zcopy", tarn_blas_raw_zcopy, 2, zcopy, false, writes);
  two_vectors<float>(
      "saxpy", "cblas_saxpy", tarn_blas_raw_saxpy, 1, saxpy, false,
      [](auto fn, std::size_t n, float *x, int incx, float *y, int incy) { fn(n, 1e-3f, x, incx, y, incy); });
  two_vectors<double>("daxpy", "cblas_daxpy", tarn_blas_raw_daxpy, 1, daxpy, true,
                      [](auto fn, std::size_t n, double *x, int incx, double *y, int incy) {
                        fn(n, 1e-3, x, incx, y, incy);
                      });
  two_vectors<float>("caxpy", "cblas_caxpy", tarn_blas_raw_caxpy, 2, caxpy, false,
                     [](auto fn, std::size_t n, float *x, int incx, float *y, int incy) {
                       fn(n, &c_small, x, incx, y, incy);
                     });
  two_vectors<double>("zaxpy", "cblas_zaxpy", tarn_blas_raw_zaxpy, 2, zaxpy, false,
                      [](auto fn, std::size_t n, double *x, int incx, double *y, int incy) {
                        fn(n, &z_small, x, incx, y, incy);
                      });

  // Scaling.
  one_vector<float>("sscal", "cblas_sscal", tarn_blas_raw_sscal, 1, sscal, false,
                    [](auto fn, std::size_t n, float *x, int incx) { fn(n, -1.0f, x, incx); });
  one_vector<double>("dscal", "cblas_dscal", tarn_blas_raw_dscal, 1, dscal, true,
                     [](auto fn, std::size_t n, double *x, int incx) { fn(n, -1.0, x, incx); });
  one_vector<float>("cscal", "cblas_cscal", tarn_blas_raw_cscal, 2, cscal, false,
                    [](auto fn, std::size_t n, float *x, int incx) { fn(n, &c_i, x, incx); });
  one_vector<double>("zscal", "cblas_zscal", tarn_blas_raw_zscal, 2, zscal, false,
                     [](auto fn, std::size_t n, double *x, int incx) { fn(n, &z_i, x, incx); });
  one_vector<float>("csscal", "cblas_csscal", tarn_blas_raw_csscal, 2, csscal, false,
                    [](auto fn, std::size_t n, float *x, int incx) { fn(n, -1.0f, x, incx); });
  one_vector<double>("zdscal", "cblas_zdscal", tarn_blas_raw_zdscal, 2, zdscal, false,
                     [](auto fn, std::size_t n, double *x, int incx) { fn(n, -1.0, x, incx); });

  // Plane rotations (c = 0.6, s = 0.8) and modified rotations (full H, flag -1, the same rotation).
  two_vectors<float>("srot", "cblas_srot", tarn_blas_raw_srot, 1, srot, false,
                     [](auto fn, std::size_t n, float *x, int incx, float *y, int incy) {
                       fn(n, x, incx, y, incy, 0.6f, 0.8f);
                     });
  two_vectors<double>("drot", "cblas_drot", tarn_blas_raw_drot, 1, drot, true,
                      [](auto fn, std::size_t n, double *x, int incx, double *y, int incy) {
                        fn(n, x, incx, y, incy, 0.6, 0.8);
                      });
  two_vectors<float>("srotm", "cblas_srotm", tarn_blas_raw_srotm, 1, srot, false,
                     [](auto fn, std::size_t n, float *x, int incx, float *y, int incy) {
                       fn(n, x, incx, y, incy, s_rotm);
                     });
  two_vectors<double>("drotm", "cblas_drotm", tarn_blas_raw_drotm, 1, drot, true,
                      [](auto fn, std::size_t n, double *x, int incx, double *y, int incy) {
                        fn(n, x, incx, y, incy, d_rotm);
                      });

  // The limits at the same lengths: one add latency per element, and (out of cache) the memory
  // read bandwidth.
  for (const shape *s : {&in_cache, &out_of_cache}) {
    tarnbench::add_sequential_sum_limit("level1", 's', s->label, s->n);
    tarnbench::add_sequential_sum_limit("level1", 'd', s->label, s->n);
  }
  tarnbench::add_read_limit("level1", "read", out_of_cache.label, double(out_of_cache.n),
                            out_of_cache.n * sizeof(double));
}
