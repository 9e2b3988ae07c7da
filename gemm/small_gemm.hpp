// small_gemm.hpp: the small-product path of the GEMM engine: register tiles computed straight
// from the caller's operands, without the packed blocks, for products too small to repay packing.
// One function per ISA and precision (kernels/<isa>/gemm_small_<isa>.cpp) computes a whole
// product; small_product() below decides which products go there, and small_gemm.cpp prepares
// the operands the kernels cannot read in place.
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
// wider loads than the stores that wrote it, which stalls). No two fields filled from one
// operand record lie side by side: the compiler would copy such a pair with one 16-byte move,
// which waits for the caller's two 8-byte stores to leave the core.
template <class T>
struct small_problem {
  std::size_t m, n, k;
  const real_t<T> *a, *b;
  real_t<T> *c;
  std::ptrdiff_t rsa, rsb, rsc;
  std::ptrdiff_t csa, csb, csc;
  real_t<T> alpha[2], beta[2];
  bool beta_one, conja, conjb;
  bool beta_zero;  // beta = 0 assigns: C is set to the product, its old value not used
  region which;
};

namespace detail {
// Set while a scoped_packed_path lives on this thread: every product takes the packed path.
// Initial-exec TLS, as the ISA choice: gemm_beta_zero_assigns_small_first() reads it inline.
extern __thread bool packed_path_only __attribute__((tls_model("initial-exec")));
}  // namespace detail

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
inline const small_set &small_kernels_for(isa which) {
  return which == isa::avx512 ? small_avx512 : which == isa::avx2 ? small_avx2 : small_portable;
}

// The small-product kernels of the ISA whose registry entry `ker` is, or null when `ker` is not
// a registry entry (tests that run the engine on kernels with shrunken blocks).
template <class T>
small_fn<T> small_kernel_of(const ukernel<T> &ker);

// Which products take the small path: up to small_limit multiply-adds with no side above
// small_side when op(B) is read in place (its rows contiguous), up to small_copied_limit with
// every side within small_max_depth when its column panels are copied. Measured one thread on
// the Zen 5 host, dgemm without transposition ran 5-14% faster on this path than packed from
// n = 129 to 320 and level at 384; transposed, 5-11% faster at 97-128. (A parallel engine
// may want to keep the larger of these products for itself.)
constexpr std::size_t small_limit = 192 * 192 * 192;
constexpr std::size_t small_side = 256;
constexpr std::size_t small_copied_limit = 128 * 128 * 128;

// The part of small_product for symmetric, Hermitian or triangular operands: expands them on
// the stack, completes p and runs fn, or returns false when they are too large for that. With
// `swap` the product's operands are transposed(B), transposed(A).
template <class T>
bool small_product_expanded(small_fn<T> fn, small_problem<T> &p, const operand<T> &A, const operand<T> &B,
                            bool swap);

