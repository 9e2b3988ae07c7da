// thread_pool.cpp: the thread settings (per-thread budget, process-wide and per-thread counts,
// OpenMP detection) and the pool of worker threads the parallel engine runs on. Everything
// here is reached only when a budget above 1 is in force: the single-threaded path takes no
// lock, starts nothing and allocates nothing.
#include "thread_pool.hpp"

#include <dlfcn.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "thread_budget.hpp"

namespace tarn::threads {

namespace detail {
__thread std::size_t min_work_here __attribute__((tls_model("initial-exec"))) = default_min_work_per_thread;
}  // namespace detail

namespace {

// ---- Settings ----
// Initial-exec, as the ISA choice: every standard-layer call reads them, and the default model
// of a shared library reaches them through __tls_get_addr, a call that was a fifth of the time
// of a 1 x 1 x 1 cblas_dgemm.
__attribute__((tls_model("initial-exec"))) thread_local int t_budget = 1;
__attribute__((tls_model("initial-exec"))) thread_local int t_local = 0;
std::atomic<int> g_set{0};  // 0: the environment's count

int clamp_count(long n) { return n < 1 ? 1 : n > max_threads ? max_threads : int(n); }

// A positive leading integer of the variable (OMP_NUM_THREADS may be a list), else 0.
int env_count(const char *name) {
  const char *v = std::getenv(name);
  if (v == nullptr) return 0;
  char *end = nullptr;
  const long n = std::strtol(v, &end, 10);
  if (end == v || n < 1) return 0;
  return clamp_count(n);
}

int affinity_count() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return clamp_count(n);
  }
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  return clamp_count(n > 0 ? n : 1);
}

int environment_threads() {
  static const int n = [] {
    if (const int t = env_count("TARNBLAS_NUM_THREADS")) return t;
    if (const int o = env_count("OMP_NUM_THREADS")) return o;
    return affinity_count();
  }();
  return n;
}

// ---- OpenMP detection, without linking a runtime ----
// The query of whichever runtime the process has loaded, looked up by name: in the global
// scope first, then in runtimes loaded privately (as Python loads extension modules). Found
// once, it is kept; not found, the search is repeated at most once a second, for runtimes
// loaded later.
using in_parallel_fn = int (*)();
std::atomic<in_parallel_fn> g_omp_in_parallel{nullptr};
std::atomic<long> g_omp_next_search{0};

in_parallel_fn find_openmp() {
  if (void *f = dlsym(RTLD_DEFAULT, "omp_in_parallel")) return reinterpret_cast<in_parallel_fn>(f);
  static const char *const runtimes[] = {"libgomp.so.1", "libomp.so.5", "libomp.so", "libiomp5.so"};
  for (const char *name : runtimes) {
    void *h = dlopen(name, RTLD_LAZY | RTLD_NOLOAD);
    if (h == nullptr) continue;
    void *f = dlsym(h, "omp_in_parallel");
    // The reference dlopen took is kept: the function must stay loaded while it is cached.
    if (f != nullptr) return reinterpret_cast<in_parallel_fn>(f);
    dlclose(h);
  }
  return nullptr;
}

long now_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return long(ts.tv_sec);
}

