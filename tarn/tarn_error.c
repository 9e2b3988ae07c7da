/* tarn_error.c: stand-in for the main library's error handler: a replaceable handler,
 * by default one line on stderr. */
#include <stdatomic.h>
#include <stdio.h>

#include "tarn.h"

static void tarn_default_error_handler(const char *reason, const char *file, int line, int code) {
  fprintf(stderr, "tarn: %s:%d: %s (code %d)\n", file, line, reason, code);
}

/* Atomic so that a handler installed on one thread is seen by reports on another. */
static _Atomic(tarn_error_handler_t) current_handler = tarn_default_error_handler;

tarn_error_handler_t tarn_set_error_handler(tarn_error_handler_t handler) {
  if (handler == NULL) handler = tarn_default_error_handler;
  return atomic_exchange(&current_handler, handler);
}

void tarn_error(const char *reason, const char *file, int line, int code) {
  tarn_error_handler_t handler = atomic_load(&current_handler);
  handler(reason, file, line, code);
}
