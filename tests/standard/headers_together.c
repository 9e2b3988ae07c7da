/* headers_together.c: tarnblas/cblas.h and tarnblas.h in both orders (this file includes the
 * standard header first; headers_together.cpp the other way round), and a call through each of
 * the standard's forms, so that a header that does not compile or does not match the library
 * fails the build. */
#include "tarnblas.h"
#include "tarnblas/cblas.h"

void dgemm_(const char *, const char *, const CBLAS_INT *, const CBLAS_INT *, const CBLAS_INT *,
            const double *, const double *, const CBLAS_INT *, const double *, const CBLAS_INT *,
            const double *, double *, const CBLAS_INT *);

int main(void) {
  double a[4] = {1, 2, 3, 4}, b[4] = {1, 0, 0, 1}, c[4] = {0, 0, 0, 0};
  const CBLAS_INT two = 2;
  const double one = 1, zero = 0;
  cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, 2, 2, 2, 1.0, a, 2, b, 2, 0.0, c, 2);
  if (c[0] != 1 || c[1] != 2 || c[2] != 3 || c[3] != 4) return 1;
  dgemm_("T", "N", &two, &two, &two, &one, a, &two, b, &two, &zero, c, &two);
  return (c[0] == 1 && c[1] == 3 && c[2] == 2 && c[3] == 4) ? 0 : 1;
}
