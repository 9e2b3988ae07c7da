// harness.hpp: the benchmark harness: peer BLAS libraries (OpenBLAS, BLIS) loaded by path beside
// ours, and a small registration API that adds one Google Benchmark case per (operation, size,
// library), named "op/library/size", with the work counters the comparison runner needs.
//
// A family file (bench/bench_<family>.cpp) registers its cases from a function announced with
// TARNBENCH_FAMILY; see bench/README.md for a worked example.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tarnbench {

// The CBLAS layout value for row-major operands (peers that take a layout).
inline constexpr int RowMajor = 101;

// What one call does. The harness turns these into rates (per second of wall time); the runner
// compares libraries by them. Count the classical way, the same for every library.
struct work {
  double items = 0;  // elements processed (vector length, matrix elements, ...)
  double bytes = 0;  // bytes that must be read plus written at least once
  double flops = 0;  // floating-point operations (a complex multiply-add is 8)
};

// The rate a table leads with for a case.
enum class unit { items, bytes, flops };

// One comparison point: an operation at one size. Every library measured at this point gets a
// case named "<op>/<library>/<size>".
struct point {
  std::string family;  // groups the runner's tables: "level1", "level2_gemv", "level3", ...
  std::string op;      // "ddot", "dgemv_t", ...: no '/' in it
  std::string size;    // label: "1000", "10000000", "1000_inc2", "2048x2048x64": no '/' in it
  double n = 0;        // the x-axis value for plots (vector length, matrix order, ...)
  work per_call;       // the work of one call
  unit headline = unit::items;
  std::string sum_limit;  // op of a "limit" case at the same size whose element rate this op's
                          // is compared with (the fixed-order sum loop of its precision), or ""
  std::string bw_limit;   // op of a "limit" case at the same size whose byte rate this op's is
                          // compared with (the read loop: memory bandwidth), or ""
};

// A case body: sets its operands up, then runs `for (auto _ : state)` around one call.
using body = std::function<void(benchmark::State &)>;

// A peer library, loaded with RTLD_LOCAL so that its cblas_ symbols stay its own.
class peer {
 public:
  peer(std::string label, std::string path, void *handle)
      : label_(std::move(label)), path_(std::move(path)), handle_(handle) {}
  const std::string &label() const { return label_; }
  const std::string &path() const { return path_; }
  // The address of `name` in this library, or null if it does not export it.
  void *symbol(const char *name) const;
  // Typed lookup: auto f = p.get<double (*)(int, const double *, int, const double *, int)>("cblas_ddot");
  template <class Fn>
  Fn get(const char *name) const {
    return reinterpret_cast<Fn>(symbol(name));
  }

 private:
  std::string label_, path_;
  void *handle_;
};

// The peers that loaded and are enabled in this process (TARNBENCH_LIBS), in a fixed order.
// A peer whose library is missing is skipped with a note on stderr.
const std::vector<peer> &peers();

// True if cases of library `label` ("ours", "openblas", "blis", "limit") are registered in
// this process. TARNBENCH_LIBS (comma-separated labels) restricts them; unset means all.
bool enabled(const std::string &label);

// Registers "<op>/<label>/<size>" (if `label` is enabled and `run` is non-empty).
void add(const point &at, const std::string &label, body run);

// Registers ours and every peer: `make_peer(p)` returns the body for peer p, or an empty body
// if p lacks the operation.
void add_all(const point &at, body ours, const std::function<body(const peer &)> &make_peer);

// The same, for the common case where a peer's cblas_<name> has ours' signature with an `int`
// length in place of our `size_t` one (level 1): `make(fn)` builds the body around either
// function pointer.
template <class Fn>
struct with_int_length;
template <class Ret, class... Args>
struct with_int_length<Ret (*)(std::size_t, Args...)> {
  using type = Ret (*)(int, Args...);
};
template <class Fn, class Make>
void add_all_same_shape(const point &at, Fn ours, const char *cblas_name, Make make) {
  using peer_fn = typename with_int_length<Fn>::type;
  add_all(at, make(ours), [&](const peer &p) -> body {
    peer_fn f = p.get<peer_fn>(cblas_name);
    if (!f) return body{};
    return make(f);
  });
}

// ---- Operands ----

// A 64-byte aligned array filled with reproducible values in [lo, hi) (a cheap hash of the
// index and the seed, so that large operands set up fast).
template <class T>
class buffer {
 public:
  explicit buffer(std::size_t count, std::uint64_t seed = 1, double lo = -1.0, double hi = 1.0);
  ~buffer();
  buffer(const buffer &) = delete;
  buffer &operator=(const buffer &) = delete;
  T *data() { return data_; }
  const T *data() const { return data_; }
  std::size_t size() const { return count_; }
  T &operator[](std::size_t i) { return data_[i]; }

 private:
  T *data_;
  std::size_t count_;
};

// The operand array of `count` elements filled from `seed`, shared by every case that asks for
// the same (type, count, seed) until the harness frees the lot (between cases, once they exceed
// 768 MiB). Ours and each peer thus work on the same data, and large operands are filled once.
// Distinct operands of one case need distinct seeds. A case that must start every call from the
// same values (a solve in place) keeps its own buffer<T> and restores it outside the timing.
template <class T>
T *operand(std::size_t count, std::uint64_t seed);

// Number of reals an n-element vector with increment inc spans (complex: width 2).
inline std::size_t span(std::size_t n, int inc, int width = 1) {
  if (n == 0) return 0;
  return ((n - 1) * std::size_t(inc < 0 ? -static_cast<std::ptrdiff_t>(inc) : inc) + 1) * std::size_t(width);
}
// Our raw kernels take element 0 as the pointed-to element also for a negative increment (the
// highest address); the peers take the lowest address. Give `base` to a peer, this to ours.
template <class R>
R *element0(R *base, std::size_t n, int inc, int width = 1) {
  if (inc >= 0 || n == 0) return base;
  return base + (n - 1) * std::size_t(-static_cast<std::ptrdiff_t>(inc)) * std::size_t(width);
}

// ---- Limits: what the machine allows, measured beside the kernels ----

// Registers "<p>sum_seq/limit/<size>": n values of precision p ('s' or 'd') added in order into
// one accumulator. One add latency per element: the floor of every fixed-order running sum.
// Returns the op name, for point::sum_limit.
std::string add_sequential_sum_limit(const std::string &family, char precision, const std::string &size,
                                     std::size_t n);
// Registers "<op>/limit/<size>": `bytes` bytes read with the widest vector loads the machine has
// (memory bandwidth once they exceed the caches). Returns `op`, for point::bw_limit.
std::string add_read_limit(const std::string &family, const std::string &op, const std::string &size,
                           double n, std::size_t bytes);

// ---- Registration of family files ----

using family_fn = void (*)();
// Keeps `fn` to be called once from main, after the peers are loaded.
bool announce_family(const char *name, family_fn fn);

}  // namespace tarnbench

// In a family file: TARNBENCH_FAMILY(level1) { ...calls to tarnbench::add_all... }
#define TARNBENCH_FAMILY(name)                                       \
  static void tarnbench_family_##name();                             \
  static const bool tarnbench_announced_##name =                     \
      ::tarnbench::announce_family(#name, &tarnbench_family_##name); \
  static void tarnbench_family_##name()
