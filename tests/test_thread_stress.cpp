// test_thread_stress.cpp: the raw kernels of levels 1 to 3 called from many threads at once on
// disjoint operands give the bits of a serial run of the same calls. Run under ThreadSanitizer
// in CI, it also shows that the kernels share no mutable state beyond what the library guards
// (the CPU-feature query, the per-thread packing buffers of level 3).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "testing.hpp"

namespace {

// One job: its own inputs, made once; run() copies them, calls kernels, and returns every real
// they wrote or returned.
struct job {
  const char *what;
  std::function<std::vector<double>()> run;
};

std::vector<double> random_reals(std::size_t n) {
  std::vector<double> v(n);
  for (auto &x : v) x = tarntest::uniform<double>();
  return v;
}
std::vector<float> random_floats(std::size_t n) {
  std::vector<float> v(n);
  for (auto &x : v) x = tarntest::uniform<float>();
  return v;
}
template <class R>
void append(std::vector<double> &out, const std::vector<R> &v) {
  for (R x : v) out.push_back(double(x));
}

// A mixed set: dot products, norms, axpy, scal, rot; gemv, symv, hemv, trsv, ger, syr2; gemm in
// all precisions, syrk, trmm and trsm, with sizes from a few elements to a few blocks.
std::vector<job> make_jobs(int copies) {
  std::vector<job> jobs;
  for (int c = 0; c < copies; ++c) {
    const std::size_t n = 50 + 37 * std::size_t(c);
    const auto x = random_reals(2 * n), y = random_reals(2 * n);
    const auto xf = random_floats(n), yf = random_floats(n);
    jobs.push_back({"level 1", [=] {
                      std::vector<double> out, a = x, b = y;
                      out.push_back(tarn_blas_raw_ddot(n, x.data(), 1, y.data(), 2));
                      out.push_back(tarn_blas_raw_dsdot(n, xf.data(), 1, yf.data() + (n - 1), -1));
                      out.push_back(tarn_blas_raw_sdot(n, xf.data(), 1, yf.data(), 1));
                      out.push_back(tarn_blas_raw_dznrm2(n, x.data(), 1));
                      out.push_back(double(tarn_blas_raw_idamax(n, x.data(), 1)));
                      tarn_cplx_z z;
                      tarn_blas_raw_zdotc(n, x.data(), 1, y.data(), 1, &z);
                      out.push_back(z.re);
                      out.push_back(z.im);
                      tarn_blas_raw_daxpy(n, 0.75, x.data(), 1, b.data(), 1);
                      const tarn_cplx_z s{0.5, -1.5};
                      tarn_blas_raw_zscal(n, &s, a.data(), 1);
                      tarn_blas_raw_drot(n / 2, a.data(), 2, b.data(), 1, 0.6, 0.8);
                      append(out, a);
                      append(out, b);
                      return out;
                    }});
    const std::size_t m = 20 + 13 * std::size_t(c);
    const auto A = random_reals(2 * m * m);
    jobs.push_back(
        {"level 2", [=] {
           std::vector<double> out, v = y, w = x, M = A, t = A;
           tarn_blas_raw_dgemv(CblasTrans, m, m, 1.5, A.data(), int(m), x.data(), 1, 0.5, v.data(), 1);
           tarn_blas_raw_dsymv(CblasLower, m, -1.0, A.data(), int(m), x.data(), 2, 1.0, v.data(), 1);
           const tarn_cplx_z al{1, 0.5}, be{0, 1};
           tarn_blas_raw_zhemv(CblasUpper, m, &al, A.data(), int(m), x.data(), 1, &be, w.data(), 1);
           for (std::size_t i = 0; i < m; ++i) t[i * m + i] = 4;  // a solvable triangle
           tarn_blas_raw_dtrsv(CblasUpper, CblasNoTrans, CblasNonUnit, m, t.data(), int(m), w.data(), 1);
           tarn_blas_raw_dger(m, m, 0.25, x.data(), 1, y.data(), 1, M.data(), int(m));
           tarn_blas_raw_dsyr2(CblasUpper, m, 0.5, x.data(), 1, y.data(), 1, M.data(), int(m));
           append(out, v);
           append(out, w);
           append(out, M);
           return out;
         }});
    const std::size_t k = 40 + 29 * std::size_t(c);
    const auto B = random_reals(2 * k * k), C = random_reals(2 * k * k);
    const auto Bf = random_floats(2 * k * k), Cf = random_floats(2 * k * k);
    jobs.push_back({"level 3", [=] {
                      std::vector<double> out, c1 = C, c2 = C, c3 = C, t = B;
                      std::vector<float> f1 = Cf, f2 = Cf;
                      tarn_blas_raw_dgemm(CblasNoTrans, CblasTrans, k, k, k, 1.0, B.data(), int(k), C.data(),
                                          int(k), 0.5, c1.data(), int(k));
                      const tarn_cplx_z al{0.5, 1}, be{1, 0};
                      tarn_blas_raw_zgemm(CblasConjTrans, CblasNoTrans, k, k, k, &al, B.data(), int(k),
                                          C.data(), int(k), &be, c2.data(), int(k));
                      tarn_blas_raw_sgemm(CblasNoTrans, CblasNoTrans, k, k, k, 1.0f, Bf.data(), int(k),
                                          Cf.data(), int(k), 0.0f, f1.data(), int(k));
                      const tarn_cplx_c cal{1, -1}, cbe{0, 0};
                      tarn_blas_raw_cgemm(CblasTrans, CblasNoTrans, k / 2, k / 2, k, &cal, Bf.data(),
                                          int(k / 2), Cf.data(), int(k / 2), &cbe, f2.data(), int(k / 2));
                      tarn_blas_raw_dsyrk(CblasUpper, CblasNoTrans, k, k, 1.0, B.data(), int(k), 1.0,
                                          c3.data(), int(k));
                      for (std::size_t i = 0; i < k; ++i) t[i * k + i] = 2 + double(i % 3);
                      tarn_blas_raw_dtrmm(CblasLeft, CblasLower, CblasNoTrans, CblasNonUnit, k, k, 0.5,
                                          t.data(), int(k), c1.data(), int(k));
                      tarn_blas_raw_dtrsm(CblasRight, CblasUpper, CblasTrans, CblasNonUnit, k, k, 2.0,
                                          t.data(), int(k), c3.data(), int(k));
                      append(out, c1);
                      append(out, c2);
                      append(out, c3);
                      append(out, f1);
                      append(out, f2);
                      return out;
                    }});
  }
  return jobs;
}

bool same_bits(const std::vector<double> &a, const std::vector<double> &b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

TEST(ThreadStress, ManyThreadsGiveTheSerialBits) {
  const std::vector<job> jobs = make_jobs(6);
  std::vector<std::vector<double>> serial;
  for (const job &j : jobs) serial.push_back(j.run());

  // Every thread runs every job (each call on its own copies), starting at a different one, so
  // that different kernels overlap; twice, so that the level-3 buffers are reused.
  constexpr int threads = 8, rounds = 3;
  std::vector<int> mismatches(threads, 0);
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      for (int r = 0; r < rounds; ++r) {
        for (std::size_t i = 0; i < jobs.size(); ++i) {
          const std::size_t which = (i + std::size_t(t) * 5) % jobs.size();
          if (!same_bits(jobs[which].run(), serial[which])) ++mismatches[std::size_t(t)];
        }
      }
    });
  }
  for (auto &th : pool) th.join();
  for (int t = 0; t < threads; ++t) EXPECT_EQ(mismatches[std::size_t(t)], 0) << "thread " << t;
}

}  // namespace
