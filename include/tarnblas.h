/* tarnblas.h: the whole public C interface of tarnblas: view records, complex scalars,
 * selectors, result codes and the prototypes of the raw kernels and view-level functions.
 * Usable from C11 and C++. Matrices are row-major throughout. */
#ifndef TARNBLAS_H
#define TARNBLAS_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(TARNBLAS_BUILDING)
#define TARNBLAS_API __attribute__((visibility("default")))
#else
#define TARNBLAS_API
#endif

/* ---- Complex scalars: real part first. Complex arrays are arrays of such pairs and are
 * passed as float / double pointers to the real part of element 0. ---- */
typedef struct tarn_cplx_c {
  float re;
  float im;
} tarn_cplx_c;
typedef struct tarn_cplx_z {
  double re;
  double im;
} tarn_cplx_z;

/* ---- Views. The library reads only these leading fields and never writes a view.
 * stride and ld count elements (complex elements for c and z). ---- */
typedef struct tarn_vec_s {
  size_t size;
  size_t stride;
  float *data;
} tarn_vec_s;
typedef struct tarn_vec_d {
  size_t size;
  size_t stride;
  double *data;
} tarn_vec_d;
typedef struct tarn_vec_c {
  size_t size;
  size_t stride;
  float *data;
} tarn_vec_c;
typedef struct tarn_vec_z {
  size_t size;
  size_t stride;
  double *data;
} tarn_vec_z;

typedef struct tarn_mat_s {
  size_t rows;
  size_t cols;
  size_t ld;
  float *data;
} tarn_mat_s;
typedef struct tarn_mat_d {
  size_t rows;
  size_t cols;
  size_t ld;
  double *data;
} tarn_mat_d;
typedef struct tarn_mat_c {
  size_t rows;
  size_t cols;
  size_t ld;
  float *data;
} tarn_mat_c;
typedef struct tarn_mat_z {
  size_t rows;
  size_t cols;
  size_t ld;
  double *data;
} tarn_mat_z;

/* ---- Selectors (the CBLAS values), passed as 32-bit integers. A kernel compares a
 * selector with one value only: NoTrans, Upper, NonUnit, Left; anything else takes the
 * other branch. ---- */
#ifndef CBLAS_H /* a program that also includes a cblas.h gets the same values from it */
typedef enum CBLAS_TRANSPOSE { CblasNoTrans = 111, CblasTrans = 112, CblasConjTrans = 113 } CBLAS_TRANSPOSE;
typedef enum CBLAS_UPLO { CblasUpper = 121, CblasLower = 122 } CBLAS_UPLO;
typedef enum CBLAS_DIAG { CblasNonUnit = 131, CblasUnit = 132 } CBLAS_DIAG;
typedef enum CBLAS_SIDE { CblasLeft = 141, CblasRight = 142 } CBLAS_SIDE;
#endif

/* ---- Result codes of the view-level functions, reported through tarn_error. ---- */
enum {
  TARN_OK = 0,
  TARN_ERR_LENGTH = 19, /* "invalid length" */
  TARN_ERR_SQUARE = 20  /* "matrix must be square" */
};

/* ===================================================================================== */
/* Level 1                                                                                */
/* ===================================================================================== */

/* Dot products. */
TARNBLAS_API float tarn_blas_raw_sdsdot(size_t N, float alpha, const float *X, int incX, const float *Y,
                                        int incY);
TARNBLAS_API double tarn_blas_raw_dsdot(size_t N, const float *X, int incX, const float *Y, int incY);
TARNBLAS_API float tarn_blas_raw_sdot(size_t N, const float *X, int incX, const float *Y, int incY);
TARNBLAS_API double tarn_blas_raw_ddot(size_t N, const double *X, int incX, const double *Y, int incY);
TARNBLAS_API void tarn_blas_raw_cdotu(size_t N, const float *X, int incX, const float *Y, int incY,
                                      tarn_cplx_c *result);
TARNBLAS_API void tarn_blas_raw_cdotc(size_t N, const float *X, int incX, const float *Y, int incY,
                                      tarn_cplx_c *result);
TARNBLAS_API void tarn_blas_raw_zdotu(size_t N, const double *X, int incX, const double *Y, int incY,
                                      tarn_cplx_z *result);
TARNBLAS_API void tarn_blas_raw_zdotc(size_t N, const double *X, int incX, const double *Y, int incY,
                                      tarn_cplx_z *result);

TARNBLAS_API int tarn_blas_sdsdot(float alpha, const tarn_vec_s *X, const tarn_vec_s *Y, float *result);
TARNBLAS_API int tarn_blas_dsdot(const tarn_vec_s *X, const tarn_vec_s *Y, double *result);
TARNBLAS_API int tarn_blas_sdot(const tarn_vec_s *X, const tarn_vec_s *Y, float *result);
TARNBLAS_API int tarn_blas_ddot(const tarn_vec_d *X, const tarn_vec_d *Y, double *result);
TARNBLAS_API int tarn_blas_cdotu(const tarn_vec_c *X, const tarn_vec_c *Y, tarn_cplx_c *result);
TARNBLAS_API int tarn_blas_cdotc(const tarn_vec_c *X, const tarn_vec_c *Y, tarn_cplx_c *result);
TARNBLAS_API int tarn_blas_zdotu(const tarn_vec_z *X, const tarn_vec_z *Y, tarn_cplx_z *result);
TARNBLAS_API int tarn_blas_zdotc(const tarn_vec_z *X, const tarn_vec_z *Y, tarn_cplx_z *result);

/* Euclidean norms and absolute sums. */
TARNBLAS_API float tarn_blas_raw_snrm2(size_t N, const float *X, int incX);
TARNBLAS_API double tarn_blas_raw_dnrm2(size_t N, const double *X, int incX);
TARNBLAS_API float tarn_blas_raw_scnrm2(size_t N, const float *X, int incX);
TARNBLAS_API double tarn_blas_raw_dznrm2(size_t N, const double *X, int incX);
TARNBLAS_API float tarn_blas_raw_sasum(size_t N, const float *X, int incX);
TARNBLAS_API double tarn_blas_raw_dasum(size_t N, const double *X, int incX);
TARNBLAS_API float tarn_blas_raw_scasum(size_t N, const float *X, int incX);
TARNBLAS_API double tarn_blas_raw_dzasum(size_t N, const double *X, int incX);

TARNBLAS_API float tarn_blas_snrm2(const tarn_vec_s *X);
TARNBLAS_API double tarn_blas_dnrm2(const tarn_vec_d *X);
TARNBLAS_API float tarn_blas_scnrm2(const tarn_vec_c *X);
TARNBLAS_API double tarn_blas_dznrm2(const tarn_vec_z *X);
TARNBLAS_API float tarn_blas_sasum(const tarn_vec_s *X);
TARNBLAS_API double tarn_blas_dasum(const tarn_vec_d *X);
TARNBLAS_API float tarn_blas_scasum(const tarn_vec_c *X);
TARNBLAS_API double tarn_blas_dzasum(const tarn_vec_z *X);

/* Index of the largest magnitude (|re| + |im| for complex), counted from 0. */
TARNBLAS_API size_t tarn_blas_raw_isamax(size_t N, const float *X, int incX);
TARNBLAS_API size_t tarn_blas_raw_idamax(size_t N, const double *X, int incX);
TARNBLAS_API size_t tarn_blas_raw_icamax(size_t N, const float *X, int incX);
TARNBLAS_API size_t tarn_blas_raw_izamax(size_t N, const double *X, int incX);

