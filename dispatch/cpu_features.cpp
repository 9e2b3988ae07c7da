// cpu_features.cpp: CPU feature detection for the run-time kernel choice. CPUID tells what
// the core implements, XGETBV whether the OS saves the wider registers; both must agree.
#include <cpuid.h>

#include <cstdint>

#include "cpu.hpp"

namespace tarn {
namespace {

std::uint64_t read_xcr0() {
  std::uint32_t lo, hi;
  __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  return (std::uint64_t(hi) << 32) | lo;
}

isa probe() {
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return isa::portable;
  const bool osxsave = c & (1u << 27), fma = c & (1u << 12), avx = c & (1u << 28);
  if (!osxsave || !avx) return isa::portable;
  const std::uint64_t xcr0 = read_xcr0();
  const bool ymm_state = (xcr0 & 0x6) == 0x6;    // SSE and AVX state
  const bool zmm_state = (xcr0 & 0xe6) == 0xe6;  // plus opmask, ZMM0-15 high, ZMM16-31
  if (!ymm_state || __get_cpuid_max(0, nullptr) < 7) return isa::portable;
  __cpuid_count(7, 0, a, b, c, d);
  const bool avx2 = b & (1u << 5);
  const bool avx512 =
      (b & (1u << 16)) && (b & (1u << 17)) && (b & (1u << 30)) && (b & (1u << 31));  // F DQ BW VL
  if (avx512 && avx2 && fma && zmm_state) return isa::avx512;
  if (avx2 && fma) return isa::avx2;
  return isa::portable;
}

}  // namespace

namespace detail {
// -1: nothing forced on this thread. Initial-exec: read with one %fs-relative load. The default
// model for a shared library goes through __tls_get_addr, a call on every kernel entry that
// cost small level-1 calls a third of their time. (__thread: no dynamic initialisation, so
// readers in other sources need no TLS wrapper call either.)
__thread int forced_isa __attribute__((tls_model("initial-exec"))) = -1;
std::atomic<int> probed_isa{-1};
}  // namespace detail

isa detected_isa() {
  static const isa detected = [] {
    const isa found = probe();
    detail::probed_isa.store(static_cast<int>(found), std::memory_order_relaxed);
    return found;
  }();  // initialised once, thread-safely
  return detected;
}

scoped_isa::scoped_isa(isa which) : previous_(detail::forced_isa), ok_(which <= detected_isa()) {
  if (ok_) detail::forced_isa = static_cast<int>(which);
}

scoped_isa::~scoped_isa() { detail::forced_isa = previous_; }

const char *isa_name(isa which) {
  switch (which) {
    case isa::avx512:
      return "avx512";
    case isa::avx2:
      return "avx2";
    default:
      return "portable";
  }
}

}  // namespace tarn
