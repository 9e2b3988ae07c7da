// limits.cpp: the "limit" cases: a sequential sum with one accumulator (one add latency per
// element) and a vector read loop (memory bandwidth), measured beside the kernels so that the
// tables show how far each kernel is from what the machine can do.
#include <cstdint>

#include "harness.hpp"

namespace tarnbench {
namespace {

// In order, one accumulator: each add waits for the previous one (the build never reassociates).
template <class R>
__attribute__((noinline)) R sequential_sum(const R *x, std::size_t n) {
  R s = 0;
  for (std::size_t i = 0; i < n; ++i) s += x[i];
  return s;
}

// Reads every byte once with vector loads, as four streams (the four quarters of the array) in
// step: one core reaches more of the memory bandwidth with several streams in flight than with
// one, and a kernel on two or three vectors has that many.
#define TARNBENCH_READ_LOOP(name, isa, width)                                                   \
  __attribute__((target(isa), noinline)) std::uint64_t name(const void *p, std::size_t bytes) { \
    typedef std::uint64_t v __attribute__((vector_size(width)));                                \
    const v *x = static_cast<const v *>(p);                                                     \
    const std::size_t count = bytes / width, quarter = count / 4;                               \
    const v *x0 = x, *x1 = x + quarter, *x2 = x + 2 * quarter, *x3 = x + 3 * quarter;           \
    v a = {}, b = {}, c = {}, d = {};                                                           \
    for (std::size_t i = 0; i < quarter; ++i) {                                                 \
      a |= x0[i];                                                                               \
      b |= x1[i];                                                                               \
      c |= x2[i];                                                                               \
      d |= x3[i];                                                                               \
    }                                                                                           \
    for (std::size_t i = 4 * quarter; i < count; ++i) a |= x[i];                                \
    a |= b | c | d;                                                                             \
    std::uint64_t r = 0;                                                                        \
    for (int k = 0; k < width / 8; ++k) r |= a[k];                                              \
    return r;                                                                                   \
  }
TARNBENCH_READ_LOOP(read_avx512, "avx512f", 64)
TARNBENCH_READ_LOOP(read_avx2, "avx2", 32)
TARNBENCH_READ_LOOP(read_sse2, "sse2", 16)
#undef TARNBENCH_READ_LOOP

using read_fn = std::uint64_t (*)(const void *, std::size_t);
read_fn widest_read() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) return read_avx512;
  if (__builtin_cpu_supports("avx2")) return read_avx2;
  return read_sse2;
}

}  // namespace

std::string add_sequential_sum_limit(const std::string &family, char precision, const std::string &size,
                                     std::size_t n) {
  point at;
  at.family = family;
  at.op = std::string(1, precision) + "sum_seq";
  at.size = size;
  at.n = static_cast<double>(n);
  const double width = precision == 's' ? 4 : 8;
  at.per_call = work{double(n), width * double(n), double(n)};
  at.headline = unit::items;
  if (precision == 's') {
    add(at, "limit", [n](benchmark::State &state) {
      const float *x = operand<float>(n, 4);
      for (auto _ : state) benchmark::DoNotOptimize(sequential_sum(x, n));
    });
  } else {
    add(at, "limit", [n](benchmark::State &state) {
      const double *x = operand<double>(n, 4);
      for (auto _ : state) benchmark::DoNotOptimize(sequential_sum(x, n));
    });
  }
  return at.op;
}

std::string add_read_limit(const std::string &family, const std::string &op, const std::string &size,
                           double n, std::size_t bytes) {
  point at;
  at.family = family;
  at.op = op;
  at.size = size;
  at.n = n;
  at.per_call = work{double(bytes / 8), double(bytes), 0};
  at.headline = unit::bytes;
  add(at, "limit", [bytes](benchmark::State &state) {
    const std::int64_t *x = operand<std::int64_t>((bytes + 7) / 8, 4);
    const read_fn read = widest_read();
    for (auto _ : state) benchmark::DoNotOptimize(read(x, bytes));
  });
  return op;
}

}  // namespace tarnbench
