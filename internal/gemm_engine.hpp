// gemm_engine.hpp: the internal interface of the blocked GEMM engine that every level-3
// operation is built on. Operands are described by general strides, so transposition is a
// swap of strides and conjugation a flag: the packing routines absorb both, and the
// micro-kernels see one layout.
#pragma once

#include <cstddef>

#include "scalar.hpp"

namespace tarn::gemm {

// Which elements of a square operand are stored: all of them, or one triangle whose mirror
// image stands for the other (symmetric, or Hermitian with `herm`).
enum class stored : unsigned char { full, upper, lower };

// Which elements of C a product updates: all, or the triangle i <= j (upper) or i >= j (lower).
enum class region : unsigned char { full, upper, lower };

// op(X): element (i, j) is the element at p[i*rs + j*cs] (strides in elements, complex
// elements counted whole), conjugated when conj is set (ignored for real types).
// With tri != full, X is square and only the elements with i <= j (upper) or i >= j (lower)
// are read: element (i, j) of the other triangle is element (j, i), conjugated when herm is
// set; a Hermitian diagonal element is its real part. conj then applies on top.
// With `zero_other` the operand is triangular instead: the other triangle is zero (not read),
// and with `unit` the diagonal is one (not read).
template <class T>
struct operand {
  const real_t<T> *p;
  std::ptrdiff_t rs;
  std::ptrdiff_t cs;
  bool conj;
  stored tri = stored::full;
  bool herm = false;
  bool zero_other = false;
  bool unit = false;
};

// op(X)^T: strides exchanged; a stored or zero triangle changes sides.
inline stored transposed(stored t) {
  return t == stored::upper ? stored::lower : t == stored::lower ? stored::upper : t;
}
inline region transposed(region r) {
  return r == region::upper ? region::lower : r == region::lower ? region::upper : r;
}
template <class T>
inline operand<T> transposed(operand<T> x) {
  return operand<T>{x.p, x.cs, x.rs, x.conj, transposed(x.tri), x.herm, x.zero_other, x.unit};
}

// C (M x N, element (i, j) at C[i*rsc + j*csc]) := alpha * op(A) (M x K) * op(B) (K x N) + beta * C.
// beta multiplies (beta = 0 does not assign zero, so NaN in C stays NaN); beta = 1 leaves C
// as it is before the update; alpha = 0 or K = 0 leaves only the beta scaling; M = 0 or N = 0
// touches nothing. No element of A, B or C outside the given shapes is read or written.
// With a triangular `which`, only that triangle of C (counted from C's first element) is read,
// computed and written: the other tiles are skipped, not computed and discarded.
// The operands come by reference: a record passed by value is copied with wider moves than the
// stores that wrote it, which the core cannot forward (a quarter of a 1 x 1 x 1 product's time).
template <class T>
void gemm(std::size_t M, std::size_t N, std::size_t K, T alpha, const operand<T> &A, const operand<T> &B,
          T beta, real_t<T> *C, std::ptrdiff_t rsc, std::ptrdiff_t csc, region which = region::full);

// gemm() with the standard interfaces' rule for beta = 0: with a product to form, C is assigned
// the product (a NaN or an infinity in C does not survive) instead of multiplied by zero. Small
// products then skip the pass that would set C to zero first. (A flag rather than a per-thread
// setting around gemm(): setting and restoring one cost small products two calls.)
template <class T>
void gemm_beta_zero_assigns(std::size_t M, std::size_t N, std::size_t K, T alpha, const operand<T> &A,
                            const operand<T> &B, T beta, real_t<T> *C, std::ptrdiff_t rsc,
                            std::ptrdiff_t csc);

// While one lives on this thread, every gemm() call has gemm_beta_zero_assigns()'s rule. The
// standard layer's symmetric and Hermitian level-3 routines set it around their drivers, which
// make several engine calls; the drivers ask active() where they scale C themselves (no
// product, a Hermitian beta).
class scoped_beta_zero_assigns {
 public:
  scoped_beta_zero_assigns() noexcept;
  ~scoped_beta_zero_assigns();
  static bool active() noexcept;
  scoped_beta_zero_assigns(const scoped_beta_zero_assigns &) = delete;
  scoped_beta_zero_assigns &operator=(const scoped_beta_zero_assigns &) = delete;

 private:
  bool saved_;
};

// While one lives on this thread, every gemm() call with a product to form takes the packed path
// (unless no packing buffer can be had). There an element of C gets the same bits whatever the
// shape of the product it lies in and wherever in it: one chain per depth block, the blocks
// in order. The small-product and unpacked paths run the whole depth as one chain and the
// smallest products go unfused, so a product cut into parts whose widths depend on something
// else (the number of threads at hand) must keep to the packed path: the standard layer's
// trsm deals its right-hand sides out to threads so.
class scoped_packed_path {
 public:
  scoped_packed_path() noexcept;
  ~scoped_packed_path();
  scoped_packed_path(const scoped_packed_path &) = delete;
  scoped_packed_path &operator=(const scoped_packed_path &) = delete;

 private:
  bool saved_;
};

// B (M x N, row-major, leading dimension ldb) := alpha * op(T) * B (left) or alpha * B * op(T),
// in place, with t a triangular operand (tri upper or lower, zero_other set) of order M (left)
// or N. The product runs on the packed blocks with each micro-tile's depth cut to the
// triangle's nonzero part, in the order that packs every row (left) or column of B before it is
// overwritten. Returns false, touching nothing, when no packing buffer can be had.
template <class T>
bool triangular_product(bool left, std::size_t M, std::size_t N, T alpha, operand<T> t, real_t<T> *B,
                        std::ptrdiff_t ldb);

}  // namespace tarn::gemm
