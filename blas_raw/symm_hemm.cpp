// symm_hemm.cpp: the symmetric and Hermitian matrix-matrix products (ssymm, dsymm, csymm, zsymm,
// chemm, zhemm): C := alpha*A*B + beta*C (Side Left) or alpha*B*A + beta*C, with A given by one
// triangle. The stored triangle is expanded into full rows in scratch memory and the product
// is one GEMM engine call per panel of rows.
#include <algorithm>

#include "access.hpp"
#include "level3_support.hpp"
#include "tarnblas.h"

namespace tarn {
namespace {

using l3::load_at;
using l3::matref;
using l3::operand;

// Scratch for the expanded symmetric operand is limited to this many bytes; beyond it the
// operand is expanded panel by panel.
constexpr std::size_t kExpandBytes = std::size_t(32) << 20;

// Element (r, c) of the full n x n matrix whose `upper` (or lower) triangle is stored at a:
// the mirrored element comes from the other side of the diagonal, conjugated when Hermitian,
// whose diagonal is real by definition (its imaginary part is not read).
template <class T, bool Herm>
inline T full_element(const real_t<T> *a, std::ptrdiff_t lda, bool upper, std::size_t r, std::size_t c) {
  const bool stored = upper ? r <= c : r >= c;
  if constexpr (Herm) {
    if (r == c) return T{a[2 * (std::ptrdiff_t(r) * lda + std::ptrdiff_t(c))], 0};
    if (!stored) return conj(load_at<T>(a, std::ptrdiff_t(c) * lda + std::ptrdiff_t(r)));
  } else {
    if (!stored) return load_at<T>(a, std::ptrdiff_t(c) * lda + std::ptrdiff_t(r));
  }
  return load_at<T>(a, std::ptrdiff_t(r) * lda + std::ptrdiff_t(c));
}

// Rows [r0, r0 + rows) of the full n x n matrix into w (row-major, leading dimension n). The
// mirrored part is read in tiles of columns so the transposed reads stay in cache.
template <class T, bool Herm>
void expand_rows(const real_t<T> *a, std::ptrdiff_t lda, bool upper, std::size_t n, std::size_t r0,
                 std::size_t rows, real_t<T> *w) {
  constexpr std::size_t tile = 32;
  for (std::size_t cb = 0; cb < n; cb += tile) {
    const std::size_t ce = std::min(n, cb + tile);
    for (std::size_t r = r0; r < r0 + rows; ++r) {
      real_t<T> *wr = l3::elem_ptr<T>(w, std::ptrdiff_t(r - r0) * std::ptrdiff_t(n));
      for (std::size_t c = cb; c < ce; ++c)
        l3::store_at<T>(wr, std::ptrdiff_t(c), full_element<T, Herm>(a, lda, upper, r, c));
    }
  }
}

// Without scratch memory: the product element by element.
template <class T, bool Herm>
void symm_unpacked(bool left, bool upper, std::size_t M, std::size_t N, T alpha, const real_t<T> *a,
                   std::ptrdiff_t lda, matref<T> b, T beta, matref<T> c) {
  const bool beta_one = beta == one<T>();
  const std::size_t K = left ? M : N;
  for (std::size_t i = 0; i < M; ++i) {
    for (std::size_t j = 0; j < N; ++j) {
      T acc = zero<T>();
      for (std::size_t k = 0; k < K; ++k) {
        acc = acc + (left ? full_element<T, Herm>(a, lda, upper, i, k) * b.load(k, j)
                          : b.load(i, k) * full_element<T, Herm>(a, lda, upper, k, j));
      }
      const T cij = beta_one ? c.load(i, j) : beta * c.load(i, j);
      c.store(i, j, alpha * acc + cij);
    }
  }
}

template <class T, bool Herm>
void symm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, std::size_t M, std::size_t N, T alpha, const real_t<T> *A,
          int lda, const real_t<T> *B, int ldb, T beta, real_t<T> *C, int ldc) {
  if (M == 0 || N == 0) return;
  if (alpha == zero<T>() && beta == one<T>()) return;
  const matref<T> c{C, ldc, 1};
  const operand<T> b{B, ldb, 1, false};
  if (alpha == zero<T>()) {
    // Only the scaling: an engine call with no inner dimension.
    gemm::gemm<T>(M, N, 0, alpha, b, b, beta, C, ldc, 1);
    return;
  }
  const bool left = Side == CblasLeft;
  const bool upper = Uplo == CblasUpper;
  const std::size_t n = left ? M : N;  // order of A
  const std::size_t row_bytes = n * sizeof(T);
  std::size_t panel = std::max<std::size_t>(1, kExpandBytes / row_bytes);
  if (panel >= n) {
    panel = n;
  } else if (panel > 16) {
    panel = panel / 16 * 16;
  }
  l3::workspace<real_t<T>> w(panel * n * (is_complex_v<T> ? 2 : 1));
  if (!w) {
    symm_unpacked<T, Herm>(left, upper, M, N, alpha, A, lda, matref<T>{const_cast<real_t<T> *>(B), ldb, 1},
                           beta, c);
    return;
  }
  for (std::size_t r0 = 0; r0 < n; r0 += panel) {
    const std::size_t rows = std::min(panel, n - r0);
    expand_rows<T, Herm>(A, lda, upper, n, r0, rows, w.get());
    const operand<T> full_rows{w.get(), std::ptrdiff_t(n), 1, false};
    if (left) {
      // Rows r0.. of C take rows r0.. of A times all of B.
      l3::gemm_into<T>(rows, N, M, alpha, full_rows, b, beta, c.sub(r0, 0));
    } else {
      // Columns r0.. of C take B times columns r0.. of A, which are rows r0.. of A read
      // transposed (conjugated when Hermitian).
      operand<T> cols = l3::transposed(full_rows);
      cols.conj = Herm;
      l3::gemm_into<T>(M, rows, N, alpha, b, cols, beta, c.sub(0, r0));
    }
  }
}

}  // namespace
}  // namespace tarn

