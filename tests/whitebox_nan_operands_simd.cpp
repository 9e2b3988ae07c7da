// whitebox_nan_operands_simd.cpp: what the instruction-set paths promise where NaN operands of
// both signs and different payloads meet in one multiplication, addition or negation: every
// result that is not NaN has the portable path's bits, a result is NaN on a vector path exactly
// where it is NaN on the portable path, and the sign and payload of such a NaN are left to the
// hardware (x86 passes on one operand's NaN, and which operand comes first in a commutative
// operation is the compiler's choice). Dot products, axpy, scal, rot, gemv, ger, syr, syr2 and
// symv, in every length around the vector widths with the NaN pair at every position.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "cpu.hpp"
#include "tarnblas.h"
#include "testing.hpp"

namespace {

// A quiet NaN with a sign and a payload.
template <class R>
R nan_of(bool negative, std::uint32_t payload) {
  R v;
  if constexpr (sizeof(R) == 4) {
    const std::uint32_t bits = 0x7fc00000u | (payload & 0x3fffffu) | (negative ? 0x80000000u : 0u);
    std::memcpy(&v, &bits, 4);
  } else {
    const std::uint64_t bits =
        0x7ff8000000000000ull | (std::uint64_t(payload) << 20) | (negative ? 1ull << 63 : 0);
    std::memcpy(&v, &bits, 8);
  }
  return v;
}

// Runs `run` (which returns every real the call wrote or returned) on the portable path and on
// every vector path this machine has, and holds each vector path to the promise above. Returns
// how many NaN results differed in sign or payload between two paths (the promise allows it).
template <class R>
int expect_paths_agree(const std::function<std::vector<R>()> &run) {
  std::vector<R> want;
  {
    tarn::scoped_isa portable(tarn::isa::portable);
    EXPECT_TRUE(portable.ok());
    want = run();
  }
  int nan_bits_differ = 0;
  for (tarn::isa which : {tarn::isa::avx2, tarn::isa::avx512}) {
    if (which > tarn::detected_isa()) continue;
    tarn::scoped_isa hold(which);
    EXPECT_TRUE(hold.ok());
    const std::vector<R> got = run();
    EXPECT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size() && i < want.size(); ++i) {
      if (std::isnan(want[i])) {
        EXPECT_TRUE(std::isnan(got[i])) << tarn::isa_name(which) << " real " << i << ": " << got[i];
        nan_bits_differ += !tarntest::same_bits(got[i], want[i]);
      } else {
        EXPECT_TRUE(tarntest::same_bits(got[i], want[i]))
            << tarn::isa_name(which) << " real " << i << ": " << got[i] << " vs " << want[i];
      }
    }
  }
  return nan_bits_differ;
}

// Ordinary values with NaNs of opposite sign and different payloads at element j of x and y,
// and a lone NaN in x two elements further on, which meets an ordinary y.
template <class R>
void nan_pair(std::vector<R> &x, std::vector<R> &y, std::size_t j, int width) {
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = R(0.25) * R(1 + int(i % 7));
  for (std::size_t i = 0; i < y.size(); ++i) y[i] = R(-0.5) * R(1 + int(i % 5));
  for (int p = 0; p < width; ++p) {
    x[j * width + p] = nan_of<R>(true, 0x1234 + p);
    y[j * width + p] = nan_of<R>(false, 0x0777 + p);
  }
  const std::size_t n = x.size() / width, lone = (j + 2) % n;
  if (lone != j) x[lone * width] = nan_of<R>(false, 0x0abc);
}

std::vector<std::size_t> lengths() {
  std::vector<std::size_t> n;
  for (std::size_t i = 1; i <= 20; ++i) n.push_back(i);
  for (std::size_t i : {31, 32, 33, 65}) n.push_back(i);
  return n;
}

// The smallest cases: one multiplication of a -NaN by a +NaN (or a NaN imaginary part).
TEST(NanOperands, SmallestCases) {
  const float mn = nan_of<float>(true, 0), pn = nan_of<float>(false, 0);
  expect_paths_agree<double>([&] {
    const float x[] = {mn}, y[] = {pn};
    return std::vector<double>{tarn_blas_raw_dsdot(1, x, 1, y, 1)};
  });
  expect_paths_agree<float>([&] {
    const float a[] = {mn}, x[] = {pn};
    float y[] = {1};
    tarn_blas_raw_sgemv(CblasTrans, 1, 1, 1.0f, a, 1, x, 1, 0.0f, y, 1);
    return std::vector<float>(y, y + 1);
  });
  expect_paths_agree<float>([&] {
    const float x[] = {mn, pn};
    float a[] = {1, 1, 1, 1};
    tarn_blas_raw_ssyr(CblasUpper, 2, 1.0f, x, 1, a, 2);
    return std::vector<float>(a, a + 4);
  });
  expect_paths_agree<double>([&] {
    const double x[] = {1, nan_of<double>(false, 0)}, y[] = {1, 1};
    tarn_cplx_z r;
    tarn_blas_raw_zdotu(1, x, 1, y, 1, &r);
    return std::vector<double>{r.re, r.im};
  });
  expect_paths_agree<float>([&] {
    const float a[] = {mn, 1, 1, 1}, x[] = {pn, 1, 1, 1};
    float y[] = {1};
    tarn_blas_raw_sgemv(CblasNoTrans, 1, 4, 1.0f, a, 4, x, 1, 0.0f, y, 1);
    return std::vector<float>(y, y + 1);
  });
}

