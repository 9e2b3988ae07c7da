// free_order_kernels.hpp: the kernel tables behind free_order.hpp: one per ISA for contiguous
// operands (kernels/<isa>/free_order_<isa>.cpp), and the portable kernels for any strides that
// define each order (kernels/portable/free_order_portable.cpp). Every entry computes the order
// documented in free_order.hpp exactly, so the tables are interchangeable bit for bit.
#pragma once

#include <cstddef>

#include "cpu.hpp"
#include "scalar.hpp"

namespace tarn::free_order {

// The triangular matrix of a solve as lines (rows in the row form, columns in the column form),
// all in reals: index t of line l is at line(l) + t*step, line(l) at base + l*ls (dense), or at
// the start of packed line l: base + w*(l(l+1)/2) (growing lines: line l holds indices 0..l) or
// base + w*(l(2n-l+1)/2 - l) (shrinking lines: line l holds indices l..n-1), w the element width.
template <class R>
struct lines {
  const R *base;
  std::ptrdiff_t ls, step;
  int packed;  // 0: dense, 1: growing, 2: shrinking
  std::size_t n;
  std::ptrdiff_t w;
};

// Internal linkage: the kernels/<isa>/ sources compile their own copies for their instruction
// set, and copies built with different flags must never be merged by the linker (a member
// function of lines would be one mergeable definition for all of them).
namespace {
// The start of line l of m.
template <class R>
inline const R *line_of(const lines<R> &m, std::size_t l) {
  if (m.packed == 0) return m.base + std::ptrdiff_t(l) * m.ls;
  const std::ptrdiff_t L = std::ptrdiff_t(l), N = std::ptrdiff_t(m.n);
  return m.base + m.w * (m.packed == 1 ? L * (L + 1) / 2 : L * (2 * N - L + 1) / 2 - L);
}
}  // namespace

// One solve: M (lower or upper) as lines, k the band (>= n - 1: the whole triangle), x with
// incx in reals. column_form: the lines are columns of M.
template <class R>
struct solve_args {
  lines<R> m;
  std::size_t n, k;
  bool lower, conj, unit, column_form;
  R *x;
  std::ptrdiff_t incx;
};

// Contiguous operands only: x, y and the lines of M with unit element steps. n counts reals
// where it says so, else elements.
struct table {
  float (*sdot)(std::size_t n, const float *x, const float *y);
  double (*ddot)(std::size_t n, const double *x, const double *y);
  double (*dsdot)(std::size_t n, const float *x, const float *y);  // the tree's double sum
  void (*cdot)(std::size_t n, const float *x, const float *y, bool conj, float *out);
  void (*zdot)(std::size_t n, const double *x, const double *y, bool conj, double *out);
  float (*sasum)(std::size_t reals, const float *x);
  double (*dasum)(std::size_t reals, const double *x);
  double (*ssumsq)(std::size_t reals, const float *x);  // sum of squares in double
  // Sum of squares and largest magnitude; the sum of squares of x * scale.
  void (*dsumsq)(std::size_t reals, const double *x, double *sumsq, double *amax);
  double (*dsumsq_scaled)(std::size_t reals, const double *x, double scale);
  void (*solve_s)(const solve_args<float> &);
  void (*solve_d)(const solve_args<double> &);
  void (*solve_c)(const solve_args<float> &);
  void (*solve_z)(const solve_args<double> &);
};

extern const table table_portable, table_avx2, table_avx512;

// The portable kernels for any strides (increments in reals).
float sdot_any(std::size_t n, const float *x, std::ptrdiff_t incx, const float *y, std::ptrdiff_t incy);
double ddot_any(std::size_t n, const double *x, std::ptrdiff_t incx, const double *y, std::ptrdiff_t incy);
double dsdot_any(std::size_t n, const float *x, std::ptrdiff_t incx, const float *y, std::ptrdiff_t incy);
void cdot_any(std::size_t n, const float *x, std::ptrdiff_t incx, const float *y, std::ptrdiff_t incy,
              bool conj, float *out);
void zdot_any(std::size_t n, const double *x, std::ptrdiff_t incx, const double *y, std::ptrdiff_t incy,
              bool conj, double *out);
// Over n elements of `parts` reals each (1 real, 2 complex), elements inc reals apart.
float sasum_any(std::size_t n, int parts, const float *x, std::ptrdiff_t inc);
double dasum_any(std::size_t n, int parts, const double *x, std::ptrdiff_t inc);
double ssumsq_any(std::size_t n, int parts, const float *x, std::ptrdiff_t inc);
void dsumsq_any(std::size_t n, int parts, const double *x, std::ptrdiff_t inc, double *sumsq, double *amax);
double dsumsq_scaled_any(std::size_t n, int parts, const double *x, std::ptrdiff_t inc, double scale);
void solve_s_any(const solve_args<float> &);
void solve_d_any(const solve_args<double> &);
void solve_c_any(const solve_args<float> &);
void solve_z_any(const solve_args<double> &);

inline const table &table_for(isa which) {
  return which == isa::avx512 ? table_avx512 : which == isa::avx2 ? table_avx2 : table_portable;
}

}  // namespace tarn::free_order
