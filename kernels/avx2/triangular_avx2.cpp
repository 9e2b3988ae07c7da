// triangular_avx2.cpp: the triangular products and solves in the real precisions compiled for
// AVX2, where the contiguous updates of the column forms run on full-width vectors. The
// complex kernels keep the baseline build: vectorised complex loops with FMA enabled get fused
// multiply-adds formed by the compiler, which would change their bits.
#include "triangular_ops_make.hpp"

namespace tarn::tri {

template <>
const triangular_ops<float> &triangular_ops_avx2() {
  static constexpr triangular_ops<float> ops = make_triangular_ops<float>();
  return ops;
}
template <>
const triangular_ops<double> &triangular_ops_avx2() {
  static constexpr triangular_ops<double> ops = make_triangular_ops<double>();
  return ops;
}
template <>
const triangular_ops<cfloat> &triangular_ops_avx2() {
  return triangular_ops_portable<cfloat>();
}
template <>
const triangular_ops<cdouble> &triangular_ops_avx2() {
  return triangular_ops_portable<cdouble>();
}

}  // namespace tarn::tri
