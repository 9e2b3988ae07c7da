// level1_portable.cpp: the unit-increment level-1 bodies compiled for the baseline x86-64 instruction set
// (the loops of level1_blocks.hpp, vectorised by the compiler), as the kernel table of that instruction set.
#include "level1_blocks.hpp"

namespace tarn::level1 {

const unit_ops<float> unit_ops_portable_s = make_unit_ops<float>();
const unit_ops<double> unit_ops_portable_d = make_unit_ops<double>();

}  // namespace tarn::level1
