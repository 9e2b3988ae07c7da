// cpu.hpp: which instruction sets the running CPU (and its OS) supports, asked once and
// thread-safely, and the ISA the kernel tables are taken from. Tests may force a lower ISA
// for the calling thread to run every compiled variant; nothing else can change the choice.
#pragma once

namespace tarn {

enum class isa : int { portable = 0, avx2 = 1, avx512 = 2 };

// The best ISA this machine can run (CPUID feature bits and XGETBV-enabled register state).
isa detected_isa();

// The ISA in force for this thread: the detected one, or the one a test forced (never above
// the detected one).
isa active_isa();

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
