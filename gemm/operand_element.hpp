// operand_element.hpp: one element of an operand as the engine describes it (gemm_engine.hpp),
// read element by element: the packing of stored triangles and the small-product path's stack
// copies of them both read through it, so that the two agree on every storage case.
#pragma once

#include <cstddef>

#include "gemm_engine.hpp"

namespace tarn::gemm {

// The element at offset `off` (in elements) of p, conjugated when conj_it is set.
template <class T>
inline T load(const real_t<T> *p, std::ptrdiff_t off, bool conj_it) {
  if constexpr (is_complex_v<T>) {
    const T v{p[2 * off], p[2 * off + 1]};
    return conj_it ? conj(v) : v;
  } else {
    (void)conj_it;
    return p[off];
  }
}

// Element (i, j) of op(X), for any storage of X: a full matrix, or one stored triangle that is
// symmetric, Hermitian (real diagonal) or triangular (zero other triangle, maybe a unit diagonal).
template <class T>
inline T element(const operand<T> &x, std::size_t i, std::size_t j) {
  const auto at = [&](std::size_t r, std::size_t c) {
    return std::ptrdiff_t(r) * x.rs + std::ptrdiff_t(c) * x.cs;
  };
  if (x.tri == stored::full) return load<T>(x.p, at(i, j), x.conj);
  if constexpr (is_complex_v<T>) {
    if (x.herm && i == j) return T{x.p[2 * at(i, i)], real_t<T>(0)};
  }
  const bool in_stored = x.tri == stored::upper ? i <= j : i >= j;
  if (x.zero_other) {
    if (i == j && x.unit) return one<T>();
    return in_stored ? load<T>(x.p, at(i, j), x.conj) : zero<T>();
  }
  return in_stored ? load<T>(x.p, at(i, j), x.conj) : load<T>(x.p, at(j, i), x.conj != x.herm);
}

}  // namespace tarn::gemm