TARNBLAS_API size_t tarn_blas_isamax(const tarn_vec_s *X);
TARNBLAS_API size_t tarn_blas_idamax(const tarn_vec_d *X);
TARNBLAS_API size_t tarn_blas_icamax(const tarn_vec_c *X);
TARNBLAS_API size_t tarn_blas_izamax(const tarn_vec_z *X);

/* Swap, copy and axpy. */
TARNBLAS_API void tarn_blas_raw_sswap(size_t N, float *X, int incX, float *Y, int incY);
TARNBLAS_API void tarn_blas_raw_dswap(size_t N, double *X, int incX, double *Y, int incY);
TARNBLAS_API void tarn_blas_raw_cswap(size_t N, float *X, int incX, float *Y, int incY);
TARNBLAS_API void tarn_blas_raw_zswap(size_t N, double *X, int incX, double *Y, int incY);
TARNBLAS_API void tarn_blas_raw_scopy(size_t N, const float *X, int incX, float *Y, int incY);
TARNBLAS_API void tarn_blas_raw_dcopy(size_t N, const double *X, int incX, double *Y, int incY);
TARNBLAS_API void tarn_blas_raw_ccopy(size_t N, const float *X, int incX, float *Y, int incY);
TARNBLAS_API void tarn_blas_raw_zcopy(size_t N, const double *X, int incX, double *Y, int incY);
TARNBLAS_API void tarn_blas_raw_saxpy(size_t N, float alpha, const float *X, int incX, float *Y, int incY);
TARNBLAS_API void tarn_blas_raw_daxpy(size_t N, double alpha, const double *X, int incX, double *Y, int incY);
TARNBLAS_API void tarn_blas_raw_caxpy(size_t N, const tarn_cplx_c *alpha, const float *X, int incX, float *Y,
                                      int incY);
TARNBLAS_API void tarn_blas_raw_zaxpy(size_t N, const tarn_cplx_z *alpha, const double *X, int incX,
                                      double *Y, int incY);

TARNBLAS_API int tarn_blas_sswap(const tarn_vec_s *X, const tarn_vec_s *Y);
TARNBLAS_API int tarn_blas_dswap(const tarn_vec_d *X, const tarn_vec_d *Y);
TARNBLAS_API int tarn_blas_cswap(const tarn_vec_c *X, const tarn_vec_c *Y);
TARNBLAS_API int tarn_blas_zswap(const tarn_vec_z *X, const tarn_vec_z *Y);
TARNBLAS_API int tarn_blas_scopy(const tarn_vec_s *X, const tarn_vec_s *Y);
TARNBLAS_API int tarn_blas_dcopy(const tarn_vec_d *X, const tarn_vec_d *Y);
TARNBLAS_API int tarn_blas_ccopy(const tarn_vec_c *X, const tarn_vec_c *Y);
TARNBLAS_API int tarn_blas_zcopy(const tarn_vec_z *X, const tarn_vec_z *Y);
TARNBLAS_API int tarn_blas_saxpy(float alpha, const tarn_vec_s *X, const tarn_vec_s *Y);
TARNBLAS_API int tarn_blas_daxpy(double alpha, const tarn_vec_d *X, const tarn_vec_d *Y);
TARNBLAS_API int tarn_blas_caxpy(const tarn_cplx_c *alpha, const tarn_vec_c *X, const tarn_vec_c *Y);
TARNBLAS_API int tarn_blas_zaxpy(const tarn_cplx_z *alpha, const tarn_vec_z *X, const tarn_vec_z *Y);

/* Scaling: alpha multiplies every element (alpha = 0 turns NaN and infinity into NaN). */
TARNBLAS_API void tarn_blas_raw_sscal(size_t N, float alpha, float *X, int incX);
TARNBLAS_API void tarn_blas_raw_dscal(size_t N, double alpha, double *X, int incX);
TARNBLAS_API void tarn_blas_raw_cscal(size_t N, const tarn_cplx_c *alpha, float *X, int incX);
TARNBLAS_API void tarn_blas_raw_zscal(size_t N, const tarn_cplx_z *alpha, double *X, int incX);
TARNBLAS_API void tarn_blas_raw_csscal(size_t N, float alpha, float *X, int incX);
TARNBLAS_API void tarn_blas_raw_zdscal(size_t N, double alpha, double *X, int incX);

TARNBLAS_API void tarn_blas_sscal(float alpha, const tarn_vec_s *X);
TARNBLAS_API void tarn_blas_dscal(double alpha, const tarn_vec_d *X);
TARNBLAS_API void tarn_blas_cscal(const tarn_cplx_c *alpha, const tarn_vec_c *X);
TARNBLAS_API void tarn_blas_zscal(const tarn_cplx_z *alpha, const tarn_vec_z *X);
TARNBLAS_API void tarn_blas_csscal(float alpha, const tarn_vec_c *X);
TARNBLAS_API void tarn_blas_zdscal(double alpha, const tarn_vec_z *X);

/* Plane rotations and modified plane rotations. */
TARNBLAS_API void tarn_blas_raw_srotg(float *a, float *b, float *c, float *s);
TARNBLAS_API void tarn_blas_raw_drotg(double *a, double *b, double *c, double *s);
TARNBLAS_API void tarn_blas_raw_srot(size_t N, float *X, int incX, float *Y, int incY, float c, float s);
TARNBLAS_API void tarn_blas_raw_drot(size_t N, double *X, int incX, double *Y, int incY, double c, double s);
TARNBLAS_API void tarn_blas_raw_srotmg(float *d1, float *d2, float *b1, float b2, float *P);
TARNBLAS_API void tarn_blas_raw_drotmg(double *d1, double *d2, double *b1, double b2, double *P);
TARNBLAS_API void tarn_blas_raw_srotm(size_t N, float *X, int incX, float *Y, int incY, const float *P);
TARNBLAS_API void tarn_blas_raw_drotm(size_t N, double *X, int incX, double *Y, int incY, const double *P);

TARNBLAS_API int tarn_blas_srotg(float *a, float *b, float *c, float *s);
TARNBLAS_API int tarn_blas_drotg(double *a, double *b, double *c, double *s);
TARNBLAS_API int tarn_blas_srotmg(float *d1, float *d2, float *b1, float b2, float *P);
TARNBLAS_API int tarn_blas_drotmg(double *d1, double *d2, double *b1, double b2, double *P);
TARNBLAS_API int tarn_blas_srot(const tarn_vec_s *X, const tarn_vec_s *Y, float c, float s);
TARNBLAS_API int tarn_blas_drot(const tarn_vec_d *X, const tarn_vec_d *Y, double c, double s);
TARNBLAS_API int tarn_blas_srotm(const tarn_vec_s *X, const tarn_vec_s *Y, const float *P);
TARNBLAS_API int tarn_blas_drotm(const tarn_vec_d *X, const tarn_vec_d *Y, const double *P);

/* ===================================================================================== */
/* Level 2. Band matrices are stored densely (element (i, j) at i*lda + j; the bandwidths */
/* only limit which elements are touched); packed triangles are packed by rows.           */
/* ===================================================================================== */

/* BEGIN level-2 general and symmetric/Hermitian products (gemv gbmv symv sbmv spmv hemv hbmv hpmv) */
/* General matrix-vector product, y := alpha*op(A)*x + beta*y with A M x N. TransA = NoTrans
 * uses A (x has N elements, y M); CblasConjTrans uses A^H for complex data; any other value
 * uses A^T (x has M elements, y N). Real kernels: nothing is touched when alpha = 0 and
 * beta = 1, the beta pass is skipped when beta = 1, and in the transposed product a row whose
 * factor alpha*x_j is zero is not read. Complex kernels make every pass. Scaling by beta
 * multiplies, also for beta = 0. */
