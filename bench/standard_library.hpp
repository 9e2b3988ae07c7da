// standard_library.hpp: our libblas.so.3 for the benchmarks that run the standard interfaces.
// It is loaded by path into a link-map namespace of its own (dlmopen), so that its names, the
// standard ones, meet neither the peers' nor those of a system BLAS. The path is that of the
// build's library (TARNBENCH_STANDARD_LIB_PATH, set by CMake), or TARNBENCH_STANDARD_LIB.
#pragma once

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace tarnbench {

inline void *standard_library() {
  static void *handle = [] {
    const char *env = std::getenv("TARNBENCH_STANDARD_LIB");
#ifdef TARNBENCH_STANDARD_LIB_PATH
    const char *path = env && *env ? env : TARNBENCH_STANDARD_LIB_PATH;
#else
    const char *path = env;
#endif
    if (!path || !*path) return static_cast<void *>(nullptr);
    void *h = dlmopen(LM_ID_NEWLM, path, RTLD_NOW | RTLD_LOCAL);
    if (!h) std::fprintf(stderr, "tarnbench: skipping the standard layer: %s\n", dlerror());
    return h;
  }();
  return handle;
}

// The address of `name` in our libblas.so.3, or null without it.
template <class Fn>
Fn standard(const char *name) {
  void *h = standard_library();
  return h ? reinterpret_cast<Fn>(dlsym(h, name)) : nullptr;
}

}  // namespace tarnbench
