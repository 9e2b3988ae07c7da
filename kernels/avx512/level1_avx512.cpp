// level1_avx512.cpp: the unit-increment level-1 bodies compiled for AVX-512 (the loops of
// level1_blocks.hpp, vectorised by the compiler), as the kernel table of that instruction set.
#include "level1_blocks.hpp"

namespace tarn::level1 {

template <class R>
const unit_ops<R> &unit_ops_avx512() {
  static constexpr unit_ops<R> ops = make_unit_ops<R>();
  return ops;
}

template const unit_ops<float> &unit_ops_avx512<float>();
template const unit_ops<double> &unit_ops_avx512<double>();

}  // namespace tarn::level1