TARNBLAS_API void tarn_blas_raw_sgemv(CBLAS_TRANSPOSE TransA, size_t M, size_t N, float alpha, const float *A,
                                      int lda, const float *X, int incX, float beta, float *Y, int incY);
TARNBLAS_API void tarn_blas_raw_dgemv(CBLAS_TRANSPOSE TransA, size_t M, size_t N, double alpha,
                                      const double *A, int lda, const double *X, int incX, double beta,
                                      double *Y, int incY);
TARNBLAS_API void tarn_blas_raw_cgemv(CBLAS_TRANSPOSE TransA, size_t M, size_t N, const tarn_cplx_c *alpha,
                                      const float *A, int lda, const float *X, int incX,
                                      const tarn_cplx_c *beta, float *Y, int incY);
TARNBLAS_API void tarn_blas_raw_zgemv(CBLAS_TRANSPOSE TransA, size_t M, size_t N, const tarn_cplx_z *alpha,
                                      const double *A, int lda, const double *X, int incX,
                                      const tarn_cplx_z *beta, double *Y, int incY);
/* TransA NoTrans needs A.cols = X.size and A.rows = Y.size; Trans and ConjTrans need
 * A.rows = X.size and A.cols = Y.size; any other TransA fails ("invalid length", 19). */
TARNBLAS_API int tarn_blas_sgemv(CBLAS_TRANSPOSE TransA, float alpha, const tarn_mat_s *A,
                                 const tarn_vec_s *X, float beta, tarn_vec_s *Y);
TARNBLAS_API int tarn_blas_dgemv(CBLAS_TRANSPOSE TransA, double alpha, const tarn_mat_d *A,
                                 const tarn_vec_d *X, double beta, tarn_vec_d *Y);
TARNBLAS_API int tarn_blas_cgemv(CBLAS_TRANSPOSE TransA, const tarn_cplx_c *alpha, const tarn_mat_c *A,
                                 const tarn_vec_c *X, const tarn_cplx_c *beta, tarn_vec_c *Y);
TARNBLAS_API int tarn_blas_zgemv(CBLAS_TRANSPOSE TransA, const tarn_cplx_z *alpha, const tarn_mat_z *A,
                                 const tarn_vec_z *X, const tarn_cplx_z *beta, tarn_vec_z *Y);

/* General band product: as gemv, with KL sub- and KU super-diagonals of op(A) (any values up to
 * SIZE_MAX; a width of at least max(M, N) - 1 takes whole rows). The complex kernels here also
 * return at once for alpha = 0 and beta = 1 and skip the beta pass for beta = 1. */
TARNBLAS_API void tarn_blas_raw_sgbmv(CBLAS_TRANSPOSE TransA, size_t M, size_t N, size_t KL, size_t KU,
                                      float alpha, const float *A, int lda, const float *X, int incX,
                                      float beta, float *Y, int incY);
TARNBLAS_API void tarn_blas_raw_dgbmv(CBLAS_TRANSPOSE TransA, size_t M, size_t N, size_t KL, size_t KU,
                                      double alpha, const double *A, int lda, const double *X, int incX,
                                      double beta, double *Y, int incY);
TARNBLAS_API void tarn_blas_raw_cgbmv(CBLAS_TRANSPOSE TransA, size_t M, size_t N, size_t KL, size_t KU,
                                      const tarn_cplx_c *alpha, const float *A, int lda, const float *X,
                                      int incX, const tarn_cplx_c *beta, float *Y, int incY);
TARNBLAS_API void tarn_blas_raw_zgbmv(CBLAS_TRANSPOSE TransA, size_t M, size_t N, size_t KL, size_t KU,
                                      const tarn_cplx_z *alpha, const double *A, int lda, const double *X,
                                      int incX, const tarn_cplx_z *beta, double *Y, int incY);
/* The size rule of gemv; KL and KU are passed on unchecked. */
TARNBLAS_API int tarn_blas_sgbmv(CBLAS_TRANSPOSE TransA, size_t KL, size_t KU, float alpha,
                                 const tarn_mat_s *A, const tarn_vec_s *X, float beta, tarn_vec_s *Y);
TARNBLAS_API int tarn_blas_dgbmv(CBLAS_TRANSPOSE TransA, size_t KL, size_t KU, double alpha,
                                 const tarn_mat_d *A, const tarn_vec_d *X, double beta, tarn_vec_d *Y);
TARNBLAS_API int tarn_blas_cgbmv(CBLAS_TRANSPOSE TransA, size_t KL, size_t KU, const tarn_cplx_c *alpha,
                                 const tarn_mat_c *A, const tarn_vec_c *X, const tarn_cplx_c *beta,
                                 tarn_vec_c *Y);
TARNBLAS_API int tarn_blas_zgbmv(CBLAS_TRANSPOSE TransA, size_t KL, size_t KU, const tarn_cplx_z *alpha,
                                 const tarn_mat_z *A, const tarn_vec_z *X, const tarn_cplx_z *beta,
                                 tarn_vec_z *Y);

/* Symmetric products y := alpha*A*x + beta*y, A N x N with one triangle stored (Upper, or
 * lower for any other Uplo): full (symv), band with K diagonals beside the main one (sbmv, any
 * K up to SIZE_MAX), or packed by rows (spmv). The beta pass always runs; no quick return. */
TARNBLAS_API void tarn_blas_raw_ssymv(CBLAS_UPLO Uplo, size_t N, float alpha, const float *A, int lda,
                                      const float *X, int incX, float beta, float *Y, int incY);
TARNBLAS_API void tarn_blas_raw_dsymv(CBLAS_UPLO Uplo, size_t N, double alpha, const double *A, int lda,
                                      const double *X, int incX, double beta, double *Y, int incY);
TARNBLAS_API void tarn_blas_raw_ssbmv(CBLAS_UPLO Uplo, size_t N, size_t K, float alpha, const float *A,
                                      int lda, const float *X, int incX, float beta, float *Y, int incY);
TARNBLAS_API void tarn_blas_raw_dsbmv(CBLAS_UPLO Uplo, size_t N, size_t K, double alpha, const double *A,
                                      int lda, const double *X, int incX, double beta, double *Y, int incY);
TARNBLAS_API void tarn_blas_raw_sspmv(CBLAS_UPLO Uplo, size_t N, float alpha, const float *Ap, const float *X,
                                      int incX, float beta, float *Y, int incY);
TARNBLAS_API void tarn_blas_raw_dspmv(CBLAS_UPLO Uplo, size_t N, double alpha, const double *Ap,
                                      const double *X, int incX, double beta, double *Y, int incY);
/* symv, sbmv: A must be square (20), then X.size and Y.size must equal A.cols (19).
 * spmv checks nothing and takes N from X.size. */
TARNBLAS_API int tarn_blas_ssymv(CBLAS_UPLO Uplo, float alpha, const tarn_mat_s *A, const tarn_vec_s *X,
                                 float beta, tarn_vec_s *Y);
TARNBLAS_API int tarn_blas_dsymv(CBLAS_UPLO Uplo, double alpha, const tarn_mat_d *A, const tarn_vec_d *X,
                                 double beta, tarn_vec_d *Y);
TARNBLAS_API int tarn_blas_ssbmv(CBLAS_UPLO Uplo, size_t K, float alpha, const tarn_mat_s *A,
                                 const tarn_vec_s *X, float beta, tarn_vec_s *Y);
TARNBLAS_API int tarn_blas_dsbmv(CBLAS_UPLO Uplo, size_t K, double alpha, const tarn_mat_d *A,
                                 const tarn_vec_d *X, double beta, tarn_vec_d *Y);
