/* cblas.h: the standard C interface to the BLAS (CBLAS) as tarnblas's libblas.so.3 and
 * libblas64.so.3 export it: the standard's names, enumeration values and argument lists.
 * Matrices are column-major or row-major as the layout argument says; vectors follow the
 * standard's increment rule (a negative increment walks from the highest address down, the
 * pointer naming the lowest). Usable from C and C++, and together with tarnblas.h in either
 * order. Define TARNBLAS_ILP64 before including it to get the 64-bit integers of
 * libblas64.so.3 (whose names ending in 64_ take the same arguments). */
#ifndef CBLAS_H
#define CBLAS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef CBLAS_INT
#ifdef TARNBLAS_ILP64
/* A CBLAS_INT defined before the include wins over both choices here, so it has to match the
   integer width of the library being linked; a mismatch compiles and then passes wrong arguments. */
#define CBLAS_INT int64_t
#else
/* A single dimension, stride or increment is therefore limited to 2147483647. */
#define CBLAS_INT int32_t
#endif
#endif
/* Unsigned, so an index result has no -1 with which to report an empty vector; test N before using
   it. */
#define CBLAS_INDEX size_t

/* The numbers are part of the binary interface and must not change. With lda = 4, element (1,2)
   counted from zero is A[1*4+2] = A[6] in row-major order and A[1+2*4] = A[9] in column-major
   order. */
typedef enum CBLAS_LAYOUT { CblasRowMajor = 101, CblasColMajor = 102 } CBLAS_LAYOUT;
/* Being a macro it also turns "enum CBLAS_ORDER" into "enum CBLAS_LAYOUT", which still compiles
   because the tag and the typedef share one name. */
#define CBLAS_ORDER CBLAS_LAYOUT /* the older name of the same type */
#ifndef TARNBLAS_H               /* tarnblas.h, included first, has defined these four with the same values */
/* For the real routines CblasConjTrans means the same as CblasTrans; the two differ only for
   complex matrices. */
typedef enum CBLAS_TRANSPOSE { CblasNoTrans = 111, CblasTrans = 112, CblasConjTrans = 113 } CBLAS_TRANSPOSE;
/* Names the triangle of the matrix as the caller sees it in the chosen layout. The opposite
   triangle is not referenced and may hold other data. */
typedef enum CBLAS_UPLO { CblasUpper = 121, CblasLower = 122 } CBLAS_UPLO;
/* With CblasUnit the diagonal is taken to be all ones and the stored diagonal is not read, so a
   unit triangle can share its array with another factor, as in an LU factorization. */
typedef enum CBLAS_DIAG { CblasNonUnit = 131, CblasUnit = 132 } CBLAS_DIAG;
/* Says on which side of B the special matrix A stands, and so its order: M for CblasLeft (A*B), N
   for CblasRight (B*A). */
typedef enum CBLAS_SIDE { CblasLeft = 141, CblasRight = 142 } CBLAS_SIDE;
#endif

/* Complex scalars and arrays are passed as void pointers to (real, imaginary) pairs of float
 * (c) or double (z). */

/* ---- Level 1 ---- */
float cblas_sdsdot(CBLAS_INT N, float alpha, const float *X, CBLAS_INT incX, const float *Y, CBLAS_INT incY);
/* The products of the float inputs are summed in double and returned in double; sdsdot computes
   the same kind of sum, adds alpha and rounds to float only at the end. */
double cblas_dsdot(CBLAS_INT N, const float *X, CBLAS_INT incX, const float *Y, CBLAS_INT incY);
/* An increment counts elements, not bytes. With N = 3 and incX = -2 the elements are taken in the
   order X[4], X[2], X[0], so the array needs 1 + (N-1)*|incX| = 5 entries. N <= 0 gives 0. */
float cblas_sdot(CBLAS_INT N, const float *X, CBLAS_INT incX, const float *Y, CBLAS_INT incY);
double cblas_ddot(CBLAS_INT N, const double *X, CBLAS_INT incX, const double *Y, CBLAS_INT incY);
/* The complex result is stored through the last argument instead of being returned. Nothing is
   conjugated here: for the single element 1+2i with itself the result is -3+4i. */
void cblas_cdotu_sub(CBLAS_INT N, const void *X, CBLAS_INT incX, const void *Y, CBLAS_INT incY, void *dotu);
/* Conjugates X, the first vector, so exchanging X and Y conjugates the result. For 1+2i with
   itself it gives 5. */
void cblas_cdotc_sub(CBLAS_INT N, const void *X, CBLAS_INT incX, const void *Y, CBLAS_INT incY, void *dotc);
void cblas_zdotu_sub(CBLAS_INT N, const void *X, CBLAS_INT incX, const void *Y, CBLAS_INT incY, void *dotu);
void cblas_zdotc_sub(CBLAS_INT N, const void *X, CBLAS_INT incX, const void *Y, CBLAS_INT incY, void *dotc);
/* The Euclidean norm, the square root of the sum of squares: (3, -4) gives 5, where sasum gives 7. */
float cblas_snrm2(CBLAS_INT N, const float *X, CBLAS_INT incX);
float cblas_sasum(CBLAS_INT N, const float *X, CBLAS_INT incX);
/* The first letter is the type of the result and the second that of the vector: complex float in,
   real float out. N and incX count complex elements, not floats. */
