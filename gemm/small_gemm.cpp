// small_gemm.cpp: which small-product kernels belong to a registry entry, and the stack copies of
// symmetric, Hermitian and triangular operands they read instead of the stored triangle.
#include "gemm/small_gemm.hpp"

#include <initializer_list>

#include "gemm/operand_element.hpp"

namespace tarn::gemm {
namespace {

// A symmetric, Hermitian or triangular operand is expanded into a full row-major copy on the
// stack when it is this small; larger ones keep the engine's packed path.
constexpr std::size_t expand_bytes = 32 * 1024;

// op(X) (rows x cols) as a full row-major array at dst, conjugation applied.
template <class T>
void expand(const operand<T> &x, std::size_t rows, std::size_t cols, real_t<T> *dst) {
  for (std::size_t i = 0; i < rows; ++i) {
    for (std::size_t j = 0; j < cols; ++j) {
      const T v = element<T>(x, i, j);
      if constexpr (is_complex_v<T>) {
        dst[2 * (i * cols + j)] = v.re;
        dst[2 * (i * cols + j) + 1] = v.im;
      } else {
        dst[i * cols + j] = v;
      }
    }
  }
}

}  // namespace

template <class T>
small_fn<T> small_kernel_of(const ukernel<T> &ker) {
  // gemm() passes the active ISA's entry: try that one first.
  const isa now = active_isa();
  if (&kernels_for(now).get<T>() == &ker) return small_kernels_for(now).get<T>();
  const isa best = detected_isa();
  for (isa i : {isa::avx512, isa::avx2, isa::portable}) {
    if (i <= best && &kernels_for(i).get<T>() == &ker) return small_kernels_for(i).get<T>();
  }
  return nullptr;
}

template <class T>
bool small_product_expanded(small_fn<T> fn, small_problem<T> &p, const operand<T> &A_, const operand<T> &B_,
                            bool swap) {
  const operand<T> A = swap ? transposed(B_) : A_, B = swap ? transposed(A_) : B_;
  constexpr std::ptrdiff_t w = is_complex_v<T> ? 2 : 1;
  const std::size_t M = p.m, N = p.n, K = p.k;
  const bool expand_a = A.tri != stored::full, expand_b = B.tri != stored::full;
  constexpr std::size_t cap = expand_bytes / sizeof(T);
  const std::size_t need_a = expand_a ? M * K : 0, need_b = expand_b ? K * N : 0;
  if (need_a + need_b > cap) return false;
  alignas(64) real_t<T> copy[expand_bytes / sizeof(real_t<T>)];
  real_t<T> *const ca = copy, *const cb = copy + std::ptrdiff_t(need_a) * w;
  if (expand_a) {
    expand<T>(A, M, K, ca);
    p.a = ca;
    p.rsa = std::ptrdiff_t(K) * w;
    p.csa = w;
    p.conja = false;
  }
  if (expand_b) {
    expand<T>(B, K, N, cb);
    p.b = cb;
    p.rsb = std::ptrdiff_t(N) * w;
    p.csb = w;
    p.conjb = false;
  }
  fn(p);
  return true;
}

#define TARN_SMALL_INSTANTIATE(T)                                                              \
  template small_fn<T> small_kernel_of<T>(const ukernel<T> &);                                 \
  template bool small_product_expanded<T>(small_fn<T>, small_problem<T> &, const operand<T> &, \
                                          const operand<T> &, bool);
TARN_SMALL_INSTANTIATE(float)
TARN_SMALL_INSTANTIATE(double)
TARN_SMALL_INSTANTIATE(cfloat)
TARN_SMALL_INSTANTIATE(cdouble)
#undef TARN_SMALL_INSTANTIATE

}  // namespace tarn::gemm
