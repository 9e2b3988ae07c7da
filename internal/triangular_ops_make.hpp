// triangular_ops_make.hpp: the table of triangular_ops.hpp filled from the templates of
// triangular.hpp. Included only by kernels/<isa>/triangular_<isa>.cpp, each compiling its own
// copy (all with internal linkage) for its instruction set.
#pragma once

#include <cstddef>
#include <type_traits>

#include "general_band_mv.hpp"
#include "triangular.hpp"
#include "triangular_ops.hpp"

namespace tarn::tri {
namespace {

// Bodies: the vector loop bodies of the general products for the build (row sums and complex
// row updates with unit increments), l2::generic_bodies or a kernels/<isa>/ set.
//
// One product or solve on a layout, with the conjugation as a type. Products: each element's
// running value starts at +0 (band storage) or from the diagonal term (packed), takes its
// off-diagonal terms in increasing index, and the band form then adds the diagonal term (or x_i
// itself for a unit diagonal). Solves: plain forward or back substitution, no pivoting, no
// scaling, no test of the diagonal; complex quotients textbook or (f.smith) by Smith's method.
template <bool Solve, class T, class Bodies, class L>
void run(form f, std::size_t N, const L &lay, const real_t<T> *A, real_t<T> *X, idx incX) {
  const operands<T> op{A, X, incX * width_v<T>, f.smith};
  auto go = [&](auto conj) {
    constexpr bool Conj = decltype(conj)::value;
    if constexpr (Solve) {
      solve<T, Conj, Bodies>(f.upper, f.trans, f.unit, N, lay, op);
    } else {
      product<T, Conj, std::is_same_v<L, packed_layout>, Bodies>(f.upper, f.trans, f.unit, N, lay, op);
    }
  };
  if constexpr (is_complex_v<T>) {
    if (f.conj) return go(std::true_type{});
  }
  go(std::false_type{});
}

// The native selectors as flags: every transposed selector but CblasConjTrans is the plain
// transpose, and only CblasConjTrans conjugates; the quotients are the textbook ones.
inline form native_form(CBLAS_UPLO uplo, CBLAS_TRANSPOSE trans, CBLAS_DIAG diag) {
  return {uplo == CblasUpper, trans != CblasNoTrans, trans == CblasConjTrans, diag != CblasNonUnit, false};
}

template <bool Solve, class T, class Bodies>
void band_as(form f, std::size_t N, std::size_t K, const real_t<T> *A, std::ptrdiff_t lda, real_t<T> *X,
             std::ptrdiff_t incX) {
  run<Solve, T, Bodies>(f, N, band_layout{idx(lda), K, N}, A, X, idx(incX));
}

template <bool Solve, class T, class Bodies>
void packed_as(form f, std::size_t N, const real_t<T> *Ap, real_t<T> *X, std::ptrdiff_t incX) {
  run<Solve, T, Bodies>(f, N, packed_layout{N}, Ap, X, idx(incX));
}

template <bool Solve, class T, class Bodies>
void band(CBLAS_UPLO uplo, CBLAS_TRANSPOSE trans, CBLAS_DIAG diag, std::size_t N, std::size_t K,
          const real_t<T> *A, int lda, real_t<T> *X, int incX) {
  band_as<Solve, T, Bodies>(native_form(uplo, trans, diag), N, K, A, lda, X, incX);
}

template <bool Solve, class T, class Bodies>
void packed(CBLAS_UPLO uplo, CBLAS_TRANSPOSE trans, CBLAS_DIAG diag, std::size_t N, const real_t<T> *Ap,
            real_t<T> *X, int incX) {
  packed_as<Solve, T, Bodies>(native_form(uplo, trans, diag), N, Ap, X, incX);
}

template <class T, class Bodies = l2::generic_bodies>
constexpr triangular_ops<T> make_triangular_ops() {
  return {&band<false, T, Bodies>,      &band<true, T, Bodies>,     &packed<false, T, Bodies>,
          &packed<true, T, Bodies>,     &band_as<false, T, Bodies>, &band_as<true, T, Bodies>,
          &packed_as<false, T, Bodies>, &packed_as<true, T, Bodies>};
}

}  // namespace
}  // namespace tarn::tri
