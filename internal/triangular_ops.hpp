// triangular_ops.hpp: the triangular products x := op(A) x and solves op(A) x = b (dense band,
// full and packed storage) as one table of whole operations per instruction set, and the
// choice among the tables. Every table gives the same bits.
#pragma once

#include <cstddef>

#include "cpu.hpp"
#include "scalar.hpp"
#include "tarnblas.h"

namespace tarn::tri {

// The options of one operation as flags. conj conjugates A whether or not it is transposed: the
// standard interfaces' column-major A^H is the conjugated row-major A^T without transposition.
// (The selectors of the native entries give conj only with trans, for CblasConjTrans.) smith
// makes the complex solves divide by Smith's method (smith_divide), as the reference does,
// instead of the native textbook quotient, which overflows for diagonals beyond the square
// root of the range; the native entries leave it off.
struct form {
  bool upper, trans, conj, unit;
  bool smith = false;
};

template <class T>
struct triangular_ops {
  using R = real_t<T>;
  // A in dense band storage with K off-diagonals (K = N - 1 for a full triangle).
  void (*band_product)(CBLAS_UPLO uplo, CBLAS_TRANSPOSE trans, CBLAS_DIAG diag, std::size_t N, std::size_t K,
                       const R *A, int lda, R *X, int incX);
  void (*band_solve)(CBLAS_UPLO uplo, CBLAS_TRANSPOSE trans, CBLAS_DIAG diag, std::size_t N, std::size_t K,
                     const R *A, int lda, R *X, int incX);
  // A packed by rows.
  void (*packed_product)(CBLAS_UPLO uplo, CBLAS_TRANSPOSE trans, CBLAS_DIAG diag, std::size_t N, const R *Ap,
                         R *X, int incX);
  void (*packed_solve)(CBLAS_UPLO uplo, CBLAS_TRANSPOSE trans, CBLAS_DIAG diag, std::size_t N, const R *Ap,
                       R *X, int incX);
  // The same four with the options as flags and 64-bit leading dimension and increment (the
  // standard interfaces with 64-bit integers); the native entries are these with conj set
  // for complex data under CblasConjTrans, the same bits.
  void (*band_product_as)(form f, std::size_t N, std::size_t K, const R *A, std::ptrdiff_t lda, R *X,
                          std::ptrdiff_t incX);
  void (*band_solve_as)(form f, std::size_t N, std::size_t K, const R *A, std::ptrdiff_t lda, R *X,
                        std::ptrdiff_t incX);
  void (*packed_product_as)(form f, std::size_t N, const R *Ap, R *X, std::ptrdiff_t incX);
  void (*packed_solve_as)(form f, std::size_t N, const R *Ap, R *X, std::ptrdiff_t incX);
};

// The same operations compiled for each instruction set (kernels/<isa>/triangular_<isa>.cpp).
// Every type has an AVX-512 build (its row-dot forms use the 64-byte row sums).
template <class T>
const triangular_ops<T> &triangular_ops_portable();
template <class T>
const triangular_ops<T> &triangular_ops_avx2();

template <class T>
const triangular_ops<T> &triangular_ops_avx512();

template <class T>
inline const triangular_ops<T> &triangular_ops_for(isa which) {
  if (which == isa::avx512) return triangular_ops_avx512<T>();
  return which >= isa::avx2 ? triangular_ops_avx2<T>() : triangular_ops_portable<T>();
}

template <class T>
inline const triangular_ops<T> &triangular() {
  return triangular_ops_for<T>(active_isa());
}

}  // namespace tarn::tri
