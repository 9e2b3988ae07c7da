// level3_drivers.hpp: the level-3 drivers beside gemm (symm/hemm, syrk/herk, syr2k/her2k, trmm,
// trsm) as internal entry points over general strides. The native raw kernels call them with
// row-major matrices (row stride ld, column stride 1), the standard interfaces with column-major
// ones (1, ld); the engine underneath takes both alike. Defined in blas_raw/, instantiated there
// for every precision.
#pragma once

#include <cstddef>

#include "level3_support.hpp"

namespace tarn::l3 {

// C := alpha*A*B + beta*C (left) or alpha*B*A + beta*C, C and B M x N, A square (M or N) read
// through its upper or lower triangle only, the other mirrored (conjugated when Herm; a
// Hermitian diagonal is its real part). beta multiplies, except that beta = 0 assigns while a
// gemm::scoped_beta_zero_assigns lives on this thread (here, in rank_k and in rank_2k); alpha = 0
// leaves the beta scaling and reads neither A nor B; alpha = 0 with beta = 1, M = 0 or N = 0
// touch nothing.
template <class T, bool Herm>
void symm(bool left, bool upper, std::size_t M, std::size_t N, T alpha, operand<T> A, operand<T> B, T beta,
          matref<T> C);

// C := alpha*op(A)*op(A)^T + beta*C (Herm: ^H, alpha and beta real, given with a zero imaginary
// part) on the upper or lower triangle of the N x N matrix C; op(A) is A (N x K) or, with
// trans, A^T (A^H when Herm). Nothing of C outside the triangle is touched.
template <class T, bool Herm>
void rank_k(bool upper, bool trans, std::size_t N, std::size_t K, T alpha, operand<T> A, T beta, matref<T> C);

// C := alpha*op(A)*op(B)^T + alpha*op(B)*op(A)^T + beta*C (Herm: ^H, conj(alpha) on the second
// term, beta real) on the upper or lower triangle of C, op as in rank_k.
template <class T, bool Herm>
void rank_2k(bool upper, bool trans, std::size_t N, std::size_t K, T alpha, operand<T> A, operand<T> B,
             T beta, matref<T> C);

// A triangular operand of trmm/trsm: op(A) is A, A^T (trans) or A^H (trans and conj, complex
// only); A read through its upper or lower triangle, its diagonal taken as one with unit.
// smith makes trsm's complex quotients Smith's (smith_divide, as the reference divides) instead
// of the native textbook ones; split_rhs lets a large trsm or in-place trmm deal its right-hand
// sides out to the threads of the calling thread's budget (each part done whole by one thread,
// every engine call on the packed path, so that no element's bits depend on the parts). The
// native entries leave both off.
struct triangle_options {
  bool left;
  bool upper;
  bool trans;
  bool conj;
  bool unit;
  bool smith = false;
  bool split_rhs = false;
};

// B (M x N) := alpha*op(A)*B (left) or alpha*B*op(A), in place. alpha = 0 multiplies B by zero
// without reading A.
template <class T>
void trmm(triangle_options o, std::size_t M, std::size_t N, T alpha, operand<T> A, matref<T> B);

// Solves op(A)*X = alpha*B (left) or X*op(A) = alpha*B, X overwriting B (M x N). alpha = 0
// multiplies B by zero without reading A.
template <class T>
void trsm(triangle_options o, std::size_t M, std::size_t N, T alpha, operand<T> A, matref<T> B);

}  // namespace tarn::l3
