// level2_products_complex_avx512.cpp: the general, band and Hermitian matrix-vector products in
// the complex precisions compiled for AVX-512 (the templates of level2_products_ops.hpp with the
// 64-byte bodies of level2_products_complex_bodies_avx512.hpp and the AVX2 ones for what does
// not fill a 64-byte vector).
//
// The vectoriser stays off in this file: given multiply-add instructions it turns the
// one-element complex formulas into fused multiply-add-subtract instructions, which round once
// where the formulas round twice. The hot loops are written with explicit vectors instead.
// (The intrinsics headers come first, outside the pragma.)
#include <immintrin.h>

#if !defined(__clang__)  // (clang, with contraction off, forms no fused operations here)
#pragma GCC optimize("no-tree-vectorize")
#endif

#include "level2_products_complex_bodies_avx512.hpp"
#include "level2_products_ops.hpp"

namespace tarn::l2 {

template <>
const product_ops<cfloat> &product_ops_avx512() {
  static constexpr product_ops<cfloat> ops =
      make_product_ops<cfloat, avx512_complex_bodies, avx2_sym_bodies>();
  return ops;
}

template <>
const product_ops<cdouble> &product_ops_avx512() {
  static constexpr product_ops<cdouble> ops =
      make_product_ops<cdouble, avx512_complex_bodies, avx2_sym_bodies>();
  return ops;
}

}  // namespace tarn::l2
