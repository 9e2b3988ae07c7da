// test_level1_norms.cpp: Euclidean norms, sums of magnitudes and the index of the largest
// magnitude in the four precisions, raw and view-level: overflow safety, infinities and NaN,
// ties, the complex magnitude |re| + |im|, and random vectors against the definition
// (bitwise) and the reference BLAS (within bounds).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "level1_support.hpp"

namespace {

using l1t::cx;
using l1t::vec;

// Our functions and the reference's for one precision.
template <class T>
struct api;
template <>
struct api<float> {
  using V = tarn_vec_s;
  static constexpr auto nrm2 = tarn_blas_raw_snrm2, asum = tarn_blas_raw_sasum;
  static constexpr auto view_nrm2 = tarn_blas_snrm2, view_asum = tarn_blas_sasum;
  static constexpr auto iamax = tarn_blas_raw_isamax;
  static constexpr auto view_iamax = tarn_blas_isamax;
  static constexpr const char *ref_nrm2 = "cblas_snrm2", *ref_asum = "cblas_sasum",
                              *ref_iamax = "cblas_isamax";
};
template <>
struct api<double> {
  using V = tarn_vec_d;
  static constexpr auto nrm2 = tarn_blas_raw_dnrm2, asum = tarn_blas_raw_dasum;
  static constexpr auto view_nrm2 = tarn_blas_dnrm2, view_asum = tarn_blas_dasum;
  static constexpr auto iamax = tarn_blas_raw_idamax;
  static constexpr auto view_iamax = tarn_blas_idamax;
  static constexpr const char *ref_nrm2 = "cblas_dnrm2", *ref_asum = "cblas_dasum",
                              *ref_iamax = "cblas_idamax";
};
template <>
struct api<cx<float>> {
  using V = tarn_vec_c;
  static constexpr auto nrm2 = tarn_blas_raw_scnrm2, asum = tarn_blas_raw_scasum;
  static constexpr auto view_nrm2 = tarn_blas_scnrm2, view_asum = tarn_blas_scasum;
  static constexpr auto iamax = tarn_blas_raw_icamax;
  static constexpr auto view_iamax = tarn_blas_icamax;
  static constexpr const char *ref_nrm2 = "cblas_scnrm2", *ref_asum = "cblas_scasum",
                              *ref_iamax = "cblas_icamax";
};
template <>
struct api<cx<double>> {
  using V = tarn_vec_z;
  static constexpr auto nrm2 = tarn_blas_raw_dznrm2, asum = tarn_blas_raw_dzasum;
  static constexpr auto view_nrm2 = tarn_blas_dznrm2, view_asum = tarn_blas_dzasum;
  static constexpr auto iamax = tarn_blas_raw_izamax;
  static constexpr auto view_iamax = tarn_blas_izamax;
  static constexpr const char *ref_nrm2 = "cblas_dznrm2", *ref_asum = "cblas_dzasum",
                              *ref_iamax = "cblas_izamax";
};

template <class T>
class Level1Norms : public ::testing::Test {};
using Precisions = ::testing::Types<float, double, cx<float>, cx<double>>;
TYPED_TEST_SUITE(Level1Norms, Precisions);

// A vector from real parts (complex precisions put them as the real parts, imaginary 0).
template <class T>
std::vector<T> from_reals(std::initializer_list<double> values) {
  std::vector<T> out;
  for (double v : values) {
    if constexpr (l1t::is_cx<T>) {
      out.push_back(T{l1t::real_of<T>(v), 0});
    } else {
      out.push_back(T(v));
    }
  }
  return out;
}

// ---- The definitions, for bitwise expectations. ----

// The parts of a vector in the order the norm visits them (real before imaginary).
template <class T>
std::vector<l1t::real_of<T>> parts(const std::vector<T> &x) {
  std::vector<l1t::real_of<T>> out;
  for (const T &v : x) {
    if constexpr (l1t::is_cx<T>) {
      out.push_back(v.re);
      out.push_back(v.im);
    } else {
      out.push_back(v);
    }
  }
  return out;
}

template <class T>
l1t::real_of<T> model_nrm2(const std::vector<T> &x) {
  using R = l1t::real_of<T>;
  R scale = 0, ssq = 1;
  for (R v : parts(x)) {
    if (v == 0) continue;
    const R a = std::fabs(v);
    if (scale < a) {
      const R r = scale / a;
      ssq = 1 + (ssq * r) * r;
      scale = a;
    } else if (a == scale) {
      ssq = ssq + 1;
    } else {
      ssq = ssq + (a / scale) * (a / scale);
    }
  }
  return R(double(scale) * std::sqrt(double(ssq)));
}
template <class T>
l1t::real_of<T> magnitude(T v) {
  if constexpr (l1t::is_cx<T>) {
    return std::fabs(v.re) + std::fabs(v.im);
  } else {
    return std::fabs(v);
  }
}
template <class T>
l1t::real_of<T> model_asum(const std::vector<T> &x) {
  l1t::real_of<T> sum = 0;
  for (const T &v : x) sum = sum + magnitude(v);
  return sum;
}

// ---- Fixed cases. ----

TYPED_TEST(Level1Norms, NormEdgeCases) {
  using T = TypeParam;
  using R = l1t::real_of<T>;
  const R inf = std::numeric_limits<R>::infinity(), nan = std::numeric_limits<R>::quiet_NaN();
  const R big = sizeof(R) == 4 ? R(1e30) : R(1e300);
  struct norm_case {
    const char *what;
    std::vector<T> x;
    R want;  // NaN means: expect NaN
  };
  const std::vector<norm_case> cases{
      {"empty", {}, 0},
      {"3-4-5", from_reals<T>({3, 4}), 5},
      {"zeros", from_reals<T>({0, -0.0, 0}), 0},
      {"zeros between values leave ssq alone", from_reals<T>({0, 3, 0, -4, 0}), 5},
      {"no overflow", from_reals<T>({double(big), double(big)}), R(double(big) * std::sqrt(2.0))},
      {"no underflow", from_reals<T>({0x3p-100, 0x4p-100}), R(0x5p-100)},
      {"one infinity", from_reals<T>({1, double(inf), 2}), inf},
      {"two infinities give +inf", from_reals<T>({double(inf), -double(inf)}), inf},
      {"infinity after a larger finite scale", from_reals<T>({double(big), double(inf), double(inf)}), inf},
      {"NaN first", from_reals<T>({double(nan), 1, double(inf)}), nan},
      {"NaN after infinity", from_reals<T>({double(inf), double(nan)}), nan},
      {"NaN between", from_reals<T>({1, double(nan), 2}), nan},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    vec<T> x(c.x.size(), 1);
    x.assign(c.x);
    const R got = api<T>::nrm2(c.x.size(), x.ours(), 1);
    if (std::isnan(c.want)) {
      EXPECT_TRUE(std::isnan(got)) << got;
    } else {
      EXPECT_TRUE(l1t::same_bits(got, c.want)) << l1t::show(got) << " want " << l1t::show(c.want);
    }
    EXPECT_TRUE(l1t::same(got, model_nrm2(c.x)) || (std::isnan(got) && std::isnan(model_nrm2(c.x))));
  }
  // incX = 0, N = 4, element -2: the first visit sets scale 2, the others add 1 each: 2*sqrt(4).
  std::vector<T> minus2 = from_reals<T>({-2});
  EXPECT_EQ(api<T>::nrm2(4, reinterpret_cast<R *>(minus2.data()), 0), R(4));
  EXPECT_EQ(api<T>::asum(4, reinterpret_cast<R *>(minus2.data()), 0), R(8));
}

TEST(Level1NormsComplex, PartsAreSeparateValues) {
  const float e[] = {3, 4};
  const double ed[] = {3, 4};
  EXPECT_EQ(tarn_blas_raw_scnrm2(1, e, 1), 5.0f);
  EXPECT_EQ(tarn_blas_raw_dznrm2(1, ed, 1), 5.0);
  // The complex sum of magnitudes adds |re| + |im|, not the modulus.
  EXPECT_EQ(tarn_blas_raw_scasum(1, e, 1), 7.0f);
  EXPECT_EQ(tarn_blas_raw_dzasum(1, ed, 1), 7.0);
  // Two infinite parts of one element still give +inf.
  const float ii[] = {INFINITY, -INFINITY};
  EXPECT_EQ(tarn_blas_raw_scnrm2(1, ii, 1), INFINITY);
}

TYPED_TEST(Level1Norms, IndexOfLargestMagnitude) {
  using T = TypeParam;
  using R = l1t::real_of<T>;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct index_case {
    const char *what;
    std::vector<T> x;
    std::size_t want;
  };
  const std::vector<index_case> cases{
      {"empty", {}, 0},
      {"zeros", from_reals<T>({0, 0, -0.0}), 0},
      {"first of equal magnitudes", from_reals<T>({1, -3, 3}), 1},
      {"NaN is never chosen", from_reals<T>({nan, 1}), 1},
      {"only NaN", from_reals<T>({nan, nan}), 0},
      {"infinity wins", from_reals<T>({1, -INFINITY, 5}), 1},
      {"last", from_reals<T>({1, 2, 3, 4}), 3},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    vec<T> x(c.x.size(), 1);
    x.assign(c.x);
    EXPECT_EQ(api<T>::iamax(c.x.size(), x.ours(), 1), c.want);
    typename api<T>::V view{c.x.size(), 1, x.ours()};
    EXPECT_EQ(api<T>::view_iamax(&view), c.want);
  }
  // The position is the element number, not the array offset: incX = 3 over (1,0,0,5,0,0,2).
  std::vector<T> spread = from_reals<T>({1, 0, 0, 5, 0, 0, 2});
  EXPECT_EQ(api<T>::iamax(3, reinterpret_cast<R *>(spread.data()), 3), 1u);
}

TEST(Level1NormsComplex, IndexComparesSumOfParts) {
  // Magnitudes 3 and 4 (|-2| + |-2|), although the modulus of the second is about 2.83.
  const float x[] = {3, 0, -2, -2};
  const double xd[] = {3, 0, -2, -2};
  EXPECT_EQ(tarn_blas_raw_icamax(2, x, 1), 1u);
  EXPECT_EQ(tarn_blas_raw_izamax(2, xd, 1), 1u);
  // |re| + |im| is rounded to the element precision before the comparison: 1 + 2^-30 is 1 in
  // float, so the first of the two equal float magnitudes wins.
  const float y[] = {1, 0, 1, 0x1p-30f};
  EXPECT_EQ(tarn_blas_raw_icamax(2, y, 1), 0u);
  const double yd[] = {1, 0, 1, 0x1p-30};
  EXPECT_EQ(tarn_blas_raw_izamax(2, yd, 1), 1u);
}

// ---- Random vectors with every increment. ----

TYPED_TEST(Level1Norms, RandomVectorsAgainstDefinitionAndReference) {
  using T = TypeParam;
  using R = l1t::real_of<T>;
  using A = api<T>;
  using ref_value = R (*)(int, const R *, int);
  using ref_index = std::size_t (*)(int, const R *, int);
  const auto ref_nrm2 = tarntest::ref<ref_value>(A::ref_nrm2);
  const auto ref_asum = tarntest::ref<ref_value>(A::ref_asum);
  const auto ref_iamax = tarntest::ref<ref_index>(A::ref_iamax);
  const double u = l1t::eps<R>();
  for (std::size_t n : l1t::lengths()) {
    for (int inc : l1t::increments()) {
      SCOPED_TRACE(testing::Message() << "n=" << n << " inc=" << inc);
      // A wide range of magnitudes, so that the scale changes often (with inc = 0 all elements
      // are one, which must be scaled once only).
      vec<T> x(n, inc);
      x.fill_random(-1, 1);
      for (std::size_t i = 0; i < (inc == 0 ? std::min<std::size_t>(n, 1) : n); i += 3) {
        T v = x.get(i);
        if constexpr (l1t::is_cx<T>) {
          v.re = std::ldexp(v.re, tarntest::uniform_int(-20, 20));
        } else {
          v = std::ldexp(v, tarntest::uniform_int(-20, 20));
        }
        x.set(i, v);
      }
      const auto xs = x.elements();
      const auto before = x.raw();

      const R nrm = A::nrm2(n, x.ours(), inc), sum = A::asum(n, x.ours(), inc);
      const std::size_t at = A::iamax(n, x.ours(), inc);
      EXPECT_TRUE(l1t::same_bits(nrm, model_nrm2(xs))) << l1t::show(nrm);
      EXPECT_TRUE(l1t::same_bits(sum, model_asum(xs))) << l1t::show(sum);

      // The reference takes no increment below 1: give it the elements in order, contiguous.
      std::vector<T> packed = xs;
      const R *p = reinterpret_cast<const R *>(packed.data());
      const double rn = ref_nrm2(int(n), p, 1), ra = ref_asum(int(n), p, 1);
      EXPECT_LE(std::fabs(double(nrm) - rn), (n + 4) * u * rn);
      EXPECT_LE(std::fabs(double(sum) - ra), (n + 2) * u * ra);
      // CBLAS counts from 0 as well; with inc = 0 every element ties and both answer 0.
      EXPECT_EQ(at, n == 0 ? 0 : ref_iamax(int(n), p, 1));

      EXPECT_TRUE(l1t::same_raw(before, x.raw()));
      EXPECT_TRUE(x.guards_intact());

      if (inc > 0) {
        typename A::V view{n, std::size_t(inc), x.ours()};
        EXPECT_TRUE(l1t::same_bits(A::view_nrm2(&view), nrm));
        EXPECT_TRUE(l1t::same_bits(A::view_asum(&view), sum));
        EXPECT_EQ(A::view_iamax(&view), at);
      }
    }
  }
}

}  // namespace
