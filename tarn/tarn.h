/* tarn.h: the error-handler interface of the main numerical library, as provided by the
 * small stand-in libtarn.so. tarnblas imports tarn_error by name and never defines it, so a
 * definition in the program or in the real main library takes precedence over this one. */
#ifndef TARN_H
#define TARN_H

#ifdef __cplusplus
extern "C" {
#endif

/* Called once by every failing check of a view-level function. reason and file are static
 * texts; line identifies the check; code is the result code the function then returns. */
typedef void (*tarn_error_handler_t)(const char *reason, const char *file, int line, int code);

void tarn_error(const char *reason, const char *file, int line, int code);

/* Installs handler (NULL restores the default, which prints one line to stderr and returns)
 * and returns the handler that was installed before. */
tarn_error_handler_t tarn_set_error_handler(tarn_error_handler_t handler);

#ifdef __cplusplus
}
#endif

#endif /* TARN_H */
