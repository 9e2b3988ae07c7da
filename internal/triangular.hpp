// triangular.hpp: the two kernel templates behind the triangular families: the product
// x := op(A) x (trmv, tbmv, tpmv) and the substitution solve op(A) x = b (trsv, tbsv, tpsv),
// written once over a storage layout (dense band or row-wise packed) and the precision.
//
// Each output element has a fixed order of operations (one running value, terms in increasing
// column or row index), so the speed comes only from overlapping independent elements: the
// row-dot forms walk several rows at once, the column forms are turned into contiguous row
// updates of a small block of running values (products) or of x itself (forward solve).
#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "access.hpp"
#include "elements.hpp"
#include "scalar.hpp"
#include "tarnblas.h"

namespace tarn {
namespace tri {
// Internal linkage: the kernels/<isa>/ sources each compile their own copy for their
// instruction set, and copies built with different flags must never be merged by the linker.
namespace {

using std::size_t;
using idx = std::ptrdiff_t;

// For the loops whose only parallelism is a few scalar running sums (the row-dot forms and the
// element-by-element substitutions). Vectorised for AVX, GCC forms the products in vectors and
// feeds the sums from lane extracts, which made these loops run at half speed; the column forms
// keep the vectoriser for their contiguous updates. (With a loop alignment added to this
// attribute, GCC stopped inlining the element helpers into these functions: the complex back
// substitution then called a function for every product and ran five times slower.)
#if defined(__GNUC__) && !defined(__clang__)
#define TARN_SCALAR_SUMS __attribute__((optimize("no-tree-vectorize")))
#else
#define TARN_SCALAR_SUMS
#endif

// s / d; for complex the textbook quotient with one denominator and no scaling, so a zero
// diagonal gives NaN in both parts (the native kernels), or with smith Smith's range-reduced
// quotient (the standard interfaces, as the reference divides).
template <class T>
inline T divide(T s, T d, bool smith) {
  if constexpr (is_complex_v<T>) {
    if (smith) return smith_divide(s, d);
    const real_t<T> den = d.re * d.re + d.im * d.im;
    return T{(s.re * d.re + s.im * d.im) / den, (d.re * s.im - d.im * s.re) / den};
  } else {
    (void)smith;
    return s / d;
  }
}

// Storage layouts. Element (j, c) of the stored triangle is at row offset row(j) + c
// (elements); the off-diagonal reach of the rows is upper_end / lower_begin.
//
// Dense band: the matrix is a full row-major array; K only limits which elements are used,
// with limits that cannot overflow for any K.
struct band_layout {
  idx ld;
  size_t K, N;
  idx upper_row(size_t j) const { return idx(j) * ld; }
  idx lower_row(size_t j) const { return idx(j) * ld; }
  size_t upper_end(size_t i) const { return band_end(i, K, N); }
  size_t lower_begin(size_t i) const { return band_begin(i, K); }
};

// Row-wise packed triangle: upper row j starts at j(2N - j + 1)/2 with column j, lower row j
// at j(j + 1)/2 with column 0; the whole triangle is used.
struct packed_layout {
  size_t N;
  idx upper_row(size_t j) const { return idx(packed_upper_row(j, N)) - idx(j); }
  idx lower_row(size_t j) const { return idx(packed_lower_row(j)); }
  size_t upper_end(size_t) const { return N; }
  size_t lower_begin(size_t) const { return 0; }
};

// A over its element offsets, x over its increment.
template <class T>
struct operands {
  using R = real_t<T>;
  const R *A;
  R *X;
  idx incx;    // in reals
  bool smith;  // complex solves divide by Smith's method, not the textbook quotient
  T a(idx off) const { return get<T>(A + off * width_v<T>); }
  const R *ap(idx off) const { return A + off * width_v<T>; }
  R *xp(size_t i) const { return X + idx(i) * incx; }
  T x(size_t i) const { return get<T>(xp(i)); }
  void set(size_t i, T v) const { put<T>(xp(i), v); }
  T div(T s, T d) const { return divide(s, d, smith); }
};

// How many rows the row-dot forms walk at once: enough independent running sums to hide the
// latency of the additions (four left them latency-bound at one element a cycle), and for the
// real types as many as the build's row sums take (sixteen single rows fill a 64-byte vector).
template <class T, class Bodies>
inline constexpr size_t dot_rows = is_complex_v<T> ? 8 : size_t(Bodies::template rows<T>);
// How many rows the column forms add into a run of running values in one pass.
inline constexpr size_t kRows = 4;
// How many rows ahead a walk down a column asks for its elements.
inline constexpr size_t kColumnAhead = 32;
// Running values kept on the stack by the column forms of the product (no allocation): 8 KiB
// of double, 16 KiB of complex double. Blocks of 256 cut the rows into 2 KiB pieces, which on
// long rows ran a fifth slower than 8 KiB pieces (the hardware streams longer runs).
inline constexpr size_t kBlock = 1024;

// Whether n rows lie at one distance from each other.
inline bool even_rows(const idx *row, size_t n) {
  bool even = true;
  for (size_t r = 2; r < n; ++r) even = even && row[r] - row[0] == idx(r) * (row[1] - row[0]);
  return even;
}

// S[r] op= op(A)(row r, j) x_j for j in [s[r], e[r]) in increasing j, for n <= D rows
// whose elements (r, j) lie at offset row[r] + j. The columns that all rows share are walked
// once, with the rows' sums advancing side by side; each row keeps its own order. Sums and
// differences with a contiguous x go through the vector bodies of the build where it has them
// (Bodies: the row sums of the general products, the same bits), which may also take rows at
// any places.
template <bool Sub, bool Conj, class Bodies, class T>
TARN_SCALAR_SUMS inline void rows_dot(const operands<T> &op, size_t n, const idx *row, const size_t *s,
                                      const size_t *e, T *S) {
  constexpr size_t D = dot_rows<T, Bodies>;
  auto step = [&](T acc, idx off, size_t j) {
    const T t = maybe_conj<Conj>(op.a(off)) * op.x(j);
    return Sub ? acc - t : acc + t;
  };
  // Row r over [from, to), its running value in a local (S[r] is written once, at the end).
  auto run = [&](size_t r, size_t from, size_t to) {
    T v = S[r];
    for (size_t j = from; j < to; ++j) v = step(v, row[r] + idx(j), j);
    S[r] = v;
  };
  // Band rows one column apart, away from the matrix edges, go whole through the skewed body
  // where the build has one.
  if constexpr (!Sub && !Conj) {
    if (n == D && op.incx == width_v<T> && one_apart(s, e, D)) {
      const size_t len = e[0] - s[0];
      const idx ld = (row[1] - row[0] + 1) * width_v<T>;
      if (even_rows(row, D) &&
          Bodies::row_sums_skewed(len, op.ap(row[0] + idx(s[0])), ld, op.xp(s[0]), S) == len)
        return;
    }
  }
  size_t cs = 0, ce = ~size_t(0);
  for (size_t r = 0; r < n; ++r) {
    cs = std::max(cs, s[r]);
    ce = std::min(ce, e[r]);
  }
  if (n != D || cs >= ce) {
    for (size_t r = 0; r < n; ++r) run(r, s[r], e[r]);
    return;
  }
  for (size_t r = 0; r < D; ++r) run(r, s[r], cs);
  T acc[D];
#pragma GCC unroll 16
  for (size_t r = 0; r < D; ++r) acc[r] = S[r];
  size_t j = cs;
  // The vector bodies add or subtract, with A conjugated for complex data under Conj (those a
  // build lacks do nothing).
  constexpr bool vector_body = (!Conj || is_complex_v<T>)&&Bodies::template rows<T> == int(D);
  if constexpr (vector_body) {
    const idx d = row[1] - row[0];
    if (op.incx == width_v<T> && even_rows(row, D)) {
      const real_t<T> *a = op.ap(row[0]);
      const idx ld = d * width_v<T>;
      if constexpr (Conj) {
        j = Bodies::template conj_rows<Sub>(cs, ce, a, ld, op.X, acc);
      } else if constexpr (Sub) {
        j = Bodies::row_diffs(cs, ce, a, ld, op.X, acc);
      } else {
        j = Bodies::row_sums(cs, ce, a, ld, op.X, acc);
      }
    } else if (op.incx == width_v<T>) {
      const real_t<T> *at[D];
      for (size_t r = 0; r < D; ++r) at[r] = op.ap(row[r]);
      if constexpr (Conj) {
        j = Bodies::template conj_rows_at<Sub>(cs, ce, at, op.X, acc);
      } else if constexpr (Sub) {
        j = Bodies::row_diffs_at(cs, ce, at, op.X, acc);
      } else {
        j = Bodies::row_sums_at(cs, ce, at, op.X, acc);
      }
    }
  }
  for (; j < ce; ++j) {
    const T xj = op.x(j);
#pragma GCC unroll 16
    for (size_t r = 0; r < D; ++r) {
      const T t = maybe_conj<Conj>(op.a(row[r] + idx(j))) * xj;
      acc[r] = Sub ? acc[r] - t : acc[r] + t;
    }
  }
#pragma GCC unroll 16
  for (size_t r = 0; r < D; ++r) S[r] = acc[r];
  for (size_t r = 0; r < D; ++r) run(r, ce, e[r]);
}

// v[i] op= op(a_i) * xj for i in [0, n), a contiguous run of A and of the running values.
template <bool Sub, bool Conj, class T>
inline void run_update(real_t<T> *v, const real_t<T> *a, size_t n, T xj) {
  if constexpr (is_complex_v<T>) {
    for (size_t i = 0; i < n; ++i) {
      const T t = maybe_conj<Conj>(T{a[2 * i], a[2 * i + 1]}) * xj;
      v[2 * i] = Sub ? v[2 * i] - t.re : v[2 * i] + t.re;
      v[2 * i + 1] = Sub ? v[2 * i + 1] - t.im : v[2 * i + 1] + t.im;
    }
  } else {
    for (size_t i = 0; i < n; ++i) v[i] = Sub ? v[i] - a[i] * xj : v[i] + a[i] * xj;
  }
}

// One element at a time in the traversal order, every x read at the moment its element is
// formed and the element stored before the next one starts. This is the meaning of the
// operation when x elements alias (incX = 0), where the overlapped forms below would read a
// different mix of old and new values.
template <class T, bool Conj, bool DiagFirst, class L>
TARN_SCALAR_SUMS void product_in_order(bool upper, bool trans, bool unit, size_t N, const L &lay,
                                       const operands<T> &op) {
  for (size_t k = 0; k < N; ++k) {
    const size_t i = upper == trans ? N - 1 - k : k;
    const idx drow = upper ? lay.upper_row(i) : lay.lower_row(i);
    const T xi = op.x(i);
    const T d = unit ? xi : maybe_conj<Conj>(op.a(drow + idx(i))) * xi;
    T S = DiagFirst ? d : zero<T>();
    if (!trans) {
      const size_t s = upper ? i + 1 : lay.lower_begin(i), e = upper ? lay.upper_end(i) : i;
      for (size_t j = s; j < e; ++j) S = S + maybe_conj<Conj>(op.a(drow + idx(j))) * op.x(j);
    } else if (upper) {
      for (size_t j = lay.lower_begin(i); j < i; ++j)
        S = S + maybe_conj<Conj>(op.a(lay.upper_row(j) + idx(i))) * op.x(j);
    } else {
      for (size_t j = i + 1, e = lay.upper_end(i); j < e; ++j)
        S = S + maybe_conj<Conj>(op.a(lay.lower_row(j) + idx(i))) * op.x(j);
    }
    op.set(i, DiagFirst ? S : S + d);
  }
}

// Asks for the first lines of a long run of A that the traversal reaches soon, so that the
// hardware's stream is running when the walk gets there. Short runs (band rows, the rows of a
// small triangle) are left alone: asking for them ran the band products a third slower and
// the small triangles a fifth slower on Zen 5, in cache and from memory alike.
template <class T>
inline void prefetch_run(const real_t<T> *p, size_t n) {
  const size_t bytes = n * sizeof(T);
  if (bytes < 2048) return;
  for (size_t b = 0; b < 512; b += 64) __builtin_prefetch(reinterpret_cast<const char *>(p) + b);
}

// v[i] += op(a_r[i]) * x_r (or -=) for the rows r = 0..3 in that order: four consecutive rows of A added
// into one contiguous run of running values in one pass.
template <bool Sub, bool Conj, class Bodies, class T>
inline void run_update4(real_t<T> *v, const real_t<T> *const *a, size_t n, const T *x) {
  if constexpr (is_complex_v<T>) {
    // The complex update bodies of the build: sums, or differences (y - t itself, since
    // y + (-t) differs for some signed zeros).
    size_t i = 0;
    if constexpr (Sub) {
      i = Bodies::template update4_diff<Conj>(0, n, x, a, v);
    } else {
      i = Bodies::template update4<Conj>(0, n, x, a, v);
    }
    for (; i < n; ++i) {
      T s{v[2 * i], v[2 * i + 1]};
      for (int r = 0; r < 4; ++r) {
        const T t = maybe_conj<Conj>(T{a[r][2 * i], a[r][2 * i + 1]}) * x[r];
        s = Sub ? s - t : s + t;
      }
      v[2 * i] = s.re;
      v[2 * i + 1] = s.im;
    }
  } else {
    const real_t<T> *a0 = a[0], *a1 = a[1], *a2 = a[2], *a3 = a[3];
    const T x0 = x[0], x1 = x[1], x2 = x[2], x3 = x[3];
    if constexpr (Sub) {
      for (size_t i = 0; i < n; ++i) v[i] = (((v[i] - a0[i] * x0) - a1[i] * x1) - a2[i] * x2) - a3[i] * x3;
    } else {
      for (size_t i = 0; i < n; ++i) v[i] = (((v[i] + a0[i] * x0) + a1[i] * x1) + a2[i] * x2) + a3[i] * x3;
    }
  }
}

// Adds the pieces of up to four consecutive rows of A into the block of running values that
// starts at element c0: row r covers elements [i0[r], i1[r]) at offset row[r] + i. Every element
// takes its rows in increasing order: the part all four rows share goes through run_update4, and
// what single rows cover beyond it is added row by row.
template <bool Sub, class T, bool Conj, class Bodies>
inline void add_rows(const operands<T> &op, real_t<T> *buf, size_t c0, size_t n, const idx *row,
                     const size_t *i0, const size_t *i1, const T *xr) {
  constexpr idx w = width_v<T>;
  size_t lo = 0, hi = ~size_t(0);
  for (size_t r = 0; r < n; ++r) lo = std::max(lo, i0[r]), hi = std::min(hi, i1[r]);
  if (n != 4 || lo >= hi) {
    for (size_t r = 0; r < n; ++r)
      if (i0[r] < i1[r])
        run_update<Sub, Conj>(buf + idx(i0[r] - c0) * w, op.ap(row[r] + idx(i0[r])), i1[r] - i0[r], xr[r]);
    return;
  }
  for (size_t r = 0; r < 4; ++r)
    if (i0[r] < lo)
      run_update<Sub, Conj>(buf + idx(i0[r] - c0) * w, op.ap(row[r] + idx(i0[r])), lo - i0[r], xr[r]);
  const real_t<T> *a[4];
  for (size_t r = 0; r < 4; ++r) a[r] = op.ap(row[r] + idx(lo));
  run_update4<Sub, Conj, Bodies>(buf + idx(lo - c0) * w, a, hi - lo, xr);
  for (size_t r = 0; r < 4; ++r)
    if (hi < i1[r]) run_update<Sub, Conj>(buf + idx(hi - c0) * w, op.ap(row[r] + idx(hi)), i1[r] - hi, xr[r]);
}

// Product x := op(A) x. DiagFirst: each element's running value starts from its diagonal term
// (packed form); otherwise it starts at +0 and the diagonal term is added last (band form).
template <class T, bool Conj, bool DiagFirst, class Bodies, class L>
void product(bool upper, bool trans, bool unit, size_t N, const L &lay, const operands<T> &op) {
  if (N == 0) return;
  if (op.incx == 0) return product_in_order<T, Conj, DiagFirst>(upper, trans, unit, N, lay, op);
  auto diag_term = [&](size_t i, idx row) {
    const T xi = op.x(i);
    return unit ? xi : maybe_conj<Conj>(op.a(row + idx(i))) * xi;
  };
  if (!trans) {
    constexpr size_t D = dot_rows<T, Bodies>;
    // Row-dot form: D output elements at a time. Upper rows use the columns to their
    // right and go top down; lower rows use those to their left and go bottom up, so the
    // x_j read are never ones already overwritten.
    for (size_t done = 0; done < N;) {
      const size_t n = std::min(D, N - done);
      idx row[D];
      size_t s[D], e[D], at[D];
      T S[D];
      for (size_t r = 0; r < n; ++r) {
        // Rows in increasing order within the block (the lower blocks too): the outputs are
        // stored only after the whole block is summed.
        const size_t i = upper ? done + r : N - done - n + r;
        at[r] = i;
        row[r] = upper ? lay.upper_row(i) : lay.lower_row(i);
        s[r] = upper ? i + 1 : lay.lower_begin(i);
        e[r] = upper ? lay.upper_end(i) : i;
        S[r] = DiagFirst ? diag_term(i, row[r]) : zero<T>();
        if (upper ? i + 2 * D < N : i >= 2 * D) {  // the rows two groups on
          const size_t k = upper ? i + 2 * D : i - 2 * D;
          const size_t ks = upper ? k + 1 : lay.lower_begin(k), ke = upper ? lay.upper_end(k) : k;
          if (ks < ke)
            prefetch_run<T>(op.ap((upper ? lay.upper_row(k) : lay.lower_row(k)) + idx(ks)), ke - ks);
        }
      }
      rows_dot<false, Conj, Bodies>(op, n, row, s, e, S);
      for (size_t r = 0; r < n; ++r) op.set(at[r], DiagFirst ? S[r] : S[r] + diag_term(at[r], row[r]));
      done += n;
    }
    return;
  }
  // Column form: element i takes A(j, i) x_j over the rows j of its column. A block of
  // elements keeps its running values on the stack while the rows that reach it add their
  // contiguous pieces, row after row, so each running value still sees increasing j.
  // Upper: element i takes rows lo(i) .. i-1, blocks go bottom up; lower: rows i+1 .. hi(i)-1,
  // blocks go top down. Either way a block reads only x_j the traversal has not yet written.
  using R = real_t<T>;
  R buf[kBlock * width_v<T>];
  const size_t nblocks = (N + kBlock - 1) / kBlock;
  for (size_t b = 0; b < nblocks; ++b) {
    const size_t c0 = upper ? (nblocks - 1 - b) * kBlock : b * kBlock;
    const size_t c1 = std::min(N, c0 + kBlock);
    for (size_t i = c0; i < c1; ++i)
      put<T>(buf + (i - c0) * width_v<T>,
             DiagFirst ? diag_term(i, upper ? lay.upper_row(i) : lay.lower_row(i)) : zero<T>());
    // Rows that reach the block, four at a time: upper rows lo(c0) .. c1-2 reach the elements
    // to their right, lower rows c0+1 .. hi(c1-1)-1 those to their left.
    const size_t j0 = upper ? lay.lower_begin(c0) : c0 + 1;
    const size_t j1 = upper ? c1 - 1 : lay.upper_end(c1 - 1);
    for (size_t j = j0; j < j1; j += 4) {
      const size_t n = std::min<size_t>(4, j1 - j);
      idx row[4];
      size_t i0[4], i1[4];
      T xr[4];
      for (size_t r = 0; r < n; ++r) {
        const size_t k = j + r;
        row[r] = upper ? lay.upper_row(k) : lay.lower_row(k);
        i0[r] = upper ? std::max(c0, k + 1) : std::max(c0, lay.lower_begin(k));
        i1[r] = upper ? std::min(c1, lay.upper_end(k)) : std::min(c1, k);
        xr[r] = op.x(k);
        const size_t ahead = k + 8;  // two groups on
        if (ahead < j1) {
          const size_t p0 = upper ? std::max(c0, ahead + 1) : std::max(c0, lay.lower_begin(ahead));
          const size_t p1 = upper ? std::min(c1, lay.upper_end(ahead)) : std::min(c1, ahead);
          if (p0 < p1)
            prefetch_run<T>(op.ap((upper ? lay.upper_row(ahead) : lay.lower_row(ahead)) + idx(p0)), p1 - p0);
        }
      }
      add_rows<false, T, Conj, Bodies>(op, buf, c0, n, row, i0, i1, xr);
    }
    for (size_t i = c0; i < c1; ++i) {
      const T S = get<T>(buf + (i - c0) * width_v<T>);
      op.set(i, DiagFirst ? S : S + diag_term(i, upper ? lay.upper_row(i) : lay.lower_row(i)));
    }
  }
}

// Substitution one element at a time in the solving order, every x read when its element is
// formed: the back substitutions, and any solve whose x elements alias (incX = 0).
template <class T, bool Conj, class L>
TARN_SCALAR_SUMS void solve_in_order(bool upper, bool trans, bool unit, size_t N, const L &lay,
                                     const operands<T> &op) {
  const bool back = upper != trans;
  for (size_t k = 0; k < N; ++k) {
    const size_t i = back ? N - 1 - k : k;
    const idx drow = upper ? lay.upper_row(i) : lay.lower_row(i);
    T S = op.x(i);
    if (k == 0) {  // the first element is only divided
      if (!unit) op.set(i, op.div(S, maybe_conj<Conj>(op.a(drow + idx(i)))));
      continue;
    }
    if (!trans) {
      if (k + 2 < N) {  // the row two elements on
        const size_t n2 = back ? i - 2 : i + 2;
        const size_t s2 = upper ? n2 + 1 : lay.lower_begin(n2), e2 = upper ? lay.upper_end(n2) : n2;
        if (s2 < e2)
          prefetch_run<T>(op.ap((upper ? lay.upper_row(n2) : lay.lower_row(n2)) + idx(s2)), e2 - s2);
      }
      const size_t s = upper ? i + 1 : lay.lower_begin(i), e = upper ? lay.upper_end(i) : i;
      if (op.incx == width_v<T>) {  // contiguous x: both operands walk by pointer
        const real_t<T> *a = op.ap(drow + idx(s)), *x = op.xp(s);
        // Unrolled (the terms still one after another): the five-instruction loop ran a fifth
        // slower whenever the code around it moved it across a 64-byte boundary.
#pragma GCC unroll 4
        for (size_t j = s; j < e; ++j, a += width_v<T>, x += width_v<T>)
          S = S - maybe_conj<Conj>(get<T>(a)) * get<T>(x);
      } else {
        for (size_t j = s; j < e; ++j) S = S - maybe_conj<Conj>(op.a(drow + idx(j))) * op.x(j);
      }
    } else if (upper) {
      for (size_t j = lay.lower_begin(i); j < i; ++j) {
        if (j + kColumnAhead < i) __builtin_prefetch(op.ap(lay.upper_row(j + kColumnAhead) + idx(i)));
        S = S - maybe_conj<Conj>(op.a(lay.upper_row(j) + idx(i))) * op.x(j);
      }
    } else {
      // Column i: every term is a row further on. Only S is a chain; asking for the rows a
      // few terms ahead lets their loads (and page walks) overlap it.
      for (size_t j = i + 1, e = lay.upper_end(i); j < e; ++j) {
        if (j + kColumnAhead < e) __builtin_prefetch(op.ap(lay.lower_row(j + kColumnAhead) + idx(i)));
        S = S - maybe_conj<Conj>(op.a(lay.lower_row(j) + idx(i))) * op.x(j);
      }
    }
    op.set(i, unit ? S : op.div(S, maybe_conj<Conj>(op.a(drow + idx(i)))));
  }
}

// Lower, transposed, on band storage (back substitution down the columns): element i subtracts
// A(j, i) x_j for the rows j below it, and its first term needs x_{i+1}, solved just before,
// so the elements form one chain. Walked directly, every term of a column lies on its own line;
// when the row length crowds those lines into a few cache sets (a power of two: 512 rows of
// 4 KiB share one set), no line survives until the next column uses it and the walk ran at a
// third of the row-walking back substitution. Then the elements go in blocks of one line of
// columns: once the rows below a block are solved, their products with the block's columns are
// formed a row at a time (one line each, read once per block instead of once per column) into a
// stack buffer that holds one row per line, and each element's chain takes its in-block terms
// directly, the buffered products next and any rows beyond the buffer directly again. The
// products are the ones the direct walk forms, in the same order.
inline constexpr size_t kBufferedRows = 512;  // 32 KiB of products on the stack

// How many of the 64 sets of the first-level cache the lines of a column fall into (one for
// rows of a multiple of 4 KiB). Only columns crowded into at most 16 sets go through the
// buffer; columns spread wider did as well or better walked directly.
inline size_t column_sets(size_t N, size_t row_bytes) {
  bool seen[64] = {};
  size_t sets = 0;
  for (size_t r = 0; r < std::min<size_t>(N, 256); ++r) {
    const size_t set = (r * row_bytes / 64) % 64;
    sets += !seen[set];
    seen[set] = true;
  }
  return sets;
}
inline constexpr size_t kCrowdedSets = 16;

// The products of one row with the block's columns w = first .. count-1 into b[w]; a points at
// the row's element in the block's first column.
template <class T, bool Conj>
inline void form_products(const real_t<T> *a, T xj, size_t first, size_t count, T *b) {
  constexpr size_t W = 64 / sizeof(T);
  if (first == 0 && count == W) {  // a whole line: a loop of constant length, unrolled
    for (size_t w = 0; w < W; ++w) b[w] = maybe_conj<Conj>(get<T>(a + w * width_v<T>)) * xj;
  } else {
    for (size_t w = first; w < count; ++w) b[w] = maybe_conj<Conj>(get<T>(a + w * width_v<T>)) * xj;
  }
}

template <class T, bool Conj>
TARN_SCALAR_SUMS void solve_lower_columns(bool unit, size_t N, const band_layout &lay, const operands<T> &op,
                                          size_t sets) {
  constexpr size_t W = 64 / sizeof(T);  // columns per block: one line
  alignas(64) T buf[kBufferedRows * W];
  auto diag = [&](size_t i) { return maybe_conj<Conj>(op.a(lay.lower_row(i) + idx(i))); };
  auto direct = [&](T S, size_t i, size_t j, size_t e) {
    for (; j < e; ++j) {
      if (j + kColumnAhead < e) __builtin_prefetch(op.ap(lay.lower_row(j + kColumnAhead) + idx(i)));
      S = S - maybe_conj<Conj>(op.a(lay.lower_row(j) + idx(i))) * op.x(j);
    }
    return S;
  };
  if (!unit) op.set(N - 1, op.div(op.x(N - 1), diag(N - 1)));  // the first element is only divided
  for (size_t c1 = N - 1; c1 > 0;) {                           // block [c0, c1); c1 on solved
    const size_t c0 = c1 > W ? c1 - W : 0;
    // Rows [c1, r1) through the buffer; the block's last column reaches furthest down.
    const size_t below = lay.upper_end(c1 - 1) - c1;
    // A block buffers when its column puts more than 8 lines (of 12 ways) into each set.
    const size_t r1 = below > 8 * sets ? c1 + std::min(below, kBufferedRows) : c1;
    for (size_t j = c1; j < r1; ++j)
      form_products<T, Conj>(op.ap(lay.lower_row(j) + idx(c0)), op.x(j),
                             std::max(c0, lay.lower_begin(j)) - c0, c1 - c0, buf + (j - c1) * W);
    for (size_t i = c1; i-- > c0;) {
      const size_t e = lay.upper_end(i);
      T S = op.x(i);
      size_t j = i + 1;
      for (const size_t ej = std::min(c1, e); j < ej; ++j)  // the block's own rows
        S = S - maybe_conj<Conj>(op.a(lay.lower_row(j) + idx(i))) * op.x(j);
      for (const size_t ej = std::min(r1, e); j < ej; ++j) S = S - buf[(j - c1) * W + (i - c0)];
      op.set(i, unit ? direct(S, i, j, e) : op.div(direct(S, i, j, e), diag(i)));
    }
    c1 = c0;
  }
}

// Solve op(A) x = b by substitution, in place. The first element is divided alone; every
// other one starts from its entry value, subtracts its terms in increasing index and is then
// divided (or stored as is for a unit diagonal).
template <class T, bool Conj, class Bodies, class L>
void solve(bool upper, bool trans, bool unit, size_t N, const L &lay, const operands<T> &op) {
  if (N == 0) return;
  auto finish = [&](size_t i, idx row, T S) {
    op.set(i, unit ? S : op.div(S, maybe_conj<Conj>(op.a(row + idx(i)))));
  };
  // Lower, transposed, with the column's lines crowded into a few cache sets: buffered blocks.
  if constexpr (std::is_same_v<L, band_layout>) {
    if (!upper && trans && op.incx != 0) {
      const size_t sets = column_sets(N, size_t(lay.ld) * sizeof(T));
      if (sets <= kCrowdedSets) return solve_lower_columns<T, Conj>(unit, N, lay, op, sets);
    }
  }
  // Back substitution: the first term of element i needs x_{i+1}, solved just before, so the
  // elements form one chain; only the products ahead of it overlap. Aliased x elements
  // (incX = 0) also take this element-by-element path.
  if (upper != trans || op.incx == 0) return solve_in_order<T, Conj>(upper, trans, unit, N, lay, op);
  if (trans) {
    // Upper, transposed: column i holds rows lo(i) .. i-1. Once x_j is solved its row j
    // updates the running values of the elements to its right, which live in x itself:
    // each element still receives its terms in increasing j.
    if (op.incx == width_v<T>) {
      // Contiguous x: kRows rows at a time. The group first solves its own elements in order
      // (each row updating the group members after it), then all its rows update the rest of
      // x in one pass, in increasing row order for every element.
      for (size_t j = 0; j < N; j += kRows) {
        const size_t n = std::min(kRows, N - j);
        idx row[kRows];
        size_t i0[kRows], i1[kRows];
        T xr[kRows];
        // Row r of the group: its place, and a row two groups on asked for (band rows lie lda
        // apart, beyond the hardware's guess).
        auto enter = [&](size_t r) {
          const size_t k = j + r;
          row[r] = lay.upper_row(k);
          if (k + 2 * kRows < N) {
            const size_t f = k + 2 * kRows;
            prefetch_run<T>(op.ap(lay.upper_row(f) + idx(f)), lay.upper_end(f) - f);
          }
          return k;
        };
        // A whole group whose rows all reach past it (the row ends only grow with the row):
        // its running values stay in registers from one element to the next, so the chain
        // from one solved element to the next is a product, a difference and a quotient, with
        // no store and reload of x between them.
        if (n == kRows && lay.upper_end(j) >= j + kRows) {
          T v[kRows];
#pragma GCC unroll 4
          for (size_t r = 0; r < kRows; ++r) v[r] = op.x(j + r);
#pragma GCC unroll 4
          for (size_t r = 0; r < kRows; ++r) {
            const size_t k = enter(r);
            if (!unit) v[r] = op.div(v[r], maybe_conj<Conj>(op.a(row[r] + idx(k))));
#pragma GCC unroll 4
            for (size_t m = r + 1; m < kRows; ++m)
              v[m] = v[m] - maybe_conj<Conj>(op.a(row[r] + idx(j + m))) * v[r];
            xr[r] = v[r];
            i0[r] = j + kRows;
            i1[r] = std::max(j + kRows, lay.upper_end(k));
          }
#pragma GCC unroll 4
          for (size_t r = 0; r < kRows; ++r) op.set(j + r, v[r]);
          add_rows<true, T, Conj, Bodies>(op, op.X, 0, kRows, row, i0, i1, xr);
          continue;
        }
        for (size_t r = 0; r < n; ++r) {
          const size_t k = enter(r);
          if (!unit) finish(k, row[r], op.x(k));
          xr[r] = op.x(k);
          const size_t e = lay.upper_end(k), g = std::min(j + n, e);
          for (size_t m = k + 1; m < g; ++m)
            op.set(m, op.x(m) - maybe_conj<Conj>(op.a(row[r] + idx(m))) * xr[r]);
          i0[r] = j + n;
          i1[r] = std::max(j + n, e);
        }
        add_rows<true, T, Conj, Bodies>(op, op.X, 0, n, row, i0, i1, xr);
      }
      return;
    }
    for (size_t j = 0; j < N; ++j) {
      const idx row = lay.upper_row(j);
      if (j + 2 * kRows < N) {  // a row a few on: band rows are lda apart, beyond the hardware's guess
        const size_t k = j + 2 * kRows, ke = lay.upper_end(k);
        prefetch_run<T>(op.ap(lay.upper_row(k) + idx(k)), ke - k);
      }
      if (!unit) finish(j, row, op.x(j));
      const T xj = op.x(j);
      for (size_t i = j + 1, e = lay.upper_end(j); i < e; ++i)
        op.set(i, op.x(i) - maybe_conj<Conj>(op.a(row + idx(i))) * xj);
    }
    return;
  }
  // Lower, not transposed: row i holds columns lo(i) .. i-1, the oldest first. D rows
  // advance together over the columns solved before the group, then finish one by one.
  if (!unit) finish(0, lay.lower_row(0), op.x(0));
  constexpr size_t D = dot_rows<T, Bodies>;
  // The triangle of a full group i0 .. i0+D-1 whose rows all reach back to column i0:
  // each row subtracts the terms of the group's columns and is divided in turn. Unrolled, the
  // solved elements stay in registers for the rows after them (read back from x, each term
  // waited for its store).
  auto solve_group = [&](size_t i0, const idx *row, const T *S) {
    T solved[D];
#pragma GCC unroll 16
    for (size_t r = 0; r < D; ++r) {
      T v = S[r];
#pragma GCC unroll 16
      for (size_t c = 0; c < r; ++c) v = v - maybe_conj<Conj>(op.a(row[r] + idx(i0 + c))) * solved[c];
      solved[r] = unit ? v : op.div(v, maybe_conj<Conj>(op.a(row[r] + idx(i0 + r))));
      op.set(i0 + r, solved[r]);
    }
  };
  // Where the build can and the triangle stays in cache, two groups share that walk (twice the
  // independent differences); the second group then takes the first one's columns and
  // finishes. Rows are whole (no band edge) and evenly spaced.
  constexpr bool can_pair = Bodies::template pairs<T> && Bodies::template rows<T> == int(D) && !Conj;
  const idx pair_ld = lay.lower_row(1) - lay.lower_row(0);
  const bool paired = can_pair && op.incx == width_v<T> && N * N / 2 * sizeof(T) <= paired_bytes &&
                      rows_per_set(2 * D, size_t(pair_ld) * sizeof(T)) <= rows_per_set_max;
  for (size_t i = 1; i < N;) {
    if constexpr (can_pair) {
      constexpr size_t P = 2 * D;
      if (paired && i + P <= N && lay.lower_begin(i + P - 1) == 0 &&
          lay.lower_row(i + P - 1) - lay.lower_row(i) == idx(P - 1) * pair_ld) {
        idx row[P];
        T S[P];
        for (size_t r = 0; r < P; ++r) {
          row[r] = lay.lower_row(i) + idx(r) * pair_ld;
          S[r] = op.x(i + r);
        }
        size_t j = Bodies::row_diffs_pair(0, i, op.ap(row[0]), pair_ld * width_v<T>, op.X, S);
        for (; j < i; ++j)
          for (size_t r = 0; r < P; ++r) S[r] = S[r] - op.a(row[r] + idx(j)) * op.x(j);
        for (size_t g = 0; g < P; g += D) {
          if (g > 0) {  // the columns of the groups before, solved by now
            size_t s[D], e[D];
            for (size_t r = 0; r < D; ++r) s[r] = i, e[r] = i + g;
            rows_dot<true, Conj, Bodies>(op, D, row + g, s, e, S + g);
          }
          solve_group(i + g, row + g, S + g);
        }
        i += P;
        continue;
      }
    }
    const size_t n = std::min(D, N - i);
    idx row[D];
    size_t s[D], e[D];
    T S[D];
    for (size_t r = 0; r < n; ++r) {
      row[r] = lay.lower_row(i + r);
      s[r] = std::min(lay.lower_begin(i + r), i);
      e[r] = i;
      S[r] = op.x(i + r);
      const size_t k = i + r + 2 * D;  // the rows two groups on
      if (k < N && lay.lower_begin(k) < k)
        prefetch_run<T>(op.ap(lay.lower_row(k) + idx(lay.lower_begin(k))), k - lay.lower_begin(k));
    }
    rows_dot<true, Conj, Bodies>(op, n, row, s, e, S);
    if (n == D && lay.lower_begin(i + n - 1) <= i) {
      solve_group(i, row, S);
      i += n;
      continue;
    }
    for (size_t r = 0; r < n; ++r) {
      const size_t k = i + r;
      for (size_t j = std::max(i, lay.lower_begin(k)); j < k; ++j)
        S[r] = S[r] - maybe_conj<Conj>(op.a(row[r] + idx(j))) * op.x(j);
      finish(k, row[r], S[r]);
    }
    i += n;
  }
}

// Calls f with the conjugation as a type: std::true_type for complex data under CblasConjTrans,
// std::false_type otherwise (every other transposed selector is the plain transpose).
template <class T, class F>
inline void with_conj(CBLAS_TRANSPOSE trans, F &&f) {
  if constexpr (is_complex_v<T>) {
    if (trans == CblasConjTrans) return f(std::true_type{});
  }
  f(std::false_type{});
}

}  // namespace
}  // namespace tri
}  // namespace tarn

#undef TARN_SCALAR_SUMS
