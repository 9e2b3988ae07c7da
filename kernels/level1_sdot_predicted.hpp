// level1_sdot_predicted.hpp: sdot's body that predicts its running sums with fused
// multiply-adds and checks every step, for the AVX2 and AVX-512 builds. Each build compiles it in
// an object of its own (kernels/<isa>/level1_sdot_predicted_<isa>.cpp): the only level-1 code
// with fused multiply-adds, kept apart so that the check for stray ones still covers the rest.
#pragma once

#include <cmath>

#include "level1_blocks.hpp"

namespace tarn::level1 {
namespace {

// sdot's sum := float(double(sum) + double(x_i)*double(y_i)): the product exact in double, the
// add rounded to double, then to float. On the chain that is a conversion, an add and a
// conversion (four to five add latencies here). A single-precision fused multiply-add rounds the
// same exact value once, straight to float; the two differ only where the rounding to double
// lands on a float halfway point. So the fused form predicts a group's running sums, one
// instruction per element on the chain, and vector code beside it forms every step exactly as
// the template does from the predicted sum before it and compares the bits with the predicted
// sum after it. From the group's exact start, every predicted sum is the template's as long as
// every step matches; at the first step that does not, the exact value is taken and the rest of
// the group goes one exact step at a time. The result is the template's whatever the data.
template <class R>
R sdot_predicted(std::size_t n, const R *x, const R *y, R start) {
  static_assert(sizeof(R) == 4, "the prediction is for float sums");
  using G = group<R>;
  using real_v = typename G::real_v;
  using index_v = typename G::index_v;
  constexpr std::size_t V = G::lanes;
  using W = std::conditional_t<sizeof(R) == 4, double, R>;  // (dependent, as the attribute needs)
  typedef W wide_v __attribute__((vector_size(V * sizeof(W))));
  auto exact_step = [](R s, R a, R b) { return R(double(s) + double(a) * double(b)); };
  R s = start;
  std::size_t i = 0;
  for (; i + V <= n; i += V) {
    __builtin_prefetch(reinterpret_cast<const char *>(x + i) + routed::prefetch_bytes);
    __builtin_prefetch(reinterpret_cast<const char *>(y + i) + routed::prefetch_bytes);
    // sums[k] is the predicted sum before step k, sums[k + 1] the one after it.
    alignas(64) R sums[2 * V];
    sums[0] = s;
    for (std::size_t k = 0; k < V; ++k) sums[k + 1] = s = std::fma(x[i + k], y[i + k], s);
    real_v a, b, before, after;
    G::load(a, x + i);
    G::load(b, y + i);
    G::load(before, sums);
    G::load(after, sums + 1);
    const wide_v exact = __builtin_convertvector(before, wide_v) +
                         __builtin_convertvector(a, wide_v) * __builtin_convertvector(b, wide_v);
    const index_v differs = index_v(__builtin_convertvector(exact, real_v)) != index_v(after);
    const bool any = G::any(differs);
    if (__builtin_expect(any, 0)) {
      std::size_t k = 0;
      while (!differs[k]) ++k;
      s = R(exact[k]);
      for (++k; k < V; ++k) s = exact_step(s, x[i + k], y[i + k]);
    }
  }
  for (; i < n; ++i) s = exact_step(s, x[i], y[i]);
  return s;
}

}  // namespace
}  // namespace tarn::level1
