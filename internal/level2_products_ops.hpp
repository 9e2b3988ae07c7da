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
// band (and full) kernels read only the real part of a diagonal element, the native packed
// kernels multiply by the whole complex element. Std: as the standard interfaces define the
// products, the packed diagonal by its real part too, and no beta pass for beta = 1. ConjA: the
// stored triangle is that of conj(A) (a column-major Hermitian matrix read by rows).
template <class T, class SymBodies, bool Std = false, bool ConjA = false>
void sym_band(bool upper, std::size_t N, std::size_t K, T alpha, const real_t<T> *A, std::ptrdiff_t lda,
              const real_t<T> *X, std::ptrdiff_t incX, T beta, real_t<T> *Y, std::ptrdiff_t incY) {
  constexpr bool herm = is_complex_v<T>;
  const band_rows<T> rows{A, lda * width_v<T>, K, N};
  symmetric_mv<T, herm, herm ? diag_use::real_part : diag_use::plain, band_rows<T>, SymBodies, ConjA && herm,
               Std>(upper, N, alpha, rows, X, incX, beta, Y, incY);
}

template <class T, class SymBodies, bool Std = false, bool ConjA = false>
void sym_packed(bool upper, std::size_t N, T alpha, const real_t<T> *Ap, const real_t<T> *X,
                std::ptrdiff_t incX, T beta, real_t<T> *Y, std::ptrdiff_t incY) {
  constexpr bool herm = is_complex_v<T>;
  constexpr diag_use D = !herm ? diag_use::plain : Std ? diag_use::real_part : diag_use::complex;
  const packed_rows<T> rows{Ap, N, upper};
  symmetric_mv<T, herm, D, packed_rows<T>, SymBodies, ConjA && herm, Std>(upper, N, alpha, rows, X, incX,
                                                                          beta, Y, incY);
}

// Bodies, SymBodies: the vector loop bodies of the build for the general and the symmetric
// products (the generic ones, or kernels/<isa>/ sets).
template <class T, class Bodies = generic_bodies, class SymBodies = generic_sym_bodies>
constexpr product_ops<T> make_product_ops() {
  return {&general_band_mv<T, true, Bodies>,
          &general_band_mv<T, false, Bodies>,
          &sym_band<T, SymBodies>,
          &sym_packed<T, SymBodies>,
          Bodies::template skews<T>,
          &general_band_mv<T, true, Bodies, true>,
          &general_band_mv<T, true, Bodies, false, false>,
          {&sym_band<T, SymBodies, true, false>, &sym_band<T, SymBodies, true, true>},
          {&sym_packed<T, SymBodies, true, false>, &sym_packed<T, SymBodies, true, true>}};
}

}  // namespace
}  // namespace tarn::l2
