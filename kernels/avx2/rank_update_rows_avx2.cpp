// rank_update_rows_avx2.cpp: the row operations of the rank-1 and rank-2 updates, compiled for
// AVX2 (the loops of rank_update_rows.hpp, vectorised by the compiler; the complex ones in
// explicit 32-byte vectors).
#include "rank_update_rows.hpp"

namespace tarn::update {

template <class T>
const row_ops<T> &row_ops_avx2() {
  static constexpr row_ops<T> ops = make_row_ops<T, 32>();
  return ops;
}

template const row_ops<float> &row_ops_avx2<float>();
template const row_ops<double> &row_ops_avx2<double>();
template const row_ops<cfloat> &row_ops_avx2<cfloat>();
template const row_ops<cdouble> &row_ops_avx2<cdouble>();

}  // namespace tarn::update
