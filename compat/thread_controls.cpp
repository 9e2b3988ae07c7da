// thread_controls.cpp: the exported thread controls of the standard interfaces
// (include/tarnblas/blas_threads.h) over the settings the engine's thread budget is taken from.
#include "tarnblas/blas_threads.h"
#include "thread_budget.hpp"

#define TARNBLAS_THREADS_API __attribute__((visibility("default")))

extern "C" {

TARNBLAS_THREADS_API void tarnblas_set_num_threads(int n) { tarn::threads::set_global_threads(n); }
TARNBLAS_THREADS_API int tarnblas_get_num_threads(void) { return tarn::threads::global_threads(); }
TARNBLAS_THREADS_API int tarnblas_set_num_threads_local(int n) { return tarn::threads::set_local_threads(n); }

}  // extern "C"
