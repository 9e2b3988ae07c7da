// level2_products.hpp: the general, band, symmetric and Hermitian matrix-vector products as one
// table of whole operations per instruction set, and the choice among the tables. The raw
// entry points call the table of the active instruction set; every table gives the same bits.
#pragma once

#include <cstddef>

#include "cpu.hpp"
#include "scalar.hpp"
#include "tarnblas.h"

namespace tarn::l2 {

template <class T>
struct product_ops {
  using R = real_t<T>;
  // y := alpha*op(A)*x + beta*y, A general with KL sub- and KU super-diagonals (SIZE_MAX for
  // whole rows). `special` has the alpha = 0 and beta = 1 shortcuts; `plain` makes every pass.
  void (*general_special)(CBLAS_TRANSPOSE trans, std::size_t M, std::size_t N, std::size_t KL, std::size_t KU,
                          T alpha, const R *A, int lda, const R *X, int incX, T beta, R *Y, int incY);
  void (*general_plain)(CBLAS_TRANSPOSE trans, std::size_t M, std::size_t N, std::size_t KL, std::size_t KU,
                        T alpha, const R *A, int lda, const R *X, int incX, T beta, R *Y, int incY);
  // y := alpha*A*x + beta*y, A symmetric (real T) or Hermitian (complex T), one triangle stored
  // in dense band storage with K off-diagonals (K = N - 1 for full storage) or packed by rows.
  void (*sym_band)(bool upper, std::size_t N, std::size_t K, T alpha, const R *A, int lda, const R *X,
                   int incX, T beta, R *Y, int incY);
  void (*sym_packed)(bool upper, std::size_t N, T alpha, const R *Ap, const R *X, int incX, T beta, R *Y,
                     int incY);
  // Whether the general product sums band rows clear of the matrix edges whole, in vector steps
  // (without it, a narrow band without transposition runs faster row by row).
  bool whole_band_rows;
};

// The same operations compiled for each instruction set (kernels/<isa>/level2_products_<isa>.cpp).
template <class T>
const product_ops<T> &product_ops_portable();
template <class T>
const product_ops<T> &product_ops_avx2();
template <class T>
const product_ops<T> &product_ops_avx512();

template <class T>
inline const product_ops<T> &product_ops_for(isa which) {
  switch (which) {
    case isa::avx512:
      return product_ops_avx512<T>();
    case isa::avx2:
      return product_ops_avx2<T>();
    default:
      return product_ops_portable<T>();
  }
}

template <class T>
inline const product_ops<T> &products() {
  return product_ops_for<T>(active_isa());
}

}  // namespace tarn::l2
