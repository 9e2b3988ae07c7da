// level2_products_ops.hpp: the table of level2_products.hpp filled from the product templates.
// Included only by kernels/<isa>/level2_products_<isa>.cpp, each compiling its own copy (all
// with internal linkage) for its instruction set.
#pragma once

#include <cstddef>

#include "general_band_mv.hpp"
#include "level2_products.hpp"
#include "symmetric_mv.hpp"

namespace tarn::l2 {
namespace {

// Real matrices are symmetric and use their diagonal as it is; complex ones are Hermitian: the
// band (and full) kernels read only the real part of a diagonal element, the packed kernels
// multiply by the whole complex element.
template <class T, class SymBodies>
void sym_band(bool upper, std::size_t N, std::size_t K, T alpha, const real_t<T> *A, int lda,
              const real_t<T> *X, int incX, T beta, real_t<T> *Y, int incY) {
  constexpr bool herm = is_complex_v<T>;
  const band_rows<T> rows{A, std::ptrdiff_t(lda) * width_v<T>, K, N};
  symmetric_mv<T, herm, herm ? diag_use::real_part : diag_use::plain, band_rows<T>, SymBodies>(
      upper, N, alpha, rows, X, incX, beta, Y, incY);
}

template <class T, class SymBodies>
void sym_packed(bool upper, std::size_t N, T alpha, const real_t<T> *Ap, const real_t<T> *X, int incX, T beta,
                real_t<T> *Y, int incY) {
  constexpr bool herm = is_complex_v<T>;
  const packed_rows<T> rows{Ap, N, upper};
  symmetric_mv<T, herm, herm ? diag_use::complex : diag_use::plain, packed_rows<T>, SymBodies>(
      upper, N, alpha, rows, X, incX, beta, Y, incY);
}

// Bodies, SymBodies: the vector loop bodies of the build for the general and the symmetric
// products (the generic ones, or kernels/<isa>/ sets).
template <class T, class Bodies = generic_bodies, class SymBodies = generic_sym_bodies>
constexpr product_ops<T> make_product_ops() {
  return {&general_band_mv<T, true, Bodies>, &general_band_mv<T, false, Bodies>, &sym_band<T, SymBodies>,
          &sym_packed<T, SymBodies>, Bodies::template skews<T>};
}

}  // namespace
}  // namespace tarn::l2
