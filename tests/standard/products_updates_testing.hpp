// products_updates_testing.hpp: fixtures shared by the tests of the standard level-2 products and
// rank updates: routine names, guarded vectors laid out the standard's way, random sizes and
// scalars, and the caller's position of a report.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "standard_testing.hpp"

namespace stdtest {

template <class P>
using R_t = typename P::real;
// How CBLAS passes arrays (real: R*, complex: void*) and scalars (real: by value, complex: by
// pointer to (re, im)).
template <class P>
using A_t = std::conditional_t<P::complex, void, R_t<P>>;
template <class P>
using S_t = std::conditional_t<P::complex, const void *, R_t<P>>;
template <class P>
S_t<P> pass(const R_t<P> *v) {
  if constexpr (P::complex) {
    return v;
  } else {
    return *v;
  }
}

// The precision letter and the name of a routine: name<P>("cblas_", "gemv") = "cblas_dgemv".
template <class P>
char letter() {
  if constexpr (P::complex) return sizeof(R_t<P>) == 4 ? 'c' : 'z';
  return sizeof(R_t<P>) == 4 ? 's' : 'd';
}
template <class P>
std::string name(const char *prefix, const char *op, const char *suffix = "") {
  return std::string(prefix) + letter<P>() + op + suffix;
}

// A vector of n elements with increment inc in a guarded buffer, the array starting at the
// lowest address (the standard's rule for negative increments).
template <class P>
struct vec {
  using R = R_t<P>;
  blas_int n, inc;
  guarded<R> buf;
  vec(blas_int len, blas_int increment)
      : n(len),
        inc(increment),
        buf(len > 0 ? (std::size_t(len - 1) * std::size_t(inc < 0 ? -inc : inc) + 1) * P::w : 0) {
    buf.fill_random();
  }
  R *data() { return buf.data(); }
  // Real part of element i (i counts from the first element of the vector).
  R &re(blas_int i) {
    const blas_int k = inc >= 0 ? i : n - 1 - i;
    return buf[std::size_t(k) * std::size_t(inc < 0 ? -inc : inc) * P::w];
  }
};

// A copy of a buffer's contents, and whether the buffer still holds it bit for bit.
template <class R>
std::vector<R> snapshot(const guarded<R> &g) {
  return std::vector<R>(g.data(), g.data() + g.size());
}
template <class R>
bool unchanged(const guarded<R> &g, const std::vector<R> &s) {
  for (std::size_t i = 0; i < s.size(); ++i)
    if (!same_bits(g.data()[i], s[i])) return false;
  return g.guards_intact();
}

inline blas_int pick_inc() {
  static const blas_int incs[] = {1, 1, 2, -1, -3, 3};
  return incs[uniform_int(0, 5)];
}
// Sizes: mostly small, with 0 and 1, now and then past the vector bodies' widths and blocks.
inline blas_int pick_size() {
  const int r = uniform_int(0, 9);
  if (r == 0) return 0;
  if (r == 1) return 1;
  if (r < 6) return uniform_int(2, 12);
  return uniform_int(13, 70);
}

// A scalar: random complex (or real), or one of 0, 1 that have shortcuts.
template <class P>
void pick_scalar(R_t<P> *s, int kind) {
  using R = R_t<P>;
  s[0] = kind == 0 ? R(0) : kind == 1 ? R(1) : uniform<R>(R(-1), R(1));
  if (P::complex) s[1] = kind < 2 ? R(0) : uniform<R>(R(-1), R(1));
}

// The caller's position of a CBLAS report: cblas_xerbla maps the positions of row-major calls
// whose arguments the column-major routine sees exchanged (the reporter of this program records
// them unmapped, as cblas_xerbla receives them).
inline long long caller_position(const report &r) {
  long long p = r.info;
  if (!r.row_major) return p;
  const auto has = [&](const char *s) { return r.routine.find(s) != std::string::npos; };
  const auto swap = [&](long long a, long long b) { return p == a ? b : p == b ? a : p; };
  if (has("gemv")) return swap(3, 4);
  if (has("gbmv")) return swap(3, 4) != p ? swap(3, 4) : swap(5, 6);
  if (has("ger")) return swap(2, 3) != p ? swap(2, 3) : swap(6, 8);
  if (has("her2") || has("hpr2")) return swap(6, 8);
  return p;
}

}  // namespace stdtest
