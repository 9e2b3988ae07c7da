// reference.hpp: support for the tests of the standard interfaces. The reference BLAS (Debian's
// libblas3 with its CBLAS, or libblas64-3) is loaded into a link-map namespace of its own, so that
// its internal calls (cblas_dgemm -> dgemm_, dgemm_ -> lsame_, xerbla_) stay inside it and never
// reach the library under test, which this process links as libblas.so.3 / libblas64.so.3. The
// tests define xerbla_ and cblas_xerbla themselves, as a program may: our library's reports land
// in a record the tests inspect.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace stdtest {

// The address of `name` in the reference library (32-bit integers, or 64-bit with ilp64); fails
// the calling test and returns null if it is missing.
void *reference_symbol(const char *name, bool ilp64 = false);
template <class Fn>
Fn reference(const char *name, bool ilp64 = false) {
  return reinterpret_cast<Fn>(reference_symbol(name, ilp64));
}

// One call of xerbla_ or cblas_xerbla made by the library under test.
struct report {
  std::string routine;  // as passed, trailing blanks removed ("DGEMM", "cblas_dgemm")
  long long info;       // the parameter number as passed
  bool cblas;           // through cblas_xerbla
  int row_major;        // RowMajorStrg at the time of a cblas_xerbla call
};
// The reports on this thread since the last clear_reports().
const std::vector<report> &reports();
void clear_reports();

}  // namespace stdtest
