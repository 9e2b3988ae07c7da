/* stand_in_handler.c: a C11 program that uses the stand-in main library's handler rather than
 * defining tarn_error itself: the installed handler receives the report, the previous handler
 * is returned, and the default one prints and returns. */
#include <stdio.h>
#include <string.h>

#include "tarn.h"
#include "tarnblas.h"

static int calls, last_code, last_line;
static const char *last_reason, *last_file;

static void capture(const char *reason, const char *file, int line, int code) {
  ++calls;
  last_reason = reason;
  last_file = file;
  last_line = line;
  last_code = code;
}

int main(void) {
  float x[3] = {1, 2, 3}, y[4] = {1, 2, 3, 4}, r = -1;
  tarn_vec_s X = {3, 1, x}, Y = {4, 1, y};

  /* Default handler: prints one line and returns; the call still returns the code. */
  if (tarn_blas_sdot(&X, &Y, &r) != TARN_ERR_LENGTH || r != -1) return 1;

  tarn_error_handler_t previous = tarn_set_error_handler(capture);
  if (previous == NULL) return 2;
  int rc = tarn_blas_sdot(&X, &Y, &r);
  if (rc != 19 || calls != 1 || last_code != 19 || strcmp(last_reason, "invalid length") != 0 ||
      strcmp(last_file, "blas/blas") != 0 || last_line <= 0 || r != -1)
    return 3;
  if (tarn_set_error_handler(NULL) != capture) return 4;
  printf("stand-in handler: OK\n");
  return 0;
}
