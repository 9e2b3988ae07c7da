// free_order_portable.cpp: the free-order kernels in plain C++ for any strides: the definition
// of each order of free_order.hpp (lane sums, lane trees, blocked substitutions) that the vector
// kernels reproduce bit for bit, and the portable table.
#include <cmath>

#include "kernels/free_order_common.hpp"

namespace tarn::free_order {
namespace {

// Lane sums over n elements of `parts` reals: element e's part p is real r = parts*e + p, which
// goes to lane r mod L. f(lane, r, offset of element e) adds the term.
template <int L, class F>
inline void deal(std::size_t n, int parts, F f) {
  // The counter r runs on across elements instead of restarting, so with L = 8 and two parts,
  // element 4 gives r = 8 and 9 and lands in lanes 0 and 1 again. Terms arrive in rising r, which
  // fixes the order of additions within a lane and therefore its rounding.
  std::size_t r = 0;
  for (std::size_t e = 0; e < n; ++e) {
    for (int p = 0; p < parts; ++p, ++r) f(int(r % L), e, p);
  }
}

// Strides are applied from x and y as given, so with a negative stride the caller must pass the
// address of element 0, not the lowest address.
template <class R>
R real_dot(std::size_t n, const R *x, std::ptrdiff_t incx, const R *y, std::ptrdiff_t incy) {
  constexpr int L = sum_lanes<R>;
  R lanes[L] = {};
  deal<L>(n, 1, [&](int l, std::size_t e, int) {
    // Multiply and add are written as two roundings; fusing them would change the bits that the
    // vector kernels have to match.
    lanes[l] = lanes[l] + x[std::ptrdiff_t(e) * incx] * y[std::ptrdiff_t(e) * incy];
  });
  return tree<R, L>(lanes);
}

// The sums do not depend on conj: p gathers re*re and im*im, q the cross products, and
// complex_result alone applies the signs. For x = (1,2), y = (3,4), p receives 3 and 8 and q
// receives 4 and 6; the unconjugated product is (3 - 8, 4 + 6) = (-5, 10).
template <class R, int L>
cplx<R> complex_dot(std::size_t n, const R *x, std::ptrdiff_t incx, const R *y, std::ptrdiff_t incy,
                    bool conj) {
  R p[L] = {}, q[L] = {};
  deal<L>(n, 2, [&](int l, std::size_t e, int part) {
    const R *xe = x + std::ptrdiff_t(e) * incx, *ye = y + std::ptrdiff_t(e) * incy;
    p[l] = p[l] + xe[part] * ye[part];
    q[l] = q[l] + xe[part] * ye[1 - part];
  });
  return complex_result<R, L>(p, q, conj);
}

// The row form's dot of a line part with x: len elements, a stepping sa reals, x sx reals.
template <class T>
T line_dot(const real_t<T> *a, std::ptrdiff_t sa, const real_t<T> *x, std::ptrdiff_t sx, std::size_t len,
           bool conj) {
  using R = real_t<T>;
  // Line dots use row_lanes, not the sum_lanes of the public dots, so the two may round
  // differently on the same data.
  constexpr int L = row_lanes<R>;
  if constexpr (is_complex_v<T>) {
    R p[L] = {}, q[L] = {};
    deal<L>(len, 2, [&](int l, std::size_t e, int part) {
      const R *ae = a + std::ptrdiff_t(e) * sa, *xe = x + std::ptrdiff_t(e) * sx;
      p[l] = p[l] + ae[part] * xe[part];
      q[l] = q[l] + ae[part] * xe[1 - part];
    });
    return complex_result<R, L>(p, q, conj);
  } else {
    (void)conj;
    R lanes[L] = {};
    deal<L>(len, 1, [&](int l, std::size_t e, int) {
      lanes[l] = lanes[l] + a[std::ptrdiff_t(e) * sa] * x[std::ptrdiff_t(e) * sx];
    });
    return tree<R, L>(lanes);
  }
}

// Both forms depend on visiting order: a lower system goes from row 0 up, an upper one from row n
// - 1 down, so that an unknown is used only once it has been solved.
template <class T>
void solve(const solve_args<real_t<T>> &s) {
  const std::size_t n = s.n;
  if (s.column_form) {
    if (s.lower) {
      for (std::size_t j = 0; j < n; ++j) {
        // The pivot step comes before the update because its result v is the multiplier that
        // column_update applies to the other rows of column j.
        const T v = column_pivot<T>(s, j);
        std::size_t lo = 0, hi = n;
        column_rows(s, j, lo, hi);
        column_update<T>(s, j, v, lo, hi);
      }
    } else {
      // The test decrements after comparing, so the body sees n - 1 down to 0, and n = 0 runs
      // nothing without wrapping the unsigned index.
      for (std::size_t j = n; j-- > 0;) {
        const T v = column_pivot<T>(s, j);
        std::size_t lo = 0, hi = n;
        column_rows(s, j, lo, hi);
        column_update<T>(s, j, v, lo, hi);
      }
    }
    return;
  }
  // Dot of line i with the entries of x in [from, to), all outside the current block. The early
  // return covers an empty range and also keeps the unsigned to - from from wrapping.
  const auto outside = [&](std::size_t i, std::size_t from, std::size_t to) {
    if (from >= to) return zero<T>();
    // Both pointers are moved to from, so lane 0 starts at the first entry of the range and not at
    // column 0; a vector kernel must deal from the same place.
    return line_dot<T>(line_of(s.m, i) + std::ptrdiff_t(from) * s.m.step, s.m.step,
                       s.x + std::ptrdiff_t(from) * s.incx, s.incx, to - from, s.conj);
  };
  if (s.lower) {
    for (std::size_t i0 = 0; i0 < n; i0 += row_block) {
      // Comparing n - i0 avoids overflow in i0 + row_block. If row_block were 4, n = 10 would give
      // blocks 0-4, 4-8 and 8-10.
      const std::size_t i1 = n - i0 < row_block ? n : i0 + row_block;
      // The dot stops at i0, where the solved blocks end; row_finish receives the block bounds and
      // that sum to complete row i. Rows must rise within the block too.
      for (std::size_t i = i0; i < i1; ++i) row_finish<T>(s, i, i0, i1, outside(i, line_first(s, i), i0));
    }
  } else {
    // Blocks are cut from the bottom, so the short one is at the top: n = 10 with blocks of 4
    // gives 6-10, 2-6, 0-2. Cutting from row 0 would group the sums differently and change the
    // rounding.
    for (std::size_t i1 = n; i1 > 0;) {
      const std::size_t i0 = i1 > row_block ? i1 - row_block : 0;
      for (std::size_t i = i1; i-- > i0;) row_finish<T>(s, i, i0, i1, outside(i, i1, line_end(s, i)));
      i1 = i0;
    }
  }
}

// With two parts this adds |re| + |im| as separate terms, not the complex modulus; inc counts
// reals, not elements.
template <class R>
R abs_sum(std::size_t n, int parts, const R *x, std::ptrdiff_t inc) {
  constexpr int L = sum_lanes<R>;
  R lanes[L] = {};
  deal<L>(n, parts, [&](int l, std::size_t e, int p) {
    lanes[l] = lanes[l] + std::fabs(x[std::ptrdiff_t(e) * inc + p]);
  });
  return tree<R, L>(lanes);
}

// Unit-stride entries of the portable table.
float sdot_unit(std::size_t n, const float *x, const float *y) { return real_dot<float>(n, x, 1, y, 1); }
double ddot_unit(std::size_t n, const double *x, const double *y) { return real_dot<double>(n, x, 1, y, 1); }
double dsdot_unit(std::size_t n, const float *x, const float *y) { return dsdot_any(n, x, 1, y, 1); }
// Strides are in reals, so adjacent complex elements are 2 apart.
void cdot_unit(std::size_t n, const float *x, const float *y, bool conj, float *out) {
  cdot_any(n, x, 2, y, 2, conj, out);
}
void zdot_unit(std::size_t n, const double *x, const double *y, bool conj, double *out) {
  zdot_any(n, x, 2, y, 2, conj, out);
}
// The unit entries take a count of reals. Contiguous complex data passed as 2n reals falls into
// the same lanes as n elements of two parts with stride 2, so the bits agree.
float sasum_unit(std::size_t reals, const float *x) { return sasum_any(reals, 1, x, 1); }
double dasum_unit(std::size_t reals, const double *x) { return dasum_any(reals, 1, x, 1); }
double ssumsq_unit(std::size_t reals, const float *x) { return ssumsq_any(reals, 1, x, 1); }
void dsumsq_unit(std::size_t reals, const double *x, double *sumsq, double *amax) {
  dsumsq_any(reals, 1, x, 1, sumsq, amax);
}
double dsumsq_scaled_unit(std::size_t reals, const double *x, double scale) {
  return dsumsq_scaled_any(reals, 1, x, 1, scale);
}

}  // namespace

float sdot_any(std::size_t n, const float *x, std::ptrdiff_t incx, const float *y, std::ptrdiff_t incy) {
  return real_dot<float>(n, x, incx, y, incy);
}
double ddot_any(std::size_t n, const double *x, std::ptrdiff_t incx, const double *y, std::ptrdiff_t incy) {
  return real_dot<double>(n, x, incx, y, incy);
}
// A product of two floats needs at most 48 significant bits and is exact in double, so only the
// additions round.
double dsdot_any(std::size_t n, const float *x, std::ptrdiff_t incx, const float *y, std::ptrdiff_t incy) {
  constexpr int L = sum_lanes<double>;
  double lanes[L] = {};
  deal<L>(n, 1, [&](int l, std::size_t e, int) {
    lanes[l] = lanes[l] + double(x[std::ptrdiff_t(e) * incx]) * double(y[std::ptrdiff_t(e) * incy]);
  });
  return tree<double, L>(lanes);
}
void cdot_any(std::size_t n, const float *x, std::ptrdiff_t incx, const float *y, std::ptrdiff_t incy,
              bool conj, float *out) {
  const cfloat r = complex_dot<float, sum_lanes<float>>(n, x, incx, y, incy, conj);
  out[0] = r.re;
  out[1] = r.im;
}
void zdot_any(std::size_t n, const double *x, std::ptrdiff_t incx, const double *y, std::ptrdiff_t incy,
              bool conj, double *out) {
  const cdouble r = complex_dot<double, sum_lanes<double>>(n, x, incx, y, incy, conj);
  out[0] = r.re;
  out[1] = r.im;
}
float sasum_any(std::size_t n, int parts, const float *x, std::ptrdiff_t inc) {
  return abs_sum<float>(n, parts, x, inc);
}
double dasum_any(std::size_t n, int parts, const double *x, std::ptrdiff_t inc) {
  return abs_sum<double>(n, parts, x, inc);
}
// Squares of finite floats neither overflow nor underflow in double (the largest is about 1.2e77),
// so no scaling is needed. The result is the sum itself, with no square root taken.
double ssumsq_any(std::size_t n, int parts, const float *x, std::ptrdiff_t inc) {
  constexpr int L = sum_lanes<double>;
  double lanes[L] = {};
  deal<L>(n, parts, [&](int l, std::size_t e, int p) {
    const double v = x[std::ptrdiff_t(e) * inc + p];
    lanes[l] = lanes[l] + v * v;
  });
  return tree<double, L>(lanes);
}
// The squares are unscaled: an entry of 1e200 makes sumsq infinite while amax still reports 1e200.
// With n = 0 both outputs are 0.
void dsumsq_any(std::size_t n, int parts, const double *x, std::ptrdiff_t inc, double *sumsq, double *amax) {
  constexpr int L = sum_lanes<double>;
  double lanes[L] = {};
  double big = 0;
  deal<L>(n, parts, [&](int l, std::size_t e, int p) {
    const double v = x[std::ptrdiff_t(e) * inc + p];
    lanes[l] = lanes[l] + v * v;
    const double a = std::fabs(v);
    // A NaN fails this comparison and leaves big unchanged, so it shows in sumsq but not in amax.
    big = a > big ? a : big;
  });
  *sumsq = tree<double, L>(lanes);
  *amax = big;
}
// Scaling happens before squaring and is not undone, so the caller must divide by scale squared:
// entries 3 and 4 with scale 0.5 give 2.25 + 4 = 6.25, which is 25 * 0.25.
double dsumsq_scaled_any(std::size_t n, int parts, const double *x, std::ptrdiff_t inc, double scale) {
  constexpr int L = sum_lanes<double>;
  double lanes[L] = {};
  deal<L>(n, parts, [&](int l, std::size_t e, int p) {
    const double v = x[std::ptrdiff_t(e) * inc + p] * scale;
    lanes[l] = lanes[l] + v * v;
  });
  return tree<double, L>(lanes);
}
void solve_s_any(const solve_args<float> &s) { solve<float>(s); }
void solve_d_any(const solve_args<double> &s) { solve<double>(s); }
// Complex solves take the same argument type as the real ones of their precision; only the choice
// of entry tells solve how to read the data.
void solve_c_any(const solve_args<float> &s) { solve<cfloat>(s); }
void solve_z_any(const solve_args<double> &s) { solve<cdouble>(s); }

// Entries are matched to the table's fields by position, so their order must follow the
// declaration of table.
const table table_portable = {sdot_unit,   ddot_unit,   dsdot_unit,  cdot_unit,   zdot_unit,
                              sasum_unit,  dasum_unit,  ssumsq_unit, dsumsq_unit, dsumsq_scaled_unit,
                              solve_s_any, solve_d_any, solve_c_any, solve_z_any};

}  // namespace tarn::free_order
