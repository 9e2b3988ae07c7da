// triangular_ops_make.hpp: the table of triangular_ops.hpp filled from the templates of
// triangular.hpp. Included only by kernels/<isa>/triangular_<isa>.cpp, each compiling its own
// copy (all with internal linkage) for its instruction set.
#pragma once

#include <cstddef>

#include "general_band_mv.hpp"
#include "triangular.hpp"
#include "triangular_ops.hpp"

namespace tarn::tri {
namespace {

// Bodies: the vector loop bodies of the general products for the build (row sums and complex
// row updates with unit increments), l2::generic_bodies or a kernels/<isa>/ set.
//
// Band products: each element's running value starts at +0, takes its off-diagonal terms in
// increasing index and then the diagonal term (or x_i itself for a unit diagonal).
template <class T, class Bodies>
void band_product(CBLAS_UPLO uplo, CBLAS_TRANSPOSE trans, CBLAS_DIAG diag, std::size_t N, std::size_t K,
                  const real_t<T> *A, int lda, real_t<T> *X, int incX) {
  const band_layout lay{idx(lda), K, N};
  const operands<T> op{A, X, idx(incX) * width_v<T>};
  with_conj<T>(trans, [&](auto conj) {
    product<T, decltype(conj)::value, false, Bodies>(uplo == CblasUpper, trans != CblasNoTrans,
                                                     diag != CblasNonUnit, N, lay, op);
  });
}

// Packed products: each running value starts from the diagonal term, then takes the
// off-diagonal terms in increasing index.
template <class T, class Bodies>
void packed_product(CBLAS_UPLO uplo, CBLAS_TRANSPOSE trans, CBLAS_DIAG diag, std::size_t N,
                    const real_t<T> *Ap, real_t<T> *X, int incX) {
  const packed_layout lay{N};
  const operands<T> op{Ap, X, idx(incX) * width_v<T>};
  with_conj<T>(trans, [&](auto conj) {
    product<T, decltype(conj)::value, true, Bodies>(uplo == CblasUpper, trans != CblasNoTrans,
                                                    diag != CblasNonUnit, N, lay, op);
  });
}

// Plain forward or back substitution: no pivoting, no scaling, no test of the diagonal.
template <class T, class Bodies>
void band_solve(CBLAS_UPLO uplo, CBLAS_TRANSPOSE trans, CBLAS_DIAG diag, std::size_t N, std::size_t K,
                const real_t<T> *A, int lda, real_t<T> *X, int incX) {
  const band_layout lay{idx(lda), K, N};
  const operands<T> op{A, X, idx(incX) * width_v<T>};
  with_conj<T>(trans, [&](auto conj) {
    solve<T, decltype(conj)::value, Bodies>(uplo == CblasUpper, trans != CblasNoTrans, diag != CblasNonUnit,
                                            N, lay, op);
  });
}

template <class T, class Bodies>
void packed_solve(CBLAS_UPLO uplo, CBLAS_TRANSPOSE trans, CBLAS_DIAG diag, std::size_t N, const real_t<T> *Ap,
                  real_t<T> *X, int incX) {
  const packed_layout lay{N};
  const operands<T> op{Ap, X, idx(incX) * width_v<T>};
  with_conj<T>(trans, [&](auto conj) {
    solve<T, decltype(conj)::value, Bodies>(uplo == CblasUpper, trans != CblasNoTrans, diag != CblasNonUnit,
                                            N, lay, op);
  });
}

template <class T, class Bodies = l2::generic_bodies>
constexpr triangular_ops<T> make_triangular_ops() {
  return {&band_product<T, Bodies>, &band_solve<T, Bodies>, &packed_product<T, Bodies>,
          &packed_solve<T, Bodies>};
}

}  // namespace
}  // namespace tarn::tri
