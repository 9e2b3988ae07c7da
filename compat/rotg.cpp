// rotg.cpp: the standard constructions of plane rotations through the Fortran interface and
// CBLAS: srotg, drotg, crotg, zrotg (c, s and r from a, b) and srotmg, drotmg (the modified
// rotation). They follow the reference's arithmetic operation for operation, so that they give
// its bits: its rotg scales by the larger magnitude and works in the element precision, which
// is not the native rotg's definition (a double-precision root of the sum scaled by
// |a| + |b|); its rotmg is the native template in the reference's form (level1::rotmg_reference:
// H rebuilt on every rescaling step, its own 1/gamma^2); and there is no native complex rotg.
#include <algorithm>
#include <cmath>
#include <limits>

#include "level1.hpp"
#include "standard_abi.hpp"

namespace tarn::compat {
namespace {

// The scaling limits of the reference's constructions: the smallest normal number and the
// largest power of two (whose reciprocal is subnormal, unlike the smallest normal number's).
template <class R>
R safe_min() {
  return std::numeric_limits<R>::min();
}
template <class R>
R safe_max() {
  return std::ldexp(R(1), std::numeric_limits<R>::max_exponent - 1);
}

// ---- Real rotations: c*a + s*b = r, -s*a + c*b = 0 ----
// b = 0 leaves a as r (c = 1, s = 0); a = 0 gives r = b, c = 0, s = 1. Otherwise a and b are
// divided by the larger magnitude (kept within the scaling limits), and r carries the sign of
// the input of larger magnitude (b on a tie), its sign copied so that a NaN gets it too. On
// return a holds r and b holds z, from which the caller can rebuild c and s.
template <class R>
void rotg_real(R *a, R *b, R *c, R *s) {
  const R av = *a, bv = *b, anorm = std::fabs(av), bnorm = std::fabs(bv);
  if (bnorm == R(0)) {
    *c = 1;
    *s = 0;
    *b = 0;
    return;
  }
  if (anorm == R(0)) {
    *c = 0;
    *s = 1;
    *a = bv;
    *b = 1;
    return;
  }
  const R scale = std::min(safe_max<R>(), std::max(safe_min<R>(), std::max(anorm, bnorm)));
  const R as = av / scale, bs = bv / scale;
  const R r = std::copysign(scale * std::sqrt(as * as + bs * bs), anorm > bnorm ? av : bv);
  const R cv = av / r, sv = bv / r;
  R z = 1;
  if (anorm > bnorm) {
    z = sv;
  } else if (cv != R(0)) {
    z = R(1) / cv;
  }
  *c = cv;
  *s = sv;
  *a = r;
  *b = z;
}

// ---- Complex rotations: c*f + s*g = r, -conj(s)*f + c*g = 0 with c real ----
// The reference mixes real and complex operands as Fortran does: the real one becomes (x, 0)
// and the complex formulas apply, a product (a + bi)(x + 0i) with its zero terms, a quotient
// by Smith's method as gfortran forms it. Both can differ from scaling the parts, in the sign
// of zeros and where a part is infinite.
template <class R>
cplx<R> times(cplx<R> a, R x) {
  return a * cplx<R>{x, R(0)};
}
template <class R>
cplx<R> over(cplx<R> a, R x) {
  return smith_divide(a, cplx<R>{x, R(0)});
}
template <class R>
R squares(cplx<R> a) {
  return a.re * a.re + a.im * a.im;
}

// The rotation of f and g (both nonzero) from their squared magnitudes f2 and h2 = f2 + g2,
// given f and g as fs and gs (the caller's scaled copies): c and r from sqrt(f2 / h2) while
// f2 / h2 is not below the smallest normal number, else from sqrt(f2 * h2).
template <class R>
void rotation_of(cplx<R> fs, cplx<R> gs, R f2, R h2, R rtmin, R rtmax, R *c, cplx<R> *r, cplx<R> *s) {
  if (f2 >= h2 * safe_min<R>()) {
    *c = std::sqrt(f2 / h2);
    *r = over(fs, *c);
    rtmax = rtmax * 2;
    if (f2 > rtmin && h2 < rtmax) {
      *s = conj(gs) * over(fs, std::sqrt(f2 * h2));
    } else {
      *s = conj(gs) * over(*r, h2);
    }
  } else {
    const R d = std::sqrt(f2 * h2);
    *c = f2 / d;
    *r = *c >= safe_min<R>() ? over(fs, *c) : times(fs, h2 / d);
    *s = conj(gs) * over(fs, d);
  }
}

// a := r, c and s from a (f) and b (g), b unchanged. Magnitudes between rtmin and rtmax are
// squared as they are; others are first divided by the larger part's magnitude (within the
// scaling limits), f by its own where that would leave it too small.
template <class R>
void rotg_complex(R *a, const R *b, R *c, R *s_out) {
  using T = cplx<R>;
  const R safmin = safe_min<R>(), safmax = safe_max<R>(), rtmin = std::sqrt(safmin);
  const T f{a[0], a[1]}, g{b[0], b[1]};
  T r, s;
  if (g.re == R(0) && g.im == R(0)) {
    *c = 1;
    s = T{0, 0};
    r = f;
  } else if (f.re == R(0) && f.im == R(0)) {
    *c = 0;
    if (g.re == R(0) || g.im == R(0)) {
      const R d = std::fabs(g.re == R(0) ? g.im : g.re);
      r = T{d, 0};
      s = over(conj(g), d);
    } else {
      const R g1 = std::max(std::fabs(g.re), std::fabs(g.im)), rtmax = std::sqrt(safmax / 2);
      if (g1 > rtmin && g1 < rtmax) {
        const R d = std::sqrt(squares(g));
        s = over(conj(g), d);
        r = T{d, 0};
      } else {
        const R u = std::min(safmax, std::max(safmin, g1));
        const T gs = over(g, u);
        const R d = std::sqrt(squares(gs));
        s = over(conj(gs), d);
        r = T{d * u, 0};
      }
    }
  } else {
    const R f1 = std::max(std::fabs(f.re), std::fabs(f.im)), g1 = std::max(std::fabs(g.re), std::fabs(g.im));
    const R rtmax = std::sqrt(safmax / 4);
    if (f1 > rtmin && f1 < rtmax && g1 > rtmin && g1 < rtmax) {
      const R f2 = squares(f), h2 = f2 + squares(g);
      rotation_of(f, g, f2, h2, rtmin, rtmax, c, &r, &s);
    } else {
      const R u = std::min(safmax, std::max(safmin, std::max(f1, g1)));
      const T gs = over(g, u);
      const R g2 = squares(gs);
      R w = 1, f2, h2;
      T fs;
      if (f1 / u < rtmin) {
        const R v = std::min(safmax, std::max(safmin, f1));
        w = v / u;
        fs = over(f, v);
        f2 = squares(fs);
        h2 = f2 * (w * w) + g2;
      } else {
        fs = over(f, u);
        f2 = squares(fs);
        h2 = f2 + g2;
      }
      rotation_of(fs, gs, f2, h2, rtmin, rtmax, c, &r, &s);
      *c = *c * w;
      r = times(r, u);
    }
  }
  a[0] = r.re;
  a[1] = r.im;
  s_out[0] = s.re;
  s_out[1] = s.im;
}

}  // namespace
}  // namespace tarn::compat

