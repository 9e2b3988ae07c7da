// standard_abi.hpp: what every routine of the standard interfaces (Fortran BLAS and CBLAS)
// shares: the integer type and the exported names of the ABI being built, the report of a
// failed argument check, options given as characters, and vectors and matrices addressed the
// standard's way. Each source of compat/ is compiled once per ABI (32-bit integers; 64-bit
// integers; 64-bit integers with the names ending in 64_), so everything here has internal
// linkage: the three builds of one template must never be merged by the linker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scalar.hpp"

#if !defined(TARNBLAS_ABI_INT) || (TARNBLAS_ABI_INT != 32 && TARNBLAS_ABI_INT != 64)
#error "compat/ sources are built with TARNBLAS_ABI_INT=32 or 64 and TARNBLAS_ABI_SUFFIX (empty or 64_)"
#endif

// The integer of the ABI: Fortran INTEGER and LOGICAL, CBLAS_INT.
#if TARNBLAS_ABI_INT == 64
#define TARNBLAS_ILP64 1
using blas_int = std::int64_t;
#else
using blas_int = std::int32_t;
#endif

// Exported names: TB_F(dgemm) is dgemm_ (or dgemm_64_), TB_C(cblas_dgemm) is cblas_dgemm (or
// cblas_dgemm64_), as the ILP64 builds of numpy and Julia look them up.
#define TB_CAT_(a, b) a##b
#define TB_CAT(a, b) TB_CAT_(a, b)
#define TB_F(name) TB_CAT(name, TB_CAT(_, TARNBLAS_ABI_SUFFIX))
#define TB_C(name) TB_CAT(name, TARNBLAS_ABI_SUFFIX)
#define TB_EXPORT extern "C" __attribute__((visibility("default")))

#include "tarnblas/cblas.h"

// The reporters, defined in xerbla.cpp (a source of its own, so that every call below goes
// through the dynamic symbol table and a program's or LAPACK's definition takes precedence).
TB_EXPORT void TB_F(xerbla)(const char *srname, const blas_int *info, std::size_t srname_len);
TB_EXPORT void TB_C(cblas_xerbla)(blas_int p, const char *rout, const char *form, ...);
// Set while cblas_xerbla reports on a row-major call (the standard's testers read it to map the
// numbers of exchanged arguments back); defined once per library in cblas_globals.c.
extern "C" int RowMajorStrg;

namespace tarn::compat {
namespace {

// A routine as its reports name it.
struct routine {
  const char *fortran;  // "DGEMM ": the Fortran name, blank-padded to six as the reference passes it
  const char *cblas;    // "cblas_dgemm" when called through CBLAS, null through the Fortran interface
  bool row_major;       // a CBLAS call with CblasRowMajor
};

inline routine fortran_routine(const char *name) { return routine{name, nullptr, false}; }
inline routine cblas_routine(const char *fortran, const char *cblas, bool row_major) {
  return routine{fortran, cblas, row_major};
}

// A CBLAS report of parameter p (counted with the layout argument), RowMajorStrg set around it
// for row-major calls. Only failing calls touch that global.
template <class... A>
inline void cblas_report(const routine &r, blas_int p, const char *form, A... args) {
  if (r.row_major) RowMajorStrg = 1;
  TB_C(cblas_xerbla)(p, r.cblas, form, args...);
  if (r.row_major) RowMajorStrg = 0;
}

// Reports argument `info` of the Fortran routine as failed: through xerbla_ for a Fortran
// call; through cblas_xerbla with one more argument (the layout) for a CBLAS call.
inline void fail(const routine &r, blas_int info) {
  if (r.cblas != nullptr) {
    cblas_report(r, info + 1, "");
  } else {
    TB_F(xerbla)(r.fortran, &info, std::strlen(r.fortran));
  }
}

// LSAME: an option character compared without regard to case.
inline bool is(char c, char upper) {
  if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return c == upper;
}

inline blas_int max1(blas_int x) { return x > 1 ? x : 1; }

// The transpose options the symmetric and Hermitian rank-k and rank-2k updates accept besides
// 'N': 'T' and 'C' when real, 'T' for complex syrk and syr2k (a conjugate would not leave the
// result symmetric), 'C' for herk and her2k.
template <class T, bool Herm>
inline bool rank_update_transposes(char trans) {
  if constexpr (Herm) {
    return is(trans, 'C');
  } else if constexpr (is_complex_v<T>) {
    return is(trans, 'T');
  } else {
    return is(trans, 'T') || is(trans, 'C');
  }
}

// Element 0 of a vector of n elements with increment inc, given as the standard passes it: with
// a negative increment the array's first element is the vector's last, element i lies at
// (n - 1 - i) * |inc| from the pointer. The result, with the same signed increment, addresses
// element i at i * inc as the native kernels do. w: reals per element.
template <class R>
inline R *first(R *p, blas_int n, blas_int inc, std::ptrdiff_t w = 1) {
  if (inc >= 0 || n <= 1) return p;
  return p - std::ptrdiff_t(n - 1) * std::ptrdiff_t(inc) * w;
}

// Scalars: real ones come by value (CBLAS) or pointer (Fortran), complex ones by pointer to
// (re, im).
template <class T>
inline T scalar(const void *p) {
  if constexpr (is_complex_v<T>) {
    return load_scalar<real_t<T>>(p);
  } else {
    return *static_cast<const T *>(p);
  }
}

template <class T>
inline constexpr std::ptrdiff_t width = is_complex_v<T> ? 2 : 1;

// y := 0 for a vector given as first() returns it (beta = 0 assigns zero in the standard
// interfaces, so a NaN or an infinity in y does not survive).
template <class T>
inline void zero_vector(blas_int n, real_t<T> *y, blas_int inc) {
  for (blas_int i = 0; i < n; ++i) {
    real_t<T> *e = y + std::ptrdiff_t(i) * std::ptrdiff_t(inc) * width<T>;
    for (std::ptrdiff_t q = 0; q < width<T>; ++q) e[q] = real_t<T>(0);
  }
}
// C := 0 for the m x n column-major matrix c with leading dimension ldc.
template <class T>
inline void zero_matrix(blas_int m, blas_int n, real_t<T> *c, blas_int ldc) {
  for (blas_int j = 0; j < n; ++j) {
    real_t<T> *col = c + std::ptrdiff_t(j) * std::ptrdiff_t(ldc) * width<T>;
    for (std::ptrdiff_t q = 0; q < std::ptrdiff_t(m) * width<T>; ++q) col[q] = real_t<T>(0);
  }
}

// CBLAS options as the Fortran characters; 0 for a value outside the enumeration.
inline char trans_char(CBLAS_TRANSPOSE t) {
  return t == CblasNoTrans ? 'N' : t == CblasTrans ? 'T' : t == CblasConjTrans ? 'C' : 0;
}
inline char uplo_char(CBLAS_UPLO u) { return u == CblasUpper ? 'U' : u == CblasLower ? 'L' : 0; }
inline char diag_char(CBLAS_DIAG d) { return d == CblasNonUnit ? 'N' : d == CblasUnit ? 'U' : 0; }
inline char side_char(CBLAS_SIDE s) { return s == CblasLeft ? 'L' : s == CblasRight ? 'R' : 0; }
// The option of the exchanged (transposed) problem a row-major call becomes.
inline char other_uplo(char u) { return u == 'U' ? 'L' : 'U'; }
inline char other_side(char s) { return s == 'L' ? 'R' : 'L'; }

}  // namespace
}  // namespace tarn::compat