float cblas_scnrm2(CBLAS_INT N, const void *X, CBLAS_INT incX);
/* Adds |real| + |imaginary| over the elements, not their moduli: the single element 3+4i
   contributes 7, while scnrm2 gives 5 for it. */
float cblas_scasum(CBLAS_INT N, const void *X, CBLAS_INT incX);
double cblas_dnrm2(CBLAS_INT N, const double *X, CBLAS_INT incX);
double cblas_dasum(CBLAS_INT N, const double *X, CBLAS_INT incX);
double cblas_dznrm2(CBLAS_INT N, const void *X, CBLAS_INT incX);
double cblas_dzasum(CBLAS_INT N, const void *X, CBLAS_INT incX);
/* The index counts from zero, unlike the Fortran ISAMAX, which counts from one, and the first of
   equal maxima wins: (1, -7, 7) gives 1. It is a position in the vector, so for a positive incX
   the element itself is X[index*incX]. */
CBLAS_INDEX cblas_isamax(CBLAS_INT N, const float *X, CBLAS_INT incX);
CBLAS_INDEX cblas_idamax(CBLAS_INT N, const double *X, CBLAS_INT incX);
/* Elements are compared by |real| + |imaginary|, not by modulus: 3+4i (7) beats 6i (6) although
   its modulus is the smaller, 5 against 6. */
CBLAS_INDEX cblas_icamax(CBLAS_INT N, const void *X, CBLAS_INT incX);
CBLAS_INDEX cblas_izamax(CBLAS_INT N, const void *X, CBLAS_INT incX);
/* Returns |real| + |imaginary| of one number, the measure that icamax compares and scasum adds up. */
float cblas_scabs1(const void *c);
double cblas_dcabs1(const void *z);
void cblas_sswap(CBLAS_INT N, float *X, CBLAS_INT incX, float *Y, CBLAS_INT incY);
/* The source comes first and the destination second, the reverse of memcpy. */
void cblas_scopy(CBLAS_INT N, const float *X, CBLAS_INT incX, float *Y, CBLAS_INT incY);
/* Computes Y = alpha*X + Y, so Y must hold valid values on entry. */
void cblas_saxpy(CBLAS_INT N, float alpha, const float *X, CBLAS_INT incX, float *Y, CBLAS_INT incY);
void cblas_dswap(CBLAS_INT N, double *X, CBLAS_INT incX, double *Y, CBLAS_INT incY);
void cblas_dcopy(CBLAS_INT N, const double *X, CBLAS_INT incX, double *Y, CBLAS_INT incY);
void cblas_daxpy(CBLAS_INT N, double alpha, const double *X, CBLAS_INT incX, double *Y, CBLAS_INT incY);
void cblas_cswap(CBLAS_INT N, void *X, CBLAS_INT incX, void *Y, CBLAS_INT incY);
void cblas_ccopy(CBLAS_INT N, const void *X, CBLAS_INT incX, void *Y, CBLAS_INT incY);
/* A complex alpha is passed by address, as a pointer to its pair; a plain real number does not
   convert to it, so a real factor needs a pair with a zero imaginary part. */
void cblas_caxpy(CBLAS_INT N, const void *alpha, const void *X, CBLAS_INT incX, void *Y, CBLAS_INT incY);
void cblas_zswap(CBLAS_INT N, void *X, CBLAS_INT incX, void *Y, CBLAS_INT incY);
void cblas_zcopy(CBLAS_INT N, const void *X, CBLAS_INT incX, void *Y, CBLAS_INT incY);
void cblas_zaxpy(CBLAS_INT N, const void *alpha, const void *X, CBLAS_INT incX, void *Y, CBLAS_INT incY);
/* Builds the rotation that turns (a, b) into (r, 0). All four arguments are written: a becomes r,
   and b becomes a value from which c and s can be rebuilt. For a = 3, b = 4 it gives r = 5, c =
   0.6, s = 0.8 and b = 1/c, about 1.667. Save a and b first if they are needed later. */
void cblas_srotg(float *a, float *b, float *c, float *s);
void cblas_drotg(double *a, double *b, double *c, double *s);
/* In the complex form c is real and s is complex. a is overwritten with r, but b keeps its value,
   unlike in srotg. */
void cblas_crotg(void *a, void *b, float *c, void *s);
void cblas_zrotg(void *a, void *b, double *c, void *s);
/* d1, d2 and b1 are updated in place, while b2 is input only and so passed by value. P receives
   five values: a flag, then h11, h21, h12, h22, the order srotm expects. */