TARNBLAS_API int tarn_blas_sspmv(CBLAS_UPLO Uplo, float alpha, const float *Ap, const tarn_vec_s *X,
                                 float beta, tarn_vec_s *Y);
TARNBLAS_API int tarn_blas_dspmv(CBLAS_UPLO Uplo, double alpha, const double *Ap, const tarn_vec_d *X,
                                 double beta, tarn_vec_d *Y);

/* Hermitian products y := alpha*A*x + beta*y, the complex counterparts of the symmetric ones:
 * hemv (full storage, the band kernel with K = N - 1), hbmv (band) and hpmv (packed). hemv and
 * hbmv use only the real part of the diagonal, hpmv the whole complex diagonal element. */
TARNBLAS_API void tarn_blas_raw_chemv(CBLAS_UPLO Uplo, size_t N, const tarn_cplx_c *alpha, const float *A,
                                      int lda, const float *X, int incX, const tarn_cplx_c *beta, float *Y,
                                      int incY);
TARNBLAS_API void tarn_blas_raw_zhemv(CBLAS_UPLO Uplo, size_t N, const tarn_cplx_z *alpha, const double *A,
                                      int lda, const double *X, int incX, const tarn_cplx_z *beta, double *Y,
                                      int incY);
TARNBLAS_API void tarn_blas_raw_chbmv(CBLAS_UPLO Uplo, size_t N, size_t K, const tarn_cplx_c *alpha,
                                      const float *A, int lda, const float *X, int incX,
                                      const tarn_cplx_c *beta, float *Y, int incY);
TARNBLAS_API void tarn_blas_raw_zhbmv(CBLAS_UPLO Uplo, size_t N, size_t K, const tarn_cplx_z *alpha,
                                      const double *A, int lda, const double *X, int incX,
                                      const tarn_cplx_z *beta, double *Y, int incY);
TARNBLAS_API void tarn_blas_raw_chpmv(CBLAS_UPLO Uplo, size_t N, const tarn_cplx_c *alpha, const float *Ap,
                                      const float *X, int incX, const tarn_cplx_c *beta, float *Y, int incY);
TARNBLAS_API void tarn_blas_raw_zhpmv(CBLAS_UPLO Uplo, size_t N, const tarn_cplx_z *alpha, const double *Ap,
                                      const double *X, int incX, const tarn_cplx_z *beta, double *Y,
                                      int incY);
/* hemv, hbmv: A must be square (20), then X.size and Y.size must equal A.cols (19).
 * hpmv checks nothing and takes N from X.size. */
TARNBLAS_API int tarn_blas_chemv(CBLAS_UPLO Uplo, const tarn_cplx_c *alpha, const tarn_mat_c *A,
                                 const tarn_vec_c *X, const tarn_cplx_c *beta, tarn_vec_c *Y);
TARNBLAS_API int tarn_blas_zhemv(CBLAS_UPLO Uplo, const tarn_cplx_z *alpha, const tarn_mat_z *A,
                                 const tarn_vec_z *X, const tarn_cplx_z *beta, tarn_vec_z *Y);
TARNBLAS_API int tarn_blas_chbmv(CBLAS_UPLO Uplo, size_t K, const tarn_cplx_c *alpha, const tarn_mat_c *A,
                                 const tarn_vec_c *X, const tarn_cplx_c *beta, tarn_vec_c *Y);
TARNBLAS_API int tarn_blas_zhbmv(CBLAS_UPLO Uplo, size_t K, const tarn_cplx_z *alpha, const tarn_mat_z *A,
                                 const tarn_vec_z *X, const tarn_cplx_z *beta, tarn_vec_z *Y);
TARNBLAS_API int tarn_blas_chpmv(CBLAS_UPLO Uplo, const tarn_cplx_c *alpha, const float *Ap,
                                 const tarn_vec_c *X, const tarn_cplx_c *beta, tarn_vec_c *Y);
TARNBLAS_API int tarn_blas_zhpmv(CBLAS_UPLO Uplo, const tarn_cplx_z *alpha, const double *Ap,
                                 const tarn_vec_z *X, const tarn_cplx_z *beta, tarn_vec_z *Y);
/* END level-2 general and symmetric/Hermitian products */

/* BEGIN level-2 triangular products and solves (trmv tbmv tpmv trsv tbsv tpsv) */
/* x := op(A) x and the solve op(A) x = b for a triangular N x N matrix: full storage (trmv, trsv),
 * dense band with K diagonals beside the main one (tbmv, tbsv; any K, K >= N - 1 is the full
 * triangle) and packed by rows (tpmv, tpsv). op(A) is A for CblasNoTrans, A^H for complex data
 * with CblasConjTrans, and A^T for every other value. Uplo other than CblasUpper is lower; Diag
 * other than CblasNonUnit is a unit diagonal, never read. The view-level band and full functions
 * check that A is square and A.cols == X.size; the packed ones take N from X.size and check nothing. */
TARNBLAS_API void tarn_blas_raw_strmv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t N,
                                      const float *A, int lda, float *X, int incX);
TARNBLAS_API void tarn_blas_raw_stbmv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t N,
                                      size_t K, const float *A, int lda, float *X, int incX);
TARNBLAS_API void tarn_blas_raw_stpmv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t N,
                                      const float *Ap, float *X, int incX);
TARNBLAS_API void tarn_blas_raw_strsv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t N,
                                      const float *A, int lda, float *X, int incX);
TARNBLAS_API void tarn_blas_raw_stbsv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t N,
                                      size_t K, const float *A, int lda, float *X, int incX);
TARNBLAS_API void tarn_blas_raw_stpsv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t N,
                                      const float *Ap, float *X, int incX);
TARNBLAS_API int tarn_blas_strmv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag,
                                 const tarn_mat_s *A, tarn_vec_s *X);
TARNBLAS_API int tarn_blas_stbmv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t K,
                                 const tarn_mat_s *A, tarn_vec_s *X);
TARNBLAS_API int tarn_blas_stpmv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, const float *Ap,
                                 tarn_vec_s *X);
TARNBLAS_API int tarn_blas_strsv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag,
                                 const tarn_mat_s *A, tarn_vec_s *X);
TARNBLAS_API int tarn_blas_stbsv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t K,
                                 const tarn_mat_s *A, tarn_vec_s *X);
TARNBLAS_API int tarn_blas_stpsv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, const float *Ap,
                                 tarn_vec_s *X);
TARNBLAS_API void tarn_blas_raw_dtrmv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t N,
                                      const double *A, int lda, double *X, int incX);
TARNBLAS_API void tarn_blas_raw_dtbmv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t N,
                                      size_t K, const double *A, int lda, double *X, int incX);
TARNBLAS_API void tarn_blas_raw_dtpmv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t N,
                                      const double *Ap, double *X, int incX);
TARNBLAS_API void tarn_blas_raw_dtrsv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t N,
                                      const double *A, int lda, double *X, int incX);
TARNBLAS_API void tarn_blas_raw_dtbsv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t N,
                                      size_t K, const double *A, int lda, double *X, int incX);
TARNBLAS_API void tarn_blas_raw_dtpsv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t N,
                                      const double *Ap, double *X, int incX);
TARNBLAS_API int tarn_blas_dtrmv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag,
                                 const tarn_mat_d *A, tarn_vec_d *X);
TARNBLAS_API int tarn_blas_dtbmv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t K,
                                 const tarn_mat_d *A, tarn_vec_d *X);
TARNBLAS_API int tarn_blas_dtpmv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, const double *Ap,
                                 tarn_vec_d *X);
TARNBLAS_API int tarn_blas_dtrsv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag,
                                 const tarn_mat_d *A, tarn_vec_d *X);
