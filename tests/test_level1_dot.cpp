// test_level1_dot.cpp: the eight dot products, raw and view-level: the precision and order of
// each running sum bit for bit, conjugation of the first operand, N = 0, and random vectors
// with every kind of increment against the reference BLAS.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <type_traits>

#include "level1_support.hpp"

namespace {

using l1t::cx;
using l1t::vec;
using C = cx<float>;
using Z = cx<double>;

// ---- Fixed cases whose bits the definition fixes. ----

TEST(Level1Dot, SinglePrecisionSumsRoundOncePerElement) {
  const float big = 16777216.0f;  // 2^24
  const float x3[] = {big, 1, 1}, ones[] = {1, 1, 1};
  // Each addition of 1 to 2^24 in a float sum rounds back to 2^24.
  EXPECT_EQ(tarn_blas_raw_sdot(3, x3, 1, ones, 1), big);
  // A double sum keeps both.
  EXPECT_EQ(tarn_blas_raw_dsdot(3, x3, 1, ones, 1), 16777218.0);
  // sdsdot keeps its sum in double from alpha on and rounds once at the end.
  EXPECT_EQ(tarn_blas_raw_sdsdot(2, big, ones, 1, ones, 1), 16777218.0f);
  // The product of two floats is not rounded on its own: 1 + a*b is formed exactly in double
  // (above the float halfway point), a float product a*b would land on the tie and give 1.
  const float a[] = {1, 0x1.516248p-1f}, b[] = {1, 0x1.847ecp-24f};
  EXPECT_EQ(tarn_blas_raw_sdot(2, a, 1, b, 1), 0x1.000002p+0f);
  // The same holds for each part of a complex sum: (1 + 0i)(1 + 0i) + (a + 0i)(b + 0i).
  const float ca[] = {1, 0, a[1], 0}, cb[] = {1, 0, b[1], 0};
  tarn_cplx_c r{};
  tarn_blas_raw_cdotu(2, ca, 1, cb, 1, &r);
  EXPECT_EQ(r.re, 0x1.000002p+0f);
  EXPECT_EQ(r.im, 0.0f);
}

TEST(Level1Dot, ComplexProductsConjugateTheFirstOperand) {
  const float x[] = {1, 2}, y[] = {3, 4};
  const double xd[] = {1, 2}, yd[] = {3, 4};
  tarn_cplx_c c{};
  tarn_cplx_z z{};
  tarn_blas_raw_cdotu(1, x, 1, y, 1, &c);
  EXPECT_EQ(c.re, -5.0f);
  EXPECT_EQ(c.im, 10.0f);
  tarn_blas_raw_cdotc(1, x, 1, y, 1, &c);
  EXPECT_EQ(c.re, 11.0f);
  EXPECT_EQ(c.im, -2.0f);  // conjugating Y would give +2
  tarn_blas_raw_zdotu(1, xd, 1, yd, 1, &z);
  EXPECT_EQ(z.re, -5.0);
  EXPECT_EQ(z.im, 10.0);
  tarn_blas_raw_zdotc(1, xd, 1, yd, 1, &z);
  EXPECT_EQ(z.re, 11.0);
  EXPECT_EQ(z.im, -2.0);
}

TEST(Level1Dot, EmptyVectors) {
  const float xf[] = {NAN};
  const double xd[] = {NAN, NAN};
  EXPECT_EQ(tarn_blas_raw_sdsdot(0, 2.5f, xf, 1, xf, 1), 2.5f);
  EXPECT_TRUE(l1t::same_bits(tarn_blas_raw_sdot(0, xf, 1, xf, 1), 0.0f));
  EXPECT_TRUE(l1t::same_bits(tarn_blas_raw_dsdot(0, xf, 1, xf, 1), 0.0));
  EXPECT_TRUE(l1t::same_bits(tarn_blas_raw_ddot(0, xd, 1, xd, 1), 0.0));
  // The complex products still write 0 + 0i.
  tarn_cplx_c c{NAN, NAN};
  tarn_blas_raw_cdotc(0, xf, 1, xf, 1, &c);
  EXPECT_TRUE(l1t::same_bits(c.re, 0.0f) && l1t::same_bits(c.im, 0.0f));
  tarn_cplx_z z{NAN, NAN};
  tarn_blas_raw_zdotu(0, xd, 1, xd, 1, &z);
  EXPECT_TRUE(l1t::same_bits(z.re, 0.0) && l1t::same_bits(z.im, 0.0));
}

TEST(Level1Dot, IncrementsPickElementsByPosition) {
  // incX = 2, incY = 1 pairs X[0], X[2], X[4] with Y[0], Y[1], Y[2].
  const double x[] = {1, 100, 2, 100, 3}, y[] = {4, 5, 6};
  EXPECT_EQ(tarn_blas_raw_ddot(3, x, 2, y, 1), 1 * 4 + 2 * 5 + 3 * 6);
  // incX = -1 from the last element walks backwards: element 1 is just before the pointer.
  EXPECT_EQ(tarn_blas_raw_ddot(3, y + 2, -1, y, 1), 6 * 4 + 5 * 5 + 4 * 6);
  // incX = 0: the one element N times.
  EXPECT_EQ(tarn_blas_raw_ddot(3, x, 0, y, 1), 1 * (4 + 5 + 6));
}

// ---- Random vectors against the definition (bitwise) and the reference (within bounds). ----

// The definition: ascending sum, every step formed in double, the sum stored in S between
// steps.
template <class S, class T>
S model_dot(const std::vector<T> &x, const std::vector<T> &y, bool conj, S start) {
  S sum = start;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if constexpr (l1t::is_cx<T>) {
      const double xr = x[i].re, xi = conj ? -double(x[i].im) : double(x[i].im);
      const double yr = y[i].re, yi = y[i].im;
      const double tr = xr * yr - xi * yi, ti = xr * yi + xi * yr;
      sum.re = decltype(sum.re)(double(sum.re) + tr);
      sum.im = decltype(sum.im)(double(sum.im) + ti);
    } else {
      sum = S(double(sum) + double(x[i]) * double(y[i]));
    }
  }
  return sum;
}