void cblas_srotmg(float *d1, float *d2, float *b1, float b2, float *P);
void cblas_drotmg(double *d1, double *d2, double *b1, double b2, double *P);
/* Replaces each pair (x, y) by (c*x + s*y, c*y - s*x), both from the old values. With c = 0.6 and
   s = 0.8, (3, 4) becomes (5, 0). */
void cblas_srot(CBLAS_INT N, float *X, CBLAS_INT incX, float *Y, CBLAS_INT incY, float c, float s);
void cblas_drot(CBLAS_INT N, double *X, CBLAS_INT incX, double *Y, CBLAS_INT incY, double c, double s);
/* Here both c and s are real although the vectors are complex, so a rotation from crotg fits only
   if its s has no imaginary part. */
void cblas_csrot(CBLAS_INT N, void *X, CBLAS_INT incX, void *Y, CBLAS_INT incY, float c, float s);
void cblas_zdrot(CBLAS_INT N, void *X, CBLAS_INT incX, void *Y, CBLAS_INT incY, double c, double s);
/* P[0] selects which entries of the 2 by 2 matrix are used: -1 all four; 0 only h21 and h12, with
   a diagonal of ones; 1 only h11 and h22, with h12 = 1 and h21 = -1; -2 means the identity,
   leaving X and Y unchanged. */
void cblas_srotm(CBLAS_INT N, float *X, CBLAS_INT incX, float *Y, CBLAS_INT incY, const float *P);
void cblas_drotm(CBLAS_INT N, double *X, CBLAS_INT incX, double *Y, CBLAS_INT incY, const double *P);
void cblas_sscal(CBLAS_INT N, float alpha, float *X, CBLAS_INT incX);
void cblas_dscal(CBLAS_INT N, double alpha, double *X, CBLAS_INT incX);
void cblas_cscal(CBLAS_INT N, const void *alpha, void *X, CBLAS_INT incX);
void cblas_zscal(CBLAS_INT N, const void *alpha, void *X, CBLAS_INT incX);
/* Scales a complex vector by a real factor passed by value; cscal takes a complex factor by
   address. */
void cblas_csscal(CBLAS_INT N, float alpha, void *X, CBLAS_INT incX);
void cblas_zdscal(CBLAS_INT N, double alpha, void *X, CBLAS_INT incX);

/* ---- Level 2 ---- */
void cblas_sgemv(CBLAS_LAYOUT layout, CBLAS_TRANSPOSE TransA, CBLAS_INT M, CBLAS_INT N, float alpha,
                 const float *A, CBLAS_INT lda, const float *X, CBLAS_INT incX, float beta, float *Y,
                 CBLAS_INT incY);
/* Band storage: in column-major order element (i,j) sits at row KU+i-j of column j, so lda must be
   at least KL+KU+1. With KL = 1 and KU = 2, element (3,2) is at row 3 and lda is at least 4. In
   row-major order it sits at position KL+j-i of row i. */
void cblas_sgbmv(CBLAS_LAYOUT layout, CBLAS_TRANSPOSE TransA, CBLAS_INT M, CBLAS_INT N, CBLAS_INT KL,
                 CBLAS_INT KU, float alpha, const float *A, CBLAS_INT lda, const float *X, CBLAS_INT incX,
                 float beta, float *Y, CBLAS_INT incY);
/* Computes X = op(A)*X in place, so the input vector is lost. */
void cblas_strmv(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, CBLAS_INT N,
                 const float *A, CBLAS_INT lda, float *X, CBLAS_INT incX);
/* Solves op(A)*x = b, with b in X on entry and x there on return. Singularity is not tested for; a
   caller who can meet a zero on the diagonal has to check beforehand. */
void cblas_strsv(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, CBLAS_INT N,
                 const float *A, CBLAS_INT lda, float *X, CBLAS_INT incX);
/* K counts the off-diagonals of the triangle, and lda must be at least K+1. In column-major order
   the main diagonal is row K of the array for an upper triangle and row 0 for a lower one. */
void cblas_stbmv(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, CBLAS_INT N,
                 CBLAS_INT K, const float *A, CBLAS_INT lda, float *X, CBLAS_INT incX);
void cblas_stbsv(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, CBLAS_INT N,
                 CBLAS_INT K, const float *A, CBLAS_INT lda, float *X, CBLAS_INT incX);
/* Packed storage keeps just the triangle, N*(N+1)/2 elements without gaps, hence no lda.
   Column-major upper, element (i,j) is at Ap[i + j*(j+1)/2]: for N = 3 there are 6 elements and
   (1,2) is Ap[4]. */
void cblas_stpmv(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, CBLAS_INT N,
                 const float *Ap, float *X, CBLAS_INT incX);
void cblas_stpsv(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, CBLAS_INT N,
                 const float *Ap, float *X, CBLAS_INT incX);
/* Only the triangle named by Uplo is read, the other being implied by symmetry. When beta is zero
   Y need not be set on entry. */