using tarn::cdouble;
using tarn::cfloat;
using tarn::load_scalar;

extern "C" {

TARNBLAS_API void tarn_blas_raw_ssymm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, size_t M, size_t N, float alpha,
                                      const float *A, int lda, const float *B, int ldb, float beta, float *C,
                                      int ldc) {
  tarn::symm<float, false>(Side, Uplo, M, N, alpha, A, lda, B, ldb, beta, C, ldc);
}
TARNBLAS_API void tarn_blas_raw_dsymm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, size_t M, size_t N, double alpha,
                                      const double *A, int lda, const double *B, int ldb, double beta,
                                      double *C, int ldc) {
  tarn::symm<double, false>(Side, Uplo, M, N, alpha, A, lda, B, ldb, beta, C, ldc);
}
TARNBLAS_API void tarn_blas_raw_csymm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, size_t M, size_t N,
                                      const tarn_cplx_c *alpha, const float *A, int lda, const float *B,
                                      int ldb, const tarn_cplx_c *beta, float *C, int ldc) {
  tarn::symm<cfloat, false>(Side, Uplo, M, N, load_scalar<float>(alpha), A, lda, B, ldb,
                            load_scalar<float>(beta), C, ldc);
}
TARNBLAS_API void tarn_blas_raw_zsymm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, size_t M, size_t N,
                                      const tarn_cplx_z *alpha, const double *A, int lda, const double *B,
                                      int ldb, const tarn_cplx_z *beta, double *C, int ldc) {
  tarn::symm<cdouble, false>(Side, Uplo, M, N, load_scalar<double>(alpha), A, lda, B, ldb,
                             load_scalar<double>(beta), C, ldc);
}
TARNBLAS_API void tarn_blas_raw_chemm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, size_t M, size_t N,
                                      const tarn_cplx_c *alpha, const float *A, int lda, const float *B,
                                      int ldb, const tarn_cplx_c *beta, float *C, int ldc) {
  tarn::symm<cfloat, true>(Side, Uplo, M, N, load_scalar<float>(alpha), A, lda, B, ldb,
                           load_scalar<float>(beta), C, ldc);
}
TARNBLAS_API void tarn_blas_raw_zhemm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, size_t M, size_t N,
                                      const tarn_cplx_z *alpha, const double *A, int lda, const double *B,
                                      int ldb, const tarn_cplx_z *beta, double *C, int ldc) {
  tarn::symm<cdouble, true>(Side, Uplo, M, N, load_scalar<double>(alpha), A, lda, B, ldb,
                            load_scalar<double>(beta), C, ldc);
}

}  // extern "C"
