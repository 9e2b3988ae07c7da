// test_level1_errors.cpp: the error contract of the level-1 view-level functions. Every
// two-vector function (dot products, swap, copy, axpy, rot, rotm) reports a size mismatch once
// through the program's own tarn_error ("invalid length", 19, "blas/blas", its own line),
// returns 19 and leaves both vectors and the result untouched; the functions without checks
// never report.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "level1_support.hpp"

namespace {

using l1t::cx;
using l1t::vec;
using C = cx<float>;
using Z = cx<double>;

// One checking function, called on views of the given sizes; it reports whether anything
// besides the two vectors (the result of a dot product) was written.
struct checked {
  std::string name;
  std::function<int(std::size_t nx, std::size_t ny, bool *operands_untouched, bool *result_untouched)> call;
};

// Builds the vectors (guarded, random, increments 1 and 2), runs f on their views and compares
// every real of both buffers afterwards.
template <class T, class V, class F>
checked two_vectors(const char *name, F f) {
  return {name, [f](std::size_t nx, std::size_t ny, bool *operands_untouched, bool *result_untouched) {
            vec<T> x(nx, 1), y(ny, 2);
            x.fill_random();
            y.fill_random();
            const auto xb = x.raw(), yb = y.raw();
            const V X{nx, 1, x.ours()}, Y{ny, 2, y.ours()};
            const int code = f(&X, &Y, result_untouched);
            *operands_untouched = l1t::same_raw(xb, x.raw()) && l1t::same_raw(yb, y.raw()) &&
                                  x.guards_intact() && y.guards_intact();
            return code;
          }};
}

// A dot product whose result must stay as it was on failure.
template <class T, class V, class Out, class F>
checked dot(const char *name, F f) {
  return two_vectors<T, V>(name, [f](const V *X, const V *Y, bool *result_untouched) {
    Out r;
    std::memset(&r, 0x5a, sizeof r);
    Out before = r;
    const int code = f(X, Y, &r);
    *result_untouched = std::memcmp(&r, &before, sizeof r) == 0;
    return code;
  });
}
template <class T, class V, class F>
checked update(const char *name, F f) {
  return two_vectors<T, V>(name, [f](const V *X, const V *Y, bool *result_untouched) {
    *result_untouched = true;
    return f(X, Y);
  });
}

std::vector<checked> all_checked() {
  const tarn_cplx_c ca{0.5f, -1};
  const tarn_cplx_z za{0.5, -1};
  const float P[5] = {-1, 0.5f, 2, -2, 0.25f};
  const double Pd[5] = {-1, 0.5, 2, -2, 0.25};
  using s = tarn_vec_s;
  using d = tarn_vec_d;
  using c = tarn_vec_c;
  using z = tarn_vec_z;
  return {
      dot<float, s, float>("sdsdot",
                           [](const s *X, const s *Y, float *r) { return tarn_blas_sdsdot(2, X, Y, r); }),
      dot<float, s, double>("dsdot", tarn_blas_dsdot),
      dot<float, s, float>("sdot", tarn_blas_sdot),
      dot<double, d, double>("ddot", tarn_blas_ddot),
      dot<C, c, tarn_cplx_c>("cdotu", tarn_blas_cdotu),
      dot<C, c, tarn_cplx_c>("cdotc", tarn_blas_cdotc),
      dot<Z, z, tarn_cplx_z>("zdotu", tarn_blas_zdotu),
      dot<Z, z, tarn_cplx_z>("zdotc", tarn_blas_zdotc),
      update<float, s>("sswap", tarn_blas_sswap),
      update<double, d>("dswap", tarn_blas_dswap),
      update<C, c>("cswap", tarn_blas_cswap),
      update<Z, z>("zswap", tarn_blas_zswap),
      update<float, s>("scopy", tarn_blas_scopy),
      update<double, d>("dcopy", tarn_blas_dcopy),
      update<C, c>("ccopy", tarn_blas_ccopy),
      update<Z, z>("zcopy", tarn_blas_zcopy),
      update<float, s>("saxpy", [](const s *X, const s *Y) { return tarn_blas_saxpy(2, X, Y); }),
      update<double, d>("daxpy", [](const d *X, const d *Y) { return tarn_blas_daxpy(2, X, Y); }),
      update<C, c>("caxpy", [ca](const c *X, const c *Y) { return tarn_blas_caxpy(&ca, X, Y); }),
      update<Z, z>("zaxpy", [za](const z *X, const z *Y) { return tarn_blas_zaxpy(&za, X, Y); }),
      // The rotations compare the sizes first like every other function: a failing call
      // rotates nothing.
      update<float, s>("srot", [](const s *X, const s *Y) { return tarn_blas_srot(X, Y, 0.6f, 0.8f); }),
      update<double, d>("drot", [](const d *X, const d *Y) { return tarn_blas_drot(X, Y, 0.6, 0.8); }),
      update<float, s>("srotm", [P](const s *X, const s *Y) { return tarn_blas_srotm(X, Y, P); }),
      update<double, d>("drotm", [Pd](const d *X, const d *Y) { return tarn_blas_drotm(X, Y, Pd); }),
  };
}

TEST(Level1Errors, SizeMismatchReportsOnceAndTouchesNothing) {
  const auto functions = all_checked();
  EXPECT_EQ(functions.size(), 24u);
  std::set<int> lines;
  for (const auto &f : functions) {
    SCOPED_TRACE(f.name);
    int line = -1;
    for (auto sizes : {std::pair<std::size_t, std::size_t>{3, 4}, {5, 3}, {0, 1}, {1, 0}}) {
      SCOPED_TRACE(testing::Message() << "sizes " << sizes.first << " and " << sizes.second);
      tarntest::clear_reports();
      bool operands_untouched = false, result_untouched = false;
      EXPECT_EQ(f.call(sizes.first, sizes.second, &operands_untouched, &result_untouched), TARN_ERR_LENGTH);
      EXPECT_TRUE(operands_untouched);
      EXPECT_TRUE(result_untouched);
      const auto &got = tarntest::reports();
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].reason, "invalid length");
      EXPECT_EQ(got[0].file, "blas/blas");
      EXPECT_EQ(got[0].code, TARN_ERR_LENGTH);
      EXPECT_GT(got[0].line, 0);
      // One check per function: the same line whichever size is larger.
      if (line < 0) line = got[0].line;
      EXPECT_EQ(got[0].line, line);
    }
    lines.insert(line);
  }
  // Each function's check sits on its own line.
  EXPECT_EQ(lines.size(), functions.size());
}