void cblas_ssymv(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_INT N, float alpha, const float *A,
                 CBLAS_INT lda, const float *X, CBLAS_INT incX, float beta, float *Y, CBLAS_INT incY);
void cblas_ssbmv(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_INT N, CBLAS_INT K, float alpha, const float *A,
                 CBLAS_INT lda, const float *X, CBLAS_INT incX, float beta, float *Y, CBLAS_INT incY);
/* Column-major upper and row-major lower packing give the same sequence for a symmetric matrix;
   changing only one of layout and Uplo selects a different order. */
void cblas_sspmv(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_INT N, float alpha, const float *Ap,
                 const float *X, CBLAS_INT incX, float beta, float *Y, CBLAS_INT incY);
/* Adds alpha*X*Y^T to A. X has M elements and Y has N; lda is at least M in column-major order and
   at least N in row-major order. */
void cblas_sger(CBLAS_LAYOUT layout, CBLAS_INT M, CBLAS_INT N, float alpha, const float *X, CBLAS_INT incX,
                const float *Y, CBLAS_INT incY, float *A, CBLAS_INT lda);
/* Adds alpha*X*X^T, writing only the triangle named by Uplo; the other one is not brought up to
   date. */
void cblas_ssyr(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_INT N, float alpha, const float *X,
                CBLAS_INT incX, float *A, CBLAS_INT lda);
void cblas_sspr(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_INT N, float alpha, const float *X,
                CBLAS_INT incX, float *Ap);
/* Adds alpha*X*Y^T + alpha*Y*X^T; the two terms together keep the result symmetric. */
void cblas_ssyr2(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_INT N, float alpha, const float *X,
                 CBLAS_INT incX, const float *Y, CBLAS_INT incY, float *A, CBLAS_INT lda);
/* A is a packed triangle here, as the absence of lda shows, not a full array. */
void cblas_sspr2(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_INT N, float alpha, const float *X,
                 CBLAS_INT incX, const float *Y, CBLAS_INT incY, float *A);
/* M and N describe A as stored, before TransA applies. With M = 2 and N = 3, X has 3 elements and
   Y has 2 for CblasNoTrans; for CblasTrans it is the other way round. */
void cblas_dgemv(CBLAS_LAYOUT layout, CBLAS_TRANSPOSE TransA, CBLAS_INT M, CBLAS_INT N, double alpha,
                 const double *A, CBLAS_INT lda, const double *X, CBLAS_INT incX, double beta, double *Y,
                 CBLAS_INT incY);
void cblas_dgbmv(CBLAS_LAYOUT layout, CBLAS_TRANSPOSE TransA, CBLAS_INT M, CBLAS_INT N, CBLAS_INT KL,
                 CBLAS_INT KU, double alpha, const double *A, CBLAS_INT lda, const double *X, CBLAS_INT incX,
                 double beta, double *Y, CBLAS_INT incY);
void cblas_dtrmv(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, CBLAS_INT N,
                 const double *A, CBLAS_INT lda, double *X, CBLAS_INT incX);
/* A row-major upper triangle occupies the same memory as the column-major lower triangle of the
   transpose, so switching layout while keeping the array means flipping both Uplo and TransA. */
void cblas_dtrsv(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, CBLAS_INT N,
                 const double *A, CBLAS_INT lda, double *X, CBLAS_INT incX);
void cblas_dtbmv(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, CBLAS_INT N,
                 CBLAS_INT K, const double *A, CBLAS_INT lda, double *X, CBLAS_INT incX);
void cblas_dtbsv(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, CBLAS_INT N,
                 CBLAS_INT K, const double *A, CBLAS_INT lda, double *X, CBLAS_INT incX);
void cblas_dtpmv(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, CBLAS_INT N,
                 const double *Ap, double *X, CBLAS_INT incX);
void cblas_dtpsv(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, CBLAS_INT N,
                 const double *Ap, double *X, CBLAS_INT incX);
void cblas_dsymv(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_INT N, double alpha, const double *A,
                 CBLAS_INT lda, const double *X, CBLAS_INT incX, double beta, double *Y, CBLAS_INT incY);
/* K counts the diagonals on one side only, since symmetry supplies the other side; lda is at least
   K+1. */
void cblas_dsbmv(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_INT N, CBLAS_INT K, double alpha,
                 const double *A, CBLAS_INT lda, const double *X, CBLAS_INT incX, double beta, double *Y,
                 CBLAS_INT incY);
void cblas_dspmv(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_INT N, double alpha, const double *Ap,
                 const double *X, CBLAS_INT incX, double beta, double *Y, CBLAS_INT incY);
void cblas_dger(CBLAS_LAYOUT layout, CBLAS_INT M, CBLAS_INT N, double alpha, const double *X, CBLAS_INT incX,
                const double *Y, CBLAS_INT incY, double *A, CBLAS_INT lda);
