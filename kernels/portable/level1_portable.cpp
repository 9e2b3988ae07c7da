// level1_portable.cpp: the unit-increment level-1 bodies compiled for the baseline x86-64 instruction set
// (the loops of level1_blocks.hpp, vectorised by the compiler), as the kernel table of that instruction set.
#include "level1_blocks.hpp"

namespace tarn::level1 {

template <class R>
const unit_ops<R> &unit_ops_portable() {
  static constexpr unit_ops<R> ops = make_unit_ops<R>();
  return ops;
}

template const unit_ops<float> &unit_ops_portable<float>();
template const unit_ops<double> &unit_ops_portable<double>();

}  // namespace tarn::level1
