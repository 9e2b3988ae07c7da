// thread_pool.hpp: the library's own pool of worker threads (pthreads, no OpenMP runtime) and
// the team a parallel engine call runs on. A team claims free workers without waiting: a call
// that finds the pool busy with other callers' work takes only the free part (down to none,
// the calling thread alone). Workers are started lazily, sleep after a short spin when idle,
// and a child process after fork() starts with an empty pool.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "thread_budget.hpp"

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

  // As run(), for work that the members claim among themselves and that fn(context, 0) waits
  // for until it is all done: when the calling thread returns from it, the workers that have not
  // started yet (their cores busy with other processes) are called off rather than waited for.
  void run_claimed(member_fn fn, void *context) noexcept;

  // Called by every member: returns once all size() members have called it. What any member
  // wrote before its call is visible to all after it.
  void sync() noexcept;

 private:
  friend void worker_main_step(team &t, int index) noexcept;

  void post(member_fn fn, void *context) noexcept;
  void finish() noexcept;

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

// A counter that members of a team wait on for each other's progress: bump() after publishing
// what others wait for, wait_change(seen) returns once the value is no longer `seen` (polling
// for about a millisecond, then sleeping).
class progress_word {
 public:
  std::uint32_t load() const noexcept { return value_.load(std::memory_order_seq_cst); }
  void bump() noexcept;
  void wait_change(std::uint32_t seen) noexcept;

 private:
  std::atomic<std::uint32_t> value_{0};
  std::atomic<int> sleepers_{0};
};

// Runs part(lo, hi) on contiguous parts of [0, count), each starting on a multiple of `align`,
// on a team of up to `want` threads (the calling one included); part(0, count) on the calling
// thread alone when want <= 1 or no worker is free.
template <class Part>
void for_parts(int want, std::size_t count, std::size_t align, const Part &part) {
  const std::size_t units = (count + align - 1) / align;
  if (want > 1 && units > 1) {
    team t(units < std::size_t(want) ? int(units) : want);
    if (t.size() > 1) {
      struct context {
        const Part *part;
        std::size_t count, align, units, members;
      } c{&part, count, align, units, std::size_t(t.size())};
      t.run(
          [](void *p, int me) {
            const context &x = *static_cast<const context *>(p);
            const std::size_t lo = x.units * std::size_t(me) / x.members * x.align,
                              hi = x.units * std::size_t(me + 1) / x.members * x.align;
            if (lo < x.count) (*x.part)(lo, hi < x.count ? hi : x.count);
          },
          &c);
      return;
    }
  }
  part(std::size_t(0), count);
}

// The cut of [0, count) that for_claimed_parts uses: `parts` contiguous parts of `per` units of
// `align` elements (the last one shorter), about parts_per_member for each of up to `want`
// members but none under min_units units, and the members worth claiming for them.
struct claimed_cut {
  std::size_t per, parts;
  int members;
};
constexpr std::size_t parts_per_member = 4;
inline claimed_cut cut_for_claims(int want, std::size_t count, std::size_t align, std::size_t min_units) {
  const std::size_t units = (count + align - 1) / align;
  const std::size_t wanted = want > 1 ? std::size_t(want) * parts_per_member : 1;
  std::size_t per = (units + wanted - 1) / wanted;
  if (per < min_units) per = min_units;
  if (per < 1) per = 1;
  const std::size_t parts = units == 0 ? 0 : (units + per - 1) / per;
  const int members = want < 1 ? 1 : parts < std::size_t(want) ? int(parts < 1 ? 1 : parts) : want;
  return {per, parts, members};
}

// Runs part(lo, hi) on the contiguous parts of [0, count) that cut_for_claims gives (each
// starting on a multiple of `align`, at least min_units * align long but the last), on a team
// of up to `want` threads (the calling one included), or part(0, count) on the calling thread
// alone when there is one part or no worker is free. Member i owns the i-th of as many runs of
// consecutive parts as there are members and takes its parts first (a call repeated on the
// same operands finds them where this thread left them, in its caches), then takes what is
// left of the others' runs. Every part is taken through an atomic counter, so a worker whose
// core another process holds simply computes fewer (none if it starts late), and the calling
// thread waits only for the parts already taken: a worker that has not started when all are
// done is called off (team::run_claimed).
template <class Part>
void for_claimed_parts(int want, std::size_t count, std::size_t align, std::size_t min_units,
                       const Part &part) {
  const claimed_cut cut = cut_for_claims(want, count, align, min_units);
  if (cut.parts > 1 && cut.members > 1) {
    team t(cut.members);
    if (t.size() > 1) {
      struct context {
        const Part *part = nullptr;
        std::size_t count = 0, step = 0, parts = 0, members = 0;
        progress_word done;                                 // parts finished
        alignas(64) std::atomic<std::size_t> taken[256]{};  // parts taken from the run of member i
      } c;
      static_assert(sizeof(c.taken) / sizeof(c.taken[0]) >= std::size_t(max_threads), "a run per member");
      c.part = &part;
      c.count = count;
      c.step = cut.per * align;
      c.parts = cut.parts;
      c.members = std::size_t(t.size());
      t.run_claimed(
          [](void *p, int me) {
            context &x = *static_cast<context *>(p);
            for (std::size_t i = 0; i < x.members; ++i) {
              const std::size_t run = (std::size_t(me) + i) % x.members;
              const std::size_t first = x.parts * run / x.members, end = x.parts * (run + 1) / x.members;
              for (std::size_t k; (k = first + x.taken[run].fetch_add(1, std::memory_order_relaxed)) < end;) {
                const std::size_t lo = k * x.step, hi = lo + x.step;
                (*x.part)(lo, hi < x.count ? hi : x.count);
                x.done.bump();
              }
            }
            if (me != 0) return;
            // Every part is taken: the calling thread waits for those still being computed.
            for (std::uint32_t seen; (seen = x.done.load()) < x.parts;) x.done.wait_change(seen);
          },
          &c);
      return;
    }
  }
  part(std::size_t(0), count);
}

// For tests: the pool's workers alive in this process (started lazily, none after fork()), and
// how many team runs had more than one member.
int started_workers() noexcept;
std::uint64_t team_runs() noexcept;

}  // namespace tarn::threads
