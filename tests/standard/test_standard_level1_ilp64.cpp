// test_standard_level1_ilp64.cpp: the integer width of the level-1 routines. libblas.so.3
// exports no name ending in 64_; libblas64.so.3 exports every level-1 name a second time with
// that suffix, taking the same 64-bit arguments and giving the same bits as the plain name;
// and its increments are 64-bit all the way down (two elements 2^31 + 5 floats apart, in a
// sparse mapping of which only two pages are touched).
#include <sys/mman.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "standard_level1.hpp"

namespace {

using namespace stdtest;

// Base names without the trailing underscore. The test appends "_" for the plain symbol and "_64_"
// for the suffixed one, so "sdot" is looked up as sdot_ and sdot_64_.
const char *const fortran_names[] = {
    "sdot",      "ddot",     "dsdot",     "sdsdot",    "cdotu",     "cdotc",     "zdotu",     "zdotc",
    "snrm2",     "dnrm2",    "scnrm2",    "dznrm2",    "sasum",     "dasum",     "scasum",    "dzasum",
    "isamax",    "idamax",   "icamax",    "izamax",    "scabs1",    "dcabs1",    "sswap",     "dswap",
    "cswap",     "zswap",    "scopy",     "dcopy",     "ccopy",     "zcopy",     "saxpy",     "daxpy",
    "caxpy",     "zaxpy",    "sscal",     "dscal",     "cscal",     "zscal",     "csscal",    "zdscal",
    "srot",      "drot",     "csrot",     "zdrot",     "srotm",     "drotm",     "srotg",     "drotg",
    "crotg",     "zrotg",    "srotmg",    "drotmg",    "sdotsub",   "ddotsub",   "dsdotsub",  "sdsdotsub",
    "cdotusub",  "cdotcsub", "zdotusub",  "zdotcsub",  "snrm2sub",  "dnrm2sub",  "scnrm2sub", "dznrm2sub",
    "sasumsub",  "dasumsub", "scasumsub", "dzasumsub", "isamaxsub", "idamaxsub", "icamaxsub", "izamaxsub",
    "scabs1sub", "dcabs1sub"};
// Complete exported names. The suffix here is "64_" with no underscore before it, so cblas_sdot
// becomes cblas_sdot64_, unlike the Fortran form above.
const char *const cblas_names[] = {
    "cblas_sdot",      "cblas_ddot",      "cblas_dsdot",     "cblas_sdsdot", "cblas_cdotu_sub",
    "cblas_cdotc_sub", "cblas_zdotu_sub", "cblas_zdotc_sub", "cblas_snrm2",  "cblas_dnrm2",
    "cblas_scnrm2",    "cblas_dznrm2",    "cblas_sasum",     "cblas_dasum",  "cblas_scasum",
    "cblas_dzasum",    "cblas_isamax",    "cblas_idamax",    "cblas_icamax", "cblas_izamax",
    "cblas_scabs1",    "cblas_dcabs1",    "cblas_sswap",     "cblas_dswap",  "cblas_cswap",
    "cblas_zswap",     "cblas_scopy",     "cblas_dcopy",     "cblas_ccopy",  "cblas_zcopy",
    "cblas_saxpy",     "cblas_daxpy",     "cblas_caxpy",     "cblas_zaxpy",  "cblas_sscal",
    "cblas_dscal",     "cblas_cscal",     "cblas_zscal",     "cblas_csscal", "cblas_zdscal",
    "cblas_srot",      "cblas_drot",      "cblas_csrot",     "cblas_zdrot",  "cblas_srotm",
    "cblas_drotm",     "cblas_srotg",     "cblas_drotg",     "cblas_crotg",  "cblas_zrotg",
    "cblas_srotmg",    "cblas_drotmg"};

// Symbols are looked up by string instead of being called, so the same source builds against
// either library even where the suffixed names do not exist.
TEST(StandardLevel1Names, PlainNamesInBothSuffixedOnlyInTheWideLibrary) {
  for (const char *name : fortran_names) {
    EXPECT_NE(dlsym(RTLD_DEFAULT, (std::string(name) + "_").c_str()), nullptr) << name;
    // Presence is compared with ilp64, so this demands the symbol in the 64-bit build and its
    // absence in the 32-bit one.
    EXPECT_EQ(dlsym(RTLD_DEFAULT, (std::string(name) + "_64_").c_str()) != nullptr, ilp64) << name;
  }
  for (const char *name : cblas_names) {
    EXPECT_NE(dlsym(RTLD_DEFAULT, name), nullptr) << name;
    EXPECT_EQ(dlsym(RTLD_DEFAULT, (std::string(name) + "64_").c_str()) != nullptr, ilp64) << name;
  }
  // The plain name found is the routine this program links to.
  const double x[3] = {1, -7, 2};
  // Equal addresses show that the lookups above and the direct calls in this program reach the
  // same definition.
  EXPECT_EQ(dlsym(RTLD_DEFAULT, "cblas_idamax"), reinterpret_cast<void *>(&cblas_idamax));
  // CBLAS indices count from 0: the largest magnitude is |-7| in the second place, hence 1.
  EXPECT_EQ(cblas_idamax(3, x, 1), 1u);
}

#ifdef TARNBLAS_TEST_ILP64

// A few of the 64_ names called: the same bits as the plain names and the reference.
TEST(StandardLevel1Names, SuffixedNamesGiveTheSameBits) {
  const blas_int n = 37, inc = -2, one = 1;
  // Width 2 makes these double-complex vectors. x spans 1 + 36*2 = 73 elements, or 146 reals, so
  // the real routines below can read the same buffers with the same n and increments and stay
  // inside them.
  svec<double> x(n, inc, 2), y(n, 1, 2);
  using Dot = double _Complex (*)(const blas_int *, const double *, const blas_int *, const double *,
                                  const blas_int *);
  // The two exported names must agree bit for bit, but the reference may sum in a different order,
  // so it is only held to 1e-13.
  const double _Complex a = ours<Dot>("zdotc_64_")(&n, x.data(), &inc, y.data(), &one),
                        b = ours<Dot>("zdotc_")(&n, x.data(), &inc, y.data(), &one),
                        r = theirs<Dot>("zdotc_")(&n, x.data(), &inc, y.data(), &one);
  EXPECT_TRUE(same_bits(__real__ a, __real__ b) && same_bits(__imag__ a, __imag__ b));
  EXPECT_NEAR(__real__ a, __real__ r, 1e-13);
  EXPECT_NEAR(__imag__ a, __imag__ r, 1e-13);

  using Real =
      double (*)(const blas_int *, const double *, const blas_int *, const double *, const blas_int *);
  EXPECT_TRUE(same_bits(ours<Real>("ddot_64_")(&n, x.data(), &inc, y.data(), &one),
                        ours<Real>("ddot_")(&n, x.data(), &inc, y.data(), &one)));
  using Index = blas_int (*)(const blas_int *, const double *, const blas_int *);
  const blas_int two = 2;
  EXPECT_EQ(ours<Index>("idamax_64_")(&n, x.data(), &two), theirs<Index>("idamax_")(&n, x.data(), &two));
  using Cindex = CBLAS_INDEX (*)(blas_int, const void *, blas_int);
  // The reference is asked for the plain name; theirs() passes ilp64, so it comes from the 64-bit
  // reference and its integer arguments have the same width.
  EXPECT_EQ(ours<Cindex>("cblas_izamax64_")(n, y.data(), 1), theirs<Cindex>("cblas_izamax")(n, y.data(), 1));
  using Nrm = void (*)(const blas_int *, const double *, const blas_int *, double *);
  // Different starting values, so that two calls that wrote nothing could not compare equal.
  double s1 = -1, s2 = -2;
  ours<Nrm>("dznrm2sub_64_")(&n, x.data(), &one, &s1);
  ours<Nrm>("dznrm2sub_")(&n, x.data(), &one, &s2);
  EXPECT_TRUE(same_bits(s1, s2));
  using Sub = void (*)(blas_int, const void *, blas_int, const void *, blas_int, void *);
  double c1[2], c2[2];
  ours<Sub>("cblas_zdotu_sub64_")(n, x.data(), inc, y.data(), 1, c1);
  ours<Sub>("cblas_zdotu_sub")(n, x.data(), inc, y.data(), 1, c2);
  EXPECT_TRUE(same_bits(c1[0], c2[0]) && same_bits(c1[1], c2[1]));

  using Rot = void (*)(const blas_int *, double *, const blas_int *, double *, const blas_int *,
                       const double *, const double *);
  // The rotation overwrites both operands, so each library gets its own pair and x and y stay
  // available for the scaling below.
  svec<double> u = x, v = y, ur = x, vr = y;
  const double c = 0.8, s = -0.6;
  ours<Rot>("zdrot_64_")(&n, u.data(), &inc, v.data(), &one, &c, &s);
  theirs<Rot>("zdrot_")(&n, ur.data(), &inc, vr.data(), &one, &c, &s);
  // agree() covers the whole buffers, so the gaps that inc = -2 leaves between the elements of x
  // must also be untouched.
  EXPECT_TRUE(agree(u, ur) && agree(v, vr));
  using Rotg = void (*)(double *, double *, double *, double *);
  // The four slots are a, b, c and s. On return the first holds r and the second z: here r = -5
  // (the sign of b, the larger in magnitude), c = -0.6 and s = 0.8.
  double g1[4] = {3, -4, 0, 0}, g2[4] = {3, -4, 0, 0};
  ours<Rotg>("drotg_64_")(&g1[0], &g1[1], &g1[2], &g1[3]);
  theirs<Rotg>("drotg_")(&g2[0], &g2[1], &g2[2], &g2[3]);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(same_bits(g1[i], g2[i])) << i;
  using Scal = void (*)(blas_int, double, double *, blas_int);
  svec<double> w = x, wr = x;
  // Scales the first 74 of the 146 reals as a plain contiguous vector; the comparison then also
  // checks that the remaining 72 did not change.
  ours<Scal>("cblas_dscal64_")(2 * n, 0.5, w.data(), 1);
  theirs<Scal>("cblas_dscal")(2 * n, 0.5, wr.data(), 1);
  EXPECT_TRUE(agree(w, wr));
}

extern "C" float sdot_(const blas_int *, const float *, const blas_int *, const float *, const blas_int *);
extern "C" float snrm2_(const blas_int *, const float *, const blas_int *);

// Two floats 2^31 + 5 apart: an increment a 32-bit integer cannot hold, in a sparse mapping.
class WideIncrement : public ::testing::Test {
 protected:
  // The cast comes before the shift so that it is done in 64 bits. The value is 2147483653; cut to
  // 32 bits it would turn into -2147483643.
  static constexpr blas_int inc = (blas_int(1) << 31) + 5;
  void SetUp() override {
    // Indices 0 to inc must be valid, hence inc + 1 floats: about 8 GiB of address space, which
    // takes physical memory only for pages that are touched.
    bytes_ = (std::size_t(inc) + 1) * sizeof(float);
    void *p =
        mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    // Skipping leaves base_ null, which is how TearDown knows there is nothing to unmap.
    if (p == MAP_FAILED) GTEST_SKIP() << "no sparse mapping of " << bytes_ << " bytes";
    base_ = static_cast<float *>(p);
  }
  void TearDown() override {
    if (base_) munmap(base_, bytes_);
  }
  // Element i of the two-element vector from the lowest address, with increment +inc or -inc.
  float &at(blas_int i, blas_int incx) { return base_[incx > 0 ? i * inc : (1 - i) * inc]; }
  // Lowest address of the mapping. It is what the routines receive for either sign of the
  // increment; at() does the reversal.
  float *base_ = nullptr;
  std::size_t bytes_ = 0;
};

// The steps build on each other: each call works on what the previous one left in x and y, so
// reordering or removing one changes the expected values after it.
TEST_F(WideIncrement, ReachesTheFarElement) {
  const blas_int n = 2, one = 1;
  for (blas_int incx : {inc, -inc}) {
    // Sets x = (3, 4) afresh in each pass. With -inc, element 0 is the far one, at base_[inc], and
    // element 1 is at base_[0].
    at(0, incx) = 3;
    at(1, incx) = 4;
    float y[2] = {1, 2};
    // 3*1 + 4*2 = 11, which comes out only if both elements are read and paired in the right
    // order.
    EXPECT_EQ(sdot_(&n, base_, &incx, y, &one), 11.0f) << incx;
    EXPECT_EQ(cblas_sdot(n, y, 1, base_, incx), 11.0f) << incx;
    // The norm accepts a negative increment and still gives sqrt(9 + 16) = 5, whereas the index
    // and the absolute sum below return 0 for one.
    EXPECT_EQ(snrm2_(&n, base_, &incx), 5.0f) << incx;
    EXPECT_EQ(cblas_isamax(n, base_, incx), incx > 0 ? 1u : 0u) << incx;
    EXPECT_EQ(cblas_sasum(n, base_, incx), incx > 0 ? 7.0f : 0.0f) << incx;
    // y becomes (1 + 2*3, 2 + 2*4) = (7, 10), and the swap then leaves x = (7, 10) and y = (3, 4).
    cblas_saxpy(n, 2, base_, incx, y, 1);
    EXPECT_EQ(y[0], 7.0f);
    EXPECT_EQ(y[1], 10.0f);
    cblas_sswap(n, base_, incx, y, 1);
    EXPECT_EQ(at(0, incx), 7.0f);
    EXPECT_EQ(at(1, incx), 10.0f);
    EXPECT_EQ(y[0], 3.0f);
    EXPECT_EQ(y[1], 4.0f);
    cblas_sscal(n, 0.5f, base_, incx);  // does nothing for a negative increment
    EXPECT_EQ(at(1, incx), incx > 0 ? 5.0f : 10.0f);
    // With c = 0 and s = 1, x takes y's (3, 4) and y takes the negated x: (-3.5, -5) after the
    // scaling, or (-7, -10) where the scaling did nothing.
    cblas_srot(n, base_, incx, y, 1, 0, 1);  // x := y, y := -x
    EXPECT_EQ(at(0, incx), 3.0f);
    EXPECT_EQ(at(1, incx), 4.0f);
    cblas_scopy(n, y, 1, base_, incx);
    // y is negative for both signs of the increment, so a negative value here shows that the copy
    // replaced the 3 stored by the rotation.
    EXPECT_LT(at(0, incx), 0.0f);
  }
}

#endif

}  // namespace
