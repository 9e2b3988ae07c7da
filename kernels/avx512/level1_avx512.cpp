// level1_avx512.cpp: the unit-increment level-1 bodies compiled for AVX-512 (the loops of
// level1_blocks.hpp, vectorised by the compiler), as the kernel table of that instruction set.
#include "level1_blocks.hpp"

namespace tarn::level1 {

const unit_ops<float> unit_ops_avx512_s = make_unit_ops<float>();
const unit_ops<double> unit_ops_avx512_d = make_unit_ops<double>();

}  // namespace tarn::level1
