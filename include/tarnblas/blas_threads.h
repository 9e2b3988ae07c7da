/* blas_threads.h: the thread controls of the standard interfaces (libblas.so.3, Fortran BLAS and
 * CBLAS). Their level-3 routines run on up to this many threads, the calling one included; the
 * native interface (tarn_blas_*) is single-threaded whatever is set here. Usable from C and C++. */
#ifndef TARNBLAS_BLAS_THREADS_H
#define TARNBLAS_BLAS_THREADS_H

#ifdef __cplusplus
extern "C" {
#endif

/* The process-wide count. By default TARNBLAS_NUM_THREADS, else OMP_NUM_THREADS, else the number
 * of CPUs the process may run on (its affinity mask), read once. n >= 1 sets it; n <= 0 goes back
 * to that default. */
void tarnblas_set_num_threads(int n);
int tarnblas_get_num_threads(void);

/* The calling thread's own count, used instead of the process-wide one by the calls this thread
 * makes; 0 follows the process-wide count (and n < 0 is 0). Returns the previous value. */
int tarnblas_set_num_threads_local(int n);

#ifdef __cplusplus
}
#endif

#endif /* TARNBLAS_BLAS_THREADS_H */
