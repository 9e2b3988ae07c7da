// rank_update_rows.hpp: the bodies of the row operations of rank_update.hpp, written as plain
// loops that the compiler vectorises for whichever instruction set the including file is built
// for (the complex ones, and the long real rank-1 rows, also in explicit vectors for the AVX2
// and AVX-512 builds). Included only by kernels/<isa>/rank_update_rows_<isa>.cpp; everything
// here has internal linkage, so the copies compiled for different instruction sets can never be
// mixed up.
#pragma once

#include <cstddef>
#include <utility>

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

// Element operations: factors set up once per row, then op(u, v, a, j) updates element j of the
// run a from element j of the sources u (and v).

template <class T, bool Conj>
struct rank1_op {  // a := t*u + a, or t*conj(u) + a
  using R = real_t<T>;
  R tr, ti, ntr, nti;
  explicit rank1_op(T t) {
    if constexpr (is_complex_v<T>) {
      tr = t.re, ti = t.im, ntr = -t.re, nti = -t.im;
    } else {
      tr = t, ti = ntr = nti = 0;
    }
  }
  void operator()(const R *u, const R *, R *a, std::size_t j) const {
    if constexpr (!is_complex_v<T>) {
      a[j] = tr * u[j] + a[j];
    } else {
      const R yr = u[2 * j], yi = u[2 * j + 1];
      R re, im;
      if constexpr (Conj) {
        re = (tr * yr + ti * yi) + a[2 * j];       // t*conj(y): (tr*yr + ti*yi,
        im = (ti * yr + ntr * yi) + a[2 * j + 1];  //             ti*yr - tr*yi)
      } else {
        re = (tr * yr + nti * yi) + a[2 * j];     // t*y: (tr*yr - ti*yi,
        im = (tr * yi + ti * yr) + a[2 * j + 1];  //       tr*yi + ti*yr)
      }
      a[2 * j] = re;
      a[2 * j + 1] = im;
    }
  }
};

// Conj false (complex only): the sources as they are, (t1*u + a) + t2*v.
template <class T, bool Conj = true>
struct rank2_op {  // real: (t1*u + t2*v) + a; complex: (t1*conj(u) + a) + t2*conj(v)
  using R = real_t<T>;
  R t1r, t1i, nt1r, t2r, t2i, nt2r, nt1i, nt2i;
  rank2_op(T t1, T t2) {
    if constexpr (is_complex_v<T>) {
      t1r = t1.re, t1i = t1.im, nt1r = -t1.re, t2r = t2.re, t2i = t2.im, nt2r = -t2.re;
      nt1i = -t1.im, nt2i = -t2.im;
    } else {
      t1r = t1, t2r = t2, t1i = nt1r = t2i = nt2r = nt1i = nt2i = 0;
    }
  }
  void operator()(const R *u, const R *v, R *a, std::size_t j) const {
    if constexpr (!is_complex_v<T>) {
      a[j] = (t1r * u[j] + t2r * v[j]) + a[j];
    } else if constexpr (!Conj) {
      const R ur = u[2 * j], ui = u[2 * j + 1], vr = v[2 * j], vi = v[2 * j + 1];
      const R re = (t1r * ur + nt1i * ui) + a[2 * j];     // t1*u first: (t1r*ur - t1i*ui,
      const R im = (t1r * ui + t1i * ur) + a[2 * j + 1];  //             t1r*ui + t1i*ur),
      a[2 * j] = re + (t2r * vr + nt2i * vi);             // then t2*v
      a[2 * j + 1] = im + (t2r * vi + t2i * vr);
    } else {
      const R ur = u[2 * j], ui = u[2 * j + 1], vr = v[2 * j], vi = v[2 * j + 1];
      const R re = (t1r * ur + t1i * ui) + a[2 * j];       // t1*conj(u) first,
      const R im = (t1i * ur + nt1r * ui) + a[2 * j + 1];  // then t2*conj(v)
      a[2 * j] = re + (t2r * vr + t2i * vi);
      a[2 * j + 1] = im + (t2i * vr + nt2r * vi);
    }
  }
};

