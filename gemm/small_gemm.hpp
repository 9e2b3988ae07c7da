// small_gemm.hpp: the small-product path of the GEMM engine: register tiles computed straight
// from the caller's operands, without the packed blocks, for products too small to repay packing.
// One function per ISA and precision (kernels/<isa>/gemm_small_<isa>.cpp) computes a whole
// product; small_gemm.cpp decides which products go there and prepares the operands it cannot
// read in place.
#pragma once

#include <cstddef>

#include "cpu.hpp"
#include "gemm/ukernel.hpp"
#include "gemm_engine.hpp"
#include "scalar.hpp"

namespace tarn::gemm {

// C (m x n) := alpha * op(A) * op(B) + beta * C on the `which` triangle of C (counted from C's
// first element; full: all of it). Strides count reals (a complex element is two):
//   op(A)(i, p) at a + i*rsa + p*csa, conjugated when conja (complex only);
//   op(B)(p, j) at b + p*rsb + j*csb, conjugated when conjb;
//   C(i, j) at c + i*rsc + j*csc.
// Any strides; the kernels read rows of op(B) with vector loads when they are contiguous and
// copy each column panel of op(B) into a small stack block otherwise. alpha and beta are given
// as (re, im) with im = 0 for real data. The contract is the engine's: beta multiplies (beta_one
// tells that it is exactly one, so C is not multiplied), only the shapes' elements are read or
// written, k >= 1 (k <= small_max_depth when op(B)'s rows are not contiguous), alpha != 0 (the
// engine handled the other cases).
// The kernels read the fields where they lie (a copy of the record would be read back through
// wider loads than the stores that wrote it, which stalls).
template <class T>
struct small_problem {
  std::size_t m, n, k;
  const real_t<T> *a;
  std::ptrdiff_t rsa, csa;
  const real_t<T> *b;
  std::ptrdiff_t rsb, csb;
  real_t<T> *c;
  std::ptrdiff_t rsc, csc;
  real_t<T> alpha[2], beta[2];
  bool beta_one, conja, conjb;
  region which;
};

// The deepest product whose op(B) the kernels copy (it bounds their stack copy of a panel).
constexpr std::size_t small_max_depth = 128;

template <class T>
using small_fn = void (*)(const small_problem<T> &);

struct small_set {
  small_fn<float> s;
  small_fn<double> d;
  small_fn<cfloat> c;
  small_fn<cdouble> z;

  template <class T>
  small_fn<T> get() const {
    if constexpr (std::is_same_v<T, float>) {
      return s;
    } else if constexpr (std::is_same_v<T, double>) {
      return d;
    } else if constexpr (std::is_same_v<T, cfloat>) {
      return c;
    } else {
      return z;
    }
  }
};

// The small-product kernels of one ISA (kernels/<isa>/gemm_small_<isa>.cpp).
extern const small_set small_portable, small_avx2, small_avx512;
const small_set &small_kernels_for(isa which);

// The engine's hook: runs the product on the small-product kernels of the ISA whose registry
// entry `ker` is and returns true, or returns false, touching nothing, when the product is too
// large for that path or `ker` is not a registry entry (tests that run the engine on kernels
// with shrunken blocks). Called after the engine's own quick returns (M, N = 0; alpha = 0 or
// K = 0) and after it has turned a C stored by columns into its transpose.
template <class T>
bool small_product(const ukernel<T> &ker, std::size_t M, std::size_t N, std::size_t K, T alpha,
                   const operand<T> &A, const operand<T> &B, T beta, real_t<T> *C, std::ptrdiff_t rsc,
                   std::ptrdiff_t csc, region which);

}  // namespace tarn::gemm