// Error bound of a sum of N products held in precision with unit roundoff u:
// |computed - exact| <= (N + 2) u sum |x_i| |y_i| (with |.| the sum of parts for complex).
template <class T>
double magnitude_sum(const std::vector<T> &x, const std::vector<T> &y) {
  double m = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if constexpr (l1t::is_cx<T>) {
      m += (std::fabs(double(x[i].re)) + std::fabs(double(x[i].im))) *
           (std::fabs(double(y[i].re)) + std::fabs(double(y[i].im)));
    } else {
      m += std::fabs(double(x[i])) * std::fabs(double(y[i]));
    }
  }
  return m;
}
template <class S>
double distance(S a, S b) {
  if constexpr (l1t::is_cx<S>) {
    return std::fabs(double(a.re) - double(b.re)) + std::fabs(double(a.im) - double(b.im));
  } else {
    return std::fabs(double(a) - double(b));
  }
}

// The view-level functions take typed views; these carry the fields through a neutral record.
struct fields {
  std::size_t size, stride;
  void *data;
};

template <class T, class S, class Raw, class View, class Ref>
void check_random(const char *name, double unit,
                  std::function<S(const std::vector<T> &, const std::vector<T> &)> model, Raw raw, View view,
                  Ref ref) {
  SCOPED_TRACE(name);
  for (std::size_t n : l1t::lengths()) {
    for (int incx : l1t::increments()) {
      const int incy = l1t::increments()[tarntest::uniform_int(0, int(l1t::increments().size()) - 1)];
      vec<T> x(n, incx), y(n, incy);
      x.fill_random();
      y.fill_random();
      const auto xs = x.elements(), ys = y.elements();
      const auto xraw = x.raw(), yraw = y.raw();
      SCOPED_TRACE(testing::Message() << "n=" << n << " incx=" << incx << " incy=" << incy);

      const S got = raw(n, x.ours(), incx, y.ours(), incy);
      const S want = model(xs, ys);
      EXPECT_TRUE(l1t::same(got, want)) << l1t::show(got) << " vs " << l1t::show(want);

      const S theirs = ref(int(n), x.ref(), incx, y.ref(), incy);
      const double bound = double(n + 2) * unit * magnitude_sum(xs, ys) + 1e-30;
      EXPECT_LE(distance(got, theirs), bound) << l1t::show(got) << " vs reference " << l1t::show(theirs);

      EXPECT_TRUE(l1t::same_raw(xraw, x.raw()) && l1t::same_raw(yraw, y.raw())) << "an operand was written";
      EXPECT_TRUE(x.guards_intact() && y.guards_intact());

      // The view-level function gives the raw kernel's value (positive strides: a view's
      // stride is unsigned).
      if (incx > 0 && incy > 0) {
        S through_view{};
        EXPECT_EQ(view(fields{n, std::size_t(incx), x.ours()}, fields{n, std::size_t(incy), y.ours()},
                       &through_view),
                  0);
        EXPECT_TRUE(l1t::same(through_view, got));
      }
    }
  }
}

// A view of any precision over the neutral fields.
template <class V>
V as_view(fields f) {
  using D = decltype(V::data);
  return V{f.size, f.stride, static_cast<D>(f.data)};
}

template <class Fn>
Fn ref(const char *name) {
  return tarntest::ref<Fn>(name);
}

