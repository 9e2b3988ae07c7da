// rank_update_rows_portable.cpp: the row operations of the rank-1 and rank-2 updates, compiled for
// the baseline x86-64 instruction set (the loops of rank_update_rows.hpp, vectorised by the compiler).
#include "rank_update_rows.hpp"

namespace tarn::update {

template <class T>
const row_ops<T> &row_ops_portable() {
  static constexpr row_ops<T> ops = make_row_ops<T>();
  return ops;
}

template const row_ops<float> &row_ops_portable<float>();
template const row_ops<double> &row_ops_portable<double>();
template const row_ops<cfloat> &row_ops_portable<cfloat>();
template const row_ops<cdouble> &row_ops_portable<cdouble>();

}  // namespace tarn::update