TEST(Level1Errors, EqualSizesReportNothing) {
  for (const auto &f : all_checked()) {
    SCOPED_TRACE(f.name);
    for (std::size_t n : {0, 1, 6}) {
      tarntest::clear_reports();
      bool operands_untouched, result_untouched;
      EXPECT_EQ(f.call(n, n, &operands_untouched, &result_untouched), TARN_OK);
      EXPECT_TRUE(tarntest::reports().empty());
    }
  }
}

TEST(Level1Errors, FunctionsWithoutChecksNeverReport) {
  tarntest::clear_reports();
  float x[4] = {1, -2, 3, -4};
  double xd[4] = {1, -2, 3, -4};
  const tarn_vec_s s{2, 2, x};
  const tarn_vec_d d{2, 2, xd};
  const tarn_vec_c c{2, 1, x};
  const tarn_vec_z z{2, 1, xd};
  EXPECT_NEAR(tarn_blas_snrm2(&s), std::sqrt(10.0f), 1e-6f);
  EXPECT_EQ(tarn_blas_dasum(&d), 4.0);
  EXPECT_EQ(tarn_blas_icamax(&c), 1u);
  EXPECT_EQ(tarn_blas_dzasum(&z), 10.0);
  tarn_blas_sscal(2, &s);
  EXPECT_EQ(x[2], 6.0f);
  const tarn_cplx_z two{2, 0};
  tarn_blas_zscal(&two, &z);
  EXPECT_EQ(xd[3], -8.0);
  float a = 3, b = 4, cs, sn, d1 = 1, d2 = 1, b1 = 1, P[5];
  EXPECT_EQ(tarn_blas_srotg(&a, &b, &cs, &sn), 0);
  EXPECT_EQ(tarn_blas_srotmg(&d1, &d2, &b1, 1, P), 0);
  EXPECT_TRUE(tarntest::reports().empty());
}

}  // namespace
