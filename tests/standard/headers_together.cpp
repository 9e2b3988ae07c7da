// headers_together.cpp: the C++ side of headers_together.c, tarnblas.h first.
#include "tarnblas.h"
#include "tarnblas/cblas.h"

int main() {
  float x[3] = {1, 2, 3}, y[3] = {1, 1, 1};
  CBLAS_TRANSPOSE t = CblasTrans;  // one type for both headers
  float a[4] = {1, 0, 0, 1};
  cblas_sgemm(CblasRowMajor, t, CblasNoTrans, 1, 1, 2, 1.0f, a, 1, a, 1, 0.0f, y, 1);
  (void)x;
  return y[0] == 1.0f ? 0 : 1;
}
