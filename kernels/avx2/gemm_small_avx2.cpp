// gemm_small_avx2.cpp: the small-product kernels for AVX2: tiles of up to 6 rows x 2 vectors
// (real) and 3 rows x 2 vectors (complex), the shapes of the micro-kernels.
#include "kernels/avx2/gemm_vectors_avx2.hpp"
#include "kernels/gemm_pack_simd.hpp"
#include "kernels/gemm_small_simd.hpp"

namespace tarn::gemm {
namespace {

// Panels of a transposed op(B) through the packing's register transposes.
struct copy_avx2 : small_no_copy {
  static constexpr bool enabled = true;
  template <int P, class R>
  static void rows(std::size_t len, std::size_t, const R *src, std::ptrdiff_t si, R *dst) {
    pack_transposed<P>(len, src, si, dst);
  }
};

void small_s(const small_problem<float> &p) { small_real<ymm_s, copy_avx2, 6, 2, 2, 4, 6>(p); }
void small_d(const small_problem<double> &p) { small_real<ymm_d, copy_avx2, 6, 2, 2, 4, 6>(p); }
void small_c(const small_problem<cfloat> &p) { small_gemm<ymm_s, true, 3, 2>::run(p); }
void small_z(const small_problem<cdouble> &p) { small_gemm<ymm_d, true, 3, 2>::run(p); }

}  // namespace

const small_set small_avx2 = {small_s, small_d, small_c, small_z};

}  // namespace tarn::gemm
