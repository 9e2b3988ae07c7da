// rank_update.hpp: the row operations that the rank-1 and rank-2 update kernels (ger, syr, spr,
// her, hpr, syr2, spr2, her2, hpr2) are built from, one table per instruction set, and the
// helper that hands them contiguous runs of a strided vector.
#pragma once

#include <cstddef>

#include "access.hpp"
#include "cpu.hpp"

namespace tarn::update {

// Every operation updates n consecutive elements of one matrix row (a) from n consecutive
// vector elements; each element is read once, updated by its fixed formula and written once.
// Complex arrays are interleaved (re, im) reals. The operands never overlap.
template <class T>
struct row_ops {
  using R = real_t<T>;
  // a := t*y + a (complex: y as it is).
  void (*rank1)(std::size_t n, T t, const R *y, R *a);
  // a := t*conj(y) + a (real: the same as rank1).
  void (*rank1_conj)(std::size_t n, T t, const R *y, R *a);
  // Real: a := (t1*u + t2*v) + a. Complex: a := (t1*conj(u) + a) + t2*conj(v), the u term first.
  void (*rank2)(std::size_t n, T t1, const R *u, T t2, const R *v, R *a);
  // Row i of a packed rank-2 update, without row factors.
  // Real: a := alpha*(xi*y + x*yi) + a.
  // Complex: with P = xi*conj(y) and Q = yi*conj(x),
  //   a.re := (((ar*P.re - ai*P.im) + ar*Q.re) + ai*Q.im) + a.re,
  //   a.im := (((ai*P.re + ar*P.im) + ar*Q.im) - ai*Q.re) + a.im.
  void (*rank2_packed)(std::size_t n, T alpha, T xi, T yi, const R *x, const R *y, R *a);

  // The same on four rows at once over the same columns: a[r] is row r's run, and the per-row
  // factors come in arrays of four. The vector elements are loaded once for the four rows.
  void (*rank1_x4)(std::size_t n, const T *t, const R *y, R *const *a);
  void (*rank1_conj_x4)(std::size_t n, const T *t, const R *y, R *const *a);
  void (*rank2_x4)(std::size_t n, const T *t1, const R *u, const T *t2, const R *v, R *const *a);
  void (*rank2_packed_x4)(std::size_t n, T alpha, const T *xi, const T *yi, const R *x, const R *y,
                          R *const *a);

  // The complex rank-2 forms with the sources as they are (a column-major Hermitian matrix read
  // by rows is conj(A), so its updates conjugate where the native ones do not); for real T the
  // same as the forms above.
  // Complex: a := (t1*u + a) + t2*v.
  void (*rank2_plain)(std::size_t n, T t1, const R *u, T t2, const R *v, R *a);
  // Complex: rank2_packed with P = xi*y and Q = yi*x.
  void (*rank2_packed_plain)(std::size_t n, T alpha, T xi, T yi, const R *x, const R *y, R *a);
  void (*rank2_plain_x4)(std::size_t n, const T *t1, const R *u, const T *t2, const R *v, R *const *a);
  void (*rank2_packed_plain_x4)(std::size_t n, T alpha, const T *xi, const T *yi, const R *x, const R *y,
                                R *const *a);
};

// The same operations compiled for each instruction set; all give the same bits (no
// contraction into fused multiply-adds anywhere).
template <class T>
const row_ops<T> &row_ops_portable();
template <class T>
const row_ops<T> &row_ops_avx2();
template <class T>
const row_ops<T> &row_ops_avx512();

template <class T>
inline const row_ops<T> &row_ops_for(isa which) {
  switch (which) {
    case isa::avx512:
      return row_ops_avx512<T>();
    case isa::avx2:
      return row_ops_avx2<T>();
    default:
      return row_ops_portable<T>();
  }
}

// A vector as contiguous runs for the row operations. With increment 1 the caller's array is
// used as it is; otherwise the elements are gathered into a small stack buffer: all of them
// once when they fit, else run by run (at most `cap` elements per run).
template <class T>
class unit_runs {
 public:
  using R = real_t<T>;
  static constexpr std::size_t width = is_complex_v<T> ? 2 : 1;
  static constexpr std::size_t cap = 1024 / width;  // elements; 4 or 8 KiB of stack

  unit_runs(const R *p, std::ptrdiff_t inc, std::size_t n) : v_(make_vec<T>(p, inc)) {
    if (inc == 1) {
      whole_ = p;
    } else if (n <= cap) {
      gather(0, n);
      whole_ = buf_;
    }
  }
  unit_runs(const unit_runs &) = delete;
  unit_runs &operator=(const unit_runs &) = delete;

  // Contiguous elements from j on, if the whole vector is available; null otherwise.
  const R *whole(std::size_t j) const { return whole_ ? whole_ + j * width : nullptr; }
  // Elements [j, j + n), n <= cap, gathered into the buffer.
  const R *piece(std::size_t j, std::size_t n) {
    gather(j, n);
    return buf_;
  }

 private:
  void gather(std::size_t j, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) {
      const R *q = v_.at(j + k);
      for (std::size_t c = 0; c < width; ++c) buf_[k * width + c] = q[c];
    }
  }

  strided<T> v_;
  const R *whole_ = nullptr;
  R buf_[cap * width];
};

// Rows i..i+3 (i + 3 < N) of a triangle, taken as one block: the columns all four rows store,
// [lo, hi), and for row i + r the stored columns outside them, [rest_lo[r], rest_hi[r]). Upper rows
// store j = i..N-1, so the block shares [i + 3, N) and row i + r keeps [i + r, i + 3) to itself;
// lower rows store j = 0..i, so the block shares [0, i + 1) and row i + r keeps [i + 1, i + r + 1).
struct block4 {
  std::size_t lo, hi;
  std::size_t rest_lo[4], rest_hi[4];
};
inline block4 triangle_block(bool upper, std::size_t i, std::size_t N) {
  block4 b;
  b.lo = upper ? i + 3 : 0;
  b.hi = upper ? N : i + 1;
  for (std::size_t r = 0; r < 4; ++r) {
    b.rest_lo[r] = upper ? i + r : i + 1;
    b.rest_hi[r] = upper ? i + 3 : i + r + 1;
  }
  return b;
}

// Calls f(j, n, xs) for consecutive runs [j, j + n) covering [lo, hi), xs pointing at the
// run's elements of x, contiguous.
template <class T, class F>
inline void for_runs(unit_runs<T> &x, std::size_t lo, std::size_t hi, F &&f) {
  if (lo >= hi) return;
  if (const auto *xs = x.whole(lo)) return f(lo, hi - lo, xs);
  for (std::size_t j = lo; j < hi; j += unit_runs<T>::cap) {
    const std::size_t n = hi - j < unit_runs<T>::cap ? hi - j : unit_runs<T>::cap;
    f(j, n, x.piece(j, n));
  }
}

// The same over two vectors: f(j, n, xs, ys).
template <class T, class F>
inline void for_runs(unit_runs<T> &x, unit_runs<T> &y, std::size_t lo, std::size_t hi, F &&f) {
  if (lo >= hi) return;
  const auto *xs = x.whole(lo);
  const auto *ys = y.whole(lo);
  if (xs && ys) return f(lo, hi - lo, xs, ys);
  for (std::size_t j = lo; j < hi; j += unit_runs<T>::cap) {
    const std::size_t n = hi - j < unit_runs<T>::cap ? hi - j : unit_runs<T>::cap;
    f(j, n, xs ? x.whole(j) : x.piece(j, n), ys ? y.whole(j) : y.piece(j, n));
  }
}

}  // namespace tarn::update