void cblas_dsyr(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_INT N, double alpha, const double *X,
                CBLAS_INT incX, double *A, CBLAS_INT lda);
void cblas_dspr(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_INT N, double alpha, const double *X,
                CBLAS_INT incX, double *Ap);
void cblas_dsyr2(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_INT N, double alpha, const double *X,
                 CBLAS_INT incX, const double *Y, CBLAS_INT incY, double *A, CBLAS_INT lda);
void cblas_dspr2(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_INT N, double alpha, const double *X,
                 CBLAS_INT incX, const double *Y, CBLAS_INT incY, double *A);
/* alpha and beta are both passed by address. Row-major data seen as column-major is the transpose,
   so CblasConjTrans there amounts to conjugation without transposing, which no CBLAS_TRANSPOSE
   value expresses; swapping flags alone cannot convert that case. */
void cblas_cgemv(CBLAS_LAYOUT layout, CBLAS_TRANSPOSE TransA, CBLAS_INT M, CBLAS_INT N, const void *alpha,
                 const void *A, CBLAS_INT lda, const void *X, CBLAS_INT incX, const void *beta, void *Y,
                 CBLAS_INT incY);
void cblas_cgbmv(CBLAS_LAYOUT layout, CBLAS_TRANSPOSE TransA, CBLAS_INT M, CBLAS_INT N, CBLAS_INT KL,
                 CBLAS_INT KU, const void *alpha, const void *A, CBLAS_INT lda, const void *X, CBLAS_INT incX,
                 const void *beta, void *Y, CBLAS_INT incY);
void cblas_ctrmv(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, CBLAS_INT N,
                 const void *A, CBLAS_INT lda, void *X, CBLAS_INT incX);
/* CblasTrans and CblasConjTrans solve different systems here, with A^T and A^H. */
void cblas_ctrsv(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, CBLAS_INT N,
                 const void *A, CBLAS_INT lda, void *X, CBLAS_INT incX);
void cblas_ctbmv(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, CBLAS_INT N,
                 CBLAS_INT K, const void *A, CBLAS_INT lda, void *X, CBLAS_INT incX);
void cblas_ctbsv(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, CBLAS_INT N,
                 CBLAS_INT K, const void *A, CBLAS_INT lda, void *X, CBLAS_INT incX);
void cblas_ctpmv(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, CBLAS_INT N,
                 const void *Ap, void *X, CBLAS_INT incX);
void cblas_ctpsv(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, CBLAS_INT N,
                 const void *Ap, void *X, CBLAS_INT incX);
/* A is Hermitian: the triangle not named is the conjugate of the stored one, and the imaginary
   parts of the diagonal are taken as zero whatever the array holds. */
void cblas_chemv(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_INT N, const void *alpha, const void *A,
                 CBLAS_INT lda, const void *X, CBLAS_INT incX, const void *beta, void *Y, CBLAS_INT incY);
void cblas_chbmv(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_INT N, CBLAS_INT K, const void *alpha,
                 const void *A, CBLAS_INT lda, const void *X, CBLAS_INT incX, const void *beta, void *Y,
                 CBLAS_INT incY);
void cblas_chpmv(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_INT N, const void *alpha, const void *Ap,
                 const void *X, CBLAS_INT incX, const void *beta, void *Y, CBLAS_INT incY);
/* Adds alpha*X*Y^T without conjugation: with alpha = 1 and X = Y = i the update is -1. */
void cblas_cgeru(CBLAS_LAYOUT layout, CBLAS_INT M, CBLAS_INT N, const void *alpha, const void *X,
                 CBLAS_INT incX, const void *Y, CBLAS_INT incY, void *A, CBLAS_INT lda);
/* Adds alpha*X*Y^H, conjugating Y: with alpha = 1 and X = Y = i the update is +1. */
void cblas_cgerc(CBLAS_LAYOUT layout, CBLAS_INT M, CBLAS_INT N, const void *alpha, const void *X,
                 CBLAS_INT incX, const void *Y, CBLAS_INT incY, void *A, CBLAS_INT lda);
/* alpha is real and passed by value, because a complex factor on X*X^H would make the diagonal
   complex and the matrix no longer Hermitian. */
void cblas_cher(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_INT N, float alpha, const void *X, CBLAS_INT incX,
                void *A, CBLAS_INT lda);
/* A is the packed triangle, in the same order as the Ap of chpmv. */
void cblas_chpr(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_INT N, float alpha, const void *X, CBLAS_INT incX,
                void *A);
/* Adds alpha*X*Y^H + conj(alpha)*Y*X^H. The second term is the conjugate transpose of the first,
   which is why alpha may be complex here but not in cher. */
void cblas_cher2(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_INT N, const void *alpha, const void *X,
                 CBLAS_INT incX, const void *Y, CBLAS_INT incY, void *A, CBLAS_INT lda);
void cblas_chpr2(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_INT N, const void *alpha, const void *X,
                 CBLAS_INT incX, const void *Y, CBLAS_INT incY, void *Ap);
