// gemm_engine.cpp: the GEMM engine. (Interim: a plain triple loop that fixes the interface
// and the scaling rules; the blocked, packed engine replaces its body.)
#include "gemm_engine.hpp"

#include "access.hpp"

namespace tarn::gemm {

namespace {
template <class T>
T load(const real_t<T> *p, std::ptrdiff_t off, bool conj_it) {
  if constexpr (is_complex_v<T>) {
    T v{p[2 * off], p[2 * off + 1]};
    return conj_it ? conj(v) : v;
  } else {
    (void)conj_it;
    return p[off];
  }
}
template <class T>
void store(real_t<T> *p, std::ptrdiff_t off, T v) {
  if constexpr (is_complex_v<T>) {
    p[2 * off] = v.re;
    p[2 * off + 1] = v.im;
  } else {
    p[off] = v;
  }
}
}  // namespace

template <class T>
void gemm(std::size_t M, std::size_t N, std::size_t K, T alpha, operand<T> A, operand<T> B, T beta,
          real_t<T> *C, std::ptrdiff_t rsc, std::ptrdiff_t csc) {
  if (M == 0 || N == 0) return;
  const bool beta_one = beta == one<T>();
  const bool no_product = alpha == zero<T>() || K == 0;
  if (no_product && beta_one) return;
  for (std::size_t i = 0; i < M; ++i) {
    for (std::size_t j = 0; j < N; ++j) {
      const std::ptrdiff_t c = std::ptrdiff_t(i) * rsc + std::ptrdiff_t(j) * csc;
      T acc = zero<T>();
      if (!no_product) {
        for (std::size_t k = 0; k < K; ++k) {
          acc = acc + load<T>(A.p, std::ptrdiff_t(i) * A.rs + std::ptrdiff_t(k) * A.cs, A.conj) *
                          load<T>(B.p, std::ptrdiff_t(k) * B.rs + std::ptrdiff_t(j) * B.cs, B.conj);
        }
      }
      T cij = load<T>(C, c, false);
      if (!beta_one) cij = beta * cij;
      store<T>(C, c, no_product ? cij : alpha * acc + cij);
    }
  }
}

template void gemm<float>(std::size_t, std::size_t, std::size_t, float, operand<float>, operand<float>, float,
                          float *, std::ptrdiff_t, std::ptrdiff_t);
template void gemm<double>(std::size_t, std::size_t, std::size_t, double, operand<double>, operand<double>,
                           double, double *, std::ptrdiff_t, std::ptrdiff_t);
template void gemm<cfloat>(std::size_t, std::size_t, std::size_t, cfloat, operand<cfloat>, operand<cfloat>,
                           cfloat, float *, std::ptrdiff_t, std::ptrdiff_t);
template void gemm<cdouble>(std::size_t, std::size_t, std::size_t, cdouble, operand<cdouble>, operand<cdouble>,
                            cdouble, double *, std::ptrdiff_t, std::ptrdiff_t);

}  // namespace tarn::gemm
