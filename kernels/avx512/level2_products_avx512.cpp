// level2_products_avx512.cpp: the general, band and symmetric matrix-vector products in the real
// precisions compiled for AVX-512 (the templates of level2_products_ops.hpp with the AVX2 loop
// bodies, and 64-byte row sums for double). The complex tables are in
// level2_products_complex_avx512.cpp.
#include "../avx2/level2_products_bodies.hpp"
#include "level2_products_ops.hpp"

namespace tarn::l2 {
namespace {

// (GCC vector types for the shuffles: the intrinsics pass an undefined source through their
// masked builtins, which GCC 12 reports as possibly uninitialised.)
typedef double v4d __attribute__((vector_size(32)));
typedef double v8d __attribute__((vector_size(64)));

struct avx512_bodies : avx2_bodies {
  using avx2_bodies::row_sums;

  // Double rows go eight at a time, one vector of running sums (sixteen, in two vectors, were
  // no faster in cache and slower once the matrix streams from memory).
  template <class T>
  static constexpr int rows = std::is_same_v<T, double> ? 8 : avx2_bodies::rows<T>;

  // Rows 0..7 to the lane order of the sums below and back (the permutation is its own inverse).
  static v8d in_lane_order(const v8d &s) { return __builtin_shufflevector(s, s, 0, 1, 4, 5, 2, 3, 6, 7); }

  // Double row sums, four columns per step. A vector holds columns j..j+3 of row k in its low
  // half and of row k + 4 in its high half (k < 4); the 4 x 4 transposes inside both halves
  // leave one column of all eight rows per vector, its lanes in the row order (0, 1, 4, 5, 2,
  // 3, 6, 7), and the columns are added in increasing j, so each row still sums in the order
  // of the one-element loop.
  static std::size_t row_sums(std::size_t c0, std::size_t c1, const double *a, std::ptrdiff_t ld,
                              const double *X, double *sum) {
    v8d acc;
    __builtin_memcpy(&acc, sum, sizeof acc);
    acc = in_lane_order(acc);
    const std::ptrdiff_t ld4 = 4 * ld;
    std::size_t j = c0;
    for (; j + 4 <= c1; j += 4) {
      const double *p = a + std::ptrdiff_t(j);
      v8d v[4];
#pragma GCC unroll 4
      for (int k = 0; k < 4; ++k, p += ld) {
        v4d lo, hi;
        __builtin_memcpy(&lo, p, sizeof lo);
        __builtin_memcpy(&hi, p + ld4, sizeof hi);
        v[k] = __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7);
      }
      const v8d t0 = __builtin_shufflevector(v[0], v[1], 0, 8, 2, 10, 4, 12, 6, 14);
      const v8d t1 = __builtin_shufflevector(v[0], v[1], 1, 9, 3, 11, 5, 13, 7, 15);
      const v8d t2 = __builtin_shufflevector(v[2], v[3], 0, 8, 2, 10, 4, 12, 6, 14);
      const v8d t3 = __builtin_shufflevector(v[2], v[3], 1, 9, 3, 11, 5, 13, 7, 15);
      const v8d col[4] = {__builtin_shufflevector(t0, t2, 0, 1, 4, 5, 8, 9, 12, 13),
                          __builtin_shufflevector(t1, t3, 0, 1, 4, 5, 8, 9, 12, 13),
                          __builtin_shufflevector(t0, t2, 2, 3, 6, 7, 10, 11, 14, 15),
                          __builtin_shufflevector(t1, t3, 2, 3, 6, 7, 10, 11, 14, 15)};
#pragma GCC unroll 4
      for (int q = 0; q < 4; ++q) acc = acc + X[j + q] * col[q];
    }
    acc = in_lane_order(acc);
    __builtin_memcpy(sum, &acc, sizeof acc);
    return j;
  }
};

}  // namespace

template <>
const product_ops<float> &product_ops_avx512() {
  static constexpr product_ops<float> ops = make_product_ops<float, avx512_bodies, avx2_sym_bodies>();
  return ops;
}

template <>
const product_ops<double> &product_ops_avx512() {
  static constexpr product_ops<double> ops = make_product_ops<double, avx512_bodies, avx2_sym_bodies>();
  return ops;
}

}  // namespace tarn::l2
