// fuzz_support.hpp: what every fuzz target shares: operands in heap buffers of exactly their
// span (so AddressSanitizer sees an access one real outside), each real marked as an element
// (may be read and written), write-only (may be written, must not be read) or neither (must
// not be touched); two runs of every call with the non-elements poisoned by two different
// NaNs; and the checks that compare them.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace fuzz {

// Reports received through tarn_error (or, for other interfaces, their error routine) since
// the last reset; defined by each target beside its error routine.
int &reports();

// The functions the current input calls (set by the target), named when a check fails.
inline const char *&current_call() {
  static const char *name = "";
  return name;
}

// Stops the run with a message: libFuzzer keeps the input that got here.
[[noreturn]] inline void fail(const char *what) {
  std::fprintf(stderr, "fuzz check failed in %s: %s\n", current_call(), what);
  std::abort();
}

// What a real of an operand is to the call.
enum class role : unsigned char { outside, element, write_only };

// Which role real p (0 = real part, 1 = imaginary) of matrix element (i, j) plays.
using selector = std::function<role(std::size_t i, std::size_t j, int p)>;
inline role every(std::size_t, std::size_t, int) { return role::element; }

// Two poisons: the non-elements hold the first in one run and the second in the other.
template <class R>
R poison(int which) {
  R v;
  if constexpr (sizeof(R) == 4) {
    const std::uint32_t bits[2] = {0x7fc0dead, 0xffc0beef};
    std::memcpy(&v, &bits[which], 4);
  } else {
    const std::uint64_t bits[2] = {0x7ff8deaddeaddeadull, 0xfff8beefbeefbeefull};
    std::memcpy(&v, &bits[which], 8);
  }
  return v;
}

template <class R>
bool same_bits(R a, R b) {
  return std::memcmp(&a, &b, sizeof(R)) == 0;
}

// One operand in its own heap block of exactly `span` reals.
template <class R>
struct operand {
  std::vector<role> roles;
  R *data = nullptr;
  std::size_t span = 0;

  operand() = default;
  operand(const operand &) = delete;
  operand &operator=(const operand &) = delete;
  ~operand() { std::free(data); }

  void allocate(std::size_t reals) {
    span = reals;
    // malloc(0) still gives a block of its own, which every access overruns.
    data = static_cast<R *>(std::malloc(reals * sizeof(R)));
    roles.assign(reals, role::outside);
  }
  // n elements of `width` reals, `stride` elements apart.
  void vector(std::size_t n, std::size_t stride, int width) {
    allocate(n == 0 ? 0 : ((n - 1) * stride + 1) * width);
    for (std::size_t i = 0; i < n; ++i)
      for (int p = 0; p < width; ++p) roles[(i * stride) * width + p] = role::element;
  }
  // A rows x cols row-major matrix with leading dimension ld (in elements); `which` picks the
  // roles of its reals (a triangle, a band, a diagonal that is not read).
  void matrix(std::size_t rows, std::size_t cols, std::size_t ld, int width, const selector &which) {
    allocate(rows == 0 || cols == 0 ? 0 : ((rows - 1) * ld + cols) * width);
    for (std::size_t i = 0; i < rows; ++i)
      for (std::size_t j = 0; j < cols; ++j)
        for (int p = 0; p < width; ++p) roles[(i * ld + j) * width + p] = which(i, j, p);
  }
  // `count` contiguous elements (a packed triangle).
  void packed(std::size_t count, int width) {
    allocate(count * width);
    roles.assign(span, role::element);
  }

  // Elements from the fuzzer's bytes, the other reals poison 0.
  void fill(FuzzedDataProvider &in) {
    for (std::size_t k = 0; k < span; ++k) data[k] = roles[k] == role::element ? value(in) : poison<R>(0);
  }
  // The same elements as `o`, the other reals poison 1.
  void fill_like(const operand &o) {
    for (std::size_t k = 0; k < span; ++k) data[k] = roles[k] == role::element ? o.data[k] : poison<R>(1);
  }
  static R value(FuzzedDataProvider &in) {
    switch (in.ConsumeIntegralInRange<int>(0, 7)) {
      case 0:
        return R(0);
      case 1:
        return R(-0.0);
      case 2:
        return R(INFINITY);
      case 3:
        return R(NAN);
      default:
        return R(in.ConsumeIntegralInRange<int>(-64, 64)) / R(8);
    }
  }
  std::vector<R> copy() const { return std::vector<R>(data, data + span); }
};

// Holds the two runs of one call to the rules: run `a` had poison 0, run `b` poison 1.
template <class R>
void compare_runs(const operand<R> &a, const operand<R> &b, bool rejected, bool rejected_may_write,
                  const std::vector<R> &before) {
  for (std::size_t k = 0; k < a.span; ++k) {
    const R x = a.data[k], y = b.data[k];
    switch (a.roles[k]) {
      case role::element:
        if (!same_bits(x, y)) fail("an element depends on a real the call must not read");
        break;
      case role::outside:
        if (!same_bits(x, poison<R>(0)) || !same_bits(y, poison<R>(1)))
          fail("a real outside the view was written");
        break;
      case role::write_only:
        // Written (the same value in both runs) or left alone (each its poison).
        if (!same_bits(x, y) && !(same_bits(x, poison<R>(0)) && same_bits(y, poison<R>(1))))
          fail("a write-only real depends on what it held");
        break;
    }
  }
  if (rejected && !rejected_may_write && a.span != 0 &&
      std::memcmp(a.data, before.data(), a.span * sizeof(R)) != 0)
    fail("a rejected call wrote");
}

}  // namespace fuzz
