// triangular_avx2.cpp: the triangular products and solves in the real precisions compiled for
// AVX2, with the AVX2 row-sum bodies of the general products in the row-dot forms and the
// contiguous updates of the column forms on 32-byte vectors. The complex tables are in
// triangular_complex_avx2.cpp.
#include "level2_products_bodies.hpp"
#include "triangular_ops_make.hpp"

namespace tarn::tri {

template <>
const triangular_ops<float> &triangular_ops_avx2() {
  static constexpr triangular_ops<float> ops = make_triangular_ops<float, l2::avx2_bodies>();
  return ops;
}
template <>
const triangular_ops<double> &triangular_ops_avx2() {
  static constexpr triangular_ops<double> ops = make_triangular_ops<double, l2::avx2_bodies>();
  return ops;
}

}  // namespace tarn::tri