// Conj false (complex only): P = xi*y_k and Q = yi*x_k, the sources as they are.
template <class T, bool Conj = true>
struct rank2_packed_op {  // alpha*(xi*y + x*yi) + a, or alpha*P + conj(alpha)*Q grouped as defined
  using R = real_t<T>;
  R ar, ai, nai, xri, xii, nxri, yri, yii, nyri, nxii, nyii;
  rank2_packed_op(T alpha, T xi, T yi) {
    if constexpr (is_complex_v<T>) {
      ar = alpha.re, ai = alpha.im, nai = -alpha.im;
      xri = xi.re, xii = xi.im, nxri = -xi.re, yri = yi.re, yii = yi.im, nyri = -yi.re;
      nxii = -xi.im, nyii = -yi.im;
    } else {
      ar = alpha, xri = xi, yri = yi, ai = nai = xii = nxri = yii = nyri = nxii = nyii = 0;
    }
  }
  void operator()(const R *x, const R *y, R *a, std::size_t k) const {
    if constexpr (!is_complex_v<T>) {
      a[k] = ar * (xri * y[k] + x[k] * yri) + a[k];
    } else if constexpr (!Conj) {
      const R xrk = x[2 * k], xik = x[2 * k + 1], yrk = y[2 * k], yik = y[2 * k + 1];
      const R pre = xri * yrk + nxii * yik;  // P = x_i*y_k: (xr_i*yr_k - xi_i*yi_k,
      const R pim = xri * yik + xii * yrk;   //               xr_i*yi_k + xi_i*yr_k)
      const R qre = xrk * yri + xik * nyii;  // Q = y_i*x_k: (xr_k*yr_i - xi_k*yi_i,
      const R qim = xik * yri + xrk * yii;   //               xi_k*yr_i + xr_k*yi_i)
      const R re = (((ar * pre + nai * pim) + ar * qre) + ai * qim) + a[2 * k];
      const R im = (((ai * pre + ar * pim) + ar * qim) + nai * qre) + a[2 * k + 1];
      a[2 * k] = re;
      a[2 * k + 1] = im;
    } else {
      const R xrk = x[2 * k], xik = x[2 * k + 1], yrk = y[2 * k], yik = y[2 * k + 1];
      const R pre = xri * yrk + xii * yik;   // P = x_i*conj(y_k): (xr_i*yr_k + xi_i*yi_k,
      const R pim = xii * yrk + nxri * yik;  //                     xi_i*yr_k - xr_i*yi_k)
      const R qre = xrk * yri + xik * yii;   // Q = y_i*conj(x_k): (xr_k*yr_i + xi_k*yi_i,
      const R qim = xrk * yii + xik * nyri;  //                     xr_k*yi_i - xi_k*yr_i)
      // (((ar*P.re - ai*P.im) + ar*Q.re) + ai*Q.im) + a.re
      const R re = (((ar * pre + nai * pim) + ar * qre) + ai * qim) + a[2 * k];
      // (((ai*P.re + ar*P.im) + ar*Q.im) - ai*Q.re) + a.im
      const R im = (((ai * pre + ar * pim) + ar * qim) + nai * qre) + a[2 * k + 1];
      a[2 * k] = re;
      a[2 * k + 1] = im;
    }
  }
};

// One run of one row, and the runs of four rows over the same columns (the source elements are
// loaded once for all four; each element still gets exactly its own update).
template <class R, class Op>
void one_row(std::size_t n, const Op op, const R *__restrict u, const R *__restrict v, R *__restrict a) {
  for (std::size_t j = 0; j < n; ++j) op(u, v, a, j);
}
template <class R, class Op>
void two_rows(std::size_t n, const Op o0, const Op o1, const R *__restrict u, const R *__restrict v,
              R *__restrict a0, R *__restrict a1) {
  for (std::size_t j = 0; j < n; ++j) {
    o0(u, v, a0, j);
    o1(u, v, a1, j);
  }
}
template <class R, class Op>
void four_rows(std::size_t n, const Op o0, const Op o1, const Op o2, const Op o3, const R *__restrict u,
               const R *__restrict v, R *__restrict a0, R *__restrict a1, R *__restrict a2,
               R *__restrict a3) {
  for (std::size_t j = 0; j < n; ++j) {
    o0(u, v, a0, j);
    o1(u, v, a1, j);
    o2(u, v, a2, j);
    o3(u, v, a3, j);
  }
}