TEST(Level1Dot, RandomVectorsAgainstDefinitionAndReference) {
  using sdot_ref = float (*)(int, const float *, int, const float *, int);
  using ddot_ref = double (*)(int, const double *, int, const double *, int);
  using dsdot_ref = double (*)(int, const float *, int, const float *, int);
  using sdsdot_ref = float (*)(int, float, const float *, int, const float *, int);
  using cdot_ref = void (*)(int, const void *, int, const void *, int, void *);
  using fv = std::vector<float>;
  using dv = std::vector<double>;
  const double uf = l1t::eps<float>(), ud = l1t::eps<double>();
  const float alpha = 0.375f;

  check_random<float, float>(
      "sdot", uf, [](const fv &x, const fv &y) { return model_dot<float>(x, y, false, 0.0f); },
      tarn_blas_raw_sdot,
      [](fields x, fields y, float *r) {
        auto X = as_view<tarn_vec_s>(x), Y = as_view<tarn_vec_s>(y);
        return tarn_blas_sdot(&X, &Y, r);
      },
      ref<sdot_ref>("cblas_sdot"));
  check_random<float, double>(
      "dsdot", ud, [](const fv &x, const fv &y) { return model_dot<double>(x, y, false, 0.0); },
      tarn_blas_raw_dsdot,
      [](fields x, fields y, double *r) {
        auto X = as_view<tarn_vec_s>(x), Y = as_view<tarn_vec_s>(y);
        return tarn_blas_dsdot(&X, &Y, r);
      },
      ref<dsdot_ref>("cblas_dsdot"));
  // sdsdot: a double sum that starts from alpha, rounded to float once.
  auto sdsdot_r = ref<sdsdot_ref>("cblas_sdsdot");
  check_random<float, float>(
      "sdsdot", uf,
      [&](const fv &x, const fv &y) { return float(model_dot<double>(x, y, false, double(alpha))); },
      [&](std::size_t n, const float *x, int ix, const float *y, int iy) {
        return tarn_blas_raw_sdsdot(n, alpha, x, ix, y, iy);
      },
      [&](fields x, fields y, float *r) {
        auto X = as_view<tarn_vec_s>(x), Y = as_view<tarn_vec_s>(y);
        return tarn_blas_sdsdot(alpha, &X, &Y, r);
      },
      [&](int n, const float *x, int ix, const float *y, int iy) {
        return sdsdot_r(n, alpha, x, ix, y, iy);
      });
  check_random<double, double>(
      "ddot", ud, [](const dv &x, const dv &y) { return model_dot<double>(x, y, false, 0.0); },
      tarn_blas_raw_ddot,
      [](fields x, fields y, double *r) {
        auto X = as_view<tarn_vec_d>(x), Y = as_view<tarn_vec_d>(y);
        return tarn_blas_ddot(&X, &Y, r);
      },
      ref<ddot_ref>("cblas_ddot"));

  // The complex products: the result comes back through a pointer at every level.
  auto complex = [](auto tag, const char *name, bool conj, auto raw, auto view, const char *refname) {
    using T = decltype(tag);
    using R = l1t::real_of<T>;
    using Out = std::conditional_t<sizeof(R) == 4, tarn_cplx_c, tarn_cplx_z>;
    using V = std::conditional_t<sizeof(R) == 4, tarn_vec_c, tarn_vec_z>;
    auto r = ref<cdot_ref>(refname);
    check_random<T, T>(
        name, double(l1t::eps<R>()),
        [conj](const std::vector<T> &x, const std::vector<T> &y) {
          return model_dot<T>(x, y, conj, T{0, 0});
        },
        [raw](std::size_t n, const R *x, int ix, const R *y, int iy) {
          Out out{};
          raw(n, x, ix, y, iy, &out);
          return T{out.re, out.im};
        },
        [view](fields x, fields y, T *out) {
          auto X = as_view<V>(x), Y = as_view<V>(y);
          return view(&X, &Y, reinterpret_cast<Out *>(out));
        },
        [r](int n, const R *x, int ix, const R *y, int iy) {
          T out{};
          r(n, x, ix, y, iy, &out);
          return out;
        });
  };
  complex(C{}, "cdotu", false, tarn_blas_raw_cdotu, tarn_blas_cdotu, "cblas_cdotu_sub");
  complex(C{}, "cdotc", true, tarn_blas_raw_cdotc, tarn_blas_cdotc, "cblas_cdotc_sub");
  complex(Z{}, "zdotu", false, tarn_blas_raw_zdotu, tarn_blas_zdotu, "cblas_zdotu_sub");
  complex(Z{}, "zdotc", true, tarn_blas_raw_zdotc, tarn_blas_zdotc, "cblas_zdotc_sub");
}

}  // namespace
