// elements.hpp: element access on a caller's real array (complex elements read and written part
// by part, so no complex lvalue is formed on caller memory) and the compile-time conjugation
// used by the level-2 kernel templates.
#pragma once

#include <cstddef>

#include "scalar.hpp"

namespace tarn {
// Internal linkage: the kernels/<isa>/ sources compile their own copies for their instruction
// set, and copies built with different flags must never be merged by the linker.
namespace {

// Reals per element.
template <class T>
inline constexpr std::ptrdiff_t width_v = is_complex_v<T> ? 2 : 1;

template <class T>
inline T get(const real_t<T> *p) {
  if constexpr (is_complex_v<T>) {
    return T{p[0], p[1]};
  } else {
    return *p;
  }
}
template <class T>
inline void put(real_t<T> *p, T v) {
  if constexpr (is_complex_v<T>) {
    p[0] = v.re;
    p[1] = v.im;
  } else {
    *p = v;
  }
}

// y_i := y_i*beta for the n elements of a vector with increment inc (in reals), every one
// multiplied whatever beta is (beta = 0 turns a NaN or an infinity into NaN). The unit
// increment gets a loop of its own, which the compiler vectorises (it does not for a stride
// known only at run time).
template <class T>
inline void scale_each(std::size_t n, real_t<T> *Y, std::ptrdiff_t inc, T beta) {
  constexpr std::ptrdiff_t W = width_v<T>;
  if (inc == W) {
    for (std::size_t i = 0; i < n; ++i)
      put<T>(Y + std::ptrdiff_t(i) * W, get<T>(Y + std::ptrdiff_t(i) * W) * beta);
    return;
  }
  for (std::size_t i = 0; i < n; ++i)
    put<T>(Y + std::ptrdiff_t(i) * inc, get<T>(Y + std::ptrdiff_t(i) * inc) * beta);
}

// a, conjugated when Conj is set (an element of A as it enters op(A) for the conjugate
// transpose, or a Hermitian mirror element).
template <bool Conj, class T>
inline T maybe_conj(T a) {
  if constexpr (Conj) {
    return conj(a);
  } else {
    return a;
  }
}

}  // namespace
}  // namespace tarn