TARNBLAS_API int tarn_blas_dtbsv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t K,
                                 const tarn_mat_d *A, tarn_vec_d *X);
TARNBLAS_API int tarn_blas_dtpsv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, const double *Ap,
                                 tarn_vec_d *X);
TARNBLAS_API void tarn_blas_raw_ctrmv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t N,
                                      const float *A, int lda, float *X, int incX);
TARNBLAS_API void tarn_blas_raw_ctbmv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t N,
                                      size_t K, const float *A, int lda, float *X, int incX);
TARNBLAS_API void tarn_blas_raw_ctpmv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t N,
                                      const float *Ap, float *X, int incX);
TARNBLAS_API void tarn_blas_raw_ctrsv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t N,
                                      const float *A, int lda, float *X, int incX);
TARNBLAS_API void tarn_blas_raw_ctbsv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t N,
                                      size_t K, const float *A, int lda, float *X, int incX);
TARNBLAS_API void tarn_blas_raw_ctpsv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t N,
                                      const float *Ap, float *X, int incX);
TARNBLAS_API int tarn_blas_ctrmv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag,
                                 const tarn_mat_c *A, tarn_vec_c *X);
TARNBLAS_API int tarn_blas_ctbmv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t K,
                                 const tarn_mat_c *A, tarn_vec_c *X);
TARNBLAS_API int tarn_blas_ctpmv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, const float *Ap,
                                 tarn_vec_c *X);
TARNBLAS_API int tarn_blas_ctrsv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag,
                                 const tarn_mat_c *A, tarn_vec_c *X);
TARNBLAS_API int tarn_blas_ctbsv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t K,
                                 const tarn_mat_c *A, tarn_vec_c *X);
TARNBLAS_API int tarn_blas_ctpsv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, const float *Ap,
                                 tarn_vec_c *X);
TARNBLAS_API void tarn_blas_raw_ztrmv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t N,
                                      const double *A, int lda, double *X, int incX);
TARNBLAS_API void tarn_blas_raw_ztbmv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t N,
                                      size_t K, const double *A, int lda, double *X, int incX);
TARNBLAS_API void tarn_blas_raw_ztpmv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t N,
                                      const double *Ap, double *X, int incX);
TARNBLAS_API void tarn_blas_raw_ztrsv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t N,
                                      const double *A, int lda, double *X, int incX);
TARNBLAS_API void tarn_blas_raw_ztbsv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t N,
                                      size_t K, const double *A, int lda, double *X, int incX);
TARNBLAS_API void tarn_blas_raw_ztpsv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t N,
                                      const double *Ap, double *X, int incX);
TARNBLAS_API int tarn_blas_ztrmv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag,
                                 const tarn_mat_z *A, tarn_vec_z *X);
TARNBLAS_API int tarn_blas_ztbmv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t K,
                                 const tarn_mat_z *A, tarn_vec_z *X);
TARNBLAS_API int tarn_blas_ztpmv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, const double *Ap,
                                 tarn_vec_z *X);
TARNBLAS_API int tarn_blas_ztrsv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag,
                                 const tarn_mat_z *A, tarn_vec_z *X);
TARNBLAS_API int tarn_blas_ztbsv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, size_t K,
                                 const tarn_mat_z *A, tarn_vec_z *X);
TARNBLAS_API int tarn_blas_ztpsv(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, const double *Ap,
                                 tarn_vec_z *X);
/* END level-2 triangular products and solves */

/* BEGIN level-2 rank-1 and rank-2 updates (ger geru gerc syr spr her hpr syr2 spr2 her2 hpr2) */

/* General rank-1 updates, A (M x N) := alpha*x*y^T + A (geru) or alpha*x*y^H + A (gerc), row by
 * row with the row factor alpha*x_i formed first. No quick return: alpha = 0 still rewrites A. */
TARNBLAS_API void tarn_blas_raw_sger(size_t M, size_t N, float alpha, const float *X, int incX,
                                     const float *Y, int incY, float *A, int lda);
TARNBLAS_API void tarn_blas_raw_dger(size_t M, size_t N, double alpha, const double *X, int incX,
                                     const double *Y, int incY, double *A, int lda);
TARNBLAS_API void tarn_blas_raw_cgeru(size_t M, size_t N, const tarn_cplx_c *alpha, const float *X, int incX,
                                      const float *Y, int incY, float *A, int lda);
TARNBLAS_API void tarn_blas_raw_zgeru(size_t M, size_t N, const tarn_cplx_z *alpha, const double *X, int incX,
                                      const double *Y, int incY, double *A, int lda);
TARNBLAS_API void tarn_blas_raw_cgerc(size_t M, size_t N, const tarn_cplx_c *alpha, const float *X, int incX,
                                      const float *Y, int incY, float *A, int lda);
TARNBLAS_API void tarn_blas_raw_zgerc(size_t M, size_t N, const tarn_cplx_z *alpha, const double *X, int incX,
                                      const double *Y, int incY, double *A, int lda);

/* X.size must equal A.rows and Y.size A.cols ("invalid length", 19). */
TARNBLAS_API int tarn_blas_sger(float alpha, const tarn_vec_s *X, const tarn_vec_s *Y, tarn_mat_s *A);
TARNBLAS_API int tarn_blas_dger(double alpha, const tarn_vec_d *X, const tarn_vec_d *Y, tarn_mat_d *A);
TARNBLAS_API int tarn_blas_cgeru(const tarn_cplx_c *alpha, const tarn_vec_c *X, const tarn_vec_c *Y,
                                 tarn_mat_c *A);
TARNBLAS_API int tarn_blas_zgeru(const tarn_cplx_z *alpha, const tarn_vec_z *X, const tarn_vec_z *Y,
                                 tarn_mat_z *A);
TARNBLAS_API int tarn_blas_cgerc(const tarn_cplx_c *alpha, const tarn_vec_c *X, const tarn_vec_c *Y,
                                 tarn_mat_c *A);
TARNBLAS_API int tarn_blas_zgerc(const tarn_cplx_z *alpha, const tarn_vec_z *X, const tarn_vec_z *Y,
                                 tarn_mat_z *A);

/* Symmetric and Hermitian rank-1 updates of one triangle (Uplo = CblasUpper: j >= i, any other
 * value: j <= i), A := alpha*x*x^T + A (syr, spr) or alpha*x*x^H + A (her, hpr, alpha real), in
 * full storage or as a packed triangle (rows packed one after another). The other triangle is
 * never touched; the Hermitian diagonal is updated by the same formulas as any element, so an
 * imaginary part there is kept. No quick return. */
TARNBLAS_API void tarn_blas_raw_ssyr(CBLAS_UPLO Uplo, size_t N, float alpha, const float *X, int incX,
                                     float *A, int lda);
TARNBLAS_API void tarn_blas_raw_dsyr(CBLAS_UPLO Uplo, size_t N, double alpha, const double *X, int incX,
                                     double *A, int lda);
TARNBLAS_API void tarn_blas_raw_sspr(CBLAS_UPLO Uplo, size_t N, float alpha, const float *X, int incX,
                                     float *Ap);
TARNBLAS_API void tarn_blas_raw_dspr(CBLAS_UPLO Uplo, size_t N, double alpha, const double *X, int incX,
                                     double *Ap);
TARNBLAS_API void tarn_blas_raw_cher(CBLAS_UPLO Uplo, size_t N, float alpha, const float *X, int incX,
                                     float *A, int lda);
TARNBLAS_API void tarn_blas_raw_zher(CBLAS_UPLO Uplo, size_t N, double alpha, const double *X, int incX,
                                     double *A, int lda);
