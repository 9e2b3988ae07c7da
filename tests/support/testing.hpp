// testing.hpp: small fixtures shared by the tests: random data, bitwise comparison (NaN and
// signed zero aware), and guarded buffers whose margins must come back untouched.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "capture.hpp"
#include "refblas.hpp"
#include "tarnblas.h"

namespace tarntest {

// Bitwise identity: the only equality that sees -0 vs +0 and NaN payloads.
template <class R>
bool same_bits(R a, R b) {
  return std::memcmp(&a, &b, sizeof(R)) == 0;
}
// The same bits, except that two NaNs match whatever their sign and payload: which NaN operand
// an x86 instruction passes on depends on the operand order the compiler picked for a
// commutative multiply or add, which no source order fixes. Everything else (infinities, signed
// zeros, every finite value) must match to the bit.
template <class R>
bool same_value(R a, R b) {
  return same_bits(a, b) || (std::isnan(a) && std::isnan(b));
}

// Deterministic random numbers for reproducible failures.
inline std::mt19937_64 &rng() {
  static thread_local std::mt19937_64 gen(20261216);
  return gen;
}
template <class R>
R uniform(R lo = R(-1), R hi = R(1)) {
  return std::uniform_real_distribution<R>(lo, hi)(rng());
}
inline int uniform_int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng()); }

// A buffer of `count` reals with `margin` guard reals on both sides. The guard value is a NaN
// with a distinctive payload, so a stray read turns a result into NaN and a stray write shows.
template <class R>
class guarded {
 public:
  static constexpr std::size_t margin = 16;

  explicit guarded(std::size_t count) : buf_(count + 2 * margin), count_(count) {
    for (auto &v : buf_) v = guard_value();
  }
  static R guard_value() {
    if constexpr (sizeof(R) == 4) {
      std::uint32_t bits = 0x7fc0beefu;
      R v;
      std::memcpy(&v, &bits, 4);
      return v;
    } else {
      std::uint64_t bits = 0x7ff8deadbeef1234ull;
      R v;
      std::memcpy(&v, &bits, 8);
      return v;
    }
  }
  R *data() { return buf_.data() + margin; }
  const R *data() const { return buf_.data() + margin; }
  R &operator[](std::size_t i) { return data()[i]; }
  std::size_t size() const { return count_; }
  void fill_random(R lo = R(-1), R hi = R(1)) {
    for (std::size_t i = 0; i < count_; ++i) data()[i] = uniform<R>(lo, hi);
  }
  // True while both margins still hold the guard value, bit for bit.
  bool guards_intact() const {
    for (std::size_t i = 0; i < margin; ++i) {
      if (!same_bits(buf_[i], guard_value()) || !same_bits(buf_[margin + count_ + i], guard_value()))
        return false;
    }
    return true;
  }

 private:
  std::vector<R> buf_;
  std::size_t count_;
};

// Number of reals an n-element vector with increment inc spans (complex: width 2).
inline std::size_t span(std::size_t n, int inc, int width = 1) {
  if (n == 0) return 0;
  return ((n - 1) * std::size_t(inc < 0 ? -inc : inc) + 1) * std::size_t(width);
}
// The pointer a raw kernel gets for element 0 of a vector laid in `base`: with a negative
// increment, element 0 is the highest address.
template <class R>
R *element0(R *base, std::size_t n, int inc, int width = 1) {
  if (inc >= 0 || n == 0) return base;
  return base + (n - 1) * std::size_t(-inc) * width;
}

// The reference BLAS takes the lowest address for negative increments; our kernels take
// element 0. Both address the same elements when given base (reference) and element0 (ours).

}  // namespace tarntest