// ---- futex ----
void futex_wait(std::atomic<std::uint32_t> *word, std::uint32_t expected) {
  syscall(SYS_futex, reinterpret_cast<std::uint32_t *>(word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr,
          0);
}
void futex_wake(std::atomic<std::uint32_t> *word, int count) {
  syscall(SYS_futex, reinterpret_cast<std::uint32_t *>(word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}

// Polling, then sleeping. Wake-ups from a futex take up to a millisecond on virtual machines
// whose idle CPUs the host deschedules, and a member that sleeps at one meeting point makes
// the others wait for it at the next: so a waiting thread polls for about a millisecond, on
// the clock, which covers the meetings within a call and a call that follows at once. After
// the first 300 microseconds it polls between sched_yield() calls, so that on a machine with
// more runnable threads than CPUs the members still working (ours or the neighbours') get
// the CPU rather than the pollers. Idle workers then sleep and cost nothing.
constexpr std::int64_t kSpinNanoseconds = 1000000;
constexpr std::int64_t kBusyNanoseconds = 300000;

std::int64_t now_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Polls done() until it holds or the time is up; returns its last value.
template <class Done>
bool spin_until(const Done &done) {
  if (done()) return true;
  const std::int64_t start = now_ns();
  for (;;) {
    for (int i = 0; i < 64; ++i) {
      if (done()) return true;
      asm volatile("" ::: "memory");
    }
    if (now_ns() - start >= kBusyNanoseconds) break;
  }
  for (;;) {
    sched_yield();
    if (done()) return true;
    if (now_ns() - start >= kSpinNanoseconds) return done();
  }
}

// ---- The pool ----
constexpr int kSlots = max_threads - 1;

// One worker. `claimed` is owned by the team that holds the worker; a post is a new value of
// `posts` (the futex word the worker sleeps on) after job and index were written.
struct alignas(64) slot {
  std::atomic<int> claimed{0};
  // 1 from a post until the worker takes it (2) or the team calls it off (0); see run_claimed.
  std::atomic<int> offer{0};
  std::atomic<int> started{0};
  std::atomic<std::uint32_t> posts{0};
  std::atomic<int> sleeping{0};
  std::atomic<team *> job{nullptr};
  std::atomic<int> index{0};
  std::uint32_t first_post = 0;  // posts seen when the thread was started
};

slot g_slots[kSlots];
std::atomic<int> g_started{0};
std::atomic<std::uint64_t> g_team_runs{0};

// The child of fork() has only the forking thread: every slot is empty and free again.
void after_fork_in_child() {
  for (slot &s : g_slots) {
    s.claimed.store(0, std::memory_order_relaxed);
    s.started.store(0, std::memory_order_relaxed);
    s.posts.store(0, std::memory_order_relaxed);
    s.sleeping.store(0, std::memory_order_relaxed);
    s.job.store(nullptr, std::memory_order_relaxed);
    s.offer.store(0, std::memory_order_relaxed);
  }
  g_started.store(0, std::memory_order_relaxed);
}

std::once_flag g_first_worker_once;

// Once workers run our code, the library must stay loaded: a program that dlopen()s the BLAS
// and later dlclose()s it would otherwise unmap the code under them. The library takes a
// reference to itself that cannot be dropped (RTLD_NODELETE). Then the child side of fork() is
// registered.
void before_first_worker() {
  Dl_info self{};
  if (dladdr(reinterpret_cast<void *>(&before_first_worker), &self) != 0 && self.dli_fname != nullptr)
    dlopen(self.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
  pthread_atfork(nullptr, nullptr, after_fork_in_child);
}

}  // namespace

void worker_main_step(team &t, int index) noexcept;

namespace {

void *worker_main(void *arg) {
  slot &s = g_slots[reinterpret_cast<std::intptr_t>(arg)];
  std::uint32_t seen = s.first_post;
  for (;;) {
    std::uint32_t now = seen;
    spin_until([&] { return (now = s.posts.load(std::memory_order_acquire)) != seen; });
    while (now == seen) {
      s.sleeping.store(1, std::memory_order_seq_cst);
      if (s.posts.load(std::memory_order_seq_cst) == seen) futex_wait(&s.posts, seen);
      s.sleeping.store(0, std::memory_order_relaxed);
      now = s.posts.load(std::memory_order_acquire);
    }
    seen = now;
    // A post the team has called off in the meantime is skipped: the team may be gone.
    int offered = 1;
    if (!s.offer.compare_exchange_strong(offered, 2, std::memory_order_acq_rel)) continue;
    worker_main_step(*s.job.load(std::memory_order_acquire), s.index.load(std::memory_order_relaxed));
  }
  return nullptr;
}

// Starts the thread of a slot this caller has claimed; false if the system refuses.
bool start_worker(int k) {
  std::call_once(g_first_worker_once, before_first_worker);
  slot &s = g_slots[k];
  s.first_post = s.posts.load(std::memory_order_relaxed);
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  // Workers take no signals: the application's handlers run on its own threads.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  pthread_t id;
  const int rc = pthread_create(&id, &attr, worker_main, reinterpret_cast<void *>(std::intptr_t(k)));
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  pthread_attr_destroy(&attr);
  if (rc != 0) return false;
  s.started.store(1, std::memory_order_relaxed);
  g_started.fetch_add(1, std::memory_order_relaxed);
  return true;
}

// The caller's wait word: the members still running in the low bits, and a bit the caller
// sets before it sleeps, so that the last member knows to wake it without touching the team
// after its decrement (the caller may return and end the team at once).
constexpr std::uint32_t kCallerAsleep = 1u << 31;

}  // namespace

// ---- Settings ----
int budget() noexcept { return t_budget; }

scoped_budget::scoped_budget(int n) noexcept : saved_(t_budget) { t_budget = clamp_count(n); }
scoped_budget::~scoped_budget() { t_budget = saved_; }

scoped_min_work_per_thread::scoped_min_work_per_thread(std::size_t madds) noexcept
    : saved_(detail::min_work_here) {
  detail::min_work_here = madds < 1 ? 1 : madds;
}
scoped_min_work_per_thread::~scoped_min_work_per_thread() { detail::min_work_here = saved_; }

int global_threads() noexcept {
  const int set = g_set.load(std::memory_order_relaxed);
  return set > 0 ? set : environment_threads();
}
void set_global_threads(int n) noexcept {
  g_set.store(n > 0 ? clamp_count(n) : 0, std::memory_order_relaxed);
}
int set_local_threads(int n) noexcept {
  const int old = t_local;
  t_local = n > 0 ? clamp_count(n) : 0;
  return old;
}
int local_threads() noexcept { return t_local; }

bool in_openmp_parallel() noexcept {
  in_parallel_fn f = g_omp_in_parallel.load(std::memory_order_acquire);
  if (f == nullptr) {
    const long now = now_seconds();
    long next = g_omp_next_search.load(std::memory_order_relaxed);
    if (now < next || !g_omp_next_search.compare_exchange_strong(next, now + 1)) return false;
    f = find_openmp();
    if (f == nullptr) return false;
    g_omp_in_parallel.store(f, std::memory_order_release);
  }
  return f() != 0;
}

int standard_call_threads() noexcept {
  if (in_openmp_parallel()) return 1;
  const int local = t_local;
  return local > 0 ? local : global_threads();
}

// ---- Teams ----
team::team(int want) noexcept {
  const int workers = want - 1 < kSlots ? want - 1 : kSlots;
  for (int k = 0; k < workers; ++k) {
    slot &s = g_slots[k];
    if (s.claimed.load(std::memory_order_relaxed) != 0) continue;
    int expected = 0;
    if (!s.claimed.compare_exchange_strong(expected, 1, std::memory_order_acquire)) continue;
    if (s.started.load(std::memory_order_relaxed) == 0 && !start_worker(k)) {
      s.claimed.store(0, std::memory_order_release);
      break;
    }
    slots_[size_ - 1] = k;
    ++size_;
  }
}

team::~team() {
  for (int i = 1; i < size_; ++i) g_slots[slots_[i - 1]].claimed.store(0, std::memory_order_release);
}

void team::post(member_fn fn, void *context) noexcept {
  if (size_ > 1) g_team_runs.fetch_add(1, std::memory_order_relaxed);
  fn_ = fn;
  context_ = context;
  pending_.store(std::uint32_t(size_ - 1), std::memory_order_relaxed);
  arrived_.store(0, std::memory_order_relaxed);
  for (int i = 1; i < size_; ++i) {
    slot &s = g_slots[slots_[i - 1]];
    s.job.store(this, std::memory_order_relaxed);
    s.index.store(i, std::memory_order_relaxed);
    s.offer.store(1, std::memory_order_release);
    s.posts.fetch_add(1, std::memory_order_seq_cst);
    if (s.sleeping.load(std::memory_order_seq_cst) != 0) futex_wake(&s.posts, 1);
  }
}

void team::run(member_fn fn, void *context) noexcept {
  post(fn, context);
  fn(context, 0);
  finish();
}

void team::run_claimed(member_fn fn, void *context) noexcept {
  post(fn, context);
  fn(context, 0);
  // The work is done: a worker that has not taken its post yet would find nothing left.
  for (int i = 1; i < size_; ++i) {
    int offered = 1;
    if (g_slots[slots_[i - 1]].offer.compare_exchange_strong(offered, 0, std::memory_order_acq_rel))
      pending_.fetch_sub(1, std::memory_order_acq_rel);
  }
  finish();
}

void team::finish() noexcept {
  std::uint32_t left = 0;
  spin_until([&] { return (left = pending_.load(std::memory_order_acquire)) == 0; });
  while (left != 0) {
    const std::uint32_t with_bit =
        pending_.fetch_or(kCallerAsleep, std::memory_order_acq_rel) | kCallerAsleep;
    if ((with_bit & ~kCallerAsleep) != 0) futex_wait(&pending_, with_bit);
    left = pending_.load(std::memory_order_acquire) & ~kCallerAsleep;
  }
}

void worker_main_step(team &t, int index) noexcept {
  t.fn_(t.context_, index);
  std::atomic<std::uint32_t> *word = &t.pending_;
  const std::uint32_t before = word->fetch_sub(1, std::memory_order_acq_rel);
  // Past the decrement the team may be gone: only the address is used, by the kernel.
  if ((before & ~kCallerAsleep) == 1 && (before & kCallerAsleep) != 0) futex_wake(word, 1);
}

void team::sync() noexcept {
  if (size_ <= 1) return;
  const std::uint32_t gen = generation_.load(std::memory_order_acquire);
  if (arrived_.fetch_add(1, std::memory_order_acq_rel) == size_ - 1) {
    arrived_.store(0, std::memory_order_relaxed);
    generation_.fetch_add(1, std::memory_order_seq_cst);
    if (sleepers_.load(std::memory_order_seq_cst) != 0) futex_wake(&generation_, INT_MAX);
    return;
  }
  if (spin_until([&] { return generation_.load(std::memory_order_acquire) != gen; })) return;
  sleepers_.fetch_add(1, std::memory_order_seq_cst);
  while (generation_.load(std::memory_order_seq_cst) == gen) futex_wait(&generation_, gen);
  sleepers_.fetch_sub(1, std::memory_order_relaxed);
}

void progress_word::bump() noexcept {
  value_.fetch_add(1, std::memory_order_seq_cst);
  if (sleepers_.load(std::memory_order_seq_cst) != 0) futex_wake(&value_, INT_MAX);
}

void progress_word::wait_change(std::uint32_t seen) noexcept {
  if (spin_until([&] { return value_.load(std::memory_order_acquire) != seen; })) return;
  sleepers_.fetch_add(1, std::memory_order_seq_cst);
  while (value_.load(std::memory_order_seq_cst) == seen) futex_wait(&value_, seen);
  sleepers_.fetch_sub(1, std::memory_order_relaxed);
}

int started_workers() noexcept { return g_started.load(std::memory_order_relaxed); }
std::uint64_t team_runs() noexcept { return g_team_runs.load(std::memory_order_relaxed); }

}  // namespace tarn::threads
