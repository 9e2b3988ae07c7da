// level1_avx2.cpp: the unit-increment level-1 bodies compiled for AVX2 (the loops of
// level1_blocks.hpp, vectorised by the compiler), as the kernel table of that instruction set.
#include "level1_blocks.hpp"

namespace tarn::level1 {

template <class R>
const unit_ops<R> &unit_ops_avx2() {
  static constexpr unit_ops<R> ops = make_unit_ops<R>();
  return ops;
}

template const unit_ops<float> &unit_ops_avx2<float>();
template const unit_ops<double> &unit_ops_avx2<double>();

}  // namespace tarn::level1
