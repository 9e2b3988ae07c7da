// level2_products_avx2.cpp: the general, band, symmetric and Hermitian matrix-vector products
// compiled for AVX2 (the templates of level2_products_ops.hpp).
#include "level2_products_ops.hpp"

namespace tarn::l2 {

// Real precisions only: the complex kernels are written around 16-byte vectors and gain nothing
// here, and the vectoriser would turn their complex products into fused multiply-add-subtract
// instructions (which change the bits) when it may use them. They stay on the portable build.
template <class T>
const product_ops<T> &product_ops_avx2() {
  if constexpr (is_complex_v<T>) {
    return product_ops_portable<T>();
  } else {
    static constexpr product_ops<T> ops = make_product_ops<T>();
    return ops;
  }
}

template const product_ops<float> &product_ops_avx2<float>();
template const product_ops<double> &product_ops_avx2<double>();
template const product_ops<cfloat> &product_ops_avx2<cfloat>();
template const product_ops<cdouble> &product_ops_avx2<cdouble>();

}  // namespace tarn::l2