#define TB_ROTG(p, R)                                                                                  \
  TB_EXPORT void TB_F(p##rotg)(R * a, R * b, R * c, R * s) { tarn::compat::rotg_real<R>(a, b, c, s); } \
  TB_EXPORT void TB_C(cblas_##p##rotg)(R * a, R * b, R * c, R * s) {                                   \
    tarn::compat::rotg_real<R>(a, b, c, s);                                                            \
  }                                                                                                    \
  TB_EXPORT void TB_F(p##rotmg)(R * d1, R * d2, R * b1, const R *b2, R *param) {                       \
    tarn::level1::rotmg<R, tarn::level1::rotmg_reference>(d1, d2, b1, *b2, param);                     \
  }                                                                                                    \
  TB_EXPORT void TB_C(cblas_##p##rotmg)(R * d1, R * d2, R * b1, const R b2, R *param) {                \
    tarn::level1::rotmg<R, tarn::level1::rotmg_reference>(d1, d2, b1, b2, param);                      \
  }
TB_ROTG(s, float)
TB_ROTG(d, double)
#undef TB_ROTG

#define TB_COMPLEX_ROTG(p, R)                                                                              \
  TB_EXPORT void TB_F(p##rotg)(void *a, const void *b, R *c, void *s) {                                    \
    tarn::compat::rotg_complex<R>(static_cast<R *>(a), static_cast<const R *>(b), c, static_cast<R *>(s)); \
  }                                                                                                        \
  TB_EXPORT void TB_C(cblas_##p##rotg)(void *a, void *b, R *c, void *s) {                                  \
    tarn::compat::rotg_complex<R>(static_cast<R *>(a), static_cast<const R *>(b), c, static_cast<R *>(s)); \
  }
TB_COMPLEX_ROTG(c, float)
TB_COMPLEX_ROTG(z, double)
#undef TB_COMPLEX_ROTG