void cblas_zgemv(CBLAS_LAYOUT layout, CBLAS_TRANSPOSE TransA, CBLAS_INT M, CBLAS_INT N, const void *alpha,
                 const void *A, CBLAS_INT lda, const void *X, CBLAS_INT incX, const void *beta, void *Y,
                 CBLAS_INT incY);
void cblas_zgbmv(CBLAS_LAYOUT layout, CBLAS_TRANSPOSE TransA, CBLAS_INT M, CBLAS_INT N, CBLAS_INT KL,
                 CBLAS_INT KU, const void *alpha, const void *A, CBLAS_INT lda, const void *X, CBLAS_INT incX,
                 const void *beta, void *Y, CBLAS_INT incY);
void cblas_ztrmv(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, CBLAS_INT N,
                 const void *A, CBLAS_INT lda, void *X, CBLAS_INT incX);
void cblas_ztrsv(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, CBLAS_INT N,
                 const void *A, CBLAS_INT lda, void *X, CBLAS_INT incX);
void cblas_ztbmv(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, CBLAS_INT N,
                 CBLAS_INT K, const void *A, CBLAS_INT lda, void *X, CBLAS_INT incX);
void cblas_ztbsv(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, CBLAS_INT N,
                 CBLAS_INT K, const void *A, CBLAS_INT lda, void *X, CBLAS_INT incX);
void cblas_ztpmv(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, CBLAS_INT N,
                 const void *Ap, void *X, CBLAS_INT incX);
void cblas_ztpsv(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA, CBLAS_DIAG Diag, CBLAS_INT N,
                 const void *Ap, void *X, CBLAS_INT incX);
void cblas_zhemv(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_INT N, const void *alpha, const void *A,
                 CBLAS_INT lda, const void *X, CBLAS_INT incX, const void *beta, void *Y, CBLAS_INT incY);
void cblas_zhbmv(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_INT N, CBLAS_INT K, const void *alpha,
                 const void *A, CBLAS_INT lda, const void *X, CBLAS_INT incX, const void *beta, void *Y,
                 CBLAS_INT incY);
void cblas_zhpmv(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_INT N, const void *alpha, const void *Ap,
                 const void *X, CBLAS_INT incX, const void *beta, void *Y, CBLAS_INT incY);
void cblas_zgeru(CBLAS_LAYOUT layout, CBLAS_INT M, CBLAS_INT N, const void *alpha, const void *X,
                 CBLAS_INT incX, const void *Y, CBLAS_INT incY, void *A, CBLAS_INT lda);
/* Only Y is conjugated; for X^H on the other side of a product the arguments have to be rearranged
   by the caller. */
void cblas_zgerc(CBLAS_LAYOUT layout, CBLAS_INT M, CBLAS_INT N, const void *alpha, const void *X,
                 CBLAS_INT incX, const void *Y, CBLAS_INT incY, void *A, CBLAS_INT lda);
/* The z form takes its real alpha as a double by value, while zher2 takes a complex one by
   address. */
void cblas_zher(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_INT N, double alpha, const void *X,
                CBLAS_INT incX, void *A, CBLAS_INT lda);
void cblas_zhpr(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_INT N, double alpha, const void *X,
                CBLAS_INT incX, void *A);
void cblas_zher2(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_INT N, const void *alpha, const void *X,
                 CBLAS_INT incX, const void *Y, CBLAS_INT incY, void *A, CBLAS_INT lda);
void cblas_zhpr2(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_INT N, const void *alpha, const void *X,
                 CBLAS_INT incX, const void *Y, CBLAS_INT incY, void *Ap);

/* ---- Level 3 ---- */
void cblas_sgemm(CBLAS_LAYOUT layout, CBLAS_TRANSPOSE TransA, CBLAS_TRANSPOSE TransB, CBLAS_INT M,
                 CBLAS_INT N, CBLAS_INT K, float alpha, const float *A, CBLAS_INT lda, const float *B,
                 CBLAS_INT ldb, float beta, float *C, CBLAS_INT ldc);
/* B and C are M by N; A is square, of order M on the left or N on the right, and lda is checked
   against that order. */
void cblas_ssymm(CBLAS_LAYOUT layout, CBLAS_SIDE Side, CBLAS_UPLO Uplo, CBLAS_INT M, CBLAS_INT N, float alpha,
                 const float *A, CBLAS_INT lda, const float *B, CBLAS_INT ldb, float beta, float *C,
                 CBLAS_INT ldc);
/* For CblasNoTrans C = alpha*A*A^T + beta*C with A N by K; for CblasTrans it is A^T*A with A K by
   N. C is N by N either way, and only its Uplo triangle is written. */
void cblas_ssyrk(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, CBLAS_INT N, CBLAS_INT K,
                 float alpha, const float *A, CBLAS_INT lda, float beta, float *C, CBLAS_INT ldc);
