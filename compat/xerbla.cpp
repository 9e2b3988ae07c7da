// xerbla.cpp: the error reporters and the option comparison of the standard interfaces:
// xerbla_, xerbla_array_, lsame_ and cblas_xerbla. Unlike the reference, the reporters never end
// the process: they print the reference's line to stderr and return, so that a program which
// made one bad call (an interpreter such as R or Julia) survives it. A program or library that
// defines its own xerbla_ or cblas_xerbla replaces these; the routines reach them through the
// dynamic symbol table.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "standard_abi.hpp"

// "Parameter 3 to routine DGEMM  was incorrect": the name printed as passed, with its padding.
TB_EXPORT void TB_F(xerbla)(const char *srname, const blas_int *info, std::size_t srname_len) {
  std::fprintf(stderr, "Parameter %lld to routine %.*s was incorrect\n", static_cast<long long>(*info),
               static_cast<int>(srname_len), srname);
}

// The name comes as an array of srname_len characters (from C, say); it is passed on
// blank-padded to 32 characters, the length of the reference's own copy.
TB_EXPORT void TB_F(xerbla_array)(const char *srname_array, const blas_int *srname_len, const blas_int *info,
                                  std::size_t) {
  char name[32];
  std::memset(name, ' ', sizeof name);
  const blas_int n = *srname_len < 32 ? *srname_len : 32;
  if (n > 0) std::memcpy(name, srname_array, std::size_t(n));
  TB_F(xerbla)(name, info, sizeof name);
}

// LSAME: whether two option characters are the same letter, regardless of case.
TB_EXPORT blas_int TB_F(lsame)(const char *ca, const char *cb, std::size_t, std::size_t) {
  const auto up = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
  return up(*ca) == up(*cb) ? 1 : 0;
}

namespace {

// A row-major call reaches the column-major routine with some arguments exchanged (M with N
// and A with B in gemm, for example), and the routine counts the exchanged positions: map them
// back to the caller's, for the routines whose exchange moves a checked argument.
blas_int row_major_position(blas_int p, const char *rout) {
  const auto has = [&](const char *s) { return std::strstr(rout, s) != nullptr; };
  const auto swap = [&](blas_int a, blas_int b) { return p == a ? b : p == b ? a : p; };
  if (has("gemm")) return swap(4, 5) == p ? swap(9, 11) : swap(4, 5);
  if (has("symm") || has("hemm")) return swap(4, 5);
  if (has("trmm") || has("trsm")) return swap(6, 7);
  if (has("gemv")) return swap(3, 4);
  if (has("gbmv")) return swap(3, 4) == p ? swap(5, 6) : swap(3, 4);
  if (has("ger")) return swap(2, 3) == p ? swap(6, 8) : swap(2, 3);
  if ((has("her2") || has("hpr2")) && !has("her2k")) return swap(6, 8);
  return p;
}

}  // namespace

TB_EXPORT void TB_C(cblas_xerbla)(blas_int p, const char *rout, const char *form, ...) {
  if (RowMajorStrg) p = row_major_position(p, rout);
  if (p != 0)
    std::fprintf(stderr, "Parameter %lld to routine %s was incorrect\n", static_cast<long long>(p), rout);
  va_list args;
  va_start(args, form);
  std::vfprintf(stderr, form, args);
  va_end(args);
}
