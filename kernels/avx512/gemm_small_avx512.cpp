// gemm_small_avx512.cpp: the small-product kernels for AVX-512: tiles of up to 8 rows x 3
// vectors (real) and 4 rows x 3 vectors (complex), the shapes of the micro-kernels.
#include "kernels/avx512/gemm_vectors_avx512.hpp"
#include "kernels/gemm_pack_simd.hpp"
#include "kernels/gemm_small_simd.hpp"

namespace tarn::gemm {
namespace {

// Panels of a transposed op(B) through the packing's register transposes.
struct copy_avx512 {
  static constexpr bool enabled = true;
  template <int P, class R>
  static void rows(std::size_t len, const R *src, std::ptrdiff_t si, R *dst) {
    pack_transposed<P>(len, src, si, dst);
  }
};

void small_s(const small_problem<float> &p) { small_real<zmm_s, copy_avx512, 8, 3, 4, 4, 12>(p); }
void small_d(const small_problem<double> &p) { small_real<zmm_d, copy_avx512, 8, 3, 4, 4, 12>(p); }
void small_c(const small_problem<cfloat> &p) { small_gemm<zmm_s, true, 4, 3>::run(p); }
void small_z(const small_problem<cdouble> &p) { small_gemm<zmm_d, true, 4, 3>::run(p); }

}  // namespace

const small_set small_avx512 = {small_s, small_d, small_c, small_z};

}  // namespace tarn::gemm
