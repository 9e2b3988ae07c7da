// triangular_complex_avx2.cpp: the triangular products and solves in the complex precisions
// compiled for AVX2, with the complex row-sum and row-update bodies of the general products.
//
// The vectoriser stays off in this file: given multiply-add instructions it turns the
// one-element complex formulas into fused multiply-add-subtract instructions, which round once
// where the formulas round twice. The hot loops are the explicit vector bodies.
// (The intrinsics headers come first, outside the pragma.)
#include <immintrin.h>

#if !defined(__clang__)  // (clang, with contraction off, forms no fused operations here)
#pragma GCC optimize("no-tree-vectorize")
#endif

#include "level2_products_bodies.hpp"
#include "triangular_ops_make.hpp"

namespace tarn::tri {

template <>
const triangular_ops<cfloat> &triangular_ops_avx2() {
  static constexpr triangular_ops<cfloat> ops = make_triangular_ops<cfloat, l2::avx2_bodies>();
  return ops;
}
template <>
const triangular_ops<cdouble> &triangular_ops_avx2() {
  static constexpr triangular_ops<cdouble> ops = make_triangular_ops<cdouble, l2::avx2_bodies>();
  return ops;
}

}  // namespace tarn::tri
