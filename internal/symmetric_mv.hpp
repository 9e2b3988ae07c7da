// symmetric_mv.hpp: y := alpha*A*x + beta*y for a symmetric (real) or Hermitian (complex) N x N
// matrix of which one triangle is stored, in dense band storage (full storage being the widest
// band) or packed by rows: the one template behind symv, sbmv, spmv, hemv, hbmv and hpmv.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>

#include "access.hpp"
#include "general_band_mv.hpp"
#include "scalar.hpp"

namespace tarn {
namespace l2 {
// Internal linkage: the kernels/<isa>/ sources each compile their own copy for their
// instruction set, and copies built with different flags must never be merged by the linker.
namespace {

// Where row i of the stored triangle lies: element (i, j) is at row(i) + j*width, and the
// off-diagonal columns visited are [lo(i), i) in the lower and [i + 1, hi(i)) in the upper
// triangle.
template <class T>
struct band_rows {
  const real_t<T> *p;
  std::ptrdiff_t ld;  // in reals
  std::size_t K, N;
  const real_t<T> *row(std::size_t i) const { return p + std::ptrdiff_t(i) * ld; }
  std::size_t lo(std::size_t i) const { return band_begin(i, K); }
  std::size_t hi(std::size_t i) const { return band_end(i, K, N); }
};

template <class T>
struct packed_rows {
  const real_t<T> *p;
  std::size_t N;
  bool upper;
  // The upper row i starts with (i, i); stepping back i elements from there stays inside the
  // array, since the rows before it hold at least i elements.
  const real_t<T> *row(std::size_t i) const {
    const std::size_t start = upper ? packed_upper_row(i, N) - i : packed_lower_row(i);
    return p + std::ptrdiff_t(start) * width_v<T>;
  }
  std::size_t lo(std::size_t) const { return 0; }
  std::size_t hi(std::size_t) const { return N; }
};

// How the diagonal element D enters: as it is (real symmetric), by its real part only (the
// Hermitian band and full kernels, which never read its imaginary part), or as the whole
// complex element (the Hermitian packed kernels).
enum class diag_use { plain, real_part, complex };

template <class T, diag_use D>
inline T diagonal_term(T t1, const real_t<T> *d) {
  if constexpr (D == diag_use::real_part) {
    return d[0] * t1;
  } else {
    return t1 * get<T>(d);
  }
}

// The shared stretch [c0, c1) of a block of four real rows with unit increments, four columns
// at a time: y_j := t1[3]*a3_j + (t1[2]*a2_j + (t1[1]*a1_j + (t1[0]*a0_j + y_j))) lane by lane
// (the rows' updates of each y_j in row order), and the products a_j*x_j, rounded as the
// one-element walk rounds them, added column by column into the row sums t2 held in the lanes
// of one vector. Returns the first column not done.
template <class R>
std::size_t shared_stretch_real(std::size_t c0, std::size_t c1, const R *t1, const R *const *row, const R *X,
                                R *Y, R *t2) {
  using V = lanes4<R>;
  V acc = {t2[0], t2[1], t2[2], t2[3]};
  const R u0 = t1[0], u1 = t1[1], u2 = t1[2], u3 = t1[3];
  V a0, a1, a2, a3, xv, yv;
  std::size_t j = c0;
  for (; j + 4 <= c1; j += 4) {
    load4(a0, row[0] + j);
    load4(a1, row[1] + j);
    load4(a2, row[2] + j);
    load4(a3, row[3] + j);
    load4(xv, X + j);
    load4(yv, Y + j);
    yv = u0 * a0 + yv;
    yv = u1 * a1 + yv;
    yv = u2 * a2 + yv;
    yv = u3 * a3 + yv;
    store4(Y + j, yv);
    add_columns(acc, V(a0 * xv), V(a1 * xv), V(a2 * xv), V(a3 * xv));
  }
  for (int k = 0; k < 4; ++k) t2[k] = acc[k];
  return j;
}

// The same for a block of two Hermitian rows with unit increments; in single precision two
// complex columns at a time (ConjA: the rows of a conjugated triangle, y_j := t1*a + y_j and
// t2 := t2 + conj(a)*x_j, the factors below changed to (t1r, t1r), (-t1i, t1i), (xr, -xr),
// (xi, xi)) (a vector holds two complex elements, real part first). With s(a) = (Ai, Ar), the
// parts swapped:
//   t1*conj(a) = (t1r, -t1r)*a + (t1i, t1i)*s(a) = (t1r*Ar + t1i*Ai, t1i*Ar - t1r*Ai),
//   a*x        = (xr, xr)*a + (-xi, xi)*s(a)     = (Ar*xr - Ai*xi, Ai*xr + Ar*xi),
// each part the same two rounded products added once, as in the one-element walk. The products
// of the two rows are regrouped by column so that the lanes hold (t2_0, t2_1) and add in order.
template <bool ConjA = false>
inline std::size_t shared_stretch_hermitian(std::size_t c0, std::size_t c1, const cplx<float> *t1,
                                            const float *const *row, const float *X, float *Y,
                                            cplx<float> *t2) {
  using V = lanes4<float>;
  V acc = {t2[0].re, t2[0].im, t2[1].re, t2[1].im};
  const float r0 = t1[0].re, i0 = t1[0].im, r1 = t1[1].re, i1 = t1[1].im;
  const V u0 = ConjA ? V{r0, r0, r0, r0} : V{r0, -r0, r0, -r0},
          w0 = ConjA ? V{-i0, i0, -i0, i0} : V{i0, i0, i0, i0};
  const V u1 = ConjA ? V{r1, r1, r1, r1} : V{r1, -r1, r1, -r1},
          w1 = ConjA ? V{-i1, i1, -i1, i1} : V{i1, i1, i1, i1};
  V a0, a1, xv, yv;
  std::size_t j = c0;
  for (; j + 2 <= c1; j += 2) {
    const std::ptrdiff_t o = std::ptrdiff_t(j) * 2;
    load4(a0, row[0] + o);
    load4(a1, row[1] + o);
    load4(xv, X + o);
    load4(yv, Y + o);
    const V s0 = __builtin_shufflevector(a0, a0, 1, 0, 3, 2),
            s1 = __builtin_shufflevector(a1, a1, 1, 0, 3, 2);
    yv = (u0 * a0 + w0 * s0) + yv;
    yv = (u1 * a1 + w1 * s1) + yv;
    store4(Y + o, yv);
    const V nx = -xv;
    const V xr = ConjA ? __builtin_shufflevector(xv, nx, 0, 4, 2, 6)
                       : __builtin_shufflevector(xv, xv, 0, 0, 2, 2),
            xi = ConjA ? __builtin_shufflevector(xv, xv, 1, 1, 3, 3)
                       : __builtin_shufflevector(nx, xv, 1, 5, 3, 7);
    const V p0 = a0 * xr + s0 * xi, p1 = a1 * xr + s1 * xi;
    acc = acc + __builtin_shufflevector(p0, p1, 0, 1, 4, 5);
    acc = acc + __builtin_shufflevector(p0, p1, 2, 3, 6, 7);
  }
  t2[0] = {acc[0], acc[1]};
  t2[1] = {acc[2], acc[3]};
  return j;
}

// Double precision: one complex element per 16-byte vector, each row's sum in its own vector
// (4-lane double vectors would be taken apart on the baseline instruction set).
template <bool ConjA = false>
inline std::size_t shared_stretch_hermitian(std::size_t c0, std::size_t c1, const cplx<double> *t1,
                                            const double *const *row, const double *X, double *Y,
                                            cplx<double> *t2) {
  typedef double V __attribute__((vector_size(16)));
  V acc0 = {t2[0].re, t2[0].im}, acc1 = {t2[1].re, t2[1].im};
  const double r0 = t1[0].re, i0 = t1[0].im, r1 = t1[1].re, i1 = t1[1].im;
  const V u0 = ConjA ? V{r0, r0} : V{r0, -r0}, w0 = ConjA ? V{-i0, i0} : V{i0, i0};
  const V u1 = ConjA ? V{r1, r1} : V{r1, -r1}, w1 = ConjA ? V{-i1, i1} : V{i1, i1};
  V a0, a1, xv, yv;
  std::size_t j = c0;
  for (; j < c1; ++j) {
    const std::ptrdiff_t o = std::ptrdiff_t(j) * 2;
    load4(a0, row[0] + o);
    load4(a1, row[1] + o);
    load4(xv, X + o);
    load4(yv, Y + o);
    const V s0 = __builtin_shufflevector(a0, a0, 1, 0), s1 = __builtin_shufflevector(a1, a1, 1, 0);
    yv = (u0 * a0 + w0 * s0) + yv;
    yv = (u1 * a1 + w1 * s1) + yv;
    store4(Y + o, yv);
    const V nx = -xv;
    const V xr = ConjA ? __builtin_shufflevector(xv, nx, 0, 2) : __builtin_shufflevector(xv, xv, 0, 0),
            xi = ConjA ? __builtin_shufflevector(xv, xv, 1, 1) : __builtin_shufflevector(nx, xv, 1, 3);
    acc0 = acc0 + (a0 * xr + s0 * xi);
    acc1 = acc1 + (a1 * xr + s1 * xi);
  }
  t2[0] = {acc0[0], acc0[1]};
  t2[1] = {acc1[0], acc1[1]};
  return j;
}

// The vector bodies of the shared stretches, written with generic vectors; the kernels/<isa>/
// sources may supply their own (a struct deriving from this one). `rows`: the rows handled
// together, whose row sums run side by side over the columns they all visit. `stretch` does
// the shared columns [c0, c1) of such a block with unit increments and returns the first
// column it did not do.
struct generic_sym_bodies {
  template <class T>
  static constexpr int rows = is_complex_v<T> ? 2 : 4;