TARNBLAS_API void tarn_blas_raw_chpr(CBLAS_UPLO Uplo, size_t N, float alpha, const float *X, int incX,
                                     float *Ap);
TARNBLAS_API void tarn_blas_raw_zhpr(CBLAS_UPLO Uplo, size_t N, double alpha, const double *X, int incX,
                                     double *Ap);

/* Full storage: A square (20), then X.size = N (19). Packed: N = X.size, no check. */
TARNBLAS_API int tarn_blas_ssyr(CBLAS_UPLO Uplo, float alpha, const tarn_vec_s *X, tarn_mat_s *A);
TARNBLAS_API int tarn_blas_dsyr(CBLAS_UPLO Uplo, double alpha, const tarn_vec_d *X, tarn_mat_d *A);
TARNBLAS_API int tarn_blas_sspr(CBLAS_UPLO Uplo, float alpha, const tarn_vec_s *X, float *Ap);
TARNBLAS_API int tarn_blas_dspr(CBLAS_UPLO Uplo, double alpha, const tarn_vec_d *X, double *Ap);
TARNBLAS_API int tarn_blas_cher(CBLAS_UPLO Uplo, float alpha, const tarn_vec_c *X, tarn_mat_c *A);
TARNBLAS_API int tarn_blas_zher(CBLAS_UPLO Uplo, double alpha, const tarn_vec_z *X, tarn_mat_z *A);
TARNBLAS_API int tarn_blas_chpr(CBLAS_UPLO Uplo, float alpha, const tarn_vec_c *X, float *Ap);
TARNBLAS_API int tarn_blas_zhpr(CBLAS_UPLO Uplo, double alpha, const tarn_vec_z *X, double *Ap);

/* Symmetric and Hermitian rank-2 updates of one triangle: A := alpha*x*y^T + alpha*y*x^T + A
 * (syr2, spr2) or alpha*x*y^H + conj(alpha)*y*x^H + A (her2, hpr2, alpha complex). The full-storage
 * kernels use row factors, the packed ones form the products per element, so the two may differ
 * in the last bits. No quick return. */
TARNBLAS_API void tarn_blas_raw_ssyr2(CBLAS_UPLO Uplo, size_t N, float alpha, const float *X, int incX,
                                      const float *Y, int incY, float *A, int lda);
TARNBLAS_API void tarn_blas_raw_dsyr2(CBLAS_UPLO Uplo, size_t N, double alpha, const double *X, int incX,
                                      const double *Y, int incY, double *A, int lda);
TARNBLAS_API void tarn_blas_raw_sspr2(CBLAS_UPLO Uplo, size_t N, float alpha, const float *X, int incX,
                                      const float *Y, int incY, float *Ap);
TARNBLAS_API void tarn_blas_raw_dspr2(CBLAS_UPLO Uplo, size_t N, double alpha, const double *X, int incX,
                                      const double *Y, int incY, double *Ap);
TARNBLAS_API void tarn_blas_raw_cher2(CBLAS_UPLO Uplo, size_t N, const tarn_cplx_c *alpha, const float *X,
                                      int incX, const float *Y, int incY, float *A, int lda);
TARNBLAS_API void tarn_blas_raw_zher2(CBLAS_UPLO Uplo, size_t N, const tarn_cplx_z *alpha, const double *X,
                                      int incX, const double *Y, int incY, double *A, int lda);
TARNBLAS_API void tarn_blas_raw_chpr2(CBLAS_UPLO Uplo, size_t N, const tarn_cplx_c *alpha, const float *X,
                                      int incX, const float *Y, int incY, float *Ap);
TARNBLAS_API void tarn_blas_raw_zhpr2(CBLAS_UPLO Uplo, size_t N, const tarn_cplx_z *alpha, const double *X,
                                      int incX, const double *Y, int incY, double *Ap);

/* Full storage: A square (20), then X.size = N (19), then Y.size = N (19). Packed: N = X.size
 * and Y.size must equal it (19). */
TARNBLAS_API int tarn_blas_ssyr2(CBLAS_UPLO Uplo, float alpha, const tarn_vec_s *X, const tarn_vec_s *Y,
                                 tarn_mat_s *A);
TARNBLAS_API int tarn_blas_dsyr2(CBLAS_UPLO Uplo, double alpha, const tarn_vec_d *X, const tarn_vec_d *Y,
                                 tarn_mat_d *A);
TARNBLAS_API int tarn_blas_sspr2(CBLAS_UPLO Uplo, float alpha, const tarn_vec_s *X, const tarn_vec_s *Y,
                                 float *Ap);
TARNBLAS_API int tarn_blas_dspr2(CBLAS_UPLO Uplo, double alpha, const tarn_vec_d *X, const tarn_vec_d *Y,
                                 double *Ap);
TARNBLAS_API int tarn_blas_cher2(CBLAS_UPLO Uplo, const tarn_cplx_c *alpha, const tarn_vec_c *X,
                                 const tarn_vec_c *Y, tarn_mat_c *A);
TARNBLAS_API int tarn_blas_zher2(CBLAS_UPLO Uplo, const tarn_cplx_z *alpha, const tarn_vec_z *X,
                                 const tarn_vec_z *Y, tarn_mat_z *A);
TARNBLAS_API int tarn_blas_chpr2(CBLAS_UPLO Uplo, const tarn_cplx_c *alpha, const tarn_vec_c *X,
                                 const tarn_vec_c *Y, float *Ap);
TARNBLAS_API int tarn_blas_zhpr2(CBLAS_UPLO Uplo, const tarn_cplx_z *alpha, const tarn_vec_z *X,
                                 const tarn_vec_z *Y, double *Ap);
/* END level-2 rank-1 and rank-2 updates */

/* ===================================================================================== */
/* Level 3                                                                                */
/* ===================================================================================== */

/* BEGIN level-3 gemm */
/* C := alpha*op(A)*op(B) + beta*C, C M x N, op(A) M x K, op(B) K x N. op(X) is X for
 * CblasNoTrans, X^T for any other value, and for complex data conj(X)^T for CblasConjTrans. */
TARNBLAS_API void tarn_blas_raw_sgemm(CBLAS_TRANSPOSE TransA, CBLAS_TRANSPOSE TransB, size_t M, size_t N,
                                      size_t K, float alpha, const float *A, int lda, const float *B, int ldb,
                                      float beta, float *C, int ldc);
TARNBLAS_API void tarn_blas_raw_dgemm(CBLAS_TRANSPOSE TransA, CBLAS_TRANSPOSE TransB, size_t M, size_t N,
                                      size_t K, double alpha, const double *A, int lda, const double *B,
                                      int ldb, double beta, double *C, int ldc);
TARNBLAS_API void tarn_blas_raw_cgemm(CBLAS_TRANSPOSE TransA, CBLAS_TRANSPOSE TransB, size_t M, size_t N,
                                      size_t K, const tarn_cplx_c *alpha, const float *A, int lda,
                                      const float *B, int ldb, const tarn_cplx_c *beta, float *C, int ldc);
TARNBLAS_API void tarn_blas_raw_zgemm(CBLAS_TRANSPOSE TransA, CBLAS_TRANSPOSE TransB, size_t M, size_t N,
                                      size_t K, const tarn_cplx_z *alpha, const double *A, int lda,
                                      const double *B, int ldb, const tarn_cplx_z *beta, double *C, int ldc);
/* The view-level gemm takes K from the caller and checks it with the shapes the product uses:
 * op(B).rows == op(A).cols, C.rows == op(A).rows, C.cols == op(B).cols, K == op(A).cols. */
