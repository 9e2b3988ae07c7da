// triangular_portable.cpp: the triangular products and solves compiled for the baseline
// instruction set (the templates of triangular_ops_make.hpp).
#include "triangular_ops_make.hpp"

namespace tarn::tri {

template <class T>
const triangular_ops<T> &triangular_ops_portable() {
  static constexpr triangular_ops<T> ops = make_triangular_ops<T>();
  return ops;
}

template const triangular_ops<float> &triangular_ops_portable<float>();
template const triangular_ops<double> &triangular_ops_portable<double>();
template const triangular_ops<cfloat> &triangular_ops_portable<cfloat>();
template const triangular_ops<cdouble> &triangular_ops_portable<cdouble>();

}  // namespace tarn::tri
