// free_order.cpp: the entry points of free_order.hpp: quick returns, the scaling decision of
// double nrm2, and the routing of contiguous operands to the active ISA's table and of any
// other strides to the portable kernels (which compute the same order).
#include "free_order.hpp"

#include <cmath>
#include <limits>

#include "cpu.hpp"
#include "free_order_kernels.hpp"

namespace tarn::free_order {
namespace {

// The table's reductions take no stride argument, so callers test for unit increments before
// coming here; everything else goes to the `_any` kernels.
const table &active() { return table_for(active_isa()); }

// Sum of squares and largest magnitude of n elements of `parts` reals, inc elements apart.
void double_sumsq(std::size_t n, int parts, const double *x, std::ptrdiff_t inc, double *sumsq,
                  double *amax) {
  if (inc == 1) {
    // An interleaved complex vector with unit increment is just a run of 2n reals, so one real
    // kernel serves both cases.
    active().dsumsq(n * std::size_t(parts), x, sumsq, amax);
  } else {
    // Increments arrive counted in elements and the portable kernel wants reals: a complex
    // increment of 3 becomes 6.
    dsumsq_any(n, parts, x, inc * parts, sumsq, amax);
  }
}

// One unscaled pass yields both the sum and the magnitude that tells whether the sum can be used.
// A second, scaled pass over x is made only when the largest element lies outside the bounds
// below.
double double_norm(std::size_t n, int parts, const double *x, std::ptrdiff_t inc) {
  if (n == 0) return 0;
  double sumsq = 0, amax = 0;
  double_sumsq(n, parts, x, inc, &sumsq, &amax);
  // This test precedes the one for infinity so that NaN wins when a vector holds both: an infinity
  // alone squares to infinity, but adding a NaN makes the sum NaN.
  if (std::isnan(sumsq)) return sumsq;
  // The magnitude is tested, not the sum, because finite elements can overflow the sum: 1e200
  // squares to infinity although its norm is representable.
  if (std::isinf(amax)) return std::numeric_limits<double>::infinity();
  // Zero has no exponent for the scaling step to use.
  if (amax == 0) return 0;
  // Between these bounds no square overflows, no sum of them does, and the squares that
  // underflow are too small to count beside the largest.
  if (amax >= 0x1p-480 && amax <= 0x1p480) return std::sqrt(sumsq);
  // Scaling by 2^-e brings the largest element into [1, 2), short of the clamp. For amax = 2^600
  // the plain square, 2^1200, overflows; with e = 600 the element becomes 1 and the root is
  // multiplied back by 2^600.
  int e = std::ilogb(amax);
  // The clamp keeps the scale a finite normal number: e = -1074 would need 2^1074, which
  // overflows, and e = 1023 would give the subnormal 2^-1023. At the ends the largest scaled
  // element is between 2^-51 and 4, whose square is still harmless.
  e = e < -1023 ? -1023 : e > 1022 ? 1022 : e;
  const double scale = std::ldexp(1.0, -e);
  const double s = inc == 1 ? active().dsumsq_scaled(n * std::size_t(parts), x, scale)
                            : dsumsq_scaled_any(n, parts, x, inc * parts, scale);
  return std::ldexp(std::sqrt(s), e);
}

// Expects strides already in reals and n > 0, which both callers ensure.
template <class T>
void solve(const solve_args<real_t<T>> &s) {
  constexpr std::ptrdiff_t w = is_complex_v<T> ? 2 : 1;
  // Only the step within a line of M and the increment of x count; the distance between lines does
  // not, so a leading dimension larger than n still reaches the table's kernel.
  const bool contiguous = s.m.step == w && s.incx == w;
  if constexpr (std::is_same_v<T, float>) {
    contiguous ? active().solve_s(s) : solve_s_any(s);
  } else if constexpr (std::is_same_v<T, double>) {
    contiguous ? active().solve_d(s) : solve_d_any(s);
  } else if constexpr (std::is_same_v<T, cfloat>) {
    contiguous ? active().solve_c(s) : solve_c_any(s);
  } else {
    contiguous ? active().solve_z(s) : solve_z_any(s);
  }
}

// Shared by trsv and tbsv; k is the number of off-diagonals, n - 1 for a full triangle. Strides
// come in elements and are turned into reals here.
template <class T>
void dense_solve(bool lower, bool conj, bool unit, std::size_t n, std::size_t k, const real_t<T> *a,
                 std::ptrdiff_t rs, std::ptrdiff_t cs, real_t<T> *x, std::ptrdiff_t incx) {
  if (n == 0) return;
  constexpr std::ptrdiff_t w = is_complex_v<T> ? 2 : 1;
  // Columns of M contiguous (and rows not): the column substitution reads them in order.
  const bool column_form = rs == 1 && cs != 1;
  // A line is a column in column form and a row otherwise. A complex M with rs = 1, cs = 100 gives
  // columns 200 reals apart with elements 2 apart; swapping the strides gives the same layout read
  // as rows. If both strides are 1, the row form is used.
  const lines<real_t<T>> m{a, (column_form ? cs : rs) * w, (column_form ? rs : cs) * w, 0, n, w};
  solve<T>(solve_args<real_t<T>>{m, n, k, lower, is_complex_v<T> && conj, unit, column_form, x, incx * w});
}

}  // namespace

template <class R>
R dot(std::size_t n, const R *x, std::ptrdiff_t incx, const R *y, std::ptrdiff_t incy) {
  if (n == 0) return R(0);
  // Both increments must be 1; one strided operand sends the whole call to the portable kernel.
  const bool unit = incx == 1 && incy == 1;
  if constexpr (sizeof(R) == 4) {
    return unit ? active().sdot(n, x, y) : sdot_any(n, x, incx, y, incy);
  } else {
    return unit ? active().ddot(n, x, y) : ddot_any(n, x, incx, y, incy);
  }
}

double dsdot(std::size_t n, const float *x, std::ptrdiff_t incx, const float *y, std::ptrdiff_t incy) {
  if (n == 0) return 0;
  return incx == 1 && incy == 1 ? active().dsdot(n, x, y) : dsdot_any(n, x, incx, y, incy);
}

// sb joins the double sum before the single rounding to float, and for n = 0 the result is sb.
float sdsdot(std::size_t n, float sb, const float *x, std::ptrdiff_t incx, const float *y,
             std::ptrdiff_t incy) {
  return float(double(sb) + dsdot(n, x, incx, y, incy));
}

template <class R>
cplx<R> dotu(std::size_t n, const R *x, std::ptrdiff_t incx, const R *y, std::ptrdiff_t incy) {
  cplx<R> r{0, 0};
  if (n == 0) return r;
  const bool unit = incx == 1 && incy == 1;
  if constexpr (sizeof(R) == 4) {
    // The kernel stores two reals through the pointer to re, so im must directly follow re in
    // cplx.
    unit ? active().cdot(n, x, y, false, &r.re) : cdot_any(n, x, 2 * incx, y, 2 * incy, false, &r.re);
  } else {
    unit ? active().zdot(n, x, y, false, &r.re) : zdot_any(n, x, 2 * incx, y, 2 * incy, false, &r.re);
  }
  return r;
}

// Takes dotu's path with the conjugation flag set.
template <class R>
cplx<R> dotc(std::size_t n, const R *x, std::ptrdiff_t incx, const R *y, std::ptrdiff_t incy) {
  cplx<R> r{0, 0};
  if (n == 0) return r;
  const bool unit = incx == 1 && incy == 1;
  if constexpr (sizeof(R) == 4) {
    unit ? active().cdot(n, x, y, true, &r.re) : cdot_any(n, x, 2 * incx, y, 2 * incy, true, &r.re);
  } else {
    unit ? active().zdot(n, x, y, true, &r.re) : zdot_any(n, x, 2 * incx, y, 2 * incy, true, &r.re);
  }
  return r;
}

template <class R>
R asum(std::size_t n, const R *x, std::ptrdiff_t incx) {
  if (n == 0) return R(0);
  if constexpr (sizeof(R) == 4) {
    return incx == 1 ? active().sasum(n, x) : sasum_any(n, 1, x, incx);
  } else {
    return incx == 1 ? active().dasum(n, x) : dasum_any(n, 1, x, incx);
  }
}

// Adds |re| + |im| for each element, not the modulus: 3 + 4i counts 7, not 5. That is why the
// contiguous case is a real asum of length 2n.
template <class R>
R asum_complex(std::size_t n, const R *x, std::ptrdiff_t incx) {
  if (n == 0) return R(0);
  if constexpr (sizeof(R) == 4) {
    return incx == 1 ? active().sasum(2 * n, x) : sasum_any(n, 2, x, 2 * incx);
  } else {
    return incx == 1 ? active().dasum(2 * n, x) : dasum_any(n, 2, x, 2 * incx);
  }
}

template <class R>
R nrm2(std::size_t n, const R *x, std::ptrdiff_t incx) {
  if constexpr (sizeof(R) == 4) {
    if (n == 0) return 0.0f;
    // Float takes the root of one plain sum; only double needs the scaling in double_norm.
    return float(std::sqrt(incx == 1 ? active().ssumsq(n, x) : ssumsq_any(n, 1, x, incx)));
  } else {
    return double_norm(n, 1, x, incx);
  }
}

template <class R>
R nrm2_complex(std::size_t n, const R *x, std::ptrdiff_t incx) {
  if constexpr (sizeof(R) == 4) {
    if (n == 0) return 0.0f;
    return float(std::sqrt(incx == 1 ? active().ssumsq(2 * n, x) : ssumsq_any(n, 2, x, 2 * incx)));
  } else {
    return double_norm(n, 2, x, incx);
  }
}

template <class T>
void trsv(bool lower, bool conj, bool unit, std::size_t n, const real_t<T> *a, std::ptrdiff_t rs,
          std::ptrdiff_t cs, real_t<T> *x, std::ptrdiff_t incx) {
  // The zero test keeps the unsigned n - 1 from wrapping.
  dense_solve<T>(lower, conj, unit, n, n == 0 ? 0 : n - 1, a, rs, cs, x, incx);
}

template <class T>
void tbsv(bool lower, bool conj, bool unit, std::size_t n, std::size_t k, const real_t<T> *a,
          std::ptrdiff_t rs, std::ptrdiff_t cs, real_t<T> *x, std::ptrdiff_t incx) {
  // A bandwidth beyond the triangle is cut to n - 1: n = 5, k = 9 gives 4.
  dense_solve<T>(lower, conj, unit, n, n == 0 ? 0 : (k < n - 1 ? k : n - 1), a, rs, cs, x, incx);
}

template <class T>
void tpsv(bool lower, bool by_columns, bool conj, bool unit, std::size_t n, const real_t<T> *ap, real_t<T> *x,
          std::ptrdiff_t incx) {
  // Must come before n - 1 is formed below.
  if (n == 0) return;
  constexpr std::ptrdiff_t w = is_complex_v<T> ? 2 : 1;
  // Code 1 means lines that lengthen, 2 lines that shorten. For n = 3, a lower M by rows holds 1,
  // 2, 3 elements per line; by columns it holds 3, 2, 1.
  const int packed = by_columns != lower ? 1 : 2;  // rows of a lower or columns of an upper M grow
  const lines<real_t<T>> m{ap, w, w, packed, n, w};
  // Packed elements within a line are adjacent, so incx alone decides between table and portable
  // kernel.
  solve<T>(solve_args<real_t<T>>{m, n, n - 1, lower, is_complex_v<T> && conj, unit, by_columns, x, incx * w});
}

// The templates are defined in this source file, so other units can link only to the types
// instantiated here. The reductions are instantiated on the real type, hence dotu<float> returning
// cfloat.
template float dot<float>(std::size_t, const float *, std::ptrdiff_t, const float *, std::ptrdiff_t);
template double dot<double>(std::size_t, const double *, std::ptrdiff_t, const double *, std::ptrdiff_t);
template cfloat dotu<float>(std::size_t, const float *, std::ptrdiff_t, const float *, std::ptrdiff_t);
template cdouble dotu<double>(std::size_t, const double *, std::ptrdiff_t, const double *, std::ptrdiff_t);
template cfloat dotc<float>(std::size_t, const float *, std::ptrdiff_t, const float *, std::ptrdiff_t);
template cdouble dotc<double>(std::size_t, const double *, std::ptrdiff_t, const double *, std::ptrdiff_t);
template float asum<float>(std::size_t, const float *, std::ptrdiff_t);
template double asum<double>(std::size_t, const double *, std::ptrdiff_t);
template float asum_complex<float>(std::size_t, const float *, std::ptrdiff_t);
template double asum_complex<double>(std::size_t, const double *, std::ptrdiff_t);
template float nrm2<float>(std::size_t, const float *, std::ptrdiff_t);
template double nrm2<double>(std::size_t, const double *, std::ptrdiff_t);
template float nrm2_complex<float>(std::size_t, const float *, std::ptrdiff_t);
template double nrm2_complex<double>(std::size_t, const double *, std::ptrdiff_t);

// The solves are instantiated on the element type instead, so complex ones need their own entries.
#define TARN_FREE_ORDER_SOLVES(T)                                                                         \
  template void trsv<T>(bool, bool, bool, std::size_t, const real_t<T> *, std::ptrdiff_t, std::ptrdiff_t, \
                        real_t<T> *, std::ptrdiff_t);                                                     \
  template void tbsv<T>(bool, bool, bool, std::size_t, std::size_t, const real_t<T> *, std::ptrdiff_t,    \
                        std::ptrdiff_t, real_t<T> *, std::ptrdiff_t);                                     \
  template void tpsv<T>(bool, bool, bool, bool, std::size_t, const real_t<T> *, real_t<T> *, std::ptrdiff_t);
TARN_FREE_ORDER_SOLVES(float)
TARN_FREE_ORDER_SOLVES(double)
TARN_FREE_ORDER_SOLVES(cfloat)
TARN_FREE_ORDER_SOLVES(cdouble)
#undef TARN_FREE_ORDER_SOLVES

}  // namespace tarn::free_order
