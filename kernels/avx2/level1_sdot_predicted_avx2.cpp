// level1_sdot_predicted_avx2.cpp: sdot's predicted-and-checked body compiled for AVX2.
#include "../level1_sdot_predicted.hpp"

namespace tarn::level1 {

float sdot_predicted_avx2(std::size_t n, const float *x, const float *y, float start) {
  return sdot_predicted<float>(n, x, y, start);
}

}  // namespace tarn::level1
