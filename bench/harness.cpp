// harness.cpp: loads the peer libraries, registers the cases of every announced family, records
// what the runner needs to know of them, and runs Google Benchmark (main lives here).
#include "harness.hpp"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <sstream>
#include <utility>

#ifdef TARNBENCH_WITH_ISA_HOOK
#include "internal/cpu.hpp"
#endif

namespace tarnbench {
namespace {

// Where Debian puts the one-thread-capable builds of the peers. TARNBENCH_PEER_<LABEL> (upper
// case) overrides a path.
struct peer_place {
  const char *label;
  const char *env;
  const char *path;
};
constexpr peer_place peer_places[] = {
    {"openblas", "TARNBENCH_PEER_OPENBLAS", "/usr/lib/x86_64-linux-gnu/openblas-pthread/libopenblas.so.0"},
    {"blis", "TARNBENCH_PEER_BLIS", "/usr/lib/x86_64-linux-gnu/blis-pthread/libblis.so.4"},
#ifdef TARNBENCH_LIBXSMM_PATH
    // Small products only (bench_level3_small.cpp looks up its tarnbench_xsmm_ functions).
    {"libxsmm", "TARNBENCH_PEER_LIBXSMM", TARNBENCH_LIBXSMM_PATH},
#endif
};

std::vector<std::pair<std::string, family_fn>> &families() {
  static std::vector<std::pair<std::string, family_fn>> list;
  return list;
}

// Every comparison point, in registration order, for the runner.
std::vector<point> &records() {
  static std::vector<point> list;
  return list;
}

// True if the comma-separated list in environment variable `var` names `item`, or if the
// variable is unset or empty.
bool listed(const char *var, const std::string &item) {
  const char *list = std::getenv(var);
  if (!list || !*list) return true;
  std::stringstream items(list);
  std::string entry;
  while (std::getline(items, entry, ','))
    if (entry == item) return true;
  return false;
}

const char *unit_name(unit u) {
  switch (u) {
    case unit::items:
      return "items";
    case unit::bytes:
      return "bytes";
    case unit::flops:
      return "flops";
  }
  return "items";
}

std::string json_string(const std::string &s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string json_number(double v) {
  std::ostringstream o;
  o.precision(17);
  o << v;
  return o.str();
}

// The cases of one process as JSON, keyed "op/size", for the runner.
std::string points_json() {
  std::ostringstream o;
  o << "{";
  bool first = true;
  for (const point &p : records()) {
    o << (first ? "" : ",") << json_string(p.op + "/" + p.size) << ":{\"family\":" << json_string(p.family)
      << ",\"op\":" << json_string(p.op) << ",\"size\":" << json_string(p.size)
      << ",\"n\":" << json_number(p.n) << ",\"unit\":\"" << unit_name(p.headline)
      << "\",\"items\":" << json_number(p.per_call.items) << ",\"bytes\":" << json_number(p.per_call.bytes)
      << ",\"flops\":" << json_number(p.per_call.flops) << ",\"sum_limit\":" << json_string(p.sum_limit)
      << ",\"bw_limit\":" << json_string(p.bw_limit) << "}";
    first = false;
  }
  o << "}";
  return o.str();
}

// Peers run on one thread whatever their environment says.
void limit_threads(const peer &p) {
  if (auto f = p.get<void (*)(int)>("openblas_set_num_threads")) f(1);
  if (auto f = p.get<void (*)(std::int64_t)>("bli_thread_set_num_threads")) f(1);
}

// What each peer chose to run with (kernel set, sub-configuration), for the record.
void describe(const peer &p) {
  if (auto corename = p.get<const char *(*)()>("openblas_get_corename"))
    benchmark::AddCustomContext(p.label() + "_core", corename());
  if (auto config = p.get<const char *(*)()>("openblas_get_config"))
    benchmark::AddCustomContext(p.label() + "_config", config());
  auto init = p.get<int (*)()>("bli_init");
  auto arch = p.get<int (*)()>("bli_arch_query_id");
  auto arch_name = p.get<const char *(*)(int)>("bli_arch_string");
  if (init && arch && arch_name) {
    init();  // BLIS aborts an architecture query made before it has set itself up
    benchmark::AddCustomContext(p.label() + "_arch", arch_name(arch()));
  }
  if (auto version = p.get<const char *(*)()>("bli_info_get_version_str"))
    benchmark::AddCustomContext(p.label() + "_version", version());
  benchmark::AddCustomContext(p.label() + "_path", p.path());
}

// The shared operands: a few large arrays, kept while they fit in the budget.
struct cached_operand {
  std::size_t type_size;
  std::size_t count;
  std::uint64_t seed;
  std::shared_ptr<void> storage;
  void *data;
};
std::vector<cached_operand> &operand_cache() {
  static std::vector<cached_operand> cache;
  return cache;
}
constexpr double operand_budget = 768.0 * 1024 * 1024;

// Called before each case: frees the shared operands once they exceed the budget.
void trim_operands() {
  double total = 0;
  for (const auto &c : operand_cache()) total += double(c.type_size) * double(c.count);
  if (total > operand_budget) operand_cache().clear();
}

}  // namespace

template <class T>
T *operand(std::size_t count, std::uint64_t seed) {
  for (const auto &c : operand_cache())
    if (c.type_size == sizeof(T) && c.count == count && c.seed == seed) return static_cast<T *>(c.data);
  auto b = std::make_shared<buffer<T>>(count, seed);
  T *data = b->data();
  operand_cache().push_back({sizeof(T), count, seed, b, data});
  return data;
}
template float *operand<float>(std::size_t, std::uint64_t);
template double *operand<double>(std::size_t, std::uint64_t);
template std::int64_t *operand<std::int64_t>(std::size_t, std::uint64_t);

void *peer::symbol(const char *name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

bool enabled(const std::string &label) { return listed("TARNBENCH_LIBS", label); }

const std::vector<peer> &peers() {
  static const std::vector<peer> loaded = [] {
    std::vector<peer> out;
    for (const auto &place : peer_places) {
      if (!enabled(place.label)) continue;
      const char *override_path = std::getenv(place.env);
      const char *path = override_path && *override_path ? override_path : place.path;
      void *handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
      if (!handle) {
        std::fprintf(stderr, "tarnbench: skipping %s: %s\n", place.label, dlerror());
        continue;
      }
      out.emplace_back(place.label, path, handle);
      limit_threads(out.back());
    }
    return out;
  }();
  return loaded;
}

void add(const point &at, const std::string &label, body run) {
  // TARNBENCH_FAMILIES (comma-separated point::family values) restricts the families; unset
  // means all.
  if (!run || !enabled(label) || !listed("TARNBENCH_FAMILIES", at.family)) return;
  bool known = false;
  for (const point &p : records()) known = known || (p.op == at.op && p.size == at.size);
  if (!known) records().push_back(at);

  const std::string name = at.op + "/" + label + "/" + at.size;
  const work w = at.per_call;
  benchmark::RegisterBenchmark(name.c_str(), [w, run](benchmark::State &state) {
    trim_operands();
    run(state);
    const double calls = static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<std::int64_t>(w.items * calls));
    if (w.bytes > 0) state.SetBytesProcessed(static_cast<std::int64_t>(w.bytes * calls));
    if (w.flops > 0)
      state.counters["FLOPS"] = benchmark::Counter(w.flops * calls, benchmark::Counter::kIsRate);
  })->UseRealTime();
}

void add_all(const point &at, body ours, const std::function<body(const peer &)> &make_peer) {
  add(at, "ours", std::move(ours));
  for (const peer &p : peers()) add(at, p.label(), make_peer(p));
}

template <class T>
buffer<T>::buffer(std::size_t count, std::uint64_t seed, double lo, double hi) : count_(count) {
  const std::size_t bytes = (count * sizeof(T) + 63) / 64 * 64;
  data_ = static_cast<T *>(std::aligned_alloc(64, bytes ? bytes : 64));
  if (!data_) throw std::bad_alloc();
  // splitmix64 of (seed, index): independent of the order of filling, and fast.
  for (std::size_t i = 0; i < count; ++i) {
    std::uint64_t z = seed * 0x9e3779b97f4a7c15ull + i + 1;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    const double u = static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
    data_[i] = static_cast<T>(lo + (hi - lo) * u);
  }
}
template <class T>
buffer<T>::~buffer() {
  std::free(data_);
}
template class buffer<float>;
template class buffer<double>;
template class buffer<std::int64_t>;

bool announce_family(const char *name, family_fn fn) {
  families().emplace_back(name, fn);
  return true;
}

}  // namespace tarnbench

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

#ifdef TARNBENCH_WITH_ISA_HOOK
  // This build links the static archive and may run our kernels on a lower ISA than the
  // machine's best (benchmarks run on the main thread, where the hook applies).
  std::unique_ptr<tarn::scoped_isa> forced;
  if (const char *want = std::getenv("TARNBENCH_OURS_ISA"); want && *want) {
    const tarn::isa choices[] = {tarn::isa::portable, tarn::isa::avx2, tarn::isa::avx512};
    for (tarn::isa c : choices)
      if (std::strcmp(want, tarn::isa_name(c)) == 0) forced = std::make_unique<tarn::scoped_isa>(c);
    if (!forced || !forced->ok()) {
      std::fprintf(stderr, "tarnbench: cannot run our kernels on ISA '%s'\n", want);
      return 1;
    }
  }
  benchmark::AddCustomContext("ours_isa", tarn::isa_name(tarn::active_isa()));
#endif

  for (const tarnbench::peer &p : tarnbench::peers()) tarnbench::describe(p);
  for (const auto &f : tarnbench::families()) f.second();
  // What the runner needs to know of each case (family, work, limits), kept out of the console
  // report: written to the file TARNBENCH_POINTS names, if any.
  if (const char *points_file = std::getenv("TARNBENCH_POINTS"); points_file && *points_file) {
    if (FILE *f = std::fopen(points_file, "w")) {
      const std::string json = tarnbench::points_json();
      std::fwrite(json.data(), 1, json.size(), f);
      std::fclose(f);
    } else {
      std::fprintf(stderr, "tarnbench: cannot write %s\n", points_file);
      return 1;
    }
  }

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
