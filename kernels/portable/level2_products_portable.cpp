// level2_products_portable.cpp: the general, band, symmetric and Hermitian matrix-vector products
// compiled for the baseline instruction set (the templates of level2_products_ops.hpp).
#include "level2_products_ops.hpp"

namespace tarn::l2 {

template <class T>
const product_ops<T> &product_ops_portable() {
  static constexpr product_ops<T> ops = make_product_ops<T>();
  return ops;
}

template const product_ops<float> &product_ops_portable<float>();
template const product_ops<double> &product_ops_portable<double>();
template const product_ops<cfloat> &product_ops_portable<cfloat>();
template const product_ops<cdouble> &product_ops_portable<cdouble>();

}  // namespace tarn::l2