void cblas_ssyr2k(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, CBLAS_INT N, CBLAS_INT K,
                  float alpha, const float *A, CBLAS_INT lda, const float *B, CBLAS_INT ldb, float beta,
                  float *C, CBLAS_INT ldc);
/* B is both input and result: alpha*op(A)*B on the left, alpha*B*op(A) on the right. */
void cblas_strmm(CBLAS_LAYOUT layout, CBLAS_SIDE Side, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA,
                 CBLAS_DIAG Diag, CBLAS_INT M, CBLAS_INT N, float alpha, const float *A, CBLAS_INT lda,
                 float *B, CBLAS_INT ldb);
/* Solves op(A)*X = alpha*B, or X*op(A) = alpha*B on the right, and overwrites B with X. alpha
   scales the right-hand side: A = 2, B = 6, alpha = 0.5 gives X = 1.5. As in strsv, singularity is
   not tested for. */
void cblas_strsm(CBLAS_LAYOUT layout, CBLAS_SIDE Side, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA,
                 CBLAS_DIAG Diag, CBLAS_INT M, CBLAS_INT N, float alpha, const float *A, CBLAS_INT lda,
                 float *B, CBLAS_INT ldb);
/* M, N and K are the sizes after transposition: op(A) is M by K, op(B) K by N, C M by N. For M =
   2, N = 3, K = 4 without transposes, lda, ldb and ldc are at least 2, 4, 2 in column-major order
   and 4, 3, 3 in row-major order. */
void cblas_dgemm(CBLAS_LAYOUT layout, CBLAS_TRANSPOSE TransA, CBLAS_TRANSPOSE TransB, CBLAS_INT M,
                 CBLAS_INT N, CBLAS_INT K, double alpha, const double *A, CBLAS_INT lda, const double *B,
                 CBLAS_INT ldb, double beta, double *C, CBLAS_INT ldc);
void cblas_dsymm(CBLAS_LAYOUT layout, CBLAS_SIDE Side, CBLAS_UPLO Uplo, CBLAS_INT M, CBLAS_INT N,
                 double alpha, const double *A, CBLAS_INT lda, const double *B, CBLAS_INT ldb, double beta,
                 double *C, CBLAS_INT ldc);
void cblas_dsyrk(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, CBLAS_INT N, CBLAS_INT K,
                 double alpha, const double *A, CBLAS_INT lda, double beta, double *C, CBLAS_INT ldc);
void cblas_dsyr2k(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, CBLAS_INT N, CBLAS_INT K,
                  double alpha, const double *A, CBLAS_INT lda, const double *B, CBLAS_INT ldb, double beta,
                  double *C, CBLAS_INT ldc);
void cblas_dtrmm(CBLAS_LAYOUT layout, CBLAS_SIDE Side, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA,
                 CBLAS_DIAG Diag, CBLAS_INT M, CBLAS_INT N, double alpha, const double *A, CBLAS_INT lda,
                 double *B, CBLAS_INT ldb);
void cblas_dtrsm(CBLAS_LAYOUT layout, CBLAS_SIDE Side, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA,
                 CBLAS_DIAG Diag, CBLAS_INT M, CBLAS_INT N, double alpha, const double *A, CBLAS_INT lda,
                 double *B, CBLAS_INT ldb);
/* C must not overlap A or B. When beta is zero C need not be set on entry. */
void cblas_cgemm(CBLAS_LAYOUT layout, CBLAS_TRANSPOSE TransA, CBLAS_TRANSPOSE TransB, CBLAS_INT M,
                 CBLAS_INT N, CBLAS_INT K, const void *alpha, const void *A, CBLAS_INT lda, const void *B,
                 CBLAS_INT ldb, const void *beta, void *C, CBLAS_INT ldc);
/* Symmetric, not Hermitian: the other triangle is taken without conjugation. Use chemm where it is
   the conjugate. */
void cblas_csymm(CBLAS_LAYOUT layout, CBLAS_SIDE Side, CBLAS_UPLO Uplo, CBLAS_INT M, CBLAS_INT N,
                 const void *alpha, const void *A, CBLAS_INT lda, const void *B, CBLAS_INT ldb,
                 const void *beta, void *C, CBLAS_INT ldc);
/* Forms A*A^T or A^T*A without conjugating, so Trans may be CblasNoTrans or CblasTrans but not
   CblasConjTrans. */
void cblas_csyrk(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, CBLAS_INT N, CBLAS_INT K,
                 const void *alpha, const void *A, CBLAS_INT lda, const void *beta, void *C, CBLAS_INT ldc);
void cblas_csyr2k(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, CBLAS_INT N, CBLAS_INT K,
                  const void *alpha, const void *A, CBLAS_INT lda, const void *B, CBLAS_INT ldb,
                  const void *beta, void *C, CBLAS_INT ldc);
void cblas_ctrmm(CBLAS_LAYOUT layout, CBLAS_SIDE Side, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA,
                 CBLAS_DIAG Diag, CBLAS_INT M, CBLAS_INT N, const void *alpha, const void *A, CBLAS_INT lda,
                 void *B, CBLAS_INT ldb);