template <class T>
class NanOperandsLevel1 : public ::testing::Test {};
using Reals = ::testing::Types<float, double>;
TYPED_TEST_SUITE(NanOperandsLevel1, Reals);

TYPED_TEST(NanOperandsLevel1, DotsAxpyScalRot) {
  using R = TypeParam;
  constexpr bool single = sizeof(R) == 4;
  for (std::size_t n : lengths()) {
    for (std::size_t j = 0; j < n; ++j) {
      SCOPED_TRACE(::testing::Message() << "n " << n << " NaN pair at " << j);
      std::vector<R> x(n), y(n), cx(2 * n), cy(2 * n);
      nan_pair(x, y, j, 1);
      nan_pair(cx, cy, j, 2);
      expect_paths_agree<R>([&] {
        if constexpr (single) {
          return std::vector<R>{tarn_blas_raw_sdot(n, x.data(), 1, y.data(), 1),
                                tarn_blas_raw_sdsdot(n, 0.5f, x.data(), 1, y.data(), 1),
                                float(tarn_blas_raw_dsdot(n, x.data(), 1, y.data(), 1))};
        } else {
          return std::vector<R>{tarn_blas_raw_ddot(n, x.data(), 1, y.data(), 1)};
        }
      });
      if constexpr (single) {
        // dsdot's own double result, not rounded to float.
        expect_paths_agree<double>(
            [&] { return std::vector<double>{tarn_blas_raw_dsdot(n, x.data(), 1, y.data(), 1)}; });
      }
      expect_paths_agree<R>([&] {
        std::vector<R> out(4);
        if constexpr (single) {
          tarn_blas_raw_cdotu(n, cx.data(), 1, cy.data(), 1, reinterpret_cast<tarn_cplx_c *>(&out[0]));
          tarn_blas_raw_cdotc(n, cx.data(), 1, cy.data(), 1, reinterpret_cast<tarn_cplx_c *>(&out[2]));
        } else {
          tarn_blas_raw_zdotu(n, cx.data(), 1, cy.data(), 1, reinterpret_cast<tarn_cplx_z *>(&out[0]));
          tarn_blas_raw_zdotc(n, cx.data(), 1, cy.data(), 1, reinterpret_cast<tarn_cplx_z *>(&out[2]));
        }
        return out;
      });
      // axpy adds the NaN pair (and with a NaN alpha meets x's NaN in the product too); scal
      // with a NaN alpha meets x's NaN; rot with NaN c and s of opposite signs meets both.
      for (const R alpha : {R(2), nan_of<R>(false, 0x55)}) {
        expect_paths_agree<R>([&] {
          std::vector<R> out = y;
          if constexpr (single) {
            tarn_blas_raw_saxpy(n, alpha, x.data(), 1, out.data(), 1);
          } else {
            tarn_blas_raw_daxpy(n, alpha, x.data(), 1, out.data(), 1);
          }
          return out;
        });
        expect_paths_agree<R>([&] {
          std::vector<R> out = cy;
          if constexpr (single) {
            const tarn_cplx_c a{alpha, R(2)};
            tarn_blas_raw_caxpy(n, &a, cx.data(), 1, out.data(), 1);
          } else {
            const tarn_cplx_z a{alpha, R(2)};
            tarn_blas_raw_zaxpy(n, &a, cx.data(), 1, out.data(), 1);
          }
          return out;
        });
      }
      expect_paths_agree<R>([&] {
        std::vector<R> out = x, cout = cx;
        if constexpr (single) {
          tarn_blas_raw_sscal(n, nan_of<R>(false, 0x99), out.data(), 1);
          const tarn_cplx_c a{R(3), nan_of<R>(false, 0x99)};
          tarn_blas_raw_cscal(n, &a, cout.data(), 1);
        } else {
          tarn_blas_raw_dscal(n, nan_of<R>(false, 0x99), out.data(), 1);
          const tarn_cplx_z a{R(3), nan_of<R>(false, 0x99)};
          tarn_blas_raw_zscal(n, &a, cout.data(), 1);
        }
        out.insert(out.end(), cout.begin(), cout.end());
        return out;
      });
      expect_paths_agree<R>([&] {
        std::vector<R> a = x, b = y;
        const R c = nan_of<R>(false, 0x31), s = nan_of<R>(true, 0x13);
        if constexpr (single) {
          tarn_blas_raw_srot(n, a.data(), 1, b.data(), 1, c, s);
        } else {
          tarn_blas_raw_drot(n, a.data(), 1, b.data(), 1, c, s);
        }
        a.insert(a.end(), b.begin(), b.end());
        return a;
      });
      if (::testing::Test::HasFailure()) return;
    }
  }
}