TARNBLAS_API int tarn_blas_sgemm(CBLAS_TRANSPOSE TransA, CBLAS_TRANSPOSE TransB, size_t K, float alpha,
                                 const tarn_mat_s *A, const tarn_mat_s *B, float beta, tarn_mat_s *C);
TARNBLAS_API int tarn_blas_dgemm(CBLAS_TRANSPOSE TransA, CBLAS_TRANSPOSE TransB, size_t K, double alpha,
                                 const tarn_mat_d *A, const tarn_mat_d *B, double beta, tarn_mat_d *C);
TARNBLAS_API int tarn_blas_cgemm(CBLAS_TRANSPOSE TransA, CBLAS_TRANSPOSE TransB, size_t K,
                                 const tarn_cplx_c *alpha, const tarn_mat_c *A, const tarn_mat_c *B,
                                 const tarn_cplx_c *beta, tarn_mat_c *C);
TARNBLAS_API int tarn_blas_zgemm(CBLAS_TRANSPOSE TransA, CBLAS_TRANSPOSE TransB, size_t K,
                                 const tarn_cplx_z *alpha, const tarn_mat_z *A, const tarn_mat_z *B,
                                 const tarn_cplx_z *beta, tarn_mat_z *C);
/* END level-3 gemm */

/* BEGIN level-3 symm hemm syrk herk syr2k her2k trmm trsm */
/* Symmetric and Hermitian products, C (M x N) := alpha*A*B + beta*C for Side = CblasLeft
 * (A is M x M), alpha*B*A + beta*C for any other Side (A is N x N); only the Uplo triangle of
 * A is read, and hemm reads only the real part of A's diagonal. Nothing is touched when
 * M = 0, N = 0, or alpha = 0 and beta = 1; alpha = 0 leaves only the scaling by beta, which
 * multiplies (beta = 0 keeps NaN). */
TARNBLAS_API void tarn_blas_raw_ssymm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, size_t M, size_t N, float alpha,
                                      const float *A, int lda, const float *B, int ldb, float beta, float *C,
                                      int ldc);
TARNBLAS_API void tarn_blas_raw_dsymm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, size_t M, size_t N, double alpha,
                                      const double *A, int lda, const double *B, int ldb, double beta,
                                      double *C, int ldc);
TARNBLAS_API void tarn_blas_raw_csymm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, size_t M, size_t N,
                                      const tarn_cplx_c *alpha, const float *A, int lda, const float *B,
                                      int ldb, const tarn_cplx_c *beta, float *C, int ldc);
TARNBLAS_API void tarn_blas_raw_zsymm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, size_t M, size_t N,
                                      const tarn_cplx_z *alpha, const double *A, int lda, const double *B,
                                      int ldb, const tarn_cplx_z *beta, double *C, int ldc);
TARNBLAS_API void tarn_blas_raw_chemm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, size_t M, size_t N,
                                      const tarn_cplx_c *alpha, const float *A, int lda, const float *B,
                                      int ldb, const tarn_cplx_c *beta, float *C, int ldc);
TARNBLAS_API void tarn_blas_raw_zhemm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, size_t M, size_t N,
                                      const tarn_cplx_z *alpha, const double *A, int lda, const double *B,
                                      int ldb, const tarn_cplx_z *beta, double *C, int ldc);

/* Symmetric rank-k update of the Uplo triangle of C (N x N): C := alpha*A*A^T + beta*C for
 * Trans = CblasNoTrans (A is N x K), alpha*A^T*A + beta*C for any other value (A is K x N;
 * nothing is conjugated). Hermitian rank-k update (real alpha, beta): A*A^H for NoTrans, A^H*A
 * otherwise, and the diagonal of C is left with a zero imaginary part. Only the Uplo triangle
 * of C is read or written. Nothing is touched when N = 0, or when alpha = 0 or K = 0 and
 * beta = 1; alpha = 0 or K = 0 leaves only the scaling by beta (which multiplies). */
TARNBLAS_API void tarn_blas_raw_ssyrk(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, size_t N, size_t K, float alpha,
                                      const float *A, int lda, float beta, float *C, int ldc);
TARNBLAS_API void tarn_blas_raw_dsyrk(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, size_t N, size_t K,
                                      double alpha, const double *A, int lda, double beta, double *C,
                                      int ldc);
TARNBLAS_API void tarn_blas_raw_csyrk(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, size_t N, size_t K,
                                      const tarn_cplx_c *alpha, const float *A, int lda,
                                      const tarn_cplx_c *beta, float *C, int ldc);
TARNBLAS_API void tarn_blas_raw_zsyrk(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, size_t N, size_t K,
                                      const tarn_cplx_z *alpha, const double *A, int lda,
                                      const tarn_cplx_z *beta, double *C, int ldc);
TARNBLAS_API void tarn_blas_raw_cherk(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, size_t N, size_t K, float alpha,
                                      const float *A, int lda, float beta, float *C, int ldc);
TARNBLAS_API void tarn_blas_raw_zherk(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, size_t N, size_t K,
                                      double alpha, const double *A, int lda, double beta, double *C,
                                      int ldc);

/* Symmetric rank-2k update of the Uplo triangle of C: C := alpha*A*B^T + alpha*B*A^T + beta*C
 * for Trans = CblasNoTrans (A, B N x K), alpha*A^T*B + alpha*B^T*A + beta*C otherwise (A, B
 * K x N). Hermitian: alpha*A*B^H + conj(alpha)*B*A^H (or A^H*B and B^H*A), real beta, zero
 * imaginary part on C's diagonal. Quick returns and scaling as for the rank-k update. */
TARNBLAS_API void tarn_blas_raw_ssyr2k(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, size_t N, size_t K,
                                       float alpha, const float *A, int lda, const float *B, int ldb,
                                       float beta, float *C, int ldc);
TARNBLAS_API void tarn_blas_raw_dsyr2k(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, size_t N, size_t K,
                                       double alpha, const double *A, int lda, const double *B, int ldb,
                                       double beta, double *C, int ldc);
TARNBLAS_API void tarn_blas_raw_csyr2k(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, size_t N, size_t K,
                                       const tarn_cplx_c *alpha, const float *A, int lda, const float *B,
                                       int ldb, const tarn_cplx_c *beta, float *C, int ldc);
TARNBLAS_API void tarn_blas_raw_zsyr2k(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, size_t N, size_t K,
                                       const tarn_cplx_z *alpha, const double *A, int lda, const double *B,
                                       int ldb, const tarn_cplx_z *beta, double *C, int ldc);
TARNBLAS_API void tarn_blas_raw_cher2k(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, size_t N, size_t K,
                                       const tarn_cplx_c *alpha, const float *A, int lda, const float *B,
                                       int ldb, float beta, float *C, int ldc);
TARNBLAS_API void tarn_blas_raw_zher2k(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, size_t N, size_t K,
                                       const tarn_cplx_z *alpha, const double *A, int lda, const double *B,
                                       int ldb, double beta, double *C, int ldc);

/* Triangular product and solve on B (M x N): trmm B := alpha*op(A)*B (Side = CblasLeft, A is
 * M x M) or alpha*B*op(A) (any other Side, A is N x N); trsm solves op(A)*X = alpha*B or
 * X*op(A) = alpha*B and overwrites B with X. op(A) is A for TransA = CblasNoTrans, A^H for
 * CblasConjTrans with complex data, A^T otherwise. Only the Uplo triangle of A is read, and not
 * its diagonal for Diag other than CblasNonUnit (unit diagonal). Nothing is touched when M = 0
 * or N = 0; alpha = 0 gives B := 0*B (multiplied, so NaN stays NaN) without reading A. */
TARNBLAS_API void tarn_blas_raw_strmm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA,
                                      CBLAS_DIAG Diag, size_t M, size_t N, float alpha, const float *A,
                                      int lda, float *B, int ldb);
