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
  using general_fn = void (*)(CBLAS_TRANSPOSE trans, std::size_t M, std::size_t N, std::size_t KL,
                              std::size_t KU, T alpha, const R *A, std::ptrdiff_t lda, const R *X,
                              std::ptrdiff_t incX, T beta, R *Y, std::ptrdiff_t incY);
  general_fn general_special;
  general_fn general_plain;
  // y := alpha*A*x + beta*y, A symmetric (real T) or Hermitian (complex T), one triangle stored
  // in dense band storage with K off-diagonals (K = N - 1 for full storage) or packed by rows.
  using band_fn = void (*)(bool upper, std::size_t N, std::size_t K, T alpha, const R *A, std::ptrdiff_t lda,
                           const R *X, std::ptrdiff_t incX, T beta, R *Y, std::ptrdiff_t incY);
  using packed_fn = void (*)(bool upper, std::size_t N, T alpha, const R *Ap, const R *X, std::ptrdiff_t incX,
                             T beta, R *Y, std::ptrdiff_t incY);
  band_fn sym_band;
  packed_fn sym_packed;
  // Whether the general product sums band rows clear of the matrix edges whole, in vector steps
  // (without it, a narrow band without transposition runs faster row by row).
  bool whole_band_rows;

  // For the standard interfaces (the same walks; for real T the conjugations do nothing):
  // general_conj is general_special on conj(A); general_all_rows is general_special without the
  // skip of zero rows in the transposed real walk.
  general_fn general_conj;
  general_fn general_all_rows;
  // The symmetric and Hermitian products as the standard interfaces define them: the beta pass
  // is skipped for beta = 1, and a Hermitian diagonal enters by its real part in every storage;
  // [1] reads a conjugated Hermitian triangle (conj(A) stored, as a column-major matrix read by
  // rows holds it) and forms the product of A. For real T, [1] is [0].
  band_fn sym_band_std[2];
  packed_fn sym_packed_std[2];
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
