/* standard_demo.c: tarnblas as the system BLAS: a program written for the standard CBLAS and
 * Fortran BLAS interfaces, linked against our libblas.so.3 (it runs unchanged on any other
 * BLAS). It solves nothing fancy: one product in each layout, one through the Fortran
 * interface, and a bad call, which is reported and survived. */
#include <stdio.h>

#include "tarnblas/cblas.h"

void dgemm_(const char *transa, const char *transb, const CBLAS_INT *m, const CBLAS_INT *n,
            const CBLAS_INT *k, const double *alpha, const double *a, const CBLAS_INT *lda, const double *b,
            const CBLAS_INT *ldb, const double *beta, double *c, const CBLAS_INT *ldc);

static void show(const char *what, const double *c, int row_major) {
  /* c is 2 x 2: print it by rows whatever its layout. */
  if (row_major)
    printf("%-34s [[%g, %g], [%g, %g]]\n", what, c[0], c[1], c[2], c[3]);
  else
    printf("%-34s [[%g, %g], [%g, %g]]\n", what, c[0], c[2], c[1], c[3]);
}

int main(void) {
  /* A = [[1, 2, 3], [4, 5, 6]] and B = [[1, 0], [0, 1], [1, 1]], stored both ways. */
  const double a_row[6] = {1, 2, 3, 4, 5, 6}, b_row[6] = {1, 0, 0, 1, 1, 1};
  const double a_col[6] = {1, 4, 2, 5, 3, 6}, b_col[6] = {1, 0, 1, 0, 1, 1};
  double c[4] = {0, 0, 0, 0};

  cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, 2, 2, 3, 1.0, a_row, 3, b_row, 2, 0.0, c, 2);
  show("cblas_dgemm, row-major:  A B =", c, 1);
  cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, 2, 2, 3, 1.0, a_col, 2, b_col, 3, 0.0, c, 2);
  show("cblas_dgemm, col-major:  A B =", c, 0);

  const CBLAS_INT m = 2, n = 2, k = 3, lda = 2, ldb = 3, ldc = 2;
  const double one = 1, zero = 0;
  dgemm_("N", "N", &m, &n, &k, &one, a_col, &lda, b_col, &ldb, &zero, c, &ldc);
  show("dgemm_ (Fortran):        A B =", c, 0);

  /* Leading dimension 1 < 2 rows: the reference's report names the parameter, and the program
   * goes on (the reference BLAS would end it). */
  printf("a call with lda = 1 reports:\n");
  fflush(stdout);
  cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, 2, 2, 3, 1.0, a_col, 1, b_col, 3, 0.0, c, 2);
  printf("and the program continues: x . y = %g\n", cblas_ddot(3, a_row, 1, b_row, 2));
  return 0;
}
