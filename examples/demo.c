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

  /* A size mismatch is reported through tarn_error and returned as a code. */
  tarn_vec_d Short = {3, 1, y};
  int rc = tarn_blas_ddot(&X, &Short, &dot);
  printf("ddot on sizes 4 and 3 returned %d\n", rc);
  return rc == TARN_ERR_LENGTH ? 0 : 1;
}
