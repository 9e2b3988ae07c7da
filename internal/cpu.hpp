// cpu.hpp: which instruction sets the running CPU (and its OS) supports, asked once and
// thread-safely, and the ISA the kernel tables are taken from. Tests may force a lower ISA
// for the calling thread to run every compiled variant; nothing else can change the choice.
#pragma once

#include <atomic>

namespace tarn {

enum class isa : int { portable = 0, avx2 = 1, avx512 = 2 };

// The best ISA this machine can run (CPUID feature bits and XGETBV-enabled register state).
isa detected_isa();

namespace detail {
// What active_isa reads inline, so that a kernel entry finds its table without a call: the ISA
// forced on this thread (-1: none; see scoped_isa; initial-exec TLS, one %fs-relative load)
// and the detected one once probed (-1 before; detected_isa probes it).
extern __thread int forced_isa __attribute__((tls_model("initial-exec")));
extern std::atomic<int> probed_isa;
}  // namespace detail

// The ISA in force for this thread: the detected one, or the one a test forced (never above
// the detected one). Internal linkage: every source, whatever its instruction set, keeps its
// own copy (copies compiled with different flags must never be merged by the linker).
namespace {
__attribute__((always_inline)) inline isa active_isa() {
  const int forced = detail::forced_isa;
  if (forced >= 0) return static_cast<isa>(forced);
  const int probed = detail::probed_isa.load(std::memory_order_relaxed);
  return probed >= 0 ? static_cast<isa>(probed) : detected_isa();
}
}  // namespace

// Test hook: force the calling thread onto `which` while the object lives. Returns false from
// ok() if the machine cannot run it (the choice is then left unchanged).
class scoped_isa {
 public:
  explicit scoped_isa(isa which);
  ~scoped_isa();
  scoped_isa(const scoped_isa &) = delete;
  scoped_isa &operator=(const scoped_isa &) = delete;
  bool ok() const { return ok_; }

 private:
  int previous_;
  bool ok_;
};

const char *isa_name(isa which);

}  // namespace tarn
