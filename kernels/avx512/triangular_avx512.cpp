// triangular_avx512.cpp: the triangular products and solves in the real precisions compiled for
// AVX-512, with the AVX-512 row-sum bodies of the general products in the row-dot forms.
#include "level2_products_bodies_avx512.hpp"
#include "triangular_ops_make.hpp"

namespace tarn::tri {

template <class T>
const triangular_ops<T> &triangular_ops_avx512() {
  static constexpr triangular_ops<T> ops = make_triangular_ops<T, l2::avx512_bodies>();
  return ops;
}

template const triangular_ops<float> &triangular_ops_avx512<float>();
template const triangular_ops<double> &triangular_ops_avx512<double>();

}  // namespace tarn::tri