  // `triangle` may do a real block's own triangle with unit increments (columns i..i+rows-1,
  // x and y apart) as one vector step; false: not done, the caller walks it.
  template <class R>
  static bool triangle(bool, std::size_t, const R *, const R *const *, const R *, R *, R, R *) {
    return false;
  }

  template <class R>
  static std::size_t stretch(std::size_t c0, std::size_t c1, const R *t1, const R *const *row, const R *X,
                             R *Y, R *t2) {
    return shared_stretch_real<R>(c0, c1, t1, row, X, Y, t2);
  }
  template <class R>
  static std::size_t stretch(std::size_t c0, std::size_t c1, const cplx<R> *t1, const R *const *row,
                             const R *X, R *Y, cplx<R> *t2) {
    return shared_stretch_hermitian(c0, c1, t1, row, X, Y, t2);
  }
  // The same on the rows of a conjugated Hermitian triangle.
  template <class R>
  static std::size_t stretch_conj(std::size_t c0, std::size_t c1, const cplx<R> *t1, const R *const *row,
                                  const R *X, R *Y, cplx<R> *t2) {
    return shared_stretch_hermitian<true>(c0, c1, t1, row, X, Y, t2);
  }
};

// Row i of the stored triangle with t1 = alpha*x_i: every off-diagonal element a = A(i, j) is
// used twice, y_j := t1*a + y_j (t1*conj(a) for Hermitian A) and t2 := t2 + a*x_j, in
// increasing j. The upper triangle adds the diagonal term to y_i before the row and alpha*t2
// after it; the lower one adds both after the row, in one store: (alpha*t2 + diag) + y_i
// (symmetric) or (y_i + diag) + alpha*t2 (Hermitian).
//
// Blocks of rows share one walk over the columns they all visit (each y_j is then loaded and
// stored once for the whole block, and the row sums overlap). Inside a block the updates of
// every element keep their row order: the part of the block's own triangle and each row's
// head or tail outside the shared columns go row by row, in row order.
//
// ConjA (Hermitian only): the stored triangle holds conj(A), as a column-major Hermitian matrix
// read by rows does; every stored element a then enters as conj(a), so y_j := t1*a + y_j and
// t2 := t2 + conj(a)*x_j (the diagonal, used by its real part, is the same either way), the
// shared stretches in the bodies' stretch_conj.
// SkipUnitBeta: no beta pass for beta = 1 (the native products always make it).
template <class T, bool Herm, diag_use D, class Rows, class Bodies = generic_sym_bodies, bool ConjA = false,
          bool SkipUnitBeta = false>
void symmetric_mv(bool upper, std::size_t N, T alpha, const Rows &A, const real_t<T> *X, std::ptrdiff_t incX,
                  T beta, real_t<T> *Y, std::ptrdiff_t incY) {
  using R = real_t<T>;
  constexpr std::ptrdiff_t W = width_v<T>;
  constexpr int B = Bodies::template rows<T>;
  static_assert(!ConjA || (Herm && D != diag_use::complex),
                "a conjugated triangle is Hermitian, real diagonal");
  // How an element enters its two uses: mirrored (into y_j) and as stored (into the row sum).
  constexpr bool conj_mirror = Herm && !ConjA, conj_stored = ConjA;
  const std::ptrdiff_t incx = incX * W, incy = incY * W;
  auto x = [&](std::size_t j) { return get<T>(X + std::ptrdiff_t(j) * incx); };
  auto y_at = [&](std::size_t j) { return Y + std::ptrdiff_t(j) * incy; };
  // One off-diagonal element of a row: both of its uses.
  auto off = [&](const R *row, std::size_t j, T t1, T &t2) {
    const T a = get<T>(row + std::ptrdiff_t(j) * W);
    R *y = y_at(j);
    put<T>(y, t1 * maybe_conj<conj_mirror>(a) + get<T>(y));
    t2 = t2 + maybe_conj<conj_stored>(a) * x(j);
  };
  auto diag = [&](const R *row, std::size_t i, T t1) {
    return diagonal_term<T, D>(t1, row + std::ptrdiff_t(i) * W);
  };
  auto add_diag = [&](const R *row, std::size_t i, T t1) {
    R *y = y_at(i);
    put<T>(y, diag(row, i, t1) + get<T>(y));
  };
  auto add_sum = [&](std::size_t i, T t2) {
    R *y = y_at(i);
    put<T>(y, alpha * t2 + get<T>(y));
  };
  auto lower_value = [&](const R *row, std::size_t i, T t1, T t2, T yi) {
    if constexpr (Herm) {
      return (yi + diag(row, i, t1)) + alpha * t2;
    } else {
      return (alpha * t2 + diag(row, i, t1)) + yi;
    }
  };
  auto finish_lower = [&](const R *row, std::size_t i, T t1, T t2) {
    R *y = y_at(i);
    put<T>(y, lower_value(row, i, t1, t2, get<T>(y)));
  };

  // The columns [c0, c1) that every row of a block visits: each y_j is loaded and stored once
  // for the whole block, and the row sums overlap.
  auto shared = [&](std::size_t c0, std::size_t c1, const T *t1, const R *const *row, T *t2) {
    std::size_t j = c0;
    if constexpr (!is_complex_v<T>) {
      if (incx == 1 && incy == 1) j = Bodies::stretch(c0, c1, t1, row, X, Y, t2);
    } else if constexpr (Herm && ConjA) {
      if (incx == 2 && incy == 2) j = Bodies::stretch_conj(c0, c1, t1, row, X, Y, t2);
    } else if constexpr (Herm) {
      if (incx == 2 && incy == 2) j = Bodies::stretch(c0, c1, t1, row, X, Y, t2);
    }
    for (; j < c1; ++j) {
      const T xj = x(j);
      R *y = y_at(j);
      T yj = get<T>(y);
      const std::ptrdiff_t o = std::ptrdiff_t(j) * W;
      for (int k = 0; k < B; ++k) {
        const T a = get<T>(row[k] + o);
        yj = t1[k] * maybe_conj<conj_mirror>(a) + yj;
        t2[k] = t2[k] + maybe_conj<conj_stored>(a) * xj;
      }
      put<T>(y, yj);
    }
  };
  auto prefetch_block = [&](std::size_t b) {
    if (b + B > N) return;
    for (std::size_t r = b; r < b + B; ++r) {
      if (upper) {
        prefetch_row<T>(A.row(r), r, A.hi(r), N);
      } else {
        prefetch_row<T>(A.row(r), A.lo(r), r + 1, N);
      }
    }
  };

  // The triangle of a block's own B x B diagonal block, on a copy of its B elements of y held
  // in registers: the same operations in the same order as off() and the diagonal steps,
  // without a store and reload of y_j between the updates of consecutive rows. Taken only when
  // x and y do not share memory (then every x_j read is the entry value either way).
  auto own_triangle = [&](bool up, std::size_t i, const R *const *row, const T *t1, T *t2) {
    if constexpr (!is_complex_v<T>) {
      if (incx == 1 && incy == 1 && Bodies::triangle(up, i, t1, row, X, Y, alpha, t2)) return;
    }
    T yl[B];
#pragma GCC unroll 16
    for (int k = 0; k < B; ++k) yl[k] = get<T>(y_at(i + std::size_t(k)));
    auto term = [&](int k, int j) {
      const T a = get<T>(row[k] + std::ptrdiff_t(i + std::size_t(j)) * W);
      yl[j] = t1[k] * maybe_conj<conj_mirror>(a) + yl[j];
      t2[k] = t2[k] + maybe_conj<conj_stored>(a) * x(i + std::size_t(j));
    };
    if (up) {
#pragma GCC unroll 16
      for (int k = 0; k < B; ++k) {
        yl[k] = diag(row[k], i + std::size_t(k), t1[k]) + yl[k];
#pragma GCC unroll 16
        for (int j = k + 1; j < B; ++j) term(k, j);
      }
    } else {
#pragma GCC unroll 16
      for (int k = 0; k < B; ++k) {
#pragma GCC unroll 16
        for (int j = 0; j < k; ++j) term(k, j);
        yl[k] = lower_value(row[k], i + std::size_t(k), t1[k], t2[k], yl[k]);
      }
    }
#pragma GCC unroll 16
    for (int k = 0; k < B; ++k) put<T>(y_at(i + std::size_t(k)), yl[k]);
  };
  const bool apart = [&] {
    if (N == 0) return true;
    const std::ptrdiff_t ex = std::ptrdiff_t(N - 1) * incx, ey = std::ptrdiff_t(N - 1) * incy;
    const R *x0 = X + std::min<std::ptrdiff_t>(0, ex), *x1 = X + std::max<std::ptrdiff_t>(0, ex) + W;
    const R *y0 = Y + std::min<std::ptrdiff_t>(0, ey), *y1 = Y + std::max<std::ptrdiff_t>(0, ey) + W;
    return std::less<const R *>()(x1, y0 + 1) || std::less<const R *>()(y1, x0 + 1);
  }();

  // The beta pass always runs and always multiplies (unless SkipUnitBeta and beta = 1).
  if (!SkipUnitBeta || !(beta == one<T>())) scale_each<T>(N, Y, incy, beta);

  // With incY = 0 every y_j is one location, so the order of all updates matters: blocks
  // would reorder updates of different elements, so go row by row.
  const bool alone = incy == 0;
  if (upper) {
    std::size_t i = 0;
    while (i < N) {
      const std::size_t end = A.hi(i);
      if (alone || i + B > N || end < i + B) {  // one row alone
        const R *row = A.row(i);
        const T t1 = alpha * x(i);
        T t2 = zero<T>();
        add_diag(row, i, t1);
        for (std::size_t j = i + 1; j < end; ++j) off(row, j, t1, t2);
        add_sum(i, t2);
        ++i;
        continue;
      }
      const R *row[B];
      T t1[B], t2[B];
      for (int k = 0; k < B; ++k) {
        row[k] = A.row(i + k);
        t1[k] = alpha * x(i + k);
        t2[k] = zero<T>();
      }
      prefetch_block(i + prefetch_ahead);
      if (apart) {
        own_triangle(true, i, row, t1, t2);
      } else {
        for (int k = 0; k < B; ++k) {  // the block's own triangle
          add_diag(row[k], i + k, t1[k]);
          for (std::size_t j = i + k + 1; j < i + B; ++j) off(row[k], j, t1[k], t2[k]);
        }
      }
      shared(i + B, end, t1, row, t2);  // columns every row of the block visits
      for (int k = 1; k < B; ++k) {     // tails of the longer band rows
        const std::size_t e = A.hi(i + k);
        for (std::size_t j = end; j < e; ++j) off(row[k], j, t1[k], t2[k]);
      }
      for (int k = 0; k < B; ++k) add_sum(i + k, t2[k]);
      i += B;
    }
  } else {
    std::size_t i = 0;
    while (i < N) {
      if (alone || i + B > N || A.lo(i + B - 1) > i) {  // one row alone
        const R *row = A.row(i);
        const T t1 = alpha * x(i);
        T t2 = zero<T>();
        for (std::size_t j = A.lo(i); j < i; ++j) off(row, j, t1, t2);
        finish_lower(row, i, t1, t2);
        ++i;
        continue;
      }
      const R *row[B];
      T t1[B], t2[B];
      for (int k = 0; k < B; ++k) {
        row[k] = A.row(i + k);
        t1[k] = alpha * x(i + k);
        t2[k] = zero<T>();
      }
      prefetch_block(i + prefetch_ahead);
      const std::size_t begin = A.lo(i + B - 1);
      for (int k = 0; k + 1 < B; ++k) {  // heads of the earlier-starting band rows
        for (std::size_t j = A.lo(i + k); j < begin; ++j) off(row[k], j, t1[k], t2[k]);
      }
      shared(begin, i, t1, row, t2);  // columns every row of the block visits
      if (apart) {
        own_triangle(false, i, row, t1, t2);
      } else {
        for (int k = 0; k < B; ++k) {  // the block's own triangle, row by row
          for (std::size_t j = i; j < i + k; ++j) off(row[k], j, t1[k], t2[k]);
          finish_lower(row[k], i + k, t1[k], t2[k]);
        }
      }
      i += B;
    }
  }
}

}  // namespace
}  // namespace l2
}  // namespace tarn
