// rank_update_rows_avx512.cpp: the row operations of the rank-1 and rank-2 updates, compiled for
// AVX-512 (the loops of rank_update_rows.hpp, vectorised by the compiler; the complex ones in
// explicit 64-byte vectors).
#include "rank_update_rows.hpp"

namespace tarn::update {

template <class T>
const row_ops<T> &row_ops_avx512() {
  static constexpr row_ops<T> ops = make_row_ops<T, 64>();
  return ops;
}

template const row_ops<float> &row_ops_avx512<float>();
template const row_ops<double> &row_ops_avx512<double>();
template const row_ops<cfloat> &row_ops_avx512<cfloat>();
template const row_ops<cdouble> &row_ops_avx512<cdouble>();

}  // namespace tarn::update