template <class T, bool Conj>
void rank1_row(std::size_t n, T t, const real_t<T> *y, real_t<T> *a) {
  one_row(n, rank1_op<T, Conj>(t), y, y, a);
}
template <class T, bool Conj>
void rank1_rows4(std::size_t n, const T *t, const real_t<T> *y, real_t<T> *const *a) {
  using op = rank1_op<T, Conj>;
  four_rows(n, op(t[0]), op(t[1]), op(t[2]), op(t[3]), y, y, a[0], a[1], a[2], a[3]);
}
template <class T, bool Conj = true>
void rank2_row(std::size_t n, T t1, const real_t<T> *u, T t2, const real_t<T> *v, real_t<T> *a) {
  one_row(n, rank2_op<T, Conj>(t1, t2), u, v, a);
}
// Complex rank-2 rows at least this long are updated four at a time (see rank2_rows4).
inline constexpr std::size_t complex_rows_together = 1024;

template <class T, bool Conj = true>
void rank2_rows4(std::size_t n, const T *t1, const real_t<T> *u, const T *t2, const real_t<T> *v,
                 real_t<T> *const *a) {
  using op = rank2_op<T, Conj>;
  if (is_complex_v<T> && n < complex_rows_together) {
    // (The portable build's form; the vector builds use complex_rows below.) Four interleaved
    // complex rows fed from two sources are more streams than the vectoriser handles well in
    // cache; row by row is faster there. Rows from memory go four at a time: one row's stream
    // alone left the loop waiting on its loads at half the bandwidth.
    for (int r = 0; r < 4; ++r) one_row(n, op(t1[r], t2[r]), u, v, a[r]);
  } else {
    four_rows(n, op(t1[0], t2[0]), op(t1[1], t2[1]), op(t1[2], t2[2]), op(t1[3], t2[3]), u, v, a[0], a[1],
              a[2], a[3]);
  }
}
template <class T, bool Conj = true>
void rank2_packed_row(std::size_t n, T alpha, T xi, T yi, const real_t<T> *x, const real_t<T> *y,
                      real_t<T> *a) {
  one_row(n, rank2_packed_op<T, Conj>(alpha, xi, yi), x, y, a);
}
template <class T, bool Conj = true>
void rank2_packed_rows4(std::size_t n, T alpha, const T *xi, const T *yi, const real_t<T> *x,
                        const real_t<T> *y, real_t<T> *const *a) {
  using op = rank2_packed_op<T, Conj>;
  if constexpr (is_complex_v<T>) {
    // As in rank2_rows4 (the portable build's form), but long rows two at a time: the rows of a packed
    // triangle follow each other in memory, so one row after another is one stream and runs at half the
    // bandwidth, while four at a time were slower still (zhpr2 4096: 0.62, two 0.71, four 0.50x OpenBLAS).
    if (n >= complex_rows_together) {
      two_rows(n, op(alpha, xi[0], yi[0]), op(alpha, xi[1], yi[1]), x, y, a[0], a[1]);
      two_rows(n, op(alpha, xi[2], yi[2]), op(alpha, xi[3], yi[3]), x, y, a[2], a[3]);
      return;
    }
    for (int r = 0; r < 4; ++r) one_row(n, op(alpha, xi[r], yi[r]), x, y, a[r]);
  } else {
    four_rows(n, op(alpha, xi[0], yi[0]), op(alpha, xi[1], yi[1]), op(alpha, xi[2], yi[2]),
              op(alpha, xi[3], yi[3]), x, y, a[0], a[1], a[2], a[3]);
  }
}

// Vectors of VB bytes of R, spelled out per type: GCC drops the vector attribute of a typedef
// that depends on a template parameter in some uses.
template <class R, int VB>
struct vec_of;
template <>
struct vec_of<float, 32> {
  typedef float type __attribute__((vector_size(32)));
};
template <>
struct vec_of<float, 64> {
  typedef float type __attribute__((vector_size(64)));
};
template <>
struct vec_of<double, 32> {
  typedef double type __attribute__((vector_size(32)));
};
template <>
struct vec_of<double, 64> {
  typedef double type __attribute__((vector_size(64)));
};

