// refblas.cpp: loads the reference BLAS once per process, by path.
#include "refblas.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace tarntest {
namespace {
void *library() {
  // The reference implementation itself, not the libblas.so.3 alternative, which may be an
  // optimised BLAS.
  static void *handle = dlopen("/usr/lib/x86_64-linux-gnu/blas/libblas.so.3", RTLD_NOW | RTLD_LOCAL);
  return handle;
}
}  // namespace

void *refblas_symbol(const char *name) {
  void *h = library();
  if (!h) {
    ADD_FAILURE() << "cannot load the reference BLAS: " << dlerror();
    return nullptr;
  }
  void *f = dlsym(h, name);
  if (!f) ADD_FAILURE() << "reference BLAS has no " << name;
  return f;
}

}  // namespace tarntest
