// rank_update_rows.hpp: the bodies of the row operations of rank_update.hpp, written as plain
// loops that the compiler vectorises for whichever instruction set the including file is built
// for. Included only by kernels/<isa>/rank_update_rows_<isa>.cpp; everything here has internal
// linkage, so the copies compiled for different instruction sets can never be mixed up.
#pragma once

#include <cstddef>

#include "rank_update.hpp"

namespace tarn::update {
namespace {

// Each formula is spelled out exactly as the element update is defined: which products are
// formed, how they are grouped and in which order they are added. Distinct elements are
// independent, so the loops vectorise without changing any element's arithmetic.
//
// Every difference p - q of the complex formulas is written p + (-f)*g with the factor negated
// once outside the loop: the same value (rounding is symmetric in sign, and p - q is p + (-q)),
// but with an add in both the real and the imaginary lane. A subtract in one lane and an add in
// the other is what the vectoriser turns into fused multiply-add-subtract instructions, even
// under -ffp-contract=off, and AVX-512 cannot be told not to use them.

template <class T, bool Conj>
void rank1_row(std::size_t n, T t, const real_t<T> *__restrict y, real_t<T> *__restrict a) {
  using R = real_t<T>;
  if constexpr (!is_complex_v<T>) {
    for (std::size_t j = 0; j < n; ++j) a[j] = t * y[j] + a[j];
  } else {
    const R tr = t.re, ti = t.im, ntr = -t.re, nti = -t.im;
    for (std::size_t j = 0; j < 2 * n; j += 2) {
      const R yr = y[j], yi = y[j + 1];
      R re, im;
      if constexpr (Conj) {
        re = (tr * yr + ti * yi) + a[j];       // t*conj(y): (tr*yr + ti*yi,
        im = (ti * yr + ntr * yi) + a[j + 1];  //             ti*yr - tr*yi)
      } else {
        re = (tr * yr + nti * yi) + a[j];     // t*y: (tr*yr - ti*yi,
        im = (tr * yi + ti * yr) + a[j + 1];  //       tr*yi + ti*yr)
      }
      a[j] = re;
      a[j + 1] = im;
    }
  }
}

template <class T>
void rank2_row(std::size_t n, T t1, const real_t<T> *__restrict u, T t2, const real_t<T> *__restrict v,
               real_t<T> *__restrict a) {
  using R = real_t<T>;
  if constexpr (!is_complex_v<T>) {
    for (std::size_t j = 0; j < n; ++j) a[j] = (t1 * u[j] + t2 * v[j]) + a[j];
  } else {
    const R t1r = t1.re, t1i = t1.im, nt1r = -t1.re, t2r = t2.re, t2i = t2.im, nt2r = -t2.re;
    for (std::size_t j = 0; j < 2 * n; j += 2) {
      const R ur = u[j], ui = u[j + 1], vr = v[j], vi = v[j + 1];
      const R re = (t1r * ur + t1i * ui) + a[j];       // t1*conj(u) first,
      const R im = (t1i * ur + nt1r * ui) + a[j + 1];  // then t2*conj(v)
      a[j] = re + (t2r * vr + t2i * vi);
      a[j + 1] = im + (t2i * vr + nt2r * vi);
    }
  }
}

template <class T>
void rank2_packed_row(std::size_t n, T alpha, T xi, T yi, const real_t<T> *__restrict x,
                      const real_t<T> *__restrict y, real_t<T> *__restrict a) {
  using R = real_t<T>;
  if constexpr (!is_complex_v<T>) {
    for (std::size_t k = 0; k < n; ++k) a[k] = alpha * (xi * y[k] + x[k] * yi) + a[k];
  } else {
    const R ar = alpha.re, ai = alpha.im, nai = -alpha.im;
    const R xri = xi.re, xii = xi.im, nxri = -xi.re, yri = yi.re, yii = yi.im, nyri = -yi.re;
    for (std::size_t k = 0; k < 2 * n; k += 2) {
      const R xrk = x[k], xik = x[k + 1], yrk = y[k], yik = y[k + 1];
      const R pre = xri * yrk + xii * yik;   // P = x_i*conj(y_k): (xr_i*yr_k + xi_i*yi_k,
      const R pim = xii * yrk + nxri * yik;  //                     xi_i*yr_k - xr_i*yi_k)
      const R qre = xrk * yri + xik * yii;   // Q = y_i*conj(x_k): (xr_k*yr_i + xi_k*yi_i,
      const R qim = xrk * yii + xik * nyri;  //                     xr_k*yi_i - xi_k*yr_i)
      // (((ar*P.re - ai*P.im) + ar*Q.re) + ai*Q.im) + a.re
      const R re = (((ar * pre + nai * pim) + ar * qre) + ai * qim) + a[k];
      // (((ai*P.re + ar*P.im) + ar*Q.im) - ai*Q.re) + a.im
      const R im = (((ai * pre + ar * pim) + ar * qim) + nai * qre) + a[k + 1];
      a[k] = re;
      a[k + 1] = im;
    }
  }
}

template <class T>
constexpr row_ops<T> make_row_ops() {
  return {&rank1_row<T, false>, &rank1_row<T, true>, &rank2_row<T>, &rank2_packed_row<T>};
}

}  // namespace
}  // namespace tarn::update