void cblas_ctrsm(CBLAS_LAYOUT layout, CBLAS_SIDE Side, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA,
                 CBLAS_DIAG Diag, CBLAS_INT M, CBLAS_INT N, const void *alpha, const void *A, CBLAS_INT lda,
                 void *B, CBLAS_INT ldb);
void cblas_chemm(CBLAS_LAYOUT layout, CBLAS_SIDE Side, CBLAS_UPLO Uplo, CBLAS_INT M, CBLAS_INT N,
                 const void *alpha, const void *A, CBLAS_INT lda, const void *B, CBLAS_INT ldb,
                 const void *beta, void *C, CBLAS_INT ldc);
/* Forms A*A^H or A^H*A, so Trans may be CblasNoTrans or CblasConjTrans but not CblasTrans. alpha
   and beta are real, which keeps the diagonal of C real. */
void cblas_cherk(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, CBLAS_INT N, CBLAS_INT K,
                 float alpha, const void *A, CBLAS_INT lda, float beta, void *C, CBLAS_INT ldc);
/* alpha is complex, as its conjugate multiplies the second product, but beta is real and passed by
   value, since it scales the Hermitian C. */
void cblas_cher2k(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, CBLAS_INT N, CBLAS_INT K,
                  const void *alpha, const void *A, CBLAS_INT lda, const void *B, CBLAS_INT ldb, float beta,
                  void *C, CBLAS_INT ldc);
void cblas_zgemm(CBLAS_LAYOUT layout, CBLAS_TRANSPOSE TransA, CBLAS_TRANSPOSE TransB, CBLAS_INT M,
                 CBLAS_INT N, CBLAS_INT K, const void *alpha, const void *A, CBLAS_INT lda, const void *B,
                 CBLAS_INT ldb, const void *beta, void *C, CBLAS_INT ldc);
void cblas_zsymm(CBLAS_LAYOUT layout, CBLAS_SIDE Side, CBLAS_UPLO Uplo, CBLAS_INT M, CBLAS_INT N,
                 const void *alpha, const void *A, CBLAS_INT lda, const void *B, CBLAS_INT ldb,
                 const void *beta, void *C, CBLAS_INT ldc);
void cblas_zsyrk(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, CBLAS_INT N, CBLAS_INT K,
                 const void *alpha, const void *A, CBLAS_INT lda, const void *beta, void *C, CBLAS_INT ldc);
void cblas_zsyr2k(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, CBLAS_INT N, CBLAS_INT K,
                  const void *alpha, const void *A, CBLAS_INT lda, const void *B, CBLAS_INT ldb,
                  const void *beta, void *C, CBLAS_INT ldc);
void cblas_ztrmm(CBLAS_LAYOUT layout, CBLAS_SIDE Side, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA,
                 CBLAS_DIAG Diag, CBLAS_INT M, CBLAS_INT N, const void *alpha, const void *A, CBLAS_INT lda,
                 void *B, CBLAS_INT ldb);
/* A holds the triangle and is not modified; the caller's right-hand sides in B are lost, so copy
   them first if a residual is to be computed. */
void cblas_ztrsm(CBLAS_LAYOUT layout, CBLAS_SIDE Side, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE TransA,
                 CBLAS_DIAG Diag, CBLAS_INT M, CBLAS_INT N, const void *alpha, const void *A, CBLAS_INT lda,
                 void *B, CBLAS_INT ldb);
void cblas_zhemm(CBLAS_LAYOUT layout, CBLAS_SIDE Side, CBLAS_UPLO Uplo, CBLAS_INT M, CBLAS_INT N,
                 const void *alpha, const void *A, CBLAS_INT lda, const void *B, CBLAS_INT ldb,
                 const void *beta, void *C, CBLAS_INT ldc);
void cblas_zherk(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, CBLAS_INT N, CBLAS_INT K,
                 double alpha, const void *A, CBLAS_INT lda, double beta, void *C, CBLAS_INT ldc);
/* Mixes the two ways of passing scalars: alpha by address as a pair of doubles, beta as a plain
   double. */
void cblas_zher2k(CBLAS_LAYOUT layout, CBLAS_UPLO Uplo, CBLAS_TRANSPOSE Trans, CBLAS_INT N, CBLAS_INT K,
                  const void *alpha, const void *A, CBLAS_INT lda, const void *B, CBLAS_INT ldb, double beta,
                  void *C, CBLAS_INT ldc);

/* Reports an argument that failed its check: parameter number p (counting the layout
 * argument) of routine rout, and a message formatted from form. tarnblas's own prints one line
 * to stderr and returns (a program may define its own, which then takes precedence). */
void cblas_xerbla(CBLAS_INT p, const char *rout, const char *form, ...);

#ifdef __cplusplus
}
#endif

#endif /* CBLAS_H */