// The complex operations in explicit vectors of VB bytes, (re, im) pairs kept interleaved. Left
// to itself the compiler separates the parts with permutes and merges them back, which made
// these rows a third slower than their memory traffic. Here s() swaps the parts of every
// element, and each formula becomes whole-vector products with per-lane factors: t*y is
// (tr, tr)*y + (-ti, ti)*s(y), t*conj(y) is (tr, -tr)*y + (ti, ti)*s(y), which in every lane are
// the two rounded products and the one addition of rank1_op (at most the operands of a product
// or of a sum swapped, which gives the same value). The other formulas follow the same way.
template <class R, int VB>
struct lanes {
  using V = typename vec_of<R, VB>::type;
  static constexpr int L = VB / sizeof(R);  // reals per vector

  static V pairs(R re, R im) {
    R l[L];
    for (int k = 0; k < L; k += 2) l[k] = re, l[k + 1] = im;
    V v;
    __builtin_memcpy(&v, l, sizeof v);
    return v;
  }
  static V swapped(const V &v) {
    V r;
    for (int k = 0; k < L; k += 2) r[k] = v[k + 1], r[k + 1] = v[k];
    return r;
  }
  // Factors of t*y (Conj false) or t*conj(y) (true): f.first*y + f.second*s(y).
  template <bool Conj>
  static std::pair<V, V> factor(cplx<R> t) {
    return Conj ? std::pair<V, V>{pairs(t.re, -t.re), pairs(t.im, t.im)}
                : std::pair<V, V>{pairs(t.re, t.re), pairs(-t.im, t.im)};
  }
};

template <class R, int VB, bool Conj>
struct rank1_lanes {  // (t*u or t*conj(u)) + a
  using S = lanes<R, VB>;
  using V = typename S::V;
  using scalar_op = rank1_op<cplx<R>, Conj>;
  std::pair<V, V> f;
  scalar_op op;
  explicit rank1_lanes(cplx<R> t) : f(S::template factor<Conj>(t)), op(t) {}
  V operator()(const V &u, const V &us, const V &, const V &, const V &a) const {
    return (f.first * u + f.second * us) + a;
  }
};

template <class R, int VB, bool Conj = true>
struct rank2_lanes {  // (t1*conj(u) + a) + t2*conj(v), or (t1*u + a) + t2*v
  using S = lanes<R, VB>;
  using V = typename S::V;
  using scalar_op = rank2_op<cplx<R>, Conj>;
  std::pair<V, V> f1, f2;
  scalar_op op;
  rank2_lanes(cplx<R> t1, cplx<R> t2)
      : f1(S::template factor<Conj>(t1)), f2(S::template factor<Conj>(t2)), op(t1, t2) {}
  V operator()(const V &u, const V &us, const V &v, const V &vs, const V &a) const {
    return ((f1.first * u + f1.second * us) + a) + (f2.first * v + f2.second * vs);
  }
};

// With P = xi*conj(y) and Q = yi*conj(x) (Conj false: P = xi*y, Q = yi*x):
// ((((ar, ar)*P + (-ai, ai)*s(P)) + ar*Q) + (ai, -ai)*s(Q)) + a.
template <class R, int VB, bool Conj = true>
struct rank2_packed_lanes {
  using S = lanes<R, VB>;
  using V = typename S::V;
  using scalar_op = rank2_packed_op<cplx<R>, Conj>;
  std::pair<V, V> p, q;  // P = p.first*y + p.second*s(y); Q = x*q.first + s(x)*q.second
  V ar, ai, aj;
  scalar_op op;
  rank2_packed_lanes(cplx<R> alpha, cplx<R> xi, cplx<R> yi)
      : p(S::template factor<Conj>(xi)),
        q(Conj ? std::pair<V, V>{S::pairs(yi.re, -yi.re), S::pairs(yi.im, yi.im)}
               : std::pair<V, V>{S::pairs(yi.re, yi.re), S::pairs(-yi.im, yi.im)}),
        ar(S::pairs(alpha.re, alpha.re)),
        ai(S::pairs(-alpha.im, alpha.im)),
        aj(S::pairs(alpha.im, -alpha.im)),
        op(alpha, xi, yi) {}
  V operator()(const V &x, const V &xs, const V &y, const V &ys, const V &a) const {
    const V P = p.first * y + p.second * ys, Q = x * q.first + xs * q.second;
    return (((ar * P + ai * S::swapped(P)) + ar * Q) + aj * S::swapped(Q)) + a;
  }
};

