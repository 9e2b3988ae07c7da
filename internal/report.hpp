// report.hpp: how a view-level function reports a failed check: one call of the main
// library's tarn_error (imported by name, never defined here) with the fixed reason text of
// the code, the module path "blas/blas" and the line of the check, then the code is returned.
#pragma once

#include "tarnblas.h"

// Default visibility on the declaration keeps the call going through the PLT to whichever
// definition the program or the main library provides.
extern "C" __attribute__((visibility("default"))) void tarn_error(const char *reason, const char *file,
                                                                  int line, int code);

namespace tarn {

inline const char *reason_text(int code) {
  return code == TARN_ERR_SQUARE ? "matrix must be square" : "invalid length";
}

inline int report(int code, int line) {
  tarn_error(reason_text(code), "blas/blas", line, code);
  return code;
}

}  // namespace tarn

// Each check sits on its own line, so each reports a distinct line number.
#define TARN_CHECK_LENGTH(ok)                                    \
  do {                                                           \
    if (!(ok)) return ::tarn::report(TARN_ERR_LENGTH, __LINE__); \
  } while (0)
#define TARN_CHECK_SQUARE(matview)                                                            \
  do {                                                                                        \
    if ((matview)->rows != (matview)->cols) return ::tarn::report(TARN_ERR_SQUARE, __LINE__); \
  } while (0)
