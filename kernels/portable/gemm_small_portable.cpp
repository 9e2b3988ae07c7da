// gemm_small_portable.cpp: the small-product kernels in plain C++: the tile code of
// gemm_small_simd.hpp over four-lane arrays (real tiles 4 x 8, complex 2 x 4), unfused.
#include "kernels/gemm_small_simd.hpp"

namespace {

// Implements the vector operations the small-product templates call as plain loops over four
// reals, so no intrinsics are needed. The four wrappers below instantiate small_gemm with it, one
// per element type, and a table gathers them. Complex data sits in a register as two (re, im)
// pairs, hence the even/odd lane operations.
template <class R>
struct lanes4 {
  using real = R;
  static constexpr int width = 4;
  struct reg {
    R v[4];
  };
  static reg zero() { return reg{{R(0), R(0), R(0), R(0)}}; }
  static reg load(const R *p) { return reg{{p[0], p[1], p[2], p[3]}}; }
  static void store(R *p, reg x) {
    for (int l = 0; l < 4; ++l) p[l] = x.v[l];
  }
  // Reads nothing past count; the remaining lanes are zero.
  static reg load_n(const R *p, int count) {
    reg r = zero();
    for (int l = 0; l < count; ++l) r.v[l] = p[l];
    return r;
  }
  static void store_n(R *p, reg x, int count) {
    for (int l = 0; l < count; ++l) p[l] = x.v[l];
  }
  static reg bcast(const R *p) { return reg{{*p, *p, *p, *p}}; }
  static reg mul(reg a, reg b) {
    for (int l = 0; l < 4; ++l) a.v[l] *= b.v[l];
    return a;
  }
  static reg add(reg a, reg b) {
    for (int l = 0; l < 4; ++l) a.v[l] += b.v[l];
    return a;
  }
  static reg fma(reg a, reg b, reg c) {
    for (int l = 0; l < 4; ++l) c.v[l] += a.v[l] * b.v[l];
    return c;
  }
  static reg swap(reg x) { return reg{{x.v[1], x.v[0], x.v[3], x.v[2]}}; }
  // a - b in even lanes, a + b in odd lanes.
  static reg addsub(reg a, reg b) {
    for (int l = 0; l < 4; ++l) a.v[l] = (l & 1) ? a.v[l] + b.v[l] : a.v[l] - b.v[l];
    return a;
  }
  // With c = swap(x) * si this multiplies complex numbers: (1, 2) by (3, 4) gives 3 - 8 = -5 and 6
  // + 4 = 10.
  static reg fmaddsub(reg a, reg b, reg c) {
    for (int l = 0; l < 4; ++l) a.v[l] = (l & 1) ? a.v[l] * b.v[l] + c.v[l] : a.v[l] * b.v[l] - c.v[l];
    return a;
  }
};

}  // namespace

namespace tarn::gemm {
namespace {

void small_s(const small_problem<float> &p) { small_gemm<lanes4<float>, false, 4, 2>::run(p); }
void small_d(const small_problem<double> &p) { small_gemm<lanes4<double>, false, 4, 2>::run(p); }
// Two registers hold 8 reals, so 4 complex columns.
void small_c(const small_problem<cfloat> &p) { small_gemm<lanes4<float>, true, 2, 2>::run(p); }
void small_z(const small_problem<cdouble> &p) { small_gemm<lanes4<double>, true, 2, 2>::run(p); }

}  // namespace

// Entries are positional: keep the s, d, c, z order.
const small_set small_portable = {small_s, small_d, small_c, small_z};

}  // namespace tarn::gemm