// Runs of n complex elements of Rows rows, each row updated by its own lane operation from the
// sources u and v (loaded once for all rows); the last elements that fill no vector by the scalar
// form.
template <int Rows, class Op, class R>
void complex_rows(std::size_t n, const Op *op, const R *__restrict u, const R *__restrict v, R *const *a) {
  using V = typename Op::V;
  using S = typename Op::S;
  constexpr std::size_t step = S::L / 2;  // complex elements per vector
  std::size_t j = 0;
  for (; j + step <= n; j += step) {
    V uv, vv;
    __builtin_memcpy(&uv, u + 2 * j, sizeof uv);
    __builtin_memcpy(&vv, v + 2 * j, sizeof vv);
    const V us = S::swapped(uv), vs = S::swapped(vv);
#pragma GCC unroll 4
    for (int r = 0; r < Rows; ++r) {
      V av;
      __builtin_memcpy(&av, a[r] + 2 * j, sizeof av);
      av = op[r](uv, us, vv, vs, av);
      __builtin_memcpy(a[r] + 2 * j, &av, sizeof av);
    }
  }
  for (int r = 0; r < Rows; ++r) one_row(n - j, op[r].op, u + 2 * j, v + 2 * j, a[r] + 2 * j);
}

// Real rank-1 updates of four long rows at once (the ones that stream from memory), in explicit
// vectors that ask for each row's data a little ahead: four rows read and written side by side
// are more streams than the hardware prefetcher keeps ahead of (sger n = 4096 ran at 0.85x the
// bandwidth of a peer without this). Shorter rows, which stay in cache, keep the plain loop:
// prefetching them cost time.
inline constexpr std::size_t long_row_bytes = 8192;
inline constexpr std::size_t row_ahead_bytes = 1024;

template <int VB, class T, bool Conj>
void rank1_rows4_real(std::size_t n, const T *t, const T *y, T *const *a) {
  if (n * sizeof(T) < long_row_bytes) return rank1_rows4<T, Conj>(n, t, y, a);
  using op = rank1_op<T, Conj>;
  using S = lanes<T, VB>;
  using V = typename S::V;
  constexpr std::size_t L = S::L, line = 64 / sizeof(T), ahead = row_ahead_bytes / sizeof(T);
  V f[4];
  for (int r = 0; r < 4; ++r) f[r] = S::pairs(t[r], t[r]);
  T *__restrict row[4] = {a[0], a[1], a[2], a[3]};
  std::size_t j = 0;
  for (; j + L <= n; j += L) {
    V yv;
    __builtin_memcpy(&yv, y + j, sizeof yv);
#pragma GCC unroll 4
    for (int r = 0; r < 4; ++r) {
      if (L == line || j % line == 0) __builtin_prefetch(row[r] + j + ahead, 1);
      V av;
      __builtin_memcpy(&av, row[r] + j, sizeof av);
      av = f[r] * yv + av;  // t*y + a, as rank1_op
      __builtin_memcpy(row[r] + j, &av, sizeof av);
    }
  }
  four_rows(n - j, op(t[0]), op(t[1]), op(t[2]), op(t[3]), y + j, y + j, row[0] + j, row[1] + j, row[2] + j,
            row[3] + j);
}