TARNBLAS_API void tarn_blas_raw_dtrmm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA,
                                      CBLAS_DIAG Diag, size_t M, size_t N, double alpha, const double *A,
                                      int lda, double *B, int ldb);
TARNBLAS_API void tarn_blas_raw_ctrmm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA,
                                      CBLAS_DIAG Diag, size_t M, size_t N, const tarn_cplx_c *alpha,
                                      const float *A, int lda, float *B, int ldb);
TARNBLAS_API void tarn_blas_raw_ztrmm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA,
                                      CBLAS_DIAG Diag, size_t M, size_t N, const tarn_cplx_z *alpha,
                                      const double *A, int lda, double *B, int ldb);
TARNBLAS_API void tarn_blas_raw_strsm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA,
                                      CBLAS_DIAG Diag, size_t M, size_t N, float alpha, const float *A,
                                      int lda, float *B, int ldb);
TARNBLAS_API void tarn_blas_raw_dtrsm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA,
                                      CBLAS_DIAG Diag, size_t M, size_t N, double alpha, const double *A,
                                      int lda, double *B, int ldb);
TARNBLAS_API void tarn_blas_raw_ctrsm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA,
                                      CBLAS_DIAG Diag, size_t M, size_t N, const tarn_cplx_c *alpha,
                                      const float *A, int lda, float *B, int ldb);
TARNBLAS_API void tarn_blas_raw_ztrsm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA,
                                      CBLAS_DIAG Diag, size_t M, size_t N, const tarn_cplx_z *alpha,
                                      const double *A, int lda, double *B, int ldb);

/* View-level functions: the raw argument order with a view in place of each array and
 * leading dimension, the sizes taken from the views. The square operand is checked first
 * ("matrix must be square", 20); then, each on its own line ("invalid length", 19):
 * symm/hemm: Side CblasLeft B.rows = A.cols, C.rows = A.rows, C.cols = B.cols; any other Side
 * B.cols = A.rows, C.rows = B.rows, C.cols = A.cols.
 * syrk/herk (C square): Trans CblasNoTrans A.rows = C.rows, otherwise A.cols = C.rows; K is
 * A.cols (NoTrans) or A.rows.
 * syr2k/her2k (C square): NoTrans A.rows = C.rows, B.rows = C.rows, B.cols = A.cols; otherwise
 * A.cols = C.rows, B.cols = C.rows, B.rows = A.rows.
 * trmm/trsm (A square): Side CblasLeft A.rows = B.rows, any other Side A.rows = B.cols. */
TARNBLAS_API int tarn_blas_ssymm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, float alpha, const tarn_mat_s *A,
                                 const tarn_mat_s *B, float beta, tarn_mat_s *C);
TARNBLAS_API int tarn_blas_dsymm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, double alpha, const tarn_mat_d *A,
                                 const tarn_mat_d *B, double beta, tarn_mat_d *C);
TARNBLAS_API int tarn_blas_csymm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, const tarn_cplx_c *alpha,
                                 const tarn_mat_c *A, const tarn_mat_c *B, const tarn_cplx_c *beta,
                                 tarn_mat_c *C);
TARNBLAS_API int tarn_blas_zsymm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, const tarn_cplx_z *alpha,
                                 const tarn_mat_z *A, const tarn_mat_z *B, const tarn_cplx_z *beta,
                                 tarn_mat_z *C);
TARNBLAS_API int tarn_blas_chemm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, const tarn_cplx_c *alpha,
                                 const tarn_mat_c *A, const tarn_mat_c *B, const tarn_cplx_c *beta,
                                 tarn_mat_c *C);
TARNBLAS_API int tarn_blas_zhemm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, const tarn_cplx_z *alpha,
                                 const tarn_mat_z *A, const tarn_mat_z *B, const tarn_cplx_z *beta,
                                 tarn_mat_z *C);
TARNBLAS_API int tarn_blas_ssyrk(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, float alpha, const tarn_mat_s *A,
                                 float beta, tarn_mat_s *C);
TARNBLAS_API int tarn_blas_dsyrk(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, double alpha, const tarn_mat_d *A,
                                 double beta, tarn_mat_d *C);
TARNBLAS_API int tarn_blas_csyrk(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, const tarn_cplx_c *alpha,
                                 const tarn_mat_c *A, const tarn_cplx_c *beta, tarn_mat_c *C);
TARNBLAS_API int tarn_blas_zsyrk(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, const tarn_cplx_z *alpha,
                                 const tarn_mat_z *A, const tarn_cplx_z *beta, tarn_mat_z *C);
TARNBLAS_API int tarn_blas_cherk(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, float alpha, const tarn_mat_c *A,
                                 float beta, tarn_mat_c *C);
TARNBLAS_API int tarn_blas_zherk(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, double alpha, const tarn_mat_z *A,
                                 double beta, tarn_mat_z *C);
TARNBLAS_API int tarn_blas_ssyr2k(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, float alpha, const tarn_mat_s *A,
                                  const tarn_mat_s *B, float beta, tarn_mat_s *C);
TARNBLAS_API int tarn_blas_dsyr2k(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, double alpha, const tarn_mat_d *A,
                                  const tarn_mat_d *B, double beta, tarn_mat_d *C);
TARNBLAS_API int tarn_blas_csyr2k(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, const tarn_cplx_c *alpha,
                                  const tarn_mat_c *A, const tarn_mat_c *B, const tarn_cplx_c *beta,
                                  tarn_mat_c *C);
TARNBLAS_API int tarn_blas_zsyr2k(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, const tarn_cplx_z *alpha,
                                  const tarn_mat_z *A, const tarn_mat_z *B, const tarn_cplx_z *beta,
                                  tarn_mat_z *C);
TARNBLAS_API int tarn_blas_cher2k(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, const tarn_cplx_c *alpha,
                                  const tarn_mat_c *A, const tarn_mat_c *B, float beta, tarn_mat_c *C);
TARNBLAS_API int tarn_blas_zher2k(CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, const tarn_cplx_z *alpha,
                                  const tarn_mat_z *A, const tarn_mat_z *B, double beta, tarn_mat_z *C);
TARNBLAS_API int tarn_blas_strmm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag,
                                 float alpha, const tarn_mat_s *A, tarn_mat_s *B);
TARNBLAS_API int tarn_blas_dtrmm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag,
                                 double alpha, const tarn_mat_d *A, tarn_mat_d *B);
TARNBLAS_API int tarn_blas_ctrmm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag,
                                 const tarn_cplx_c *alpha, const tarn_mat_c *A, tarn_mat_c *B);
TARNBLAS_API int tarn_blas_ztrmm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag,
                                 const tarn_cplx_z *alpha, const tarn_mat_z *A, tarn_mat_z *B);
TARNBLAS_API int tarn_blas_strsm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag,
                                 float alpha, const tarn_mat_s *A, tarn_mat_s *B);
TARNBLAS_API int tarn_blas_dtrsm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag,
                                 double alpha, const tarn_mat_d *A, tarn_mat_d *B);
TARNBLAS_API int tarn_blas_ctrsm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag,
                                 const tarn_cplx_c *alpha, const tarn_mat_c *A, tarn_mat_c *B);
TARNBLAS_API int tarn_blas_ztrsm(CBLAS_SIDE Side, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag,
                                 const tarn_cplx_z *alpha, const tarn_mat_z *A, tarn_mat_z *B);
/* END level-3 symm hemm syrk herk syr2k her2k trmm trsm */

#ifdef __cplusplus
}
#endif

#endif /* TARNBLAS_H */
