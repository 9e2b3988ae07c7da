// level2_products_avx512.cpp: the general, band and symmetric matrix-vector products in the real
// precisions compiled for AVX-512 (the templates of level2_products_ops.hpp with the AVX-512
// bodies). The complex tables are in level2_products_complex_avx512.cpp.
#include "level2_products_bodies_avx512.hpp"
#include "level2_products_ops.hpp"

namespace tarn::l2 {

template <>
const product_ops<float> &product_ops_avx512() {
  static constexpr product_ops<float> ops = make_product_ops<float, avx512_bodies, avx512_sym_bodies>();
  return ops;
}

template <>
const product_ops<double> &product_ops_avx512() {
  static constexpr product_ops<double> ops = make_product_ops<double, avx512_bodies, avx512_sym_bodies>();
  return ops;
}

}  // namespace tarn::l2
