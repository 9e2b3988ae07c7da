// access.hpp: one addressing helper per storage kind: strided vector, row-major matrix, dense
// band limits and row-wise packed triangles. All index arithmetic is done in ptrdiff_t, so a
// 32-bit increment times a large index cannot overflow.
#pragma once

#include <cstddef>

#include "scalar.hpp"

namespace tarn {

// The element type as it lies in a caller's array: complex arrays are passed as pointers to
// the real part of element 0 (float* / double*), real arrays as plain pointers.
template <class T>
using array_t = real_t<T>;

// The element at q, and an element stored at q: complex ones part by part through the real
// array, so no complex lvalue is ever formed on caller memory.
template <class T>
inline T load_element(const real_t<T> *q) {
  if constexpr (is_complex_v<T>) {
    return T{q[0], q[1]};
  } else {
    return *q;
  }
}
template <class T>
inline void store_element(real_t<T> *q, T v) {
  if constexpr (is_complex_v<T>) {
    q[0] = v.re;
    q[1] = v.im;
  } else {
    *q = v;
  }
}

// Element i of a vector with increment inc is at i*inc elements from the pointer, for any
// sign of inc (element 0 is always the pointed-to one).
template <class T>
struct strided {
  using R = real_t<T>;
  static constexpr std::ptrdiff_t width = is_complex_v<T> ? 2 : 1;

  R *p;
  std::ptrdiff_t inc;  // in reals: the caller's increment times the element width

  strided(R *ptr, std::ptrdiff_t increment) : p(ptr), inc(increment * width) {}

  R *at(std::size_t i) const { return p + std::ptrdiff_t(i) * inc; }
  T load(std::size_t i) const { return load_element<T>(at(i)); }
  void store(std::size_t i, T v) const { store_element<T>(at(i), v); }
};

// Read-only view over a const array: the kernels never write through it.
template <class T>
inline strided<T> make_vec(const real_t<T> *p, std::ptrdiff_t inc) {
  return strided<T>(const_cast<real_t<T> *>(p), inc);
}

// Row-major matrix: element (i, j) at i*lda + j elements from the pointer.
template <class T>
struct rowmajor {
  using R = real_t<T>;
  static constexpr std::ptrdiff_t width = is_complex_v<T> ? 2 : 1;

  R *p;
  std::ptrdiff_t ld;  // in reals

  rowmajor(R *ptr, std::ptrdiff_t lda) : p(ptr), ld(lda * width) {}

  R *row(std::size_t i) const { return p + std::ptrdiff_t(i) * ld; }
  R *at(std::size_t i, std::size_t j) const { return row(i) + std::ptrdiff_t(j) * width; }
  T load(std::size_t i, std::size_t j) const { return load_element<T>(at(i, j)); }
  void store(std::size_t i, std::size_t j, T v) const { store_element<T>(at(i, j), v); }
};

template <class T>
inline rowmajor<T> make_mat(const real_t<T> *p, std::ptrdiff_t lda) {
  return rowmajor<T>(const_cast<real_t<T> *>(p), lda);
}

// Band limits of a dense band matrix, in unsigned size arithmetic that cannot wrap: any
// bandwidth up to SIZE_MAX is valid, and one of at least N - 1 selects the whole row.
// Upper row i of an N x N triangle covers columns [i, band_end(i, K, N)).
inline std::size_t band_end(std::size_t i, std::size_t K, std::size_t N) {
  // i + K + 1 may overflow; compare against the room left instead.
  return (i >= N || K >= N - i - 1) ? N : i + K + 1;
}
// Lower row i covers columns [band_begin(i, K), i].
inline std::size_t band_begin(std::size_t i, std::size_t K) { return K >= i ? 0 : i - K; }

// Whether rows' column ranges [s[k], e[k]) have one length and each starts one column after
// the one before (consecutive band rows clear of the matrix edges). Internal linkage: the ISA
// kernels call it, and clang keeps an out-of-line copy that the linker could share.
namespace {
inline bool one_apart(const std::size_t *s, const std::size_t *e, std::size_t n) {
  bool yes = s[0] <= e[0];
  for (std::size_t k = 1; k < n; ++k) yes = yes && s[k] == s[0] + k && e[k] == e[0] + k;
  return yes;
}
}  // namespace

// The row-dot forms take twice their rows at once (two sets of running sums, twice the
// independent additions) only where the matrix stays in cache: up to this size (the
// second-level cache). From memory, twice the rows are twice the streams, which run slower.
inline constexpr std::size_t paired_bytes = 1024 * 1024;

// The most of `rows` rows `row_bytes` apart that share one set of a first-level cache with 64
// sets of 64-byte lines: rows that reuse a line one step later must not evict each other.
inline std::size_t rows_per_set(std::size_t rows, std::size_t row_bytes) {
  unsigned char count[64] = {};
  std::size_t most = 0;
  for (std::size_t r = 0; r < rows; ++r) {
    const std::size_t n = ++count[(r * row_bytes / 64) % 64];
    most = n > most ? n : most;
  }
  return most;
}
inline constexpr std::size_t rows_per_set_max = 8;  // of 12 ways
// Whether more than rows_per_set_max of `rows` rows share a set. That needs two of them fewer
// than rows / rows_per_set_max (rounded up) rows apart, their distance within a line of a
// multiple of the 4 KiB that the sets span; the count itself runs only for such strides, as
// the row-sum bodies ask once per group of rows.
inline bool rows_crowd(std::size_t rows, std::size_t row_bytes) {
  const std::size_t apart = (rows + rows_per_set_max - 1) / rows_per_set_max;
  for (std::size_t d = 1; d < apart; ++d) {
    const std::size_t o = d * row_bytes % 4096;
    if (o < 64 || o > 4096 - 64) return rows_per_set(rows, row_bytes) > rows_per_set_max;
  }
  return false;
}

// Packed triangles, stored by rows. Offsets count elements.
// Upper: row i holds (i, i) .. (i, N-1) and starts at i*(2N - i + 1)/2.
inline std::size_t packed_upper_row(std::size_t i, std::size_t N) { return i * (2 * N - i + 1) / 2; }
inline std::size_t packed_upper(std::size_t i, std::size_t j, std::size_t N) {
  return packed_upper_row(i, N) + (j - i);
}
// Lower: row i holds (i, 0) .. (i, i) and starts at i*(i + 1)/2.
inline std::size_t packed_lower_row(std::size_t i) { return i * (i + 1) / 2; }
inline std::size_t packed_lower(std::size_t i, std::size_t j) { return packed_lower_row(i) + j; }

}  // namespace tarn