template <class T>
class NanOperandsLevel2 : public ::testing::Test {};
TYPED_TEST_SUITE(NanOperandsLevel2, Reals);

// Square and one-row shapes; a -NaN in A meets the +NaN of x in the products, the NaN pair of x
// and y meets in the rank updates.
TYPED_TEST(NanOperandsLevel2, ProductsAndUpdates) {
  using R = TypeParam;
  constexpr bool single = sizeof(R) == 4;
  for (std::size_t n : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 33}) {
    for (std::size_t j = 0; j < n; ++j) {
      SCOPED_TRACE(::testing::Message() << "n " << n << " NaN pair at " << j);
      std::vector<R> x(n), y(n), a(n * n);
      nan_pair(x, y, j, 1);
      for (std::size_t i = 0; i < a.size(); ++i) a[i] = R(0.125) * R(1 + int(i % 11));
      for (std::size_t r = 0; r < n; ++r) a[r * n + j] = nan_of<R>(true, 0x4242 + unsigned(r));
      a[j * n + (n - 1 - j)] = nan_of<R>(true, 0x4343);
      for (CBLAS_TRANSPOSE t : {CblasNoTrans, CblasTrans}) {
        for (R beta : {R(0), R(1), nan_of<R>(false, 0x66)}) {
          expect_paths_agree<R>([&] {
            std::vector<R> out = y, row(1, R(1));
            // One output from row j (NoTrans) or column j (Trans) of A.
            const bool nt = t == CblasNoTrans;
            const std::size_t m1 = nt ? 1 : n, n1 = nt ? n : 1;
            const R *a1 = nt ? a.data() + j * n : a.data() + j;
            if constexpr (single) {
              tarn_blas_raw_sgemv(t, n, n, 1.0f, a.data(), int(n), x.data(), 1, beta, out.data(), 1);
              tarn_blas_raw_sgemv(t, m1, n1, 1.0f, a1, int(n), x.data(), 1, beta, row.data(), 1);
            } else {
              tarn_blas_raw_dgemv(t, n, n, 1.0, a.data(), int(n), x.data(), 1, beta, out.data(), 1);
              tarn_blas_raw_dgemv(t, m1, n1, 1.0, a1, int(n), x.data(), 1, beta, row.data(), 1);
            }
            out.insert(out.end(), row.begin(), row.end());
            return out;
          });
        }
      }
      for (CBLAS_UPLO u : {CblasUpper, CblasLower}) {
        expect_paths_agree<R>([&] {
          std::vector<R> out = y, m1 = a, m2 = a;
          if constexpr (single) {
            tarn_blas_raw_ssymv(u, n, 1.0f, a.data(), int(n), x.data(), 1, 0.0f, out.data(), 1);
            tarn_blas_raw_ssyr(u, n, 1.0f, x.data(), 1, m1.data(), int(n));
            tarn_blas_raw_ssyr2(u, n, 1.0f, x.data(), 1, y.data(), 1, m2.data(), int(n));
          } else {
            tarn_blas_raw_dsymv(u, n, 1.0, a.data(), int(n), x.data(), 1, 0.0, out.data(), 1);
            tarn_blas_raw_dsyr(u, n, 1.0, x.data(), 1, m1.data(), int(n));
            tarn_blas_raw_dsyr2(u, n, 1.0, x.data(), 1, y.data(), 1, m2.data(), int(n));
          }
          out.insert(out.end(), m1.begin(), m1.end());
          out.insert(out.end(), m2.begin(), m2.end());
          return out;
        });
      }
      expect_paths_agree<R>([&] {
        std::vector<R> m = a;
        if constexpr (single) {
          tarn_blas_raw_sger(n, n, nan_of<R>(false, 0x77), x.data(), 1, y.data(), 1, m.data(), int(n));
        } else {
          tarn_blas_raw_dger(n, n, nan_of<R>(false, 0x77), x.data(), 1, y.data(), 1, m.data(), int(n));
        }
        return m;
      });
      if (::testing::Test::HasFailure()) return;
    }
  }
}

}  // namespace
