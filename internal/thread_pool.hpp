// thread_pool.hpp: the library's own pool of worker threads (pthreads, no OpenMP runtime) and
// the team a parallel engine call runs on. A team claims free workers without waiting: a call
// that finds the pool busy with other callers' work takes only the free part (down to none,
// the calling thread alone). Workers are started lazily, sleep after a short spin when idle,
// and a child process after fork() starts with an empty pool.
#pragma once

#include <atomic>
#include <cstdint>

namespace tarn::threads {

class team;

// The work of one team member: index 0 is the calling thread, 1 .. size() - 1 the workers.
using member_fn = void (*)(void *context, int index);

class team {
 public:
  // Claims up to want - 1 idle workers (never more than the pool's bound, never waiting for a
  // busy one), starting the threads that do not exist yet. want <= 1 claims none.
  explicit team(int want) noexcept;
  // Gives the claimed workers back.
  ~team();
  team(const team &) = delete;
  team &operator=(const team &) = delete;

  int size() const noexcept { return size_; }

  // Runs fn(context, i) on every member i (index 0 on the calling thread) and returns when all
  // have finished.
  void run(member_fn fn, void *context) noexcept;

  // Called by every member: returns once all size() members have called it. What any member
  // wrote before its call is visible to all after it.
  void sync() noexcept;

 private:
  friend void worker_main_step(team &t, int index) noexcept;

  int size_ = 1;
  int slots_[256];  // slots_[i - 1]: the pool slot of member i
  member_fn fn_ = nullptr;
  void *context_ = nullptr;
  alignas(64) std::atomic<std::uint32_t> pending_{0};  // members still running (futex word)
  std::atomic<int> caller_sleeping_{0};
  alignas(64) std::atomic<int> arrived_{0};
  std::atomic<std::uint32_t> generation_{0};  // barrier generation (futex word)
  std::atomic<int> sleepers_{0};
};

// For tests: the pool's workers alive in this process (started lazily, none after fork()), and
// how many team runs had more than one member.
int started_workers() noexcept;
std::uint64_t team_runs() noexcept;

}  // namespace tarn::threads
