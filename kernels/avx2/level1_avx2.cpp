// level1_avx2.cpp: the unit-increment level-1 bodies compiled for AVX2 (the loops of
// level1_blocks.hpp, vectorised by the compiler), as the kernel table of that instruction set.
#include "level1_blocks.hpp"

namespace tarn::level1 {

const unit_ops<float> unit_ops_avx2_s = with_sdot(make_unit_ops<float>(), &sdot_predicted_avx2);
const unit_ops<double> unit_ops_avx2_d = make_unit_ops<double>();

}  // namespace tarn::level1
