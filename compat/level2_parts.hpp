// level2_parts.hpp: large level-2 calls of the standard interfaces on several threads. The
// elements a call computes (those of y for gemv, the columns of A for ger) are cut into
// contiguous parts, which the threads claim in turn, and each part is computed by one thread
// exactly as the whole call computes it, so the result has the same bits for every thread
// count. Several cores read a matrix from memory faster than one, which is all a level-2 call
// does.
#pragma once

#include <cstddef>

#include "cpu.hpp"
#include "standard_abi.hpp"
#include "thread_budget.hpp"
#include "thread_pool.hpp"

namespace tarn::compat {
namespace {

// Matrices of at least this many bytes are read by several threads (below, a team costs about
// what the extra cores gain; measured with bench/threads, see the README's Threads section).
constexpr std::size_t level2_threaded_bytes = std::size_t(4) << 20;
// The smallest part of the matrix one member takes at a time: the members claim parts in turn,
// about four each, so that a member whose core is taken by another process leaves its share
// to the others instead of holding up the call.
constexpr std::size_t level2_part_bytes = std::size_t(256) << 10;

// Runs part(lo, hi) over contiguous parts of [0, count), each starting on a multiple of 64 and
// claimed in turn by the members (threads::for_claimed_parts), on the threads a standard call
// made now may use (one inside an OpenMP parallel region, else the calling thread's or the
// process's count, only the free part of the pool), or part(0, count) on the calling thread
// alone for a matrix under level2_threaded_bytes. Every part runs on the calling thread's
// instruction set (which a test may have forced on that thread alone). Nothing is allocated.
template <class Part>
inline void level2_parts(std::size_t count, std::size_t matrix_bytes, const Part &part) {
  if (matrix_bytes < level2_threaded_bytes) return part(std::size_t(0), count);
  const isa caller_isa = active_isa();
  // Parts of at least level2_part_bytes of the matrix (64 elements of count cover 64 * bytes /
  // count of it), so that each one still streams a long run of memory.
  const std::size_t unit_bytes = 64 * (matrix_bytes / (count == 0 ? 1 : count));
  const std::size_t min_units = (level2_part_bytes + unit_bytes - 1) / (unit_bytes == 0 ? 1 : unit_bytes);
  threads::for_claimed_parts(threads::standard_call_threads(), count, 64, min_units,
                             [&](std::size_t lo, std::size_t hi) {
                               const scoped_isa same_kernels(caller_isa);
                               part(lo, hi);
                             });
}

}  // namespace
}  // namespace tarn::compat
