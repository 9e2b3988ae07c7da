/* demo.c: a short tour of tarnblas from C: views over caller-owned arrays, a few level-1
 * operations, and what a mismatched call reports. */
#include <stdio.h>

#include "tarnblas.h"

int main(void) {
  double x[4] = {1, 2, 3, 4}, y[4] = {10, 20, 30, 40};
  tarn_vec_d X = {4, 1, x}, Y = {4, 1, y};

  double dot = 0;
  tarn_blas_ddot(&X, &Y, &dot);
  printf("x . y            = %g\n", dot);

  tarn_blas_daxpy(2.0, &X, &Y); /* y := 2x + y */
  printf("2x + y           = (%g, %g, %g, %g)\n", y[0], y[1], y[2], y[3]);
  printf("||x||_2          = %.17g\n", tarn_blas_dnrm2(&X));
  printf("argmax |y_i|     = %zu\n", tarn_blas_idamax(&Y));

  /* Every other element, walked backwards: stride views and raw increments address alike. */
  printf("x[3] + x[1] (raw, incX = -2) = %g\n", tarn_blas_raw_dasum(2, &x[3], -2));

  /* Level 2 and 3: y := A x, then C := A B for a row-major 2x3 A and 3x2 B. */
  double a[6] = {1, 2, 3, 4, 5, 6}, b[6] = {1, 0, 0, 1, 1, 1}, c[4] = {0, 0, 0, 0}, w[2] = {0, 0};
  tarn_blas_raw_dgemv(CblasNoTrans, 2, 3, 1.0, a, 3, x, 1, 0.0, w, 1);
  printf("A x              = (%g, %g)\n", w[0], w[1]);
  tarn_mat_d A = {2, 3, 3, a}, B = {3, 2, 2, b}, C = {2, 2, 2, c};
  tarn_blas_dgemm(CblasNoTrans, CblasNoTrans, 3, 1.0, &A, &B, 0.0, &C);
  printf("A B              = [[%g, %g], [%g, %g]]\n", c[0], c[1], c[2], c[3]);

  /* A size mismatch is reported through tarn_error and returned as a code. */
  tarn_vec_d Short = {3, 1, y};
  int rc = tarn_blas_ddot(&X, &Short, &dot);
  printf("ddot on sizes 4 and 3 returned %d\n", rc);
  return rc == TARN_ERR_LENGTH ? 0 : 1;
}
