/* peer_libxsmm.c: a benchmark peer built from Debian's static libxsmm: row-major, untransposed
   single and double gemm on libxsmm's small-product kernels, exported under names of our own so
   that no cblas_ lookup of another family finds it (libxsmm is column-major, so C = A B is
   computed as C^T = B^T A^T). Built into a shared object the harness loads by path. */
#include <libxsmm.h>

void tarnbench_xsmm_sgemm(int m, int n, int k, float alpha, const float *a, int lda, const float *b, int ldb,
                          float beta, float *c, int ldc) {
  const char t = 'N';
  libxsmm_sgemm(&t, &t, &n, &m, &k, &alpha, b, &ldb, a, &lda, &beta, c, &ldc);
}

void tarnbench_xsmm_dgemm(int m, int n, int k, double alpha, const double *a, int lda, const double *b,
                          int ldb, double beta, double *c, int ldc) {
  const char t = 'N';
  libxsmm_dgemm(&t, &t, &n, &m, &k, &alpha, b, &ldb, a, &lda, &beta, c, &ldc);
}
