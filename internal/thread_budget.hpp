// thread_budget.hpp: how many threads one call into the library may use, and the settings the
// standard interfaces take that number from. The engine reads budget(), a per-thread count that
// is 1 unless a scope object raised it for the duration of a call: the native interface never
// sets one and so never starts a thread; the standard layer opens a standard_call_scope at the
// top of each level-3 routine.
#pragma once

#include <cstddef>

namespace tarn::threads {

// The threads (the calling one included) an engine call made on this thread may use: 1 unless
// a scoped_budget is alive on this thread.
int budget() noexcept;

// Sets this thread's budget to n (at least 1) while the object lives, then restores the old one.
class scoped_budget {
 public:
  explicit scoped_budget(int n) noexcept;
  ~scoped_budget();
  scoped_budget(const scoped_budget &) = delete;
  scoped_budget &operator=(const scoped_budget &) = delete;

 private:
  int saved_;
};

// The process-wide thread count: the last positive value given to set_global_threads, else
// TARNBLAS_NUM_THREADS, else OMP_NUM_THREADS (its first entry), else the number of CPUs in the
// process's affinity mask; read from the environment once, thread-safely. At most max_threads.
int global_threads() noexcept;
// n >= 1 sets the count; n <= 0 goes back to the environment's value.
void set_global_threads(int n) noexcept;
// This thread's own count (0 = follow the global one); returns the previous value. n < 0 is 0.
int set_local_threads(int n) noexcept;
int local_threads() noexcept;

// True while the calling thread is inside an active OpenMP parallel region of whatever OpenMP
// runtime the process has loaded (looked up once by name; false without one).
bool in_openmp_parallel() noexcept;

// The count a call of the standard interfaces made now on this thread may use: 1 inside an
// OpenMP parallel region, else the local count, else the global one. The engine then takes
// only the part of the pool no other call holds.
int standard_call_threads() noexcept;

// Put at the top of every level-3 routine of the standard interfaces:
//   tarn::threads::standard_call_scope threads;
class standard_call_scope {
 public:
  standard_call_scope() noexcept : budget_(standard_call_threads()) {}

 private:
  scoped_budget budget_;
};

// Multiply-adds per thread, in real terms of any precision (a complex one counts four), below which the
// engine gives a call fewer threads than its budget, in all and (half of it) per depth block, so that a small
// or thin product stays on the calling thread: the measured default (docs/gemm.md), or what a test set for
// the calling thread to run small products on whole teams.
constexpr std::size_t default_min_work_per_thread = std::size_t(1) << 21;
namespace detail {
// The calling thread's setting (initial-exec TLS, as the ISA choice: the standard layer's
// level-3 entries read it inline, one %fs-relative load instead of a call and the spills around
// it, which were a tenth of a 1 x 1 x 1 cblas_dgemm).
extern __thread std::size_t min_work_here __attribute__((tls_model("initial-exec")));
}  // namespace detail
inline std::size_t min_work_per_thread() noexcept { return detail::min_work_here; }
class scoped_min_work_per_thread {
 public:
  explicit scoped_min_work_per_thread(std::size_t madds) noexcept;
  ~scoped_min_work_per_thread();
  scoped_min_work_per_thread(const scoped_min_work_per_thread &) = delete;
  scoped_min_work_per_thread &operator=(const scoped_min_work_per_thread &) = delete;

 private:
  std::size_t saved_;
};

// Upper bound of every count (the calling thread plus the pool's workers).
constexpr int max_threads = 256;

}  // namespace tarn::threads