template <int VB, class T, bool Conj>
void rank1_row_lanes(std::size_t n, T t, const real_t<T> *y, real_t<T> *a) {
  const rank1_lanes<real_t<T>, VB, Conj> op(t);
  complex_rows<1>(n, &op, y, y, &a);
}
template <int VB, class T, bool Conj>
void rank1_rows4_lanes(std::size_t n, const T *t, const real_t<T> *y, real_t<T> *const *a) {
  using op = rank1_lanes<real_t<T>, VB, Conj>;
  const op ops[4] = {op(t[0]), op(t[1]), op(t[2]), op(t[3])};
  complex_rows<4>(n, ops, y, y, a);
}
template <int VB, class T, bool Conj = true>
void rank2_row_lanes(std::size_t n, T t1, const real_t<T> *u, T t2, const real_t<T> *v, real_t<T> *a) {
  const rank2_lanes<real_t<T>, VB, Conj> op(t1, t2);
  complex_rows<1>(n, &op, u, v, &a);
}
template <int VB, class T, bool Conj = true>
void rank2_rows4_lanes(std::size_t n, const T *t1, const real_t<T> *u, const T *t2, const real_t<T> *v,
                       real_t<T> *const *a) {
  using op = rank2_lanes<real_t<T>, VB, Conj>;
  const op ops[4] = {op(t1[0], t2[0]), op(t1[1], t2[1]), op(t1[2], t2[2]), op(t1[3], t2[3])};
  complex_rows<4>(n, ops, u, v, a);
}
template <int VB, class T, bool Conj = true>
void rank2_packed_row_lanes(std::size_t n, T alpha, T xi, T yi, const real_t<T> *x, const real_t<T> *y,
                            real_t<T> *a) {
  const rank2_packed_lanes<real_t<T>, VB, Conj> op(alpha, xi, yi);
  complex_rows<1>(n, &op, x, y, &a);
}
template <int VB, class T, bool Conj = true>
void rank2_packed_rows4_lanes(std::size_t n, T alpha, const T *xi, const T *yi, const real_t<T> *x,
                              const real_t<T> *y, real_t<T> *const *a) {
  using op = rank2_packed_lanes<real_t<T>, VB, Conj>;
  const op ops[4] = {op(alpha, xi[0], yi[0]), op(alpha, xi[1], yi[1]), op(alpha, xi[2], yi[2]),
                     op(alpha, xi[3], yi[3])};
  complex_rows<4>(n, ops, x, y, a);
}

// VB: the vector width in bytes of the explicit complex bodies; 0 for the plain loops only (the
// portable build, against which the others are tested).
template <class T, int VB = 0>
constexpr row_ops<T> make_row_ops() {
  if constexpr (is_complex_v<T> && VB > 0) {
    return {&rank1_row_lanes<VB, T, false>,   &rank1_row_lanes<VB, T, true>,
            &rank2_row_lanes<VB, T>,          &rank2_packed_row_lanes<VB, T>,
            &rank1_rows4_lanes<VB, T, false>, &rank1_rows4_lanes<VB, T, true>,
            &rank2_rows4_lanes<VB, T>,        &rank2_packed_rows4_lanes<VB, T>,
            &rank2_row_lanes<VB, T, false>,   &rank2_packed_row_lanes<VB, T, false>,
            &rank2_rows4_lanes<VB, T, false>, &rank2_packed_rows4_lanes<VB, T, false>};
  } else if constexpr (VB > 0) {
    return {&rank1_row<T, false>,
            &rank1_row<T, true>,
            &rank2_row<T>,
            &rank2_packed_row<T>,
            &rank1_rows4_real<VB, T, false>,
            &rank1_rows4_real<VB, T, true>,
            &rank2_rows4<T>,
            &rank2_packed_rows4<T>,
            &rank2_row<T>,
            &rank2_packed_row<T>,
            &rank2_rows4<T>,
            &rank2_packed_rows4<T>};
  } else {
    return {&rank1_row<T, false>,   &rank1_row<T, true>,
            &rank2_row<T>,          &rank2_packed_row<T>,
            &rank1_rows4<T, false>, &rank1_rows4<T, true>,
            &rank2_rows4<T>,        &rank2_packed_rows4<T>,
            &rank2_row<T, false>,   &rank2_packed_row<T, false>,
            &rank2_rows4<T, false>, &rank2_packed_rows4<T, false>};
  }
}

}  // namespace
}  // namespace tarn::update
