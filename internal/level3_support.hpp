// level3_support.hpp: the pieces the level-3 drivers (symm, syrk, syr2k, trmm, trsm and their
// Hermitian kin) share on top of the GEMM engine: element access through general strides, a
// per-call workspace that reports allocation failure instead of throwing, an engine call that
// keeps C row-wise, and the recursive walk over the blocks of a triangle.
#pragma once

#include <cstddef>
#include <cstdlib>

#include "gemm_engine.hpp"
#include "scalar.hpp"

namespace tarn::l3 {

// Element `off` (counted in elements, complex counted whole) of an array of T.
template <class T>
inline T load_at(const real_t<T> *p, std::ptrdiff_t off) {
  if constexpr (is_complex_v<T>) {
    return T{p[2 * off], p[2 * off + 1]};
  } else {
    return p[off];
  }
}
template <class T>
inline void store_at(real_t<T> *p, std::ptrdiff_t off, T v) {
  if constexpr (is_complex_v<T>) {
    p[2 * off] = v.re;
    p[2 * off + 1] = v.im;
  } else {
    p[off] = v;
  }
}
// The address of element `off`.
template <class T>
inline real_t<T> *elem_ptr(real_t<T> *p, std::ptrdiff_t off) {
  return p + (is_complex_v<T> ? 2 * off : off);
}
template <class T>
inline const real_t<T> *elem_ptr(const real_t<T> *p, std::ptrdiff_t off) {
  return p + (is_complex_v<T> ? 2 * off : off);
}

template <class T>
inline T conj_if(T v, bool c) {
  if constexpr (is_complex_v<T>) {
    return c ? conj(v) : v;
  } else {
    (void)c;
    return v;
  }
}

// a / b. Complex: the textbook quotient ((ac + bd) + (bc - ad)i) / (c^2 + d^2) (the native
// kernels), or with smith Smith's range-reduced one (the standard interfaces).
template <class T>
inline T divide(T a, T b, bool smith) {
  if constexpr (is_complex_v<T>) {
    if (smith) return smith_divide(a, b);
    const auto d = b.re * b.re + b.im * b.im;
    return T{(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
  } else {
    (void)smith;
    return a / b;
  }
}

template <class T>
inline T negate(T v) {
  if constexpr (is_complex_v<T>) {
    return T{-v.re, -v.im};
  } else {
    return -v;
  }
}

// A read-only matrix operand through general strides, as the engine takes it.
template <class T>
using operand = gemm::operand<T>;

template <class T>
inline operand<T> shifted(operand<T> a, std::size_t i, std::size_t j) {
  a.p = elem_ptr<T>(a.p, std::ptrdiff_t(i) * a.rs + std::ptrdiff_t(j) * a.cs);
  return a;
}
using gemm::transposed;
template <class T>
inline T load_op(const operand<T> &a, std::size_t i, std::size_t j) {
  return conj_if(load_at<T>(a.p, std::ptrdiff_t(i) * a.rs + std::ptrdiff_t(j) * a.cs), a.conj);
}

// A writable matrix through general strides.
template <class T>
struct matref {
  real_t<T> *p;
  std::ptrdiff_t rs;
  std::ptrdiff_t cs;

  std::ptrdiff_t off(std::size_t i, std::size_t j) const {
    return std::ptrdiff_t(i) * rs + std::ptrdiff_t(j) * cs;
  }
  T load(std::size_t i, std::size_t j) const { return load_at<T>(p, off(i, j)); }
  void store(std::size_t i, std::size_t j, T v) const { store_at<T>(p, off(i, j), v); }
  matref sub(std::size_t i, std::size_t j) const { return matref{elem_ptr<T>(p, off(i, j)), rs, cs}; }
  operand<T> as_operand() const { return operand<T>{p, rs, cs, false}; }
};

// C := alpha * op(A) * op(B) + beta * C through the engine (on the `which` triangle of C only,
// if given), issued so that C is walked along its contiguous direction: a C stored by columns
// (a transposed view of a row-major array) is computed as C^T = op(B)^T * op(A)^T instead.
template <class T>
inline void gemm_into(std::size_t m, std::size_t n, std::size_t k, T alpha, operand<T> a, operand<T> b,
                      T beta, matref<T> c, gemm::region which = gemm::region::full) {
  const auto mag = [](std::ptrdiff_t s) { return s < 0 ? -s : s; };
  if (mag(c.cs) > mag(c.rs)) {
    gemm::gemm<T>(n, m, k, alpha, transposed(b), transposed(a), beta, c.p, c.cs, c.rs, transposed(which));
  } else {
    gemm::gemm<T>(m, n, k, alpha, a, b, beta, c.p, c.rs, c.cs, which);
  }
}

// Scratch memory for one call: 64-byte aligned, freed on scope exit, null on failure (the
// callers then take a path that needs no scratch).
template <class R>
class workspace {
 public:
  explicit workspace(std::size_t count) {
    const std::size_t bytes = (count * sizeof(R) + 63) / 64 * 64;
    if (count != 0 && bytes / sizeof(R) >= count) p_ = static_cast<R *>(std::aligned_alloc(64, bytes));
  }
  ~workspace() { std::free(p_); }
  workspace(const workspace &) = delete;
  workspace &operator=(const workspace &) = delete;
  R *get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  R *p_ = nullptr;
};

// Where a range of n > leaf rows is split in two: near the middle, on a multiple of 16 so the
// engine sees whole micro-tiles in the larger calls.
inline std::size_t split_point(std::size_t n) {
  std::size_t h = (n / 2 + 15) / 16 * 16;
  if (h == 0 || h >= n) h = n / 2;
  return h;
}

// One product term of a triangle update: alpha * x * y with x n x k and y k x n.
template <class T>
struct product_term {
  T alpha;
  operand<T> x;
  operand<T> y;
};

template <class T, bool Herm>
void scale_triangle(bool upper, std::size_t n, T beta, matref<T> c);

// Whether this beta assigns rather than multiplies: beta = 0 while the calling thread is in a
// standard-interface call (gemm::scoped_beta_zero_assigns), so a NaN or infinity in C does not
// survive. The native interface multiplies by every beta.
template <class T>
inline bool beta_assigns_zero(T beta) {
  return beta == zero<T>() && gemm::scoped_beta_zero_assigns::active();
}

// C := sum of the terms + beta * C on the Uplo triangle of the n x n matrix c, nothing else of
// C touched (syrk, syr2k, herk, her2k): one engine call per term on the triangular region.
// Hermitian: beta is real (beta.im = 0) and scales the real and imaginary parts on their own
// first (a complex product would carry an infinite imaginary part into the real one), unless it
// assigns zero, which the engine does; the diagonal ends with a zero imaginary part. Without a
// product (k = 0, or the terms' alpha zero: they are zero together) only the beta scaling
// remains, and none with beta = 1: the operands are not read.
template <class T, bool Herm>
void update_triangle(bool upper, std::size_t n, std::size_t k, const product_term<T> *terms, int nterms,
                     T beta, matref<T> c) {
  if (n == 0) return;
  if (k == 0 || terms[0].alpha == zero<T>()) {
    if (beta != one<T>()) scale_triangle<T, Herm>(upper, n, beta, c);
    return;
  }
  const gemm::region which = upper ? gemm::region::upper : gemm::region::lower;
  T first_beta = beta;
  if constexpr (Herm) {
    if (!beta_assigns_zero(beta)) {
      if (beta != one<T>()) scale_triangle<T, true>(upper, n, beta, c);
      first_beta = one<T>();
    }
  }
  for (int t = 0; t < nterms; ++t)
    gemm_into<T>(n, n, k, terms[t].alpha, terms[t].x, terms[t].y, t == 0 ? first_beta : one<T>(), c, which);
  if constexpr (Herm) {
    for (std::size_t i = 0; i < n; ++i) c.store(i, i, T{c.load(i, i).re, real_t<T>(0)});
  }
}

// C := beta * C on the Uplo triangle only (no product term), or zero where beta assigns it;
// Hermitian: real beta, and the diagonal's imaginary part becomes zero.
template <class T, bool Herm>
void scale_triangle(bool upper, std::size_t n, T beta, matref<T> c) {
  using R = real_t<T>;
  const bool assign = beta_assigns_zero(beta);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t jb = upper ? i : 0, je = upper ? n : i + 1;
    for (std::size_t j = jb; j < je; ++j) {
      if (assign) {
        c.store(i, j, zero<T>());
        continue;
      }
      const T cij = c.load(i, j);
      if constexpr (Herm) {
        c.store(i, j, i == j ? T{beta.re * cij.re, R(0)} : T{beta.re * cij.re, beta.re * cij.im});
      } else {
        c.store(i, j, beta * cij);
      }
    }
  }
}

}  // namespace tarn::l3
