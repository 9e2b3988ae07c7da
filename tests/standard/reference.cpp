// reference.cpp: the reference BLAS in a namespace of its own, and the recording reporters.
#include "reference.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int RowMajorStrg;

namespace stdtest {
namespace {

void *library(bool ilp64) {
  static void *lp64 =
      dlmopen(LM_ID_NEWLM, "/usr/lib/x86_64-linux-gnu/blas/libblas.so.3", RTLD_NOW | RTLD_LOCAL);
  static void *i64 =
      dlmopen(LM_ID_NEWLM, "/usr/lib/x86_64-linux-gnu/blas64/libblas64.so.3", RTLD_NOW | RTLD_LOCAL);
  return ilp64 ? i64 : lp64;
}

thread_local std::vector<report> recorded;

std::string trimmed(const char *s, std::size_t n) {
  std::string r(s, n);
  while (!r.empty() && (r.back() == ' ' || r.back() == '\0')) r.pop_back();
  return r;
}

}  // namespace

void *reference_symbol(const char *name, bool ilp64) {
  void *h = library(ilp64);
  if (!h) {
    ADD_FAILURE() << "cannot load the reference BLAS: " << dlerror();
    return nullptr;
  }
  void *f = dlsym(h, name);
  if (!f) ADD_FAILURE() << "the reference BLAS has no " << name;
  return f;
}

const std::vector<report> &reports() { return recorded; }
void clear_reports() { recorded.clear(); }

}  // namespace stdtest

// The program's own reporters take precedence over the library's. The integer is read at the
// width of the library under test (TARNBLAS_TEST_ILP64 for libblas64.so.3).
#ifdef TARNBLAS_TEST_ILP64
using test_int = std::int64_t;
#else
using test_int = std::int32_t;
#endif

extern "C" __attribute__((visibility("default"))) void xerbla_(const char *srname, const test_int *info,
                                                               std::size_t len) {
  stdtest::recorded.push_back({stdtest::trimmed(srname, len), static_cast<long long>(*info), false, 0});
}
extern "C" __attribute__((visibility("default"))) void cblas_xerbla(test_int p, const char *rout,
                                                                    const char *, ...) {
  stdtest::recorded.push_back(
      {stdtest::trimmed(rout, std::strlen(rout)), static_cast<long long>(p), true, RowMajorStrg});
}
#ifdef TARNBLAS_TEST_ILP64
// The routines with the names ending in 64_ report through the reporters so named.
extern "C" __attribute__((visibility("default"))) void xerbla_64_(const char *srname, const test_int *info,
                                                                  std::size_t len) {
  xerbla_(srname, info, len);
}
extern "C" __attribute__((visibility("default"))) void cblas_xerbla64_(test_int p, const char *rout,
                                                                       const char *, ...) {
  stdtest::recorded.push_back(
      {stdtest::trimmed(rout, std::strlen(rout)), static_cast<long long>(p), true, RowMajorStrg});
}
#endif
