// whitebox_level3_ops.cpp: symm/hemm, the rank-k and rank-2k updates and trmm/trsm run on the
// GEMM engine with each micro-kernel set the machine can run (forced through the ISA hook),
// against the reference CBLAS, on shapes that cross the drivers' block boundaries.
#include "cpu.hpp"
#include "level3_ops_support.hpp"

namespace {

using namespace l3test;

constexpr tarn::isa kIsas[] = {tarn::isa::portable, tarn::isa::avx2, tarn::isa::avx512};

// A few cases of every operation: odd sizes around the diagonal blocks (32 for the updates, 64
// for trmm/trsm), both sides, triangles and transpositions.
void all_operations() {
  symm_case<D>(false, CblasLeft, CblasUpper, 70, 37, {1.5, 0}, {0.5, 0});
  symm_case<S>(false, CblasRight, CblasLower, 19, 66, {-1, 0}, {1, 0});
  symm_case<Z>(true, CblasLeft, CblasLower, 45, 23, {0.5, 1}, {0, 1});
  symm_case<Cc>(false, CblasRight, CblasUpper, 9, 40, {1, -1}, {0, 0});
  rank_case<D>(false, false, CblasUpper, CblasNoTrans, 97, 21, {1, 0}, {0.5, 0});
  rank_case<S>(false, true, CblasLower, CblasTrans, 70, 13, {-2, 0}, {1, 0});
  rank_case<Z>(true, false, CblasLower, CblasConjTrans, 66, 17, {1.5, 0}, {2, 0});
  rank_case<Cc>(true, true, CblasUpper, CblasNoTrans, 65, 9, {0.5, -1}, {0, 0});
  rank_case<Z>(false, true, CblasUpper, CblasTrans, 40, 11, {0.5, -1}, {1, 0.5});
  tri_case<D>(false, CblasLeft, CblasUpper, CblasNoTrans, CblasNonUnit, 150, 40, {1.5, 0});
  tri_case<D>(true, CblasRight, CblasLower, CblasTrans, CblasUnit, 35, 140, {-1, 0});
  tri_case<S>(true, CblasLeft, CblasLower, CblasNoTrans, CblasNonUnit, 130, 33, {2, 0});
  tri_case<Z>(true, CblasRight, CblasUpper, CblasConjTrans, CblasNonUnit, 34, 130, {0.5, 1});
  tri_case<Cc>(false, CblasLeft, CblasLower, CblasConjTrans, CblasUnit, 129, 20, {0.5, -1});
}

TEST(Level3OpsEveryIsa, AgainstReference) {
  for (tarn::isa which : kIsas) {
    tarn::scoped_isa force(which);
    if (!force.ok()) continue;  // the machine cannot run this set
    SCOPED_TRACE(tarn::isa_name(which));
    all_operations();
  }
}

}  // namespace
