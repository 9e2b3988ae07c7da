// gemm_ukernels_portable.cpp: the portable GEMM micro-kernels in plain C++ (s, d 4x4; c, z
// 2x2): the fallback on any CPU and the yardstick the vector kernels are tested against.
#include "gemm/ukernel.hpp"

namespace tarn::gemm {
namespace {

// Sums k outer products into a local MR x NR tile, then merges only its m x n corner into C. The
// panels must hold full MR and NR groups at every depth step even for an edge tile, and m <= MR, n
// <= NR must hold because they index acc.
template <class R, int MR, int NR>
void real_tile(std::size_t k, R alpha, const R *a, const R *b, R beta, R *c, std::ptrdiff_t rsc,
               std::ptrdiff_t csc, std::size_t m, std::size_t n) {
  R acc[MR][NR] = {};
  for (std::size_t p = 0; p < k; ++p) {
    for (int i = 0; i < MR; ++i) {
      for (int j = 0; j < NR; ++j) acc[i][j] += a[i] * b[j];
    }
    // Each step consumes one packed group: with MR = NR = 4, acc[2][1] gathers a[4p + 2] * b[4p +
    // 1].
    a += MR;
    b += NR;
  }
  for (std::size_t i = 0; i < m; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      R &cij = c[std::ptrdiff_t(i) * rsc + std::ptrdiff_t(j) * csc];
      // Beta of one skips the multiply; zero has no branch, so C is still read and a NaN in it
      // carries through.
      const R scaled = beta == R(1) ? cij : beta * cij;
      cij = alpha * acc[i][j] + scaled;
    }
  }
}

// Same scheme on interleaved (re, im) reals: k, m, n, rsc and csc count complex elements, hence
// the factors of 2 on the pointers.
template <class R, int MR, int NR>
void complex_tile(std::size_t k, cplx<R> alpha, const R *a, const R *b, cplx<R> beta, R *c,
                  std::ptrdiff_t rsc, std::ptrdiff_t csc, std::size_t m, std::size_t n) {
  cplx<R> acc[MR][NR] = {};
  for (std::size_t p = 0; p < k; ++p) {
    for (int i = 0; i < MR; ++i) {
      const cplx<R> ai{a[2 * i], a[2 * i + 1]};
      for (int j = 0; j < NR; ++j) acc[i][j] = acc[i][j] + ai * cplx<R>{b[2 * j], b[2 * j + 1]};
    }
    a += 2 * MR;
    b += 2 * NR;
  }
  // Both parts must match: 1 + 0i skips the product, 1 + 2i does not.
  const bool beta_one = beta == one<cplx<R>>();
  for (std::size_t i = 0; i < m; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      // With rsc = 5 and csc = 1, element (1, 1) is complex offset 6, so q = c + 12.
      R *q = c + 2 * (std::ptrdiff_t(i) * rsc + std::ptrdiff_t(j) * csc);
      cplx<R> cij{q[0], q[1]};
      if (!beta_one) cij = beta * cij;
      cij = alpha * acc[i][j] + cij;
      q[0] = cij.re;
      q[1] = cij.im;
    }
  }
}

}  // namespace

// With k = 0 the sums stay zero and C is just scaled by beta; alpha and beta are still
// dereferenced.
void ukr_portable_s_4x4(std::size_t k, const float *alpha, const float *a, const float *b, const float *beta,
                        float *c, std::ptrdiff_t rsc, std::ptrdiff_t csc, std::size_t m, std::size_t n) {
  real_tile<float, 4, 4>(k, *alpha, a, b, *beta, c, rsc, csc, m, n);
}
void ukr_portable_d_4x4(std::size_t k, const double *alpha, const double *a, const double *b,
                        const double *beta, double *c, std::ptrdiff_t rsc, std::ptrdiff_t csc, std::size_t m,
                        std::size_t n) {
  real_tile<double, 4, 4>(k, *alpha, a, b, *beta, c, rsc, csc, m, n);
}
// Each depth step reads four reals from either panel, two complex values.
void ukr_portable_c_2x2(std::size_t k, const cfloat *alpha, const float *a, const float *b,
                        const cfloat *beta, float *c, std::ptrdiff_t rsc, std::ptrdiff_t csc, std::size_t m,
                        std::size_t n) {
  complex_tile<float, 2, 2>(k, *alpha, a, b, *beta, c, rsc, csc, m, n);
}
void ukr_portable_z_2x2(std::size_t k, const cdouble *alpha, const double *a, const double *b,
                        const cdouble *beta, double *c, std::ptrdiff_t rsc, std::ptrdiff_t csc, std::size_t m,
                        std::size_t n) {
  complex_tile<double, 2, 2>(k, *alpha, a, b, *beta, c, rsc, csc, m, n);
}

}  // namespace tarn::gemm