// The engine's hook: runs the product on the small-product kernels `fn` and returns true, or
// returns false, touching nothing, when the product is too large for that path or fn is null.
// Called after the engine's own quick returns (M, N = 0; alpha = 0 or K = 0) and after it has
// turned a C stored by columns into its transpose. Inline: for the smallest products the calls
// down to the tile are a large part of the time. With Swap the product is the one of
// transposed(B) and transposed(A) (the engine's C^T for a C stored by columns), read from the
// caller's records: a transposed copy of a record is made with 16-byte moves that wait on the
// caller's 8-byte stores.
template <class T, bool Swap = false>
__attribute__((always_inline)) inline bool small_product(small_fn<T> fn, std::size_t M, std::size_t N,
                                                         std::size_t K, T alpha, const operand<T> &A_,
                                                         const operand<T> &B_, T beta, real_t<T> *C,
                                                         std::ptrdiff_t rsc, std::ptrdiff_t csc, region which,
                                                         bool beta_zero_assigns = false) {
  const operand<T> &A = Swap ? B_ : A_, &B = Swap ? A_ : B_;
  const std::ptrdiff_t a_rs = Swap ? A.cs : A.rs, a_cs = Swap ? A.rs : A.cs;
  const std::ptrdiff_t b_rs = Swap ? B.cs : B.rs, b_cs = Swap ? B.rs : B.cs;
  const bool in_place = B.tri == stored::full && b_cs == 1;
  const bool small = in_place
                         ? M <= small_side && N <= small_side && K <= small_side && M * N * K <= small_limit
                         : M <= small_max_depth && N <= small_max_depth && K <= small_max_depth &&
                               M * N * K <= small_copied_limit;
  if (!small || fn == nullptr) return false;
  constexpr std::ptrdiff_t w = is_complex_v<T> ? 2 : 1;
  small_problem<T> p;
  p.m = M;
  p.n = N;
  p.k = K;
  p.a = A.p;
  p.rsa = a_rs * w;
  p.csa = a_cs * w;
  p.b = B.p;
  p.rsb = b_rs * w;
  p.csb = b_cs * w;
  p.c = C;
  p.rsc = rsc * w;
  p.csc = csc * w;
  if constexpr (is_complex_v<T>) {
    p.alpha[0] = alpha.re;
    p.alpha[1] = alpha.im;
    p.beta[0] = beta.re;
    p.beta[1] = beta.im;
    p.conja = A.conj;
    p.conjb = B.conj;
  } else {
    p.alpha[0] = alpha;
    p.alpha[1] = 0;
    p.beta[0] = beta;
    p.beta[1] = 0;
    p.conja = p.conjb = false;
  }
  p.beta_one = beta == one<T>();
  p.beta_zero = beta_zero_assigns && beta == zero<T>();
  p.which = which;
  if (A.tri != stored::full || B.tri != stored::full) return small_product_expanded<T>(fn, p, A_, B_, Swap);
  fn(p);
  return true;
}

// gemm_beta_zero_assigns() with its small-product case inline in the caller: a product the
// small path takes goes from the caller's frame straight to the kernel of the active ISA, on the
// record and the kernel the engine's own path gives it (so with the same bits); any other
// product, alpha = 0 or K = 0, and every call while a scoped_packed_path lives go to
// gemm_beta_zero_assigns(). (Its frame, the operand records in memory and the record built from
// them again were a fifth of a 1 x 1 x 1 cblas_dgemm.) Full operands only, as gemm's.
template <class T>
__attribute__((always_inline)) inline void gemm_beta_zero_assigns_small_first(
    std::size_t M, std::size_t N, std::size_t K, T alpha, const operand<T> &A, const operand<T> &B, T beta,
    real_t<T> *C, std::ptrdiff_t rsc, std::ptrdiff_t csc) {
  if (M != 0 && N != 0 && K != 0 && !(alpha == zero<T>()) && !detail::packed_path_only) {
    const small_fn<T> fn = small_kernels_for(active_isa()).get<T>();
    // The engine's turn of a C stored by columns into C^T = op(B)^T op(A)^T.
    if (csc != 1 && rsc == 1) {
      if (small_product<T, true>(fn, N, M, K, alpha, A, B, beta, C, csc, rsc, region::full, true)) return;
    } else if (small_product<T, false>(fn, M, N, K, alpha, A, B, beta, C, rsc, csc, region::full, true)) {
      return;
    }
  }
  gemm_beta_zero_assigns<T>(M, N, K, alpha, A, B, beta, C, rsc, csc);
}

// The same on the small-product kernels of the ISA whose registry entry `ker` is (false when
// it is none).
template <class T>
inline bool small_product(const ukernel<T> &ker, std::size_t M, std::size_t N, std::size_t K, T alpha,
                          const operand<T> &A, const operand<T> &B, T beta, real_t<T> *C, std::ptrdiff_t rsc,
                          std::ptrdiff_t csc, region which, bool beta_zero_assigns = false) {
  return small_product<T>(small_kernel_of<T>(ker), M, N, K, alpha, A, B, beta, C, rsc, csc, which,
                          beta_zero_assigns);
}

}  // namespace tarn::gemm
