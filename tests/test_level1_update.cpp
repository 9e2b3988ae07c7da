// test_level1_update.cpp: swap, copy, axpy and scaling in the four precisions, raw and
// view-level: the NaN rules of axpy and scaling (no zero shortcut, except the complex axpy
// zero-alpha return), repeated elements, and random vectors with every increment against the
// reference BLAS (bitwise: these operations have one rounding per part).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "level1_support.hpp"

namespace {

using l1t::cx;
using l1t::vec;

// Our functions and the reference's for one precision. Complex scalars go by pointer.
template <class T>
struct api;
// Each specialisation gives the typed tests one calling shape for its precision, so a test body
// can write A::axpy(n, alpha, x, incx, y, incy) whatever T is. Lengths are std::size_t for our
// functions and int for the reference, which is why the tests narrow with int(n) on reference
// calls.
template <>
struct api<float> {
  using V = tarn_vec_s;
  static void swap(std::size_t n, float *x, int ix, float *y, int iy) {
    tarn_blas_raw_sswap(n, x, ix, y, iy);
  }
  static void copy(std::size_t n, const float *x, int ix, float *y, int iy) {
    tarn_blas_raw_scopy(n, x, ix, y, iy);
  }
  static void axpy(std::size_t n, float a, const float *x, int ix, float *y, int iy) {
    tarn_blas_raw_saxpy(n, a, x, ix, y, iy);
  }
  static void scal(std::size_t n, float a, float *x, int ix) { tarn_blas_raw_sscal(n, a, x, ix); }
  static int view_swap(const V *x, const V *y) { return tarn_blas_sswap(x, y); }
  static int view_copy(const V *x, const V *y) { return tarn_blas_scopy(x, y); }
  static int view_axpy(float a, const V *x, const V *y) { return tarn_blas_saxpy(a, x, y); }
  static void view_scal(float a, const V *x) { tarn_blas_sscal(a, x); }
  static void ref_axpy(int n, float a, const float *x, int ix, float *y, int iy) {
    // The symbol is looked up by name and called through the function type written here, which the
    // compiler cannot compare with the real symbol. The type has to repeat the CBLAS signature of
    // this precision exactly; a wrong scalar width would pass garbage instead of failing to build.
    tarntest::ref<void (*)(int, float, const float *, int, float *, int)>("cblas_saxpy")(n, a, x, ix, y, iy);
  }
  static void ref_scal(int n, float a, float *x, int ix) {
    tarntest::ref<void (*)(int, float, float *, int)>("cblas_sscal")(n, a, x, ix);
  }
  static constexpr const char *ref_swap = "cblas_sswap", *ref_copy = "cblas_scopy";
};
template <>
struct api<double> {
  using V = tarn_vec_d;
  static void swap(std::size_t n, double *x, int ix, double *y, int iy) {
    tarn_blas_raw_dswap(n, x, ix, y, iy);
  }
  static void copy(std::size_t n, const double *x, int ix, double *y, int iy) {
    tarn_blas_raw_dcopy(n, x, ix, y, iy);
  }
  static void axpy(std::size_t n, double a, const double *x, int ix, double *y, int iy) {
    tarn_blas_raw_daxpy(n, a, x, ix, y, iy);
  }
  static void scal(std::size_t n, double a, double *x, int ix) { tarn_blas_raw_dscal(n, a, x, ix); }
  static int view_swap(const V *x, const V *y) { return tarn_blas_dswap(x, y); }
  static int view_copy(const V *x, const V *y) { return tarn_blas_dcopy(x, y); }
  static int view_axpy(double a, const V *x, const V *y) { return tarn_blas_daxpy(a, x, y); }
  static void view_scal(double a, const V *x) { tarn_blas_dscal(a, x); }
  static void ref_axpy(int n, double a, const double *x, int ix, double *y, int iy) {
    tarntest::ref<void (*)(int, double, const double *, int, double *, int)>("cblas_daxpy")(n, a, x, ix, y,
                                                                                            iy);
  }
  static void ref_scal(int n, double a, double *x, int ix) {
    tarntest::ref<void (*)(int, double, double *, int)>("cblas_dscal")(n, a, x, ix);
  }
  static constexpr const char *ref_swap = "cblas_dswap", *ref_copy = "cblas_dcopy";
};
// For complex elements the vectors are still plain arrays of reals, with re and im side by side,
// while n and the increments count whole elements. The scalar arrives by value like in the real
// precisions, and the wrappers turn it into whatever pointer the callee wants.
template <>
struct api<cx<float>> {
  using V = tarn_vec_c;
  using S = tarn_cplx_c;
  static void swap(std::size_t n, float *x, int ix, float *y, int iy) {
    tarn_blas_raw_cswap(n, x, ix, y, iy);
  }
  static void copy(std::size_t n, const float *x, int ix, float *y, int iy) {
    tarn_blas_raw_ccopy(n, x, ix, y, iy);
  }
  static void axpy(std::size_t n, cx<float> a, const float *x, int ix, float *y, int iy) {
    // The library takes a pointer to its own scalar record, so the value is copied into a local
    // one. The pointer is good only until this wrapper returns, which is enough because the call
    // completes inside it.
    const S s{a.re, a.im};
    tarn_blas_raw_caxpy(n, &s, x, ix, y, iy);
  }
  static void scal(std::size_t n, cx<float> a, float *x, int ix) {
    const S s{a.re, a.im};
    tarn_blas_raw_cscal(n, &s, x, ix);
  }
  static int view_swap(const V *x, const V *y) { return tarn_blas_cswap(x, y); }
  static int view_copy(const V *x, const V *y) { return tarn_blas_ccopy(x, y); }
  static int view_axpy(cx<float> a, const V *x, const V *y) {
    const S s{a.re, a.im};
    return tarn_blas_caxpy(&s, x, y);
  }
  static void view_scal(cx<float> a, const V *x) {
    const S s{a.re, a.im};
    tarn_blas_cscal(&s, x);
  }
  static void ref_axpy(int n, cx<float> a, const float *x, int ix, float *y, int iy) {
    // CBLAS takes complex scalars and arrays as untyped pointers, so the address of the parameter
    // itself is passed. That relies on cx storing re and then im with nothing between them.
    tarntest::ref<void (*)(int, const void *, const void *, int, void *, int)>("cblas_caxpy")(n, &a, x, ix, y,
                                                                                              iy);
  }
  static void ref_scal(int n, cx<float> a, float *x, int ix) {
    tarntest::ref<void (*)(int, const void *, void *, int)>("cblas_cscal")(n, &a, x, ix);
  }
  static constexpr const char *ref_swap = "cblas_cswap", *ref_copy = "cblas_ccopy";
  // Scaling by a real factor.
  static void real_scal(std::size_t n, float a, float *x, int ix) { tarn_blas_raw_csscal(n, a, x, ix); }
  // The real-factor members exist only in the two complex specialisations. The typed tests may
  // name them only under if constexpr on is_cx; an ordinary if would fail to compile for float and
  // double.
  static void view_real_scal(float a, const V *x) { tarn_blas_csscal(a, x); }
  static constexpr const char *ref_real_scal = "cblas_csscal";
};
template <>
struct api<cx<double>> {
  using V = tarn_vec_z;
  using S = tarn_cplx_z;
  static void swap(std::size_t n, double *x, int ix, double *y, int iy) {
    tarn_blas_raw_zswap(n, x, ix, y, iy);
  }
  static void copy(std::size_t n, const double *x, int ix, double *y, int iy) {
    tarn_blas_raw_zcopy(n, x, ix, y, iy);
  }
  static void axpy(std::size_t n, cx<double> a, const double *x, int ix, double *y, int iy) {
    const S s{a.re, a.im};
    tarn_blas_raw_zaxpy(n, &s, x, ix, y, iy);
  }
  static void scal(std::size_t n, cx<double> a, double *x, int ix) {
    const S s{a.re, a.im};
    tarn_blas_raw_zscal(n, &s, x, ix);
  }
  static int view_swap(const V *x, const V *y) { return tarn_blas_zswap(x, y); }
  static int view_copy(const V *x, const V *y) { return tarn_blas_zcopy(x, y); }
  static int view_axpy(cx<double> a, const V *x, const V *y) {
    const S s{a.re, a.im};
    return tarn_blas_zaxpy(&s, x, y);
  }
  static void view_scal(cx<double> a, const V *x) {
    const S s{a.re, a.im};
    tarn_blas_zscal(&s, x);
  }
  static void ref_axpy(int n, cx<double> a, const double *x, int ix, double *y, int iy) {
    tarntest::ref<void (*)(int, const void *, const void *, int, void *, int)>("cblas_zaxpy")(n, &a, x, ix, y,
                                                                                              iy);
  }
  static void ref_scal(int n, cx<double> a, double *x, int ix) {
    tarntest::ref<void (*)(int, const void *, void *, int)>("cblas_zscal")(n, &a, x, ix);
  }
  static constexpr const char *ref_swap = "cblas_zswap", *ref_copy = "cblas_zcopy";
  static void real_scal(std::size_t n, double a, double *x, int ix) { tarn_blas_raw_zdscal(n, a, x, ix); }
  static void view_real_scal(double a, const V *x) { tarn_blas_zdscal(a, x); }
  static constexpr const char *ref_real_scal = "cblas_zdscal";
};

template <class T>
class Level1Update : public ::testing::Test {};
using Precisions = ::testing::Types<float, double, cx<float>, cx<double>>;
TYPED_TEST_SUITE(Level1Update, Precisions);

// Builds a test element from doubles for any precision. Real types drop the second argument, so
// one table of values serves all four: make<T>(1.5, -0.5) is 1.5 for float and (1.5, -0.5) for a
// complex type. The narrowing to R happens here, so values meant for exact checks must be
// representable in float.
template <class T>
T make(double re, double im = 0) {
  using R = l1t::real_of<T>;
  if constexpr (l1t::is_cx<T>) {
    return T{R(re), R(im)};
  } else {
    (void)im;
    return T(re);
  }
}

// Both the reference and we start from the same buffers; after the operation every real of
// both buffers (between the elements too) must agree bit for bit, and the guards hold.
template <class T>
void expect_same_buffers(vec<T> &ours, vec<T> &theirs, const char *what) {
  // The whole storage is compared, not just the n elements, so a stray write into the gap between
  // two strided elements shows up even when the vector itself is right.
  EXPECT_TRUE(l1t::same_raw(ours.raw(), theirs.raw())) << what << " differs from the reference";
  EXPECT_TRUE(ours.guards_intact()) << what << " wrote outside its operand";
}

// Every operation starts from fresh copies of the same random x and y, so a failure in one block
// cannot spoil the next. Within a block one copy goes through our function and the other through
// the reference, using ours() and ref() to get the start address each side expects.
TYPED_TEST(Level1Update, RandomVectorsAgainstReference) {
  using T = TypeParam;
  using R = l1t::real_of<T>;
  using A = api<T>;
  using ref_two = void (*)(int, R *, int, R *, int);
  const auto ref_swap = tarntest::ref<ref_two>(A::ref_swap);
  const auto ref_copy = tarntest::ref<ref_two>(A::ref_copy);
  for (std::size_t n : l1t::lengths()) {
    for (int incx : l1t::increments()) {
      // With incy = 0 all n results land in one element, so the outcome depends on the order in
      // which elements are handled. Agreement with the reference there fixes that order as well as
      // the arithmetic.
      for (int incy : {1, -1, 2, 0, -3}) {
        SCOPED_TRACE(testing::Message() << "n=" << n << " incx=" << incx << " incy=" << incy);
        vec<T> x(n, incx), y(n, incy);
        x.fill_random();
        y.fill_random();
        const T alpha = l1t::random_element<T>();

        // swap: both vectors change.
        {
          vec<T> x1 = x, y1 = y, x2 = x, y2 = y;
          A::swap(n, x1.ours(), incx, y1.ours(), incy);
          ref_swap(int(n), x2.ref(), incx, y2.ref(), incy);
          expect_same_buffers(x1, x2, "swap x");
          expect_same_buffers(y1, y2, "swap y");
        }
        // copy: X is read only.
        {
          vec<T> x1 = x, y1 = y, y2 = y;
          A::copy(n, x1.ours(), incx, y1.ours(), incy);
          // The reference may read the original x because it only copies from it. Our function
          // gets the copy x1, so that the check below can prove it left its source unchanged.
          ref_copy(int(n), x.ref(), incx, y2.ref(), incy);
          expect_same_buffers(y1, y2, "copy");
          EXPECT_TRUE(l1t::same_raw(x1.raw(), x.raw()));
        }
        // axpy: alpha*x is formed first, then y is added; one rounding per part as in the
        // reference.
        {
          vec<T> x1 = x, y1 = y, y2 = y;
          A::axpy(n, alpha, x1.ours(), incx, y1.ours(), incy);
          A::ref_axpy(int(n), alpha, x.ref(), incx, y2.ref(), incy);
          expect_same_buffers(y1, y2, "axpy");
          EXPECT_TRUE(l1t::same_raw(x1.raw(), x.raw()));
        }
        // scal: the reference does nothing for increments below 1.
        if (incx > 0) {
          vec<T> x1 = x, x2 = x;
          A::scal(n, alpha, x1.ours(), incx);
          A::ref_scal(int(n), alpha, x2.ref(), incx);
          expect_same_buffers(x1, x2, "scal");
          if constexpr (l1t::is_cx<T>) {
            vec<T> x3 = x, x4 = x;
            // Only the real part of alpha is used as the factor. Going through the complex scal
            // with (alpha.re, 0) would not be the same test, since that forms extra products with
            // zero.
            A::real_scal(n, alpha.re, x3.ours(), incx);
            tarntest::ref<void (*)(int, R, R *, int)>(A::ref_real_scal)(int(n), alpha.re, x4.ref(), incx);
            expect_same_buffers(x3, x4, "real scal");
          }
        }

        // The view-level functions run the same kernels.
        if (incx > 0 && incy > 0) {
          vec<T> x1 = x, y1 = y, x2 = x, y2 = y;
          // The view takes its stride as std::size_t, so a negative increment cannot be expressed
          // and a zero one is left out by the condition above. For positive increments ours() can
          // serve directly as the view's data pointer.
          typename A::V X{n, std::size_t(incx), x1.ours()}, Y{n, std::size_t(incy), y1.ours()};
          EXPECT_EQ(A::view_axpy(alpha, &X, &Y), 0);
          EXPECT_EQ(A::view_swap(&X, &Y), 0);
          // The argument order is source first, so this copies Y over X after the swap. The raw
          // sequence below must repeat the same four steps in the same order and with the same
          // direction, because each step works on the results of the one before.
          EXPECT_EQ(A::view_copy(&Y, &X), 0);
          A::view_scal(alpha, &Y);
          A::axpy(n, alpha, x2.ours(), incx, y2.ours(), incy);
          A::swap(n, x2.ours(), incx, y2.ours(), incy);
          A::copy(n, y2.ours(), incy, x2.ours(), incx);
          A::scal(n, alpha, y2.ours(), incy);
          if constexpr (l1t::is_cx<T>) {
            // X holds the copy of Y taken before Y was scaled, so this step checks the real-factor
            // view on data that the preceding complex scaling did not touch.
            A::view_real_scal(alpha.im, &X);
            A::real_scal(n, alpha.im, x2.ours(), incx);
          }
          expect_same_buffers(x1, x2, "view-level x");
          expect_same_buffers(y1, y2, "view-level y");
        }
      }
    }
  }
}

TYPED_TEST(Level1Update, RepeatedElementsAndEmptyVectors) {
  using T = TypeParam;
  using R = l1t::real_of<T>;
  using A = api<T>;
  // copy with incY = 0 leaves the last source element.
  vec<T> x(4, 1), y(4, 0);
  x.assign({make<T>(1, 2), make<T>(3, 4), make<T>(5, 6), make<T>(7, 8)});
  y.set(0, make<T>(0));
  // All four elements are written to the same place in ascending order, so the earlier three are
  // overwritten and (7, 8) remains; in the real precisions the result is 7.
  A::copy(4, x.ours(), 1, y.ours(), 0);
  EXPECT_TRUE(l1t::same(y.get(0), make<T>(7, 8)));
  // scal with incX = 0, N = 3, alpha = 2: the one element is multiplied three times.
  vec<T> one(3, 0);
  one.set(0, make<T>(1.5, -0.5));
  // The products chain through the single element: 1.5 becomes 3, 6 and then 12, and the imaginary
  // part -0.5 becomes -1, -2 and -4. All of these are exact, so the bitwise check below holds in
  // float too.
  A::scal(3, make<T>(2), one.ours(), 0);
  EXPECT_TRUE(l1t::same(one.get(0), make<T>(12, -4)));
  EXPECT_TRUE(x.guards_intact() && y.guards_intact() && one.guards_intact());
  // N = 0 reads and writes nothing: null operands are never touched.
  A::swap(0, nullptr, 1, nullptr, 1);
  A::copy(0, nullptr, 1, nullptr, 1);
  A::axpy(0, make<T>(1), nullptr, 1, nullptr, 1);
  A::scal(0, make<T>(1), nullptr, 1);
  (void)sizeof(R);
}

TYPED_TEST(Level1Update, ScalingMultipliesEvenByZero) {
  using T = TypeParam;
  using R = l1t::real_of<T>;
  const R inf = std::numeric_limits<R>::infinity(), nan = std::numeric_limits<R>::quiet_NaN();
  vec<T> x(4, 1);
  x.assign({make<T>(3, -2), make<T>(-1, 5), make<T>(inf, 1), make<T>(nan, 1)});
  // A kernel that stored zeros on seeing alpha = 0 would lose the signs, the infinity and the NaN
  // that the checks below look for.
  api<T>::scal(4, make<T>(0), x.ours(), 1);
  // Finite elements become zeros of either sign, never assigned: 0*(-1) is -0.
  if constexpr (l1t::is_cx<T>) {
    EXPECT_TRUE(l1t::same(x.get(0), T{0, 0}));  // (0 + 0i)(3 - 2i) = (0 - -0) + (0 + 0)i
    // The real part is 0*(-1) - 0*5 = -0 - 0, which is -0 in IEEE arithmetic.
    EXPECT_TRUE(l1t::same_bits(x.get(1).re, R(-0.0)));
    EXPECT_TRUE(std::isnan(x.get(2).re));  // 0 * inf
    EXPECT_TRUE(std::isnan(x.get(3).re) && std::isnan(x.get(3).im));
  } else {
    EXPECT_TRUE(l1t::same_bits(x.get(0), R(0)));
    EXPECT_TRUE(l1t::same_bits(x.get(1), R(-0.0)));
    EXPECT_TRUE(std::isnan(x.get(2)));
    EXPECT_TRUE(std::isnan(x.get(3)));
  }
}

TYPED_TEST(Level1Update, AxpyZeroAlpha) {
  using T = TypeParam;
  using R = l1t::real_of<T>;
  const R inf = std::numeric_limits<R>::infinity(), nan = std::numeric_limits<R>::quiet_NaN();
  vec<T> x(3, 1), y(3, 1);
  x.assign({make<T>(inf, 0), make<T>(nan, nan), make<T>(1, 1)});
  y.assign({make<T>(1, 1), make<T>(2, 2), make<T>(3, 3)});
  if constexpr (l1t::is_cx<T>) {
    // A complex zero alpha (of either sign) returns before anything else, N included: X and Y
    // are never read, so they may even be null.
    const auto before = y.raw();
    api<T>::axpy(3, T{0, 0}, x.ours(), 1, y.ours(), 1);
    api<T>::axpy(3, T{R(-0.0), 0}, x.ours(), 1, y.ours(), 1);
    // The length of 2^40 elements with null operands makes any loop over the vectors crash or run
    // far too long, so passing shows that the test on alpha comes first. The imaginary part is -0,
    // which compares equal to zero.
    api<T>::axpy(std::size_t(1) << 40, T{0, R(-0.0)}, nullptr, 1, nullptr, 1);
    EXPECT_TRUE(l1t::same_raw(before, y.raw()));
    // An alpha with a NaN part is not zero: every y becomes NaN.
    api<T>::axpy(3, T{nan, 0}, x.ours(), 1, y.ours(), 1);
    // The NaN enters through alpha.re * x.re, so the finite third element of x gives a NaN in y as
    // well.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(std::isnan(y.get(i).re));
    // (2 + i)(1 + i) + 0 = 1 + 3i.
    vec<T> a(1, 1), b(1, 1);
    a.set(0, T{1, 1});
    b.set(0, T{0, 0});
    api<T>::axpy(1, T{2, 1}, a.ours(), 1, b.ours(), 1);
    EXPECT_TRUE(l1t::same(b.get(0), T{1, 3}));
  } else {
    // The real kernels have no zero test: 0 * inf and 0 * NaN give NaN.
    api<T>::axpy(3, R(0), x.ours(), 1, y.ours(), 1);
    EXPECT_TRUE(std::isnan(y.get(0)));
    EXPECT_TRUE(std::isnan(y.get(1)));
    // The third element is finite, so 0*1 + 3 leaves 3; the NaNs above stay confined to their own
    // elements.
    EXPECT_EQ(y.get(2), R(3));
  }
  EXPECT_TRUE(x.guards_intact() && y.guards_intact());
}

TEST(Level1UpdateComplex, ScalingExamples) {
  float x[] = {1, 2};
  const tarn_cplx_c i{0, 1};
  // Multiplying by i turns 1 + 2i into i - 2, which is (-2, 1). Writing the real part before
  // reading it for the imaginary part would give a different second value.
  tarn_blas_raw_cscal(1, &i, x, 1);
  EXPECT_EQ(x[0], -2.0f);
  EXPECT_EQ(x[1], 1.0f);
  double z[] = {1, 2};
  // The real factor multiplies both parts separately, so (1, 2) times 2 is (2, 4).
  tarn_blas_raw_zdscal(1, 2.0, z, 1);
  EXPECT_EQ(z[0], 2.0);
  EXPECT_EQ(z[1], 4.0);
}

}  // namespace
