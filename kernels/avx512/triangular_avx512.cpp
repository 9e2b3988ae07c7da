// triangular_avx512.cpp: the triangular products and solves in the real precisions compiled for
// AVX-512, with the AVX-512 row-sum bodies of the general products in the row-dot forms.
#include "level2_products_bodies_avx512.hpp"
#include "triangular_ops_make.hpp"

namespace tarn::tri {

template <>
const triangular_ops<float> &triangular_ops_avx512() {
  static constexpr triangular_ops<float> ops = make_triangular_ops<float, l2::avx512_bodies>();
  return ops;
}
template <>
const triangular_ops<double> &triangular_ops_avx512() {
  static constexpr triangular_ops<double> ops = make_triangular_ops<double, l2::avx512_bodies>();
  return ops;
}

}  // namespace tarn::tri
