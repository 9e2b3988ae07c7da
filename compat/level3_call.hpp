// level3_call.hpp: what the level-3 routines of the standard interfaces share past their
// argument checks: the one door through which each of them enters the engine (so that whatever
// must hold for the length of a level-3 call, such as its share of threads, is set in one place).
#pragma once

#include <optional>

#include "standard_abi.hpp"
#include "thread_budget.hpp"

namespace tarn::compat {
namespace {

// Runs the work of one level-3 call (the zeroing that beta or alpha = 0 asks for, then the
// engine), after the call's checks and quick returns, with the call's share of threads: the
// calling thread's setting or the process's, one inside an OpenMP parallel region, and only the
// part of the pool no other call holds (the engine gives small products fewer).
template <class F>
inline void level3_call(F &&work) {
  const tarn::threads::standard_call_scope threads;
  work();
}

// The same for a call of `madds` multiply-adds, counted as the engine counts them when it sizes
// its team (real ones; a complex one is four): one the engine would keep on the calling thread
// whatever its share (fewer than two threads' minimum of work) runs without the scope, whose
// reading of the settings and of the OpenMP state was half the time of a 1 x 1 x 1 product.
// One copy of `work` for both cases (two made the compiler keep it out of line, reading every
// argument back through the closure).
template <class F>
__attribute__((always_inline)) inline void level3_call(double madds, F &&work) {
  std::optional<tarn::threads::standard_call_scope> threads;
  if (!(madds < 2 * double(tarn::threads::min_work_per_thread()))) threads.emplace();
  work();
}

}  // namespace
}  // namespace tarn::compat
