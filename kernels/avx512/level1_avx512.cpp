// level1_avx512.cpp: the unit-increment level-1 bodies compiled for AVX-512 (the loops of
// level1_blocks.hpp, vectorised by the compiler), as the kernel table of that instruction set,
// and the bodies for real vectors with increment 2, written with masked loads and stores.
#include <immintrin.h>

#include "level1_blocks.hpp"

namespace tarn::level1 {
namespace {

// Every second real of a 64-byte register: a masked load reads, and a masked store writes,
// only those lanes (the reals between belong to the caller, perhaps to another operand, and
// are neither read nor written; lanes past the end are not touched either).
template <class R>
struct pairs_v;
template <>
struct pairs_v<double> {
  using reg = __m512d;
  using mask = __mmask8;
  static constexpr std::size_t elements = 4;
  // Lanes 0, 2, .., 2(m - 1).
  static mask first(std::size_t m) { return mask(0x55u & ((1u << (2 * m - 1)) - 1)); }
  static reg load(mask k, const double *p) { return _mm512_maskz_loadu_pd(k, p); }
  static void store(double *p, mask k, reg v) { _mm512_mask_storeu_pd(p, k, v); }
  static reg splat(double a) { return _mm512_set1_pd(a); }
  static reg mul(reg a, reg b) { return _mm512_mul_pd(a, b); }
  static reg add(reg a, reg b) { return _mm512_add_pd(a, b); }
  static reg sub(reg a, reg b) { return _mm512_sub_pd(a, b); }
};
template <>
struct pairs_v<float> {
  using reg = __m512;
  using mask = __mmask16;
  static constexpr std::size_t elements = 8;
  static mask first(std::size_t m) { return mask(0x5555u & ((1u << (2 * m - 1)) - 1)); }
  static reg load(mask k, const float *p) { return _mm512_maskz_loadu_ps(k, p); }
  static void store(float *p, mask k, reg v) { _mm512_mask_storeu_ps(p, k, v); }
  static reg splat(float a) { return _mm512_set1_ps(a); }
  static reg mul(reg a, reg b) { return _mm512_mul_ps(a, b); }
  static reg add(reg a, reg b) { return _mm512_add_ps(a, b); }
  static reg sub(reg a, reg b) { return _mm512_sub_ps(a, b); }
};

// f(mask, offset in reals) for each register's worth of the n elements.
template <class R, class F>
inline void each_pair_group(std::size_t n, F f) {
  using P = pairs_v<R>;
  std::size_t k = 0;
  for (; k + P::elements <= n; k += P::elements) f(P::first(P::elements), 2 * k);
  if (k < n) f(P::first(n - k), 2 * k);
}

// The formulas of the one-element loops: x := a*x; y := a*x + y; x := c*x + s*y with
// y := c*y - s*x from the old pair; swap and copy move the values.
template <class R>
void scal_pairs(std::size_t n, R a, R *x) {
  using P = pairs_v<R>;
  const typename P::reg va = P::splat(a);
  each_pair_group<R>(
      n, [&](typename P::mask k, std::size_t o) { P::store(x + o, k, P::mul(va, P::load(k, x + o))); });
}
template <class R>
void axpy_pairs(std::size_t n, R a, const R *x, R *y) {
  using P = pairs_v<R>;
  const typename P::reg va = P::splat(a);
  each_pair_group<R>(n, [&](typename P::mask k, std::size_t o) {
    P::store(y + o, k, P::add(P::mul(va, P::load(k, x + o)), P::load(k, y + o)));
  });
}
template <class R>
void swap_pairs(std::size_t n, R *x, R *y) {
  using P = pairs_v<R>;
  each_pair_group<R>(n, [&](typename P::mask k, std::size_t o) {
    const typename P::reg vx = P::load(k, x + o), vy = P::load(k, y + o);
    P::store(x + o, k, vy);
    P::store(y + o, k, vx);
  });
}
template <class R>
void copy_pairs(std::size_t n, const R *x, R *y) {
  using P = pairs_v<R>;
  each_pair_group<R>(n, [&](typename P::mask k, std::size_t o) { P::store(y + o, k, P::load(k, x + o)); });
}
template <class R>
void rot_pairs(std::size_t n, R *x, R *y, R c, R s) {
  using P = pairs_v<R>;
  const typename P::reg vc = P::splat(c), vs = P::splat(s);
  each_pair_group<R>(n, [&](typename P::mask k, std::size_t o) {
    const typename P::reg vx = P::load(k, x + o), vy = P::load(k, y + o);
    P::store(x + o, k, P::add(P::mul(vc, vx), P::mul(vs, vy)));
    P::store(y + o, k, P::sub(P::mul(vc, vy), P::mul(vs, vx)));
  });
}

template <class R>
constexpr unit_ops<R> with_pairs(unit_ops<R> ops) {
  ops.scal_pairs = &scal_pairs<R>;
  ops.axpy_pairs = &axpy_pairs<R>;
  ops.swap_pairs = &swap_pairs<R>;
  ops.copy_pairs = &copy_pairs<R>;
  ops.rot_pairs = &rot_pairs<R>;
  return ops;
}

}  // namespace

const unit_ops<float> unit_ops_avx512_s =
    with_sdot(with_pairs(make_unit_ops<float>()), &sdot_predicted_avx512);
const unit_ops<double> unit_ops_avx512_d = with_pairs(make_unit_ops<double>());

}  // namespace tarn::level1
